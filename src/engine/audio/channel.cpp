// Channels: creation, the worker that decodes ahead, control, positions, data reads, tags, effects.
#include "engine/audio/output.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <unordered_map>

namespace audio {
namespace detail {

namespace {

// --- lock-free lookup for output threads: a slot array plus a count of threads inside
std::atomic<Chan*> g_rtTable[0x10000];
std::atomic<int> g_rtInside{0};

void RtPublish(Chan* c) { g_rtTable[c->handle & 0xFFFF].store(c, std::memory_order_release); }
void RtWithdraw(Chan* c)
{
    Chan* expected = c;
    g_rtTable[c->handle & 0xFFFF].compare_exchange_strong(expected, nullptr);
    // wait for a moment with no output thread inside a section that may hold it
    for (int i = 0; i < 2000 && g_rtInside.load() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// A push stream's queue: StreamPutData appends, the worker (or a decode read) takes.
class PushSource : public Source {
public:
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
    std::mutex lock;
    std::deque<float> queue;
    bool ended = false;
};

// A callback stream: the user's procedure is asked for data in the stream's format.
class CallbackSource : public Source {
public:
    int Read(float* dst, int frames) override
    {
        if (done)
            return 0;
        const int bps = isFloat ? 4 : 2;
        raw.resize(size_t(frames) * chans * bps);
        DWORD got = proc(handle, raw.data(), DWORD(raw.size()), user);
        if (got == DWORD(-1))
            return -1;
        if (got & STREAMPROC_END) {
            done = true;
            got &= ~STREAMPROC_END;
        }
        got = std::min<DWORD>(got, DWORD(raw.size()));
        const int n = int(got / (bps * chans));
        if (isFloat)
            std::memcpy(dst, raw.data(), size_t(n) * chans * 4);
        else
            for (int i = 0; i < n * chans; ++i) {
                int16_t v;
                std::memcpy(&v, raw.data() + 2 * i, 2);
                dst[i] = float(v) / 32768.0f;
            }
        if (n == 0)
            return done ? 0 : kWouldBlock;
        return n;
    }
    STREAMPROC proc = nullptr;
    void* user = nullptr;
    DWORD handle = 0;
    bool isFloat = false;
    bool done = false;
    std::vector<char> raw;
};

struct FxRef {
    DWORD chan;
    std::shared_ptr<Effect> fx;
};
std::mutex g_fxLock;
std::unordered_map<DWORD, FxRef> g_fx;

void WorkerLoop(Chan* c)
{
    std::vector<float> tmp(size_t(kBlock) * c->chans);
    auto sleepUntilWoken = [c](auto stillSleepy) {
        c->workerSleeping.store(true);
        const uint32_t s = c->wake.load();
        if (stillSleepy() && !c->workerStop.load() && c->seekReq.load() == c->seekDone.load())
            c->wake.wait(s);
        c->workerSleeping.store(false);
    };
    while (!c->workerStop.load()) {
        const uint32_t req = c->seekReq.load();
        if (req != c->seekDone.load()) {
            const int64_t frame = c->seekFrame.load();
            const bool ok = c->src->Seek(frame);
            if (ok) {
                c->eof.store(false);
                c->flushBase.store(frame);
                c->flushAt.store(c->ring.WriteIndex());
                c->pendingGen.store(c->flushGen.fetch_add(1) + 1);
            }
            c->seekOk.store(ok);
            c->seekDone.store(req);
            c->seekDone.notify_all();
            continue;
        }
        if (c->eof.load()) {
            sleepUntilWoken([] { return true; });
            continue;
        }
        const size_t freeFrames = c->ring.Free() / c->chans;
        if (freeFrames < 256) {
            sleepUntilWoken([c] { return c->ring.Fill() >= c->ring.Capacity() / 2; });
            continue;
        }
        const int n = c->src->Read(tmp.data(), int(std::min<size_t>(freeFrames, kBlock)));
        if (n > 0)
            c->ring.Write(tmp.data(), size_t(n) * c->chans);
        else if (n == kWouldBlock)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        else {
            if (n < 0)
                c->failed.store(true);
            c->eof.store(true);
        }
    }
}

void MakeHistory(Chan& c)
{
    const DWORD bufferMs = std::max<DWORD>(Config(CONFIG_BUFFER), 100);
    c.histFrames = size_t(c.rate) * (bufferMs + 1500) / 1000;
    c.hist.reset(new std::atomic<float>[c.histFrames * c.chans]);
    for (size_t i = 0; i < c.histFrames * c.chans; ++i)
        c.hist[i].store(0.0f, std::memory_order_relaxed);
}

// What a channel's own output plays: the signal path (signal_path.cpp) while it plays.
int ChannelFeed(void* ctx, float* out, int frames, bool mayShort)
{
    Chan& c = *static_cast<Chan*>(ctx);
    if (c.state.load(std::memory_order_acquire) != ACTIVE_PLAYING)
        return 0;
    return mayShort ? RenderAvailable(c, out, frames) : (Render(c, out, frames), frames);
}

// Opens the channel's output on the library's device: 0 is no sound, 1 the default PulseAudio
// sink, 2... the sinks as listed. Under the channel's ctl.
bool OpenOutput(Chan& c)
{
    if (c.out.load())
        return true;
    const int device = OpenDevice();
    const OutputDriver& driver = device == 0 ? kNullOutput : kPulseOutput;
    std::string id;
    if (device >= 2) {
        const std::vector<OutputDevice> devices = driver.devices();
        if (size_t(device - 2) >= devices.size())
            return Fail(ERROR_DEVICE);
        id = devices[size_t(device - 2)].id;
    }
    OutputFormat f;
    f.rate = c.rate;
    f.chans = c.chans;
    f.buffer = Config(CONFIG_BUFFER) / 1000.0;
    f.period = Config(CONFIG_UPDATEPERIOD) / 1000.0;
    const Feed feed{ChannelFeed, &c};
    c.outOwner = TakeSpareOutput(driver, id, f, feed);
    if (!c.outOwner)
        c.outOwner = driver.open(id, f, feed);
    if (!c.outOwner)
        return Fail(ERROR_DEVICE);
    c.outDriver = &driver;
    c.outDevice = id;
    c.out.store(c.outOwner.get(), std::memory_order_release);
    return true;
}

// A new channel around a source: registered, given its output unless it is a decode channel.
DWORD Finish(std::unique_ptr<Source> src, DWORD flags, Kind kind, const std::string& name)
{
    auto c = std::make_shared<Chan>();
    c->flags = flags;
    c->kind = kind;
    c->rate = src->rate;
    c->chans = std::clamp(src->chans, 1, kMaxChans);
    c->filename = name;
    c->src = std::move(src);
    if (!c->Decode())
        MakeHistory(*c);
    Chan* raw = c.get();
    const DWORD h = Register(c);
    if (!h)
        return 0;
    if (auto* cb = dynamic_cast<CallbackSource*>(raw->src.get()))
        cb->handle = h;
    RtPublish(raw);
    if (!raw->Decode())
        StartWorker(*raw);
    Ok();
    return h;
}

bool NeedInit()
{
    if (OpenDevice() < 0)
        return Fail(ERROR_INIT);
    return true;
}

std::string Lower(std::string s)
{
    for (char& ch : s)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

std::string Extension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return Lower(path.substr(dot));
}

// Reads frames of a decode channel that no mixer holds, on the caller's thread.
int DirectRead(Chan& c, float* out, int frames)
{
    int got = 0;
    while (got < frames) {
        int n;
        if (c.kind == Kind::Mixer)
            n = MixerPull(c, out + size_t(got) * c.chans, frames - got);
        else
            n = c.src->Read(out + size_t(got) * c.chans, frames - got);
        if (n == kWouldBlock || n == 0 || (c.kind == Kind::Mixer && n < frames - got)) {
            if (n > 0)
                got += n;
            if (n == 0)
                c.eof.store(true);
            break;
        }
        if (n < 0) {
            c.failed.store(true);
            c.eof.store(true);
            break;
        }
        got += n;
    }
    if (c.kind != Kind::Mixer)
        c.consumed.fetch_add(got);
    RunChain(c, out, got);
    if (c.kind == Kind::Mixer)
        ApplyVolume(c, out, got);
    return got;
}

// Frames of what is being heard (playing channels) ending at the heard position.
void ReadHeard(Chan& c, float* out, size_t frames)
{
    const uint64_t written = c.histWritten.load(std::memory_order_acquire);
    uint64_t end = 0;
    double heard = 0;
    Output* o = c.out.load(std::memory_order_acquire);
    if (o && c.state.load(std::memory_order_acquire) == ACTIVE_PLAYING && o->HeardNow(&heard)) {
        end = std::min(written, uint64_t(std::max(heard, 0.0)));
    } else {
        const double lat = o ? o->DelayFrames() : 0.0;
        end = written > uint64_t(lat) ? written - uint64_t(lat) : 0;
    }
    const uint64_t oldest = written > c.histFrames ? written - c.histFrames : 0;
    const size_t cap = c.histFrames * c.chans;
    const int64_t first = int64_t(end) - int64_t(frames);
    // frames older than what is kept (or before the start) read as silence
    const size_t lost = size_t(std::clamp<int64_t>(int64_t(oldest) - first, first < 0 ? -first : 0, int64_t(frames)));
    std::fill_n(out, lost * c.chans, 0.0f);
    // the rest in at most two runs: up to the end of the history ring, then from its start
    size_t at = size_t((uint64_t(first + int64_t(lost)) * c.chans) % cap), i = lost * c.chans;
    const size_t total = frames * c.chans;
    while (i < total) {
        const size_t run = std::min(total - i, cap - at);
        for (size_t k = 0; k < run; ++k)
            out[i + k] = c.hist[at + k].load(std::memory_order_relaxed);
        i += run;
        at = 0;
    }
}

double LatencyOf(Chan& c)
{
    if (Output* o = c.out.load(std::memory_order_acquire))
        return o->DelayFrames();
    if (c.mixer.load())
        return MixerLatencyFrames(c);
    return 0.0;
}

int64_t HeardFrame(Chan& c)
{
    if (c.pendingGen.load() != c.flushSeen.load())
        return c.pendingFrame.load();
    int64_t base = 0, consumed = 0, pad = 0;
    double lat = 0;
    auto read = [&] {
        base = c.base.load();
        consumed = c.consumed.load();
        pad = c.pad.load();
        lat = LatencyOf(c);
    };
    if (Output* o = c.out.load(std::memory_order_acquire))
        o->Locked(read);
    else
        read();
    const double unheard = std::max(0.0, lat - double(pad));
    return std::max<int64_t>(base, base + consumed - int64_t(std::llround(unheard)));
}

}  // namespace

void MakeHistoryForMixer(Chan& c) { MakeHistory(c); }
DWORD RegisterNew(ChanPtr c)
{
    Chan* raw = c.get();
    const DWORD h = Register(std::move(c));
    if (!h)
        return 0;
    RtPublish(raw);
    Ok();
    return h;
}

DWORD CreateSourceChannel(std::unique_ptr<Source> src, DWORD flags, const std::string& name)
{
    if (!NeedInit())
        return 0;
    return Finish(std::move(src), flags, Kind::File, name);
}

RtSection::RtSection() { g_rtInside.fetch_add(1); }
RtSection::~RtSection() { g_rtInside.fetch_sub(1); }
Chan* RtLookup(DWORD handle)
{
    Chan* c = g_rtTable[handle & 0xFFFF].load();
    return c && c->handle == handle ? c : nullptr;
}


void StartWorker(Chan& c)
{
    if (c.worker.joinable())
        return;
    const DWORD bufferMs = std::max<DWORD>(Config(CONFIG_BUFFER), 500);
    c.ring.Init(size_t(c.rate) * c.chans * bufferMs / 1000);
    c.workerStop.store(false);
    c.worker = std::thread(WorkerLoop, &c);
}

void StopWorker(Chan& c)
{
    if (!c.worker.joinable())
        return;
    c.workerStop.store(true);
    if (c.src)
        c.src->Abort();
    WakeWorker(c);
    c.worker.join();
}

void WakeWorker(Chan& c)
{
    c.wake.fetch_add(1);
    c.wake.notify_one();
}

void WaitOutputQuiet(const std::atomic<uint64_t>& epoch)
{
    const uint64_t e = epoch.load();
    if (!(e & 1))
        return;
    // no time limit: freeing what an output thread still reads would be worse than waiting
    while (epoch.load() == e)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

void DetachFromMixer(Chan& c);  // mixer.cpp

void DestroyChannel(ChanPtr c)
{
    if (!c)
        return;
    c->state.store(ACTIVE_STOPPED);
    RtWithdraw(c.get());  // no pull output can reach it by handle any more
    c->out.store(nullptr);
    if (c->outOwner)  // the output thread has let go when this returns
        ParkOutput(std::move(c->outOwner), *c->outDriver, c->outDevice);
    if (c->mixer.load())
        DetachFromMixer(*c);
    if (c->kind == Kind::Mixer)
        MixerDetachAll(*c);
    StopWorker(*c);
    std::lock_guard<std::mutex> g(g_fxLock);
    for (auto it = g_fx.begin(); it != g_fx.end();)
        it = it->second.chan == c->handle ? g_fx.erase(it) : std::next(it);
}

// Publishes a new chain and frees the old one once no output thread can be inside it.
void PublishChain(Chan& c, std::unique_ptr<Chain> next)
{
    std::stable_sort(next->entries.begin(), next->entries.end(),
                     [](const ChainEntry& a, const ChainEntry& b) { return a.priority > b.priority; });
    c.chain.store(next.get());
    WaitOutputQuiet(c.epoch);
    WaitOutputQuiet(c.mixEpoch);
    c.chainOwner = std::move(next);
}

}  // namespace detail

using namespace detail;

HSTREAM StreamCreateFile(BOOL mem, const char* file, QWORD offset, QWORD length, DWORD flags)
{
    if (!NeedInit())
        return 0;
    if (mem || !file || offset || length)
        return Fail(file ? ERROR_NOTAVAIL : ERROR_FILEOPEN), 0;
    const std::string path = file;
    int err = ERROR_FILEFORM;
    if (LooksLikeMidi(path)) {
        auto src = OpenMidi(path, 44100, &err);
        return src ? Finish(std::move(src), flags, Kind::Midi, path) : (Fail(err), 0);
    }
    auto src = OpenFFmpegFile(path, &err);
    if (!src)
        return Fail(err), 0;
    return Finish(std::move(src), flags, Kind::File, path);
}

namespace {
thread_local std::optional<QWORD> t_urlTicket;
}

void AbortURLOpens() { AbortFFmpegOpens(); }

QWORD URLOpenTicket() { return FFmpegOpenTicket(); }

void UseURLOpenTicket(QWORD ticket) { t_urlTicket = ticket; }

HSTREAM StreamCreateURL(const char* url, DWORD offset, DWORD flags, DOWNLOADPROC, void*)
{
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
    const bool end = length & STREAMPROC_END;
    length &= ~STREAMPROC_END;
    if (length && !buffer)
        return Fail(ERROR_ILLPARAM), DWORD(-1);
    const int bps = c->BytesPerSample();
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
                push->queue.push_back(float(v) / 32768.0f);
            }
        }
        push->ended = end;
        queued = push->queue.size() * bps;
    }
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
    if (mode == FILEPOS_END || mode == FILEPOS_DOWNLOAD)
        v = size;
    else if (mode == FILEPOS_CURRENT && c->src)
        v = c->src->FilePos();
    if (v < 0)
        return Fail(ERROR_NOTAVAIL), QWORD(-1);
    Ok();
    return QWORD(v);
}

namespace {
// A channel that plays through an output (a decoding one cannot be played, paused or stopped);
// null with the error set otherwise.
ChanPtr LookupPlayable(DWORD handle)
{
    ChanPtr c = Lookup(handle);
    if (c && c->Decode()) {
        Fail(ERROR_DECODE);
        return nullptr;
    }
    return c;
}
}  // namespace

BOOL ChannelPlay(DWORD handle, BOOL restart)
{
    ChanPtr c = LookupPlayable(handle);
    if (!c)
        return 0;
    if (restart && c->kind != Kind::Push && c->kind != Kind::Callback && c->kind != Kind::Mixer)
        if (!ChannelSetPosition(handle, 0, POS_BYTE))
            return 0;
    std::lock_guard<std::mutex> g(c->ctl);
    if (c->state.load() != ACTIVE_PLAYING) {
        if (!OpenOutput(*c))
            return 0;
        // the first block comes from the worker: give it a moment so that playback starts with sound
        for (int i = 0; i < 200 && c->worker.joinable() && !c->eof.load() && c->ring.Fill() < c->ring.Capacity() / 4; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        c->state.store(ACTIVE_PLAYING);
        if (!c->out.load()->Start()) {
            c->state.store(ACTIVE_STOPPED);
            return Fail(ERROR_START);
        }
    }
    return Ok();
}

BOOL ChannelPause(DWORD handle)
{
    ChanPtr c = LookupPlayable(handle);
    if (!c)
        return 0;
    std::lock_guard<std::mutex> g(c->ctl);
    if (c->state.load() != ACTIVE_PLAYING)
        return Fail(c->state.load() == ACTIVE_PAUSED ? ERROR_ALREADY : ERROR_NOPLAY);
    c->out.load()->Pause();
    c->state.store(ACTIVE_PAUSED);
    return Ok();
}

BOOL ChannelStop(DWORD handle)
{
    ChanPtr c = LookupPlayable(handle);
    if (!c)
        return 0;
    std::lock_guard<std::mutex> g(c->ctl);
    Output* o = c->out.load();
    if (o)
        o->Pause();
    c->state.store(ACTIVE_STOPPED);
    if (o)
        o->Flush();
    return Ok();
}

BOOL ChannelFree(DWORD handle)
{
    ChanPtr c = Unregister(handle);
    if (!c)
        return 0;
    DestroyChannel(std::move(c));
    return Ok();
}

DWORD ChannelIsActive(DWORD handle)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return ACTIVE_STOPPED;
    Ok();
    if (c->Decode()) {
        if (c->mixer.load())
            return c->eof.load() && c->ring.Fill() == 0 ? ACTIVE_STOPPED : ACTIVE_PLAYING;
        return c->eof.load() ? ACTIVE_STOPPED : ACTIVE_PLAYING;
    }
    const DWORD s = c->state.load();
    if (s != ACTIVE_PLAYING)
        return s;
    if (c->kind == Kind::Mixer)
        return ACTIVE_PLAYING;
    const bool heardAll = c->pad.load() > 0 && double(c->pad.load()) >= c->out.load()->DelayFrames();
    if (c->ended.load() && heardAll)
        return ACTIVE_STOPPED;
    if (c->ring.Fill() == 0 && heardAll && c->pad.load() > 0)
        return ACTIVE_STALLED;
    return ACTIVE_PLAYING;
}

QWORD ChannelGetPosition(DWORD handle, DWORD mode)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return QWORD(-1);
    if (mode != POS_BYTE)
        return Fail(ERROR_NOTAVAIL), QWORD(-1);
    if (c->kind == Kind::Mixer)
        return Fail(ERROR_NOTAVAIL), QWORD(-1);
    std::lock_guard<std::mutex> g(c->ctl);
    Ok();
    return QWORD(HeardFrame(*c)) * c->BytesPerFrame();
}

BOOL ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    if (mode != POS_BYTE)
        return Fail(ERROR_NOTAVAIL);
    if (c->kind == Kind::Push || c->kind == Kind::Callback || c->kind == Kind::Mixer)
        return Fail(ERROR_NOTAVAIL);
    std::lock_guard<std::mutex> g(c->ctl);
    const int64_t frame = int64_t(pos / c->BytesPerFrame());
    const int64_t len = c->src->Length();
    if (len >= 0 && frame > len)
        return Fail(ERROR_POSITION);
    if (!c->worker.joinable()) {
        if (!c->src->Seek(frame))
            return Fail(ERROR_POSITION);
        c->base.store(frame);
        c->consumed.store(0);
        c->eof.store(false);
        return Ok();
    }
    c->pendingFrame.store(frame);
    c->seekFrame.store(frame);
    const uint32_t req = c->seekReq.fetch_add(1) + 1;
    WakeWorker(*c);
    for (int i = 0; i < 10000 && c->seekDone.load() != req; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    if (c->seekDone.load() != req || !c->seekOk.load())
        return Fail(ERROR_POSITION);
    // the output refills at once after its flush: let the worker get ahead so that it finds sound
    const uint64_t want = c->flushAt.load() + uint64_t(c->rate / 5) * c->chans;
    for (int i = 0; i < 200 && !c->eof.load() && c->ring.WriteIndex() < want && c->ring.Free() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    c->ended.store(false);
    if (Output* o = c->out.load())
        o->Flush();
    if (Chan* m = c->mixer.load())
        if (Output* o = m->out.load())
            o->Flush();
    return Ok();
}

QWORD ChannelGetLength(DWORD handle, DWORD mode)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return QWORD(-1);
    if (mode != POS_BYTE)
        return Fail(ERROR_NOTAVAIL), QWORD(-1);
    const int64_t len = c->src ? c->src->Length() : -1;
    if (len < 0)
        return Fail(ERROR_NOTAVAIL), QWORD(-1);
    Ok();
    return QWORD(len) * c->BytesPerFrame();
}

double ChannelBytes2Seconds(DWORD handle, QWORD pos)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return -1;
    if (pos == QWORD(-1))
        return Fail(ERROR_ILLPARAM), -1;
    Ok();
    return double(pos / c->BytesPerFrame()) / c->rate;
}

QWORD ChannelSeconds2Bytes(DWORD handle, double pos)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return QWORD(-1);
    if (!(pos >= 0))
        return Fail(ERROR_ILLPARAM), QWORD(-1);
    Ok();
    return QWORD(std::llround(pos * c->rate)) * c->BytesPerFrame();
}

BOOL ChannelGetAttribute(DWORD handle, DWORD attrib, float* value)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    if (!value)
        return Fail(ERROR_ILLPARAM);
    switch (attrib) {
    case ATTRIB_VOL: *value = c->volume.load(); return Ok();
    case ATTRIB_FREQ: *value = float(c->rate); return Ok();
    default: return Fail(ERROR_ILLTYPE);
    }
}

BOOL ChannelSetAttribute(DWORD handle, DWORD attrib, float value)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    if (attrib != ATTRIB_VOL)
        return Fail(attrib == ATTRIB_FREQ ? ERROR_NOTAVAIL : ERROR_ILLTYPE);
    if (!(value >= 0.0f))
        value = 0.0f;  // NaN and negatives are silence
    c->volume.store(std::min(value, 100.0f));
    return Ok();
}

DWORD ChannelGetData(DWORD handle, void* buffer, DWORD length)
{
    // A pull output asks its mixer from a real-time thread: no lock on the way.
    {
        RtSection rt;
        if (Chan* m = RtLookup(handle); m && m->kind == Kind::Mixer && m->Decode()) {
            if (!buffer || (length & DATA_FFT1024) == DATA_FFT1024 || length == DATA_AVAILABLE)
                return Fail(ERROR_NOTAVAIL), DWORD(-1);
            const DWORD bytes = length & 0x0FFFFFFF;
            const int frames = int(std::min<DWORD>(bytes / (4 * m->chans), kBlock * 16));
            {
                m->epoch.fetch_add(1);
                float* out = static_cast<float*>(buffer);
                int got = 0;
                while (got < frames) {
                    const int n = std::min(frames - got, kBlock);
                    const int r = MixerPull(*m, out + size_t(got) * m->chans, n);
                    RunChain(*m, out + size_t(got) * m->chans, r);
                    ApplyVolume(*m, out + size_t(got) * m->chans, r);
                    got += r;
                    if (r < n)
                        break;
                }
                m->epoch.fetch_add(1);
                Ok();
                return DWORD(got) * 4 * m->chans;
            }
        }
    }
    ChanPtr c = Lookup(handle);
    if (!c)
        return DWORD(-1);
    const bool fft = (length & DATA_FFT1024) == DATA_FFT1024;
    if (length & 0x80000000u && !fft)
        return Fail(ERROR_ILLPARAM), DWORD(-1);
    if (!buffer && length != DATA_AVAILABLE)
        return Fail(ERROR_ILLPARAM), DWORD(-1);
    std::lock_guard<std::mutex> g(c->ctl);
    if (length == DATA_AVAILABLE) {
        Ok();
        return c->Decode() ? 0 : DWORD(c->ring.Fill() / c->chans * c->BytesPerFrame());
    }
    const bool asFloat = fft || (length & DATA_FLOAT) || c->BytesPerSample() == 4;
    const int frames = fft ? 1024 : int((length & 0x0FFFFFFF) / (asFloat ? 4 : 2) / c->chans);
    if (frames <= 0)
        return Ok(), 0;
    c->scratch.resize(size_t(frames) * c->chans);
    float* buf = c->scratch.data();
    int got = frames;
    if (c->Decode()) {
        if (c->mixer.load())
            return Fail(ERROR_NOTAVAIL), DWORD(-1);
        got = DirectRead(*c, buf, frames);
        if (got == 0)
            return Fail(ERROR_ENDED), DWORD(-1);
    } else {
        ReadHeard(*c, buf, size_t(frames));
    }
    Ok();
    if (fft) {
        float mono[1024] = {};
        if (c->chans == 2) {  // the usual case, in a loop the compiler vectorises; the same sums
            for (int f = 0; f < got; ++f)
                mono[f] = (buf[2 * f] + buf[2 * f + 1]) * 0.5f;
        } else {
            for (int f = 0; f < got; ++f) {
                float s = 0;
                for (int ch = 0; ch < c->chans; ++ch)
                    s += buf[f * c->chans + ch];
                mono[f] = s / c->chans;
            }
        }
        Fft1024(mono, static_cast<float*>(buffer));
        return DWORD(got) * c->BytesPerFrame();
    }
    const size_t n = size_t(got) * c->chans;
    if (asFloat) {
        std::memcpy(buffer, buf, n * 4);
        return DWORD(n * 4);
    }
    auto* out = static_cast<int16_t*>(buffer);
    for (size_t i = 0; i < n; ++i)
        out[i] = int16_t(std::lrint(std::clamp(buf[i] * 32768.0f, -32768.0f, 32767.0f)));
    return DWORD(n * 2);
}

BOOL ChannelGetInfo(DWORD handle, ChannelInfo* info)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    if (!info)
        return Fail(ERROR_ILLPARAM);
    *info = ChannelInfo{};
    info->freq = DWORD(c->rate);
    info->chans = DWORD(c->chans);
    info->flags = c->flags;
    info->ctype = c->kind == Kind::Mixer ? CTYPE_STREAM_MIXER : c->src ? c->src->ctype : CTYPE_STREAM;
    info->origres = c->src ? c->src->origres : 32;
    info->filename = c->filename.empty() ? nullptr : c->filename.c_str();
    return Ok();
}

const char* ChannelGetTags(DWORD handle, DWORD tags)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return nullptr;
    std::lock_guard<std::mutex> g(c->ctl);
    std::string block;
    if (tags >= 8 || !c->src || !c->src->Tags(tags, &block))
        return Fail(ERROR_NOTAVAIL), nullptr;
    c->tagCache[tags] = std::move(block);
    Ok();
    return c->tagCache[tags].c_str();
}

namespace {

// Publishes a copy of the channel's chain with `e` added under a new handle; the caller holds the
// channel's control lock.
DWORD AppendToChain(Chan& c, ChainEntry e, int priority)
{
    auto next = std::make_unique<Chain>(c.chainOwner ? *c.chainOwner : Chain{});
    e.priority = priority;
    e.handle = NewSubHandle();
    next->entries.push_back(e);
    PublishChain(c, std::move(next));
    return e.handle;
}

}  // namespace

HFX ChannelSetFX(DWORD handle, DWORD type, int priority)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    if (type != FX_DX8_PARAMEQ)
        return Fail(ERROR_ILLTYPE), 0;
    std::lock_guard<std::mutex> g(c->ctl);
    ChainEntry e;
    e.fx = MakePeakEq();
    const DWORD added = AppendToChain(*c, e, priority);
    std::lock_guard<std::mutex> f(g_fxLock);
    g_fx[added] = FxRef{c->handle, e.fx};
    Ok();
    return added;
}

BOOL ChannelRemoveFX(DWORD handle, HFX fx)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    std::lock_guard<std::mutex> g(c->ctl);
    {
        std::lock_guard<std::mutex> f(g_fxLock);
        auto it = g_fx.find(fx);
        if (it == g_fx.end() || it->second.chan != handle)
            return Fail(ERROR_HANDLE);
        g_fx.erase(it);
    }
    if (!c->chainOwner)
        return Fail(ERROR_HANDLE);
    auto next = std::make_unique<Chain>(*c->chainOwner);
    std::erase_if(next->entries, [fx](const ChainEntry& e) { return e.handle == fx; });
    PublishChain(*c, std::move(next));
    return Ok();
}

namespace {

// The effect behind a handle, held beyond the lock so a parameter call never waits on the table.
std::shared_ptr<Effect> FindEffect(HFX handle)
{
    std::lock_guard<std::mutex> f(g_fxLock);
    auto it = g_fx.find(handle);
    return it == g_fx.end() ? nullptr : it->second.fx;
}

}  // namespace

BOOL FXGetParameters(HFX handle, void* params)
{
    std::shared_ptr<Effect> fx = FindEffect(handle);
    if (!fx)
        return Fail(ERROR_HANDLE);
    if (!params)
        return Fail(ERROR_ILLPARAM);
    return fx->Get(params) ? Ok() : Fail(ERROR_ILLPARAM);
}

BOOL FXSetParameters(HFX handle, const void* params)
{
    std::shared_ptr<Effect> fx = FindEffect(handle);
    if (!fx)
        return Fail(ERROR_HANDLE);
    if (!params)
        return Fail(ERROR_ILLPARAM);
    return fx->Set(params) ? Ok() : Fail(ERROR_ILLPARAM);
}

HDSP ChannelSetDSP(DWORD handle, DSPPROC proc, void* user, int priority)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    if (!proc)
        return Fail(ERROR_ILLPARAM), 0;
    std::lock_guard<std::mutex> g(c->ctl);
    ChainEntry e;
    e.proc = proc;
    e.user = user;
    const DWORD added = AppendToChain(*c, e, priority);
    Ok();
    return added;
}

BOOL ChannelRemoveDSP(DWORD handle, HDSP dsp)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    std::lock_guard<std::mutex> g(c->ctl);
    if (!c->chainOwner)
        return Fail(ERROR_HANDLE);
    auto next = std::make_unique<Chain>(*c->chainOwner);
    const size_t before = next->entries.size();
    std::erase_if(next->entries, [dsp](const ChainEntry& e) { return e.handle == dsp && e.proc; });
    if (next->entries.size() == before)
        return Fail(ERROR_HANDLE);
    PublishChain(*c, std::move(next));
    return Ok();
}

}  // namespace audio
