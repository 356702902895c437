// PulseAudio output (the role of the system's own sound devices), a pull driver: one playback
// stream per playing channel, fed from the server's write requests on its threaded main loop.
// Pause corks, seek flushes; a freed channel's stream can carry the next channel (Rebind). The connection is also the system volume's (system_volume.cpp).
// A stream carries its sink's own samples when the sink is 16-bit (the server mixes those as they are), else float.
#include "engine/audio/output.h"
#include "engine/audio/pcm16.h"

#include <pulse/pulseaudio.h>

#include <chrono>

namespace audio::detail {
namespace {

struct Server {
    std::mutex lock;  // connect/disconnect only
    pa_threaded_mainloop* loop = nullptr;
    pa_context* ctx = nullptr;
};
Server& server()
{
    static Server* s = new Server;  // outlives static destruction: sinks may close late
    return *s;
}

class LoopLock {
public:
    LoopLock() { pa_threaded_mainloop_lock(server().loop); }
    ~LoopLock() { pa_threaded_mainloop_unlock(server().loop); }
};

void ContextState(pa_context*, void*) { pa_threaded_mainloop_signal(server().loop, 0); }

template <typename Done>
void WaitOp(pa_operation* op, Done)
{
    if (!op)
        return;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(server().loop);
    pa_operation_unref(op);
}

// The sample format of the sink a stream on device (null: the default sink) would play on; invalid
// when the server does not say. Under the loop's lock.
pa_sample_format_t SinkSampleFormat(const char* device)
{
    pa_sample_format_t format = PA_SAMPLE_INVALID;
    WaitOp(pa_context_get_sink_info_by_name(
               server().ctx, device ? device : kPulseDefaultSink,
               [](pa_context*, const pa_sink_info* i, int eol, void* p) {
                   if (!eol && i)
                       *static_cast<pa_sample_format_t*>(p) = i->sample_spec.format;
                   pa_threaded_mainloop_signal(server().loop, 0);
               },
               &format),
           0);
    return format;
}

class PulseOutput : public Output {
public:
    PulseOutput(const char* device, const OutputFormat& f, Feed feed) : feed_(feed), rate_(f.rate), chans_(f.chans)
    {
        format = f;
        LoopLock g;
        // A 16-bit sink is given 16-bit samples: the server would otherwise convert every float it mixes.
        s16_ = SinkSampleFormat(device) == PA_SAMPLE_S16LE;
        format.sampleFormat = s16_ ? ALSA_FORMAT_16BIT : ALSA_FORMAT_FLOAT;
        frameBytes_ = size_t(f.chans) * (s16_ ? sizeof(int16_t) : sizeof(float));
        pa_sample_spec samples{s16_ ? PA_SAMPLE_S16LE : PA_SAMPLE_FLOAT32LE, uint32_t(f.rate), uint8_t(f.chans)};
        pa_channel_map map;
        pa_channel_map_init_extend(&map, uint8_t(f.chans), PA_CHANNEL_MAP_WAVEEX);
        s_ = pa_stream_new(server().ctx, "Tavix", &samples, &map);
        if (!s_)
            return;
        pa_stream_set_state_callback(s_, [](pa_stream*, void*) { pa_threaded_mainloop_signal(server().loop, 0); }, nullptr);
        pa_stream_set_write_callback(s_, [](pa_stream*, size_t n, void* self) { static_cast<PulseOutput*>(self)->Fill(n); }, this);
        const DWORD bufferMs = std::clamp<DWORD>(DWORD(f.buffer * 1000 + 0.5), 20, 5000);
        const DWORD updateMs = std::clamp<DWORD>(DWORD(f.period * 1000 + 0.5), 5, bufferMs / 2);
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(size_t(f.rate) * bufferMs / 1000 * frameBytes_);
        attr.minreq = uint32_t(size_t(f.rate) * updateMs / 1000 * frameBytes_);
        attr.prebuf = attr.minreq;  // start as soon as one refill is there
        attr.fragsize = uint32_t(-1);
        const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING
                                             | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_playback(s_, device, &attr, flags, nullptr, nullptr) < 0)
            return;
        for (;;) {
            const pa_stream_state_t st = pa_stream_get_state(s_);
            if (st == PA_STREAM_READY) {
                ok_ = true;
                break;
            }
            if (!PA_STREAM_IS_GOOD(st))
                break;
            pa_threaded_mainloop_wait(server().loop);
        }
        if (ok_ && s16_)
            scratch_.resize(kScratchFrames * size_t(f.chans));
    }
    ~PulseOutput() override
    {
        if (!s_)
            return;
        LoopLock g;
        if (retry_)
            pa_threaded_mainloop_get_api(server().loop)->time_free(retry_);
        pa_stream_set_write_callback(s_, nullptr, nullptr);
        pa_stream_set_state_callback(s_, nullptr, nullptr);
        pa_stream_disconnect(s_);
        pa_stream_unref(s_);
    }
    bool ok() const { return ok_; }
    bool Start() override
    {
        LoopLock g;
        if (pa_stream_get_state(s_) != PA_STREAM_READY)
            return false;
        running_ = true;
        if (pa_operation* op = pa_stream_cork(s_, 0, nullptr, nullptr))
            pa_operation_unref(op);
        Fill(pa_stream_writable_size(s_));
        if (pa_operation* op = pa_stream_update_timing_info(s_, nullptr, nullptr))
            pa_operation_unref(op);
        return true;
    }
    void Pause() override
    {
        LoopLock g;
        running_ = false;
        Forget();
        if (pa_operation* op = pa_stream_cork(s_, 1, nullptr, nullptr))
            pa_operation_unref(op);
    }
    bool Rebind(Feed feed) override
    {
        LoopLock g;  // Fill runs only under this lock: the old feed is out of reach once it is taken
        if (pa_stream_get_state(s_) != PA_STREAM_READY)
            return false;
        running_ = false;
        if (pa_operation* op = pa_stream_cork(s_, 1, nullptr, nullptr))
            pa_operation_unref(op);
        if (pa_operation* op = pa_stream_flush(s_, nullptr, nullptr))
            pa_operation_unref(op);
        Forget();
        feed_ = feed;
        written_ = 0;
        fed_ = 0;
        return true;
    }
    void Flush() override
    {
        LoopLock g;
        if (pa_operation* op = pa_stream_flush(s_, nullptr, nullptr))
            pa_operation_unref(op);
        Forget();
        written_ = 0;
        Fill(pa_stream_writable_size(s_));
    }
    double DelayFrames() override
    {
        LoopLock g;
        return Delay();
    }
    bool HeardNow(double* frames) override
    {
        for (int tries = 0; tries < 4; ++tries) {
            const uint32_t seq = seq_.load(std::memory_order_acquire);
            if (seq & 1)
                continue;
            const double heard = snapHeard_.load(std::memory_order_relaxed);
            const int64_t at = snapAt_.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (seq_.load(std::memory_order_relaxed) != seq)
                continue;
            const int64_t age = Now() - at;
            if (at == 0 || age < 0 || age > kSnapMaxAge)
                return false;
            *frames = heard + double(age) * rate_ / 1e9;
            return true;
        }
        return false;
    }
    void Locked(const std::function<void()>& f) override
    {
        LoopLock g;
        f();
    }

private:
    // Runs on the main loop's thread (or with its lock held): the output side of this channel.
    void Fill(size_t)
    {
        if (!running_)
            return;
        // the server asks once for what it wants; a write block may be smaller, so keep writing
        for (size_t want = pa_stream_writable_size(s_); want >= frameBytes_ && want != size_t(-1);
             want = pa_stream_writable_size(s_)) {
            void* data = nullptr;
            size_t bytes = want;
            if (pa_stream_begin_write(s_, &data, &bytes) < 0 || !data || bytes < frameBytes_)
                return;
            int asked = int(bytes / frameBytes_);
            int frames = 0;
            if (s16_) {
                // through a small float block: the server's first ask is its whole buffer
                auto* out = static_cast<int16_t*>(data);
                while (frames < asked) {
                    const int chunk = std::min(asked - frames, int(kScratchFrames));
                    const int got = PullFeed(feed_, true, scratch_.data(), chunk, chans_, true);
                    FloatToS16(scratch_.data(), out + size_t(frames) * size_t(chans_), size_t(got) * size_t(chans_));
                    frames += got;
                    if (got < chunk)
                        break;
                }
            } else {
                frames = PullFeed(feed_, true, static_cast<float*>(data), asked, chans_, true);
            }
            if (pa_stream_write(s_, data, size_t(frames) * frameBytes_, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return;
            written_ += frames;
            fed_ += frames;
            if (frames < asked) {
                // The ring ran short before the end (a seek's or a start's refill, a slow stream): what
                // came is playing; the rest follows in a moment, rather than silence now and a gap.
                // The server asks again only as it plays, so a short buffer must not wait for that.
                RetrySoon();
                break;
            }
        }
        Remember();
    }
    void RetrySoon()
    {
        constexpr pa_usec_t kRetryUs = 15'000;
        if (retry_)
            pa_context_rttime_restart(server().ctx, retry_, pa_rtclock_now() + kRetryUs);
        else
            retry_ = pa_context_rttime_new(server().ctx, pa_rtclock_now() + kRetryUs,
                                           [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
                                               static_cast<PulseOutput*>(self)->Fill(0);
                                           },
                                           this);
    }
    static int64_t Now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    // What is heard right after a write, for HeardNow: while playing it moves on with the clock, so
    // spectrum reads need not take the server's lock. Older than a few refills it is not trusted.
    static constexpr int64_t kSnapMaxAge = 400'000'000;
    // Frames written but not heard yet; under the loop's lock. Before the first timing update
    // nothing written has been heard.
    double Delay()
    {
        pa_usec_t usec = 0;
        int negative = 0;
        if (pa_stream_get_latency(s_, &usec, &negative) < 0)
            return double(written_);
        return negative ? 0.0 : std::min(double(usec) * rate_ / 1e6, double(written_));
    }
    void Remember()
    {
        pa_usec_t usec = 0;
        int negative = 0;
        if (pa_stream_get_latency(s_, &usec, &negative) < 0)
            return Forget();
        const double heard = double(fed_) - Delay();
        seq_.fetch_add(1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        snapHeard_.store(heard, std::memory_order_relaxed);
        snapAt_.store(Now(), std::memory_order_relaxed);
        seq_.fetch_add(1, std::memory_order_release);
    }
    void Forget()
    {
        seq_.fetch_add(1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        snapAt_.store(0, std::memory_order_relaxed);
        seq_.fetch_add(1, std::memory_order_release);
    }
    Feed feed_;
    int rate_, chans_;
    pa_stream* s_ = nullptr;
    bool s16_ = false;       // the stream carries 16-bit samples, converted from scratch_
    size_t frameBytes_ = 0;  // of the stream's samples
    static constexpr size_t kScratchFrames = 4096;
    std::vector<float> scratch_;  // the feed's floats before a 16-bit write; sized once, at the open
    bool ok_ = false;
    bool running_ = false;  // between Start and Pause; under the loop's lock
    int64_t written_ = 0;  // frames since the last flush; under the loop's lock
    int64_t fed_ = 0;      // frames since the stream took its feed; under the loop's lock
    pa_time_event* retry_ = nullptr;  // a refill after a short write; under the loop's lock
    // the last write's snapshot (written under the loop's lock, read by anyone)
    std::atomic<uint32_t> seq_{0};
    std::atomic<double> snapHeard_{0};
    std::atomic<int64_t> snapAt_{0};
};

void SinkList(pa_context*, const pa_sink_info* i, int eol, void* out)
{
    if (!eol && i)
        static_cast<std::vector<OutputDevice>*>(out)->push_back({i->name, i->description ? i->description : i->name});
    pa_threaded_mainloop_signal(server().loop, 0);
}

std::vector<OutputDevice> PulseDevices()
{
    std::vector<OutputDevice> out;
    if (!server().ctx)
        return out;
    LoopLock l;
    WaitOp(pa_context_get_sink_info_list(server().ctx, SinkList, &out), 0);
    return out;
}

std::unique_ptr<Output> OpenPulse(const std::string& device, OutputFormat& format, Feed feed)
{
    if (!PulseConnect())
        return nullptr;
    auto out = std::make_unique<PulseOutput>(device.empty() ? nullptr : device.c_str(), format, feed);
    if (!out->ok())
        return nullptr;
    return out;
}

}  // namespace

bool PulseConnect()
{
    Server& s = server();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.ctx) {
        LoopLock l;
        if (pa_context_get_state(s.ctx) == PA_CONTEXT_READY)
            return true;
    }
    if (s.loop) {  // a dead connection: start again
        pa_threaded_mainloop_stop(s.loop);
        pa_context_unref(s.ctx);
        pa_threaded_mainloop_free(s.loop);
        s.ctx = nullptr;
        s.loop = nullptr;
    }
    s.loop = pa_threaded_mainloop_new();
    s.ctx = pa_context_new(pa_threaded_mainloop_get_api(s.loop), "Tavix");
    pa_context_set_state_callback(s.ctx, ContextState, nullptr);
    if (pa_context_connect(s.ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 || pa_threaded_mainloop_start(s.loop) < 0) {
        pa_context_unref(s.ctx);
        pa_threaded_mainloop_free(s.loop);
        s.ctx = nullptr;
        s.loop = nullptr;
        return false;
    }
    LoopLock l;
    for (;;) {
        const pa_context_state_t st = pa_context_get_state(s.ctx);
        if (st == PA_CONTEXT_READY)
            return true;
        if (!PA_CONTEXT_IS_GOOD(st))
            return false;
        pa_threaded_mainloop_wait(s.loop);
    }
}

pa_threaded_mainloop* PulseLoop() { return server().loop; }
pa_context* PulseContext() { return server().ctx; }

bool PulseDefaultSpec(int* rate, int* chans)
{
    if (!server().ctx)
        return false;
    LoopLock l;
    struct R {
        int rate = 0, chans = 0;
    } r;
    WaitOp(pa_context_get_server_info(
               server().ctx,
               [](pa_context*, const pa_server_info* i, void* p) {
                   if (i) {
                       static_cast<R*>(p)->rate = int(i->sample_spec.rate);
                       static_cast<R*>(p)->chans = i->sample_spec.channels;
                   }
                   pa_threaded_mainloop_signal(server().loop, 0);
               },
               &r),
           0);
    *rate = r.rate;
    *chans = r.chans;
    return r.rate > 0;
}

const OutputDriver kPulseOutput{"pulse", true, PulseDevices, OpenPulse};

}  // namespace audio::detail
