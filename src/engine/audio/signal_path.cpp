// The path of one sample from a file to the speaker:
//   decoder (src_*.cpp) on the channel's worker -> Chan::ring (lock-free)
//   -> Render on the output thread: Pull (ring, mixer or callback) -> RunChain (equaliser, DSP)
//   -> ApplyVolume -> history (for data reads of what is heard) -> the sink (out_*.cpp) -> device.
// Everything here runs on output threads: no lock, no allocation, no I/O.
#include "engine/audio/internal.h"
#include "engine/audio/pcm16.h"

#include <algorithm>
#include <cstring>

namespace audio::detail {

namespace {
// Frames the output may still pull before the channel's end (with no end set, more than any pull asks).
int64_t LeftBeforeEnd(const Chan& c)
{
    return c.endFrame.load(std::memory_order_acquire)
        - (c.base.load(std::memory_order_relaxed) + c.consumed.load(std::memory_order_relaxed));
}

// Marks this thread inside a channel so that a chain swap or a detach waits for it to leave. The
// marks and the pointers they guard are sequentially consistent: a writer's swap followed by its
// read of the mark can then never miss a reader that is about to load the old pointer.
struct Inside {
    explicit Inside(std::atomic<uint64_t>& e) : e_(e) { e_.fetch_add(1); }
    ~Inside() { e_.fetch_add(1); }
    std::atomic<uint64_t>& e_;
};
}  // namespace

int Pull(Chan& c, float* out, int frames)
{
    if (c.kind == Kind::Mixer)
        return MixerPull(c, out, frames);
    // A seek published new data: drop what came before and restart the position count there.
    const uint32_t gen = c.flushGen.load(std::memory_order_acquire);
    if (gen != c.flushSeen.load(std::memory_order_relaxed)) {
        c.ring.SkipTo(c.flushAt.load(std::memory_order_acquire));
        c.base.store(c.flushBase.load(std::memory_order_relaxed), std::memory_order_relaxed);
        c.consumed.store(0, std::memory_order_relaxed);
        c.ended.store(false, std::memory_order_relaxed);
        c.flushSeen.store(gen, std::memory_order_release);
    }
    frames = int(std::clamp<int64_t>(LeftBeforeEnd(c), 0, frames));
    const int n = int(c.ring.Read(out, size_t(frames) * c.chans)) / c.chans;
    c.consumed.fetch_add(n, std::memory_order_relaxed);
    if (c.workerSleeping.load() && c.ring.Fill() < c.ring.Capacity() / 2)
        WakeWorker(c);
    return n;
}

bool Drained(const Chan& c)
{
    return (c.eof.load(std::memory_order_acquire) && c.ring.Fill() == 0) || LeftBeforeEnd(c) <= 0;
}

void RunChain(Chan& c, float* buf, int frames)
{
    const Chain* chain = c.chain.load();  // sequentially consistent with the epoch marks (see WaitOutputQuiet)
    if (!chain)
        return;
    const std::vector<ChainEntry>& entries = chain->entries;
    for (size_t i = 0; i < entries.size();) {
        const ChainEntry& e = entries[i];
        if (e.fx) {
            // neighbouring equaliser bands run together: one pass over the block for all of them
            Effect* run[32];
            int n = 0;
            while (n < 32 && i + size_t(n) < entries.size() && entries[i + n].fx)
                run[n] = entries[i + n].fx.get(), ++n;
            if (const int taken = ProcessEqRun(run, n, buf, frames, c.chans, c.rate)) {
                i += size_t(taken);
                continue;
            }
            e.fx->Process(buf, frames, c.chans, c.rate);
        } else if (e.proc) {
            e.proc(e.handle, c.handle, buf, DWORD(frames) * c.chans * sizeof(float), e.user);
        }
        ++i;
    }
}

void ApplyVolume(Chan& c, float* buf, int frames)
{
    const float target = c.volume.load(std::memory_order_relaxed);
    const float from = c.rtVolume;
    if (from == target && target == 1.0f)
        return;
    const int n = frames * c.chans;
    if (from == target) {
        for (int i = 0; i < n; ++i)
            buf[i] *= target;
        return;
    }
    // a ramp over the block: a volume step never clicks
    const float step = (target - from) / float(std::max(frames, 1));
    float v = from;
    for (int f = 0; f < frames; ++f, v += step)
        for (int ch = 0; ch < c.chans; ++ch)
            buf[f * c.chans + ch] *= v;
    c.rtVolume = target;
}

namespace {
// Samples converted to the history's 16 bits at a time, on the output thread's stack.
constexpr size_t kHistoryStep = 1024;

int RenderBlock(Chan& c, float* out, int frames, bool shortOk)
{
    Inside inside(c.epoch);
    int got = 0;
    if (c.state.load(std::memory_order_acquire) == ACTIVE_PLAYING) {
        got = Pull(c, out, frames);
        if (got > 0) {
            RunChain(c, out, got);
            ApplyVolume(c, out, got);
        }
        if (got < frames && c.kind != Kind::Mixer && Drained(c))
            c.ended.store(true, std::memory_order_release);
        if (shortOk && got > 0 && got < frames && !c.ended.load(std::memory_order_relaxed))
            frames = got;
    }
    // silence appended after the last real frame: it is in the output's latency but was never consumed
    if (got == frames)
        c.pad.store(0, std::memory_order_relaxed);
    else if (got > 0)
        c.pad.store(frames - got, std::memory_order_relaxed);
    else
        c.pad.fetch_add(frames, std::memory_order_relaxed);
    std::memset(out + size_t(got) * c.chans, 0, size_t(frames - got) * c.chans * sizeof(float));
    // keep what is about to be heard for data reads
    if (c.hist) {
        uint64_t w = c.histWritten.load(std::memory_order_relaxed);
        const size_t total = size_t(frames) * c.chans, cap = c.histFrames * c.chans;
        size_t at = size_t((w * c.chans) % cap);
        std::int16_t s16[kHistoryStep];
        for (size_t i = 0; i < total;) {  // up to the ring's end, then from its start
            const size_t run = std::min({total - i, cap - at, kHistoryStep});
            FloatToS16(out + i, s16, run);
            for (size_t k = 0; k < run; ++k)
                std::atomic_ref<std::int16_t>(c.hist[at + k]).store(s16[k], std::memory_order_relaxed);
            i += run;
            at = at + run == cap ? 0 : at + run;
        }
        c.histWritten.store(w + frames, std::memory_order_release);
    }
    return shortOk ? frames : got;
}
}  // namespace

int Render(Chan& c, float* out, int frames) { return RenderBlock(c, out, frames, false); }
int RenderAvailable(Chan& c, float* out, int frames) { return RenderBlock(c, out, frames, true); }

}  // namespace audio::detail
