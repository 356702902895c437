// Channels: creating them from files, addresses, modules, pushed data and callbacks.
#include "engine/audio/channel_parts.h"

#include <algorithm>
#include <deque>
#include <optional>

namespace audio {

namespace detail {
namespace {

// A push stream's queue: StreamPutData appends, the worker (or a decode read) takes.
class PushSource : public Source {
public:
    // Only whole frames are handed over. With 2 channels, 5 queued floats and frames = 10, n is 2,
    // and the fifth sample waits for its partner. An empty queue returns kWouldBlock until the
    // stream is ended, and 0 after that, so the worker sleeps and retries instead of marking the
    // end.
    int Read(float* dst, int frames) override
    {
        std::lock_guard<std::mutex> g(lock);
        const size_t n = std::min(queue.size() / chans, size_t(frames));
        std::copy_n(queue.begin(), n * chans, dst);
        queue.erase(queue.begin(), queue.begin() + n * chans);
        if (n)
            return int(n);
        return ended ? 0 : kWouldBlock;
    }
    // Guards queue and ended, which StreamPutData fills on the caller's thread while Read drains
    // them on another.
    std::mutex lock;
    std::deque<float> queue;
    // Set from STREAMPROC_END by StreamPutData; once true, further puts fail with ERROR_ENDED.
    bool ended = false;
};

// Each char is cast to unsigned char first, because passing a negative char to std::tolower is
// undefined.
std::string Lower(std::string s)
{
    for (char& ch : s)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Returns the lowercased suffix from the last dot, dot included: "/a.b/Song.DSF" gives ".dsf". A
// dot that appears only in a directory name, as in "/a.b/song", gives an empty string.
std::string Extension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return Lower(path.substr(dot));
}

// A file's decoder opened ahead of the engine's start (the command-line file while the output
// connects): the next StreamCreateFile takes it when it opens that file, and drops it otherwise.
struct Prefetched {
    std::mutex lock;
    std::string path;
    std::unique_ptr<Source> src;
};
Prefetched& prefetched()
{
    // The slot is a function-local static, so it is built on first use and its construction is
    // thread-safe.
    static Prefetched p;
    return p;
}
// The slot is emptied on every call, whether or not the path matches. A decoder prefetched for
// another path is destroyed here rather than kept for later.
std::unique_ptr<Source> TakePrefetched(const std::string& path)
{
    Prefetched& p = prefetched();
    std::lock_guard<std::mutex> g(p.lock);
    std::unique_ptr<Source> src = std::move(p.src);
    const bool same = p.path == path;
    p.path.clear();
    return same ? std::move(src) : nullptr;
}

}  // namespace
}  // namespace detail

using namespace detail;

BOOL StreamPrefetchFile(const char* file)
{
    if (!file)
        return Fail(ERROR_ILLPARAM);
    const std::string path = file;
    // MIDI is refused because StreamCreateFile opens MIDI through OpenMidi and never asks for a
    // prefetched decoder.
    if (LooksLikeMidi(path))
        return Fail(ERROR_NOTAVAIL);
    int err = ERROR_FILEFORM;
    std::unique_ptr<Source> src = OpenFFmpegFile(path, &err);
    if (!src)
        return Fail(err);
    Prefetched& p = prefetched();
    std::lock_guard<std::mutex> g(p.lock);
    // A second prefetch replaces the first, which is destroyed under the lock.
    p.path = path;
    p.src = std::move(src);
    return Ok();
}

HSTREAM StreamCreateFile(BOOL mem, const char* file, QWORD offset, QWORD length, DWORD flags)
{
    if (!NeedInit())
        return 0;
    // Only plain paths are served. Memory, offset or length requests fail with ERROR_NOTAVAIL, or
    // with ERROR_FILEOPEN when no file is given.
    if (mem || !file || offset || length)
        return Fail(file ? ERROR_NOTAVAIL : ERROR_FILEOPEN), 0;
    const std::string path = file;
    int err = ERROR_FILEFORM;
    if (LooksLikeMidi(path)) {
        // MIDI is always rendered at 44100 Hz.
        auto src = OpenMidi(path, 44100, &err);
        return src ? Finish(std::move(src), flags, Kind::Midi, path) : (Fail(err), 0);
    }
    std::unique_ptr<Source> src = TakePrefetched(path);
    if (!src)
        src = OpenFFmpegFile(path, &err);
    if (!src)
        return Fail(err), 0;
    return Finish(std::move(src), flags, Kind::File, path);
}

namespace {
// Thread-local, so a ticket set by UseURLOpenTicket applies only to the next StreamCreateURL made
// on the same thread.
thread_local std::optional<QWORD> t_urlTicket;
}

void AbortURLOpens() { AbortFFmpegOpens(); }

QWORD URLOpenTicket() { return FFmpegOpenTicket(); }

void UseURLOpenTicket(QWORD ticket) { t_urlTicket = ticket; }

HSTREAM StreamCreateURL(const char* url, DWORD offset, DWORD flags, DOWNLOADPROC, void*)
{
    // The ticket is consumed before any check, so a call that fails does not leave it for a later
    // one. Without a ticket, a fresh one is taken.
    const QWORD ticket = t_urlTicket.value_or(FFmpegOpenTicket());
    t_urlTicket.reset();
    if (!NeedInit())
        return 0;
    if (!url || offset)
        return Fail(ERROR_ILLPARAM), 0;
    int err = ERROR_FILEOPEN;
    auto src = OpenFFmpegUrl(url, &err, ticket);
    if (!src)
        return Fail(err), 0;
    return Finish(std::move(src), flags, Kind::File, url);
}

HMUSIC MusicLoad(BOOL mem, const char* file, QWORD offset, DWORD length, DWORD flags, DWORD freq)
{
    if (!NeedInit())
        return 0;
    if (mem || !file || offset || length)
        return Fail(file ? ERROR_NOTAVAIL : ERROR_FILEOPEN), 0;
    int err = ERROR_FILEFORM;
    // A freq of 0 selects 44100 Hz.
    auto src = OpenOpenMpt(file, flags, freq ? int(freq) : 44100, &err);
    if (!src)
        return Fail(err), 0;
    return Finish(std::move(src), flags, Kind::Music, file);
}

HSTREAM DsdStreamCreateFile(BOOL mem, const char* file, QWORD offset, QWORD length, DWORD flags, DWORD)
{
    if (flags & DSD_RAW)
        return Fail(ERROR_NOTAVAIL), 0;  // no output plays DSD natively
    const std::string ext = file ? Extension(file) : std::string();
    // Only the extension is checked; decoding then goes through StreamCreateFile like any other
    // file.
    if (ext != ".dsf" && ext != ".dff")
        return Fail(ERROR_FILEFORM), 0;
    return StreamCreateFile(mem, file, offset, length, flags);
}

HSTREAM DtsStreamCreateFile(BOOL mem, const char* file, QWORD offset, QWORD length, DWORD flags)
{
    const HSTREAM h = StreamCreateFile(mem, file, offset, length, flags);
    if (!h)
        return 0;
    ChanPtr c = Lookup(h);
    // Only .wav files are checked for a "dts" codec. Files with any other extension are accepted
    // as StreamCreateFile opened them.
    if (Extension(file) == ".wav" && (!c || !c->src || c->src->codec != "dts")) {
        StreamFree(h);  // a WAV file without DTS inside is not this decoder's
        return Fail(ERROR_FILEFORM), 0;
    }
    Ok();
    return h;
}

HSTREAM StreamCreate(DWORD freq, DWORD chans, DWORD flags, STREAMPROC proc, void* user)
{
    if (!NeedInit())
        return 0;
    // The rate must be 1000 to 384000 Hz and chans 1 to kMaxChans. A null proc fails with
    // ERROR_ILLPARAM; a bad format with a proc fails with ERROR_FORMAT.
    if (!proc || freq < 1000 || freq > 384000 || chans < 1 || chans > kMaxChans)
        return Fail(proc ? ERROR_FORMAT : ERROR_ILLPARAM), 0;
    if (proc == STREAMPROC_PUSH) {
        auto src = std::make_unique<PushSource>();
        src->rate = int(freq);
        src->chans = int(chans);
        return Finish(std::move(src), flags, Kind::Push, {});
    }
    auto src = std::make_unique<CallbackSource>();
    src->rate = int(freq);
    src->chans = int(chans);
    src->proc = proc;
    src->user = user;
    src->isFloat = flags & SAMPLE_FLOAT;
    return Finish(std::move(src), flags, Kind::Callback, {});
}

DWORD StreamPutData(HSTREAM handle, const void* buffer, DWORD length)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return DWORD(-1);
    auto* push = c->kind == Kind::Push ? static_cast<PushSource*>(c->src.get()) : nullptr;
    if (!push)
        return Fail(ERROR_NOTAVAIL), DWORD(-1);
    // The end flag rides in the length word and is masked off before the length is used as a byte
    // count.
    const bool end = length & STREAMPROC_END;
    length &= ~STREAMPROC_END;
    if (length && !buffer)
        return Fail(ERROR_ILLPARAM), DWORD(-1);
    const int bps = c->BytesPerSample();
    // Input is truncated to whole frames. With 2-byte samples, 2 channels and length 10, samples
    // is 10/2/2*2 = 4, and the trailing 2 bytes are dropped.
    const size_t samples = length / bps / c->chans * c->chans;
    size_t queued;
    {
        std::lock_guard<std::mutex> g(push->lock);
        if (push->ended)
            return Fail(ERROR_ENDED), DWORD(-1);
        const auto* bytes = static_cast<const unsigned char*>(buffer);
        for (size_t i = 0; i < samples; ++i) {
            if (bps == 4) {
                float v;
                std::memcpy(&v, bytes + 4 * i, 4);
                push->queue.push_back(v);
            } else {
                int16_t v;
                std::memcpy(&v, bytes + 2 * i, 2);
                // 16-bit input becomes float by dividing by 32768, so -32768 maps to -1.0 and
                // 32767 to just under 1.0.
                push->queue.push_back(float(v) / 32768.0f);
            }
        }
        push->ended = end;
        // The queue holds floats, but the count is reported in the caller's sample size: 100
        // queued floats of a 16-bit stream return 200.
        queued = push->queue.size() * bps;
    }
    // Bumps the wake counter so a worker parked in its wait resumes and reads the new data.
    WakeWorker(*c);
    Ok();
    return DWORD(queued);
}

BOOL StreamFree(HSTREAM handle) { return ChannelFree(handle); }

QWORD StreamGetFilePosition(HSTREAM handle, DWORD mode)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return QWORD(-1);
    std::lock_guard<std::mutex> g(c->ctl);
    const int64_t size = c->src ? c->src->FileSize() : -1;
    int64_t v = -1;
    // FILEPOS_END and FILEPOS_DOWNLOAD both report the source's file size. Other modes, a channel
    // without a source, and negative values from the source all fail with ERROR_NOTAVAIL.
    if (mode == FILEPOS_END || mode == FILEPOS_DOWNLOAD)
        v = size;
    else if (mode == FILEPOS_CURRENT && c->src)
        v = c->src->FilePos();
    if (v < 0)
        return Fail(ERROR_NOTAVAIL), QWORD(-1);
    Ok();
    return QWORD(v);
}

}  // namespace audio
