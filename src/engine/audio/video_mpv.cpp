// The video add-on: sound through our FFmpeg source, picture through libmpv's software renderer on a
// thread per video that follows the channel's heard position (pause, seek, drift).
#include "engine/audio/video_mpv.h"

#include "engine/audio/internal.h"

extern "C" {
#include <libavformat/avformat.h>
}
#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace audio {
namespace detail {
namespace {

// The file name VideoInit looks for in each library directory; the lazily loaded library below is
// opened by the same name.
constexpr const char* kMpvSoname = "libmpv.so.2";
// Where the dynamic linker finds a system library, after LD_LIBRARY_PATH.
constexpr const char* kLibraryDirs[] = {"/usr/local/lib", "/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu",
                                        "/usr/lib/aarch64-linux-gnu", "/lib/aarch64-linux-gnu", "/usr/lib64",
                                        "/lib64", "/usr/lib", "/lib"};
// FFmpeg protocol whitelists for ProbeFile: a local path may only be read through the file
// protocol, and an http(s) address only through the protocols listed in kNetWhitelist.
constexpr const char* kLocalWhitelist = "file";
constexpr const char* kNetWhitelist = "http,https,tcp,tls,httpproxy";
// Run seeks mpv to the sound's position once its time-pos differs by more than this; sound at
// 12.30 s with the picture at 12.20 s is 0.10 s apart and triggers a seek to "12.300000".
constexpr double kMaxDrift = 0.080;     // seconds the picture may stray from the sound
// The longest the picture thread sleeps between passes, so pause and drift are caught even when
// neither mpv nor the window wakes it.
constexpr auto kPoll = std::chrono::milliseconds(20);
constexpr auto kStallAfter = std::chrono::milliseconds(100);  // a position that stands this long is paused
// SilentSource's format; the probed length in seconds times this rate gives its frame count.
constexpr int kSilenceRate = 44100, kSilenceChans = 2;
// Draw rounds each row's byte count up to a multiple of this, and aligned_alloc takes it as the
// buffer's alignment.
constexpr std::size_t kRowAlign = 64;  // the renderer's fast path wants 64-byte rows

// clang-format off
#define TAVIX_MPV_CALLS(X)                                                                                     \
    X(mpv_create) X(mpv_initialize) X(mpv_set_option_string) X(mpv_command) X(mpv_set_property_string)        \
    X(mpv_get_property) X(mpv_wait_event) X(mpv_set_wakeup_callback) X(mpv_terminate_destroy)                \
    X(mpv_render_context_create) X(mpv_render_context_set_update_callback) X(mpv_render_context_update)       \
    X(mpv_render_context_render) X(mpv_render_context_free)
// clang-format on
TAVIX_LAZY_LIBRARY(MpvLib, Mpv, kMpvSoname, TAVIX_MPV_CALLS)

bool IsNetAddress(const std::string& s)
{
    return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0;
}

// What our own demuxers say of the file: its length and its picture's display size.
struct Probe {
    // ok is set once stream info is read, even when no video stream is found.
    bool ok = false;
    // Stays 0 when the container gives no positive duration.
    double seconds = 0;
    // Stays 0 x 0 when no stream passes the checks below.
    int width = 0, height = 0;
};

// Local paths get a "file:" prefix so the file-only whitelist governs them; network addresses are
// passed unchanged.
Probe ProbeFile(const std::string& location, bool network)
{
    Probe p;
    AVFormatContext* fmt = nullptr;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "protocol_whitelist", network ? kNetWhitelist : kLocalWhitelist, 0);
    const std::string url = network ? location : "file:" + location;
    const int r = avformat_open_input(&fmt, url.c_str(), nullptr, &opts);
    // Frees whatever avformat_open_input left unused in the dictionary, on success and on failure.
    av_dict_free(&opts);
    if (r < 0)
        return p;
    if (avformat_find_stream_info(fmt, nullptr) >= 0) {
        p.ok = true;
        // The duration is in AV_TIME_BASE units, so 90,500,000 becomes 90.5 seconds.
        if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
            p.seconds = double(fmt->duration) / AV_TIME_BASE;
        for (unsigned i = 0; i < fmt->nb_streams; ++i) {
            const AVStream* st = fmt->streams[i];
            // a cover picture is no video
            if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (st->disposition & AV_DISPOSITION_ATTACHED_PIC))
                continue;
            if (st->codecpar->width <= 0 || st->codecpar->height <= 0)
                continue;
            const AVRational sar = st->codecpar->sample_aspect_ratio;
            // The stored width is stretched by the sample aspect ratio: 720 x 576 with SAR 64/45
            // gives lround(720 * 64 / 45) = 1024 x 576.
            p.width = sar.num > 0 && sar.den > 0 ? int(std::lround(double(st->codecpar->width) * sar.num / sar.den))
                                                 : st->codecpar->width;
            p.height = st->codecpar->height;
            // Only the first stream that passes the checks is used.
            break;
        }
    }
    avformat_close_input(&fmt);
    return p;
}

// The sound of a video without any: silence as long as the file.
class SilentSource : public Source {
public:
    explicit SilentSource(int64_t frames) : length_(frames)
    {
        rate = kSilenceRate;
        chans = kSilenceChans;
    }
    int Read(float* dst, int frames) override
    {
        // Clamped to the frames left: with a length of 100, a position of 90 and a request for 32,
        // 10 frames are written; at the end 0 is returned.
        const int n = int(std::min<int64_t>(frames, length_ - at_));
        if (n <= 0)
            return 0;
        // The samples are interleaved, so n frames take n * chans floats.
        std::memset(dst, 0, std::size_t(n) * std::size_t(chans) * sizeof(float));
        at_ += n;
        return n;
    }
    bool Seek(int64_t frame) override
    {
        // Seeking to exactly the length is allowed; the next Read then returns 0.
        if (frame < 0 || frame > length_)
            return false;
        at_ = frame;
        return true;
    }
    int64_t Length() const override { return length_; }

private:
    int64_t length_;
    int64_t at_ = 0;
};

// One video's picture: libmpv without sound, config, scripts, ytdl or input, drawn on its own thread.
class Picture {
public:
    // Only a reference to the library is kept, so the MpvLib must outlive every Picture.
    Picture(const MpvLib& mpv, DWORD channel) : mpv_(mpv), channel_(channel) {}
    // stop_ is set under the lock and then notified, so Run's wait returns and the loop breaks.
    // The join comes before the frees because Run uses the handle and the render context without
    // locking. The render context is freed before the handle it was made on.
    ~Picture()
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
        if (render_)
            mpv_.mpv_render_context_free(render_);
        if (handle_)
            mpv_.mpv_terminate_destroy(handle_);
    }

    // Sets the options, initializes, creates a software render context, hooks the callbacks, loads
    // the file and only then starts the thread. On any failure it returns false and leaves what
    // was made to the destructor. mpv starts paused, and Run unpauses it once the channel plays.
    bool Open(const std::string& location)
    {
        handle_ = mpv_.mpv_create();
        if (!handle_)
            return false;
        // settings that keep the user's mpv set-up, scripts, downloaders and keys out
        static constexpr const char* kRequired[][2] = {
            {"config", "no"}, {"audio", "no"}, {"ytdl", "no"}, {"load-scripts", "no"}, {"input-default-bindings", "no"},
            {"input-vo-keyboard", "no"}, {"vo", "libmpv"}, {"pause", "yes"}, {"keep-open", "always"},
            {"demuxer-lavf-o", "protocol_whitelist=[file,http,https,tcp,tls,httpproxy]"},
        };
        // Unlike kRequired, where any refused option makes Open fail, these are tried and a
        // refusal is ignored.
        static constexpr const char* kOptional[][2] = {
            {"terminal", "no"}, {"msg-level", "all=no"}, {"osc", "no"}, {"load-stats-overlay", "no"},
            {"load-osd-console", "no"}, {"load-auto-profiles", "no"}, {"input-terminal", "no"},
            {"input-builtin-bindings", "no"}, {"hwdec", "no"}, {"osd-level", "0"}, {"sub-auto", "no"},
            {"stop-screensaver", "no"},
        };
        for (const auto& o : kRequired)
            if (mpv_.mpv_set_option_string(handle_, o[0], o[1]) < 0)
                return false;
        for (const auto& o : kOptional)
            mpv_.mpv_set_option_string(handle_, o[0], o[1]);
        if (mpv_.mpv_initialize(handle_) < 0)
            return false;
        // Copied into a writable array because render params take a non-const void pointer.
        char api[] = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api}, {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_.mpv_render_context_create(&render_, handle_, params) < 0) {
            // Cleared so the destructor does not free a context that was never made.
            render_ = nullptr;
            return false;
        }
        // Hooked before loadfile so that loading events wake the thread. Both callbacks run on
        // mpv's threads and touch only the flags under lock_.
        mpv_.mpv_set_wakeup_callback(handle_, &Picture::Wake, this);
        mpv_.mpv_render_context_set_update_callback(render_, &Picture::Updated, this);
        const char* cmd[] = {"loadfile", location.c_str(), nullptr};
        if (mpv_.mpv_command(handle_, cmd) < 0)
            return false;
        // Started last, once handle_ and render_ are final, because Run reads them without the
        // lock.
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    // Negative sizes become 0, which keeps Run from drawing. A null proc keeps the earlier
    // callback and user, which is how VideoChannelResizeWindow changes only the size. redraw_
    // makes the next pass consider a draw.
    void SetTarget(int w, int h, VIDEOFRAMEPROC proc, void* user)
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            width_ = std::max(0, w);
            height_ = std::max(0, h);
            if (proc) {
                proc_ = proc;
                user_ = user;
            }
            redraw_ = true;
        }
        wake_.notify_all();
    }

    // Copies under frameLock_ so Draw cannot rewrite the frame mid-copy. The frame is kept after
    // taking, so this returns false only before the first successful Draw.
    bool TakeFrame(std::vector<std::uint32_t>* pixels, int* w, int* h)
    {
        std::lock_guard<std::mutex> g(frameLock_);
        if (frame_.empty())
            return false;
        *pixels = frame_;
        *w = frameW_;
        *h = frameH_;
        return true;
    }

    // Becomes true once Run leaves its loop, whether by stop_ or because the channel was freed.
    bool Ended() const { return ended_.load(); }

private:
    static void Wake(void* self) { static_cast<Picture*>(self)->Poke(false); }
    static void Updated(void* self) { static_cast<Picture*>(self)->Poke(true); }
    // redraw_ is OR-ed, so a frame update from Updated is not lost to a later plain wake before
    // Run takes the flags.
    void Poke(bool redraw)
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            redraw_ = redraw_ || redraw;
            events_ = true;
        }
        wake_.notify_all();
    }

    // Each pass waits, takes a snapshot of the shared target under lock_, drains mpv's events,
    // then follows the channel: its pause state, a drift seek, and a draw when one is due.
    void Run()
    {
        using Clock = std::chrono::steady_clock;
        // seeking spans from our seek command to mpv's PLAYBACK_RESTART. paused mirrors mpv's
        // pause property, which Open set to yes.
        bool loaded = false, seeking = false, paused = true;
        double lastPos = -1;
        Clock::time_point lastMove = Clock::now();
        for (;;) {
            bool redraw = false;
            int w = 0, h = 0;
            VIDEOFRAMEPROC proc = nullptr;
            void* user = nullptr;
            {
                std::unique_lock<std::mutex> g(lock_);
                // The predicate keeps wake-ups sent before the wait; the timeout keeps the channel
                // tracked without any wake-up.
                wake_.wait_for(g, kPoll, [this] { return stop_ || redraw_ || events_; });
                if (stop_)
                    break;
                redraw = redraw_;
                // Cleared while still holding the lock, so pokes that arrive later are kept for
                // the next pass.
                redraw_ = events_ = false;
                w = width_;
                h = height_;
                proc = proc_;
                user = user_;
            }
            // A timeout of 0 returns at once; MPV_EVENT_NONE marks the queue as empty.
            while (mpv_event* e = mpv_.mpv_wait_event(handle_, 0)) {
                if (e->event_id == MPV_EVENT_NONE)
                    break;
                if (e->event_id == MPV_EVENT_FILE_LOADED)
                    loaded = true;
                else if (e->event_id == MPV_EVENT_PLAYBACK_RESTART)
                    seeking = false;
                else if (e->event_id == MPV_EVENT_SHUTDOWN)
                    loaded = false;
            }
            ChannelInfo info;
            if (!ChannelGetInfo(channel_, &info)) {  // the sound channel was freed: the picture ends with it
                const char* cmd[] = {"stop", nullptr};
                mpv_.mpv_command(handle_, cmd);
                break;
            }
            // The byte position is converted to seconds so it can be compared with mpv's time-pos.
            const double pos = ChannelBytes2Seconds(channel_, ChannelGetPosition(channel_, POS_BYTE));
            const Clock::time_point now = Clock::now();
            // An exact comparison: any change counts as movement and restarts the stall clock.
            if (pos != lastPos) {
                lastPos = pos;
                lastMove = now;
            }
            // a paused mixer leaves its source "playing": a standing position is a pause as well
            const bool playing = ChannelIsActive(channel_) == ACTIVE_PLAYING && now - lastMove < kStallAfter;
            // The property is set only when the wanted state differs from the last one set. For
            // example, with paused true and the channel now playing, "no" is sent once.
            if (playing == paused) {
                paused = !playing;
                mpv_.mpv_set_property_string(handle_, "pause", paused ? "yes" : "no");
            }
            // No drift check while our seek is outstanding; otherwise each 20 ms pass would send
            // another seek before mpv reached the last. A negative position is skipped.
            if (loaded && !seeking && pos >= 0) {
                double shown = 0;
                if (mpv_.mpv_get_property(handle_, "time-pos", MPV_FORMAT_DOUBLE, &shown) >= 0
                    && std::fabs(shown - pos) > kMaxDrift) {
                    const std::string to = std::to_string(pos);
                    const char* cmd[] = {"seek", to.c_str(), "absolute+exact", nullptr};
                    // If the command fails, seeking stays false and the next pass tries again.
                    seeking = mpv_.mpv_command(handle_, cmd) >= 0;
                }
            }
            // Because of short-circuiting, mpv_render_context_update is asked only when flagged
            // and the window has a size. A draw happens on a new frame or when the size differs
            // from the last buffer. proc is told only after a successful draw.
            if (redraw && w > 0 && h > 0
                && ((mpv_.mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME) || size_ != std::make_pair(w, h)))
                if (Draw(w, h) && proc)
                    proc(channel_, user);
        }
        ended_ = true;
    }

    bool Draw(int w, int h)
    {
        // Rows are padded to kRowAlign: w = 100 gives 400 bytes, rounded to (400 + 63) / 64 * 64 =
        // 448.
        const std::size_t stride = (std::size_t(w) * 4 + kRowAlign - 1) / kRowAlign * kRowAlign;
        // The buffer is reallocated only when the size changes; size_ is also what Run compares to
        // force a draw after a resize.
        if (size_ != std::make_pair(w, h)) {
            buffer_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(kRowAlign, stride * std::size_t(h))));
            size_ = {w, h};
        }
        if (!buffer_)
            return false;
        int size[2] = {w, h};
        char format[] = "bgr0";  // 0x00RRGGBB words on this little-endian machine
        std::size_t strideArg = stride;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                     {MPV_RENDER_PARAM_SW_FORMAT, format},
                                     {MPV_RENDER_PARAM_SW_STRIDE, &strideArg},
                                     {MPV_RENDER_PARAM_SW_POINTER, buffer_.get()},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_.mpv_render_context_render(render_, params) < 0)
            return false;
        std::lock_guard<std::mutex> g(frameLock_);
        // frame_ is packed at exactly w pixels per row, with the stride padding dropped.
        frame_.resize(std::size_t(w) * std::size_t(h));
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(buffer_.get() + stride * std::size_t(y));
            std::uint32_t* to = frame_.data() + std::size_t(y) * std::size_t(w);
            // The unused top byte becomes opaque alpha, giving the 0xffRRGGBB words that
            // VideoChannelGetFrame promises.
            for (int x = 0; x < w; ++x)
                to[x] = row[x] | 0xff000000u;
        }
        frameW_ = w;
        frameH_ = h;
        return true;
    }

    // Memory from aligned_alloc is released with free.
    struct FreeDeleter {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };

    const MpvLib& mpv_;
    const DWORD channel_;
    mpv_handle* handle_ = nullptr;
    mpv_render_context* render_ = nullptr;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable wake_;
    // These flags and the target fields below are shared with the callbacks and SetTarget, and are
    // read and written only under lock_.
    bool stop_ = false, redraw_ = false, events_ = false;
    int width_ = 0, height_ = 0;
    VIDEOFRAMEPROC proc_ = nullptr;
    void* user_ = nullptr;
    // Atomic because TakeEnded reads it from other threads without lock_.
    std::atomic<bool> ended_{false};
    // the picture thread's own
    std::unique_ptr<std::uint8_t, FreeDeleter> buffer_;
    std::pair<int, int> size_{0, 0};
    // the newest frame, handed to the window
    std::mutex frameLock_;
    // Guarded by frameLock_; written by Draw and copied out by TakeFrame.
    std::vector<std::uint32_t> frame_;
    int frameW_ = 0, frameH_ = 0;
};

// picture stays null when the probe found no video stream, libmpv could not be loaded, or Open
// failed; info is still reported.
struct Video {
    VideoInfo info;
    std::unique_ptr<Picture> picture;
};

std::mutex g_videoLock;
// Keyed by the sound channel's handle and guarded by g_videoLock.
std::map<DWORD, Video> g_videos;

// Videos whose sound channel is gone; taken out under the lock, ended outside it.
std::vector<std::unique_ptr<Picture>> TakeEnded()
{
    std::vector<std::unique_ptr<Picture>> ended;
    std::lock_guard<std::mutex> g(g_videoLock);
    for (auto it = g_videos.begin(); it != g_videos.end();) {
        ChannelInfo info;
        // An entry without a picture is removed only once its channel is gone.
        if (!ChannelGetInfo(it->first, &info) || (it->second.picture && it->second.picture->Ended())) {
            ended.push_back(std::move(it->second.picture));
            it = g_videos.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

}  // namespace
}  // namespace detail

using namespace detail;

BOOL VideoInit()
{
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("LD_LIBRARY_PATH")) {
        std::string list = env;
        // at <= size lets the last entry be taken, and empty entries are skipped:
        // "/opt/a::/opt/b:" yields "/opt/a" and "/opt/b".
        for (std::size_t at = 0; at <= list.size();) {
            const std::size_t end = std::min(list.find(':', at), list.size());
            if (end > at)
                dirs.push_back(list.substr(at, end - at));
            at = end + 1;
        }
    }
    dirs.insert(dirs.end(), std::begin(kLibraryDirs), std::end(kLibraryDirs));
    // Returns 1 at the first directory holding a readable libmpv.so.2; nothing is loaded.
    for (const std::string& d : dirs)
        if (::access((d + '/' + kMpvSoname).c_str(), R_OK) == 0)
            return 1;
    return 0;
}

HSTREAM VideoStreamCreateFile(const char* file, DWORD flags)
{
    if (!file)
        return Fail(ERROR_FILEOPEN), 0;
    // The returned pictures are destroyed at the end of this statement, after TakeEnded's lock is
    // released, so their threads join without g_videoLock held.
    TakeEnded();
    std::string location = file;
    const bool network = IsNetAddress(location);
    if (!network) {
        if (location.rfind("file://", 0) == 0)
            location.erase(0, std::strlen("file://"));
        // Any other scheme is refused, while a path starting with '/' may still contain "://".
        if (location.find("://") != std::string::npos && location.front() != '/')
            return Fail(ERROR_FILEOPEN), 0;  // only files and http(s) addresses
        std::error_code ec;
        location = std::filesystem::absolute(location, ec).string();
    }
    // Probed before the channel is made so its length can size the silent fallback.
    const Probe probe = ProbeFile(location, network);
    HSTREAM h = network ? StreamCreateURL(location.c_str(), 0, flags, nullptr, nullptr)
                        : StreamCreateFile(0, location.c_str(), 0, 0, flags);
    if (!h) {
        // Silence needs a readable file with a known length and a picture; otherwise the open
        // fails as a bad format.
        if (!probe.ok || probe.seconds <= 0 || !probe.width)
            return Fail(ERROR_FILEFORM), 0;
        // The frame count is the probed length times the rate: 90.5 s gives 3,991,050 frames.
        h = CreateSourceChannel(std::make_unique<SilentSource>(std::llround(probe.seconds * kSilenceRate)), flags, location);
        if (!h)
            return 0;
    }
    Video v;
    v.info.width = DWORD(probe.width);
    v.info.height = DWORD(probe.height);
    // If no picture can be opened, the channel still plays, with info.picture left 0 and the
    // probed size kept.
    if (probe.width > 0) {
        if (const MpvLib* mpv = Mpv()) {
            auto picture = std::make_unique<Picture>(*mpv, h);
            if (picture->Open(location)) {
                v.picture = std::move(picture);
                v.info.picture = 1;
            }
        }
    }
    std::lock_guard<std::mutex> g(g_videoLock);
    // An earlier entry under the same handle is replaced.
    g_videos[h] = std::move(v);
    Ok();
    return h;
}

BOOL VideoChannelGetInfo(DWORD handle, VideoInfo* info)
{
    std::lock_guard<std::mutex> g(g_videoLock);
    const auto it = g_videos.find(handle);
    if (it == g_videos.end() || !info)
        return Fail(ERROR_HANDLE);
    *info = it->second.info;
    return Ok();
}

BOOL VideoChannelSetWindow(DWORD handle, int width, int height, VIDEOFRAMEPROC proc, void* user)
{
    std::lock_guard<std::mutex> g(g_videoLock);
    const auto it = g_videos.find(handle);
    if (it == g_videos.end() || !it->second.picture)
        return Fail(ERROR_HANDLE);
    // Called with g_videoLock held; SetTarget takes only the picture's own lock.
    it->second.picture->SetTarget(width, height, proc, user);
    return Ok();
}

BOOL VideoChannelResizeWindow(DWORD handle, int width, int height)
{
    return VideoChannelSetWindow(handle, width, height, nullptr, nullptr);
}

BOOL VideoChannelGetFrame(DWORD handle, std::vector<std::uint32_t>* pixels, int* width, int* height)
{
    std::lock_guard<std::mutex> g(g_videoLock);
    const auto it = g_videos.find(handle);
    if (it == g_videos.end() || !it->second.picture || !pixels || !width || !height)
        return Fail(ERROR_HANDLE);
    // ERROR_NOTAVAIL means no frame has been drawn yet.
    return it->second.picture->TakeFrame(pixels, width, height) ? Ok() : Fail(ERROR_NOTAVAIL);
}

void VideoFree()
{
    // The map is swapped out under the lock. The pictures are destroyed when all leaves scope,
    // after the lock is released. The sound channels are not touched.
    std::map<DWORD, Video> all;
    {
        std::lock_guard<std::mutex> g(g_videoLock);
        all.swap(g_videos);
    }
}

}  // namespace audio
