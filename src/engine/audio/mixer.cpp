// The mixer stream: decode channels in, one float stream out, resampled and channel-mapped by
// libswresample. Sources attach and detach while it plays; a removed source is freed only after
// the output side has left the pass that could still see it.
extern "C" {
#include <libswresample/swresample.h>
}

#include "engine/audio/output.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstring>

namespace audio {
namespace detail {

// The calling thread's pull latency in seconds: MixerLatencyFrames multiplies the copy MixerPull
// stores by the mixer rate.
thread_local double t_pullLatency = 0.0;
// When true, PullInput takes what a source has at once and never sleeps waiting for more.
thread_local bool t_realtime = false;

// One source attached to a mixer, owned through a slot of MixerState. When swr is null, the rate
// and channel count match the mixer's and frames bypass in and fifo.
struct MixerInput {
    // Not owned. FreeInput clears this channel's mixer pointer before deleting the input.
    Chan* ch = nullptr;
    DWORD flags = 0;
    SwrContext* swr = nullptr;
    std::vector<float> in;    // source frames
    // Holds fifoFrames frames at the mixer's channel count. It is sized to two blocks plus 256
    // frames, which caps each swr_convert output.
    std::vector<float> fifo;  // converted frames waiting
    int fifoFrames = 0;
    // Set once a short read meets a drained source. MixerPull then skips the input, but it keeps
    // its slot until it is detached.
    bool ended = false;
    // Atomic because MixerLatencyFrames reads it from API threads while the output thread writes
    // it.
    std::atomic<int> heldFrames{0};  // converted frames and the resampler's delay, for position reads
    ~MixerInput() { swr_free(&swr); }
};

// The slots are atomic pointers, so MixerPull reads them without the lock. The lock only
// serialises add and remove, which publish and clear slots.
struct MixerState {
    static constexpr int kMax = 32;
    std::atomic<MixerInput*> inputs[kMax] = {};
    std::mutex lock;  // API side: adding and removing
    // A scratch block of kBlock frames at the mixer's channel count, sized in MixerStreamCreate.
    // Each input is read into it and then added to the output.
    std::vector<float> tmp;
};

Chan::Chan() = default;
Chan::~Chan() { StopWorker(*this); }

namespace {

// Off the real-time threads (a decode mixer read like a file) a late source is waited for.
int PullInput(Chan& c, float* dst, int want)
{
    // The wait lasts at most 4000 × 500 µs, or 2 s, and ends early once the source fills the
    // request or is drained.
    int n = Pull(c, dst, want);
    for (int i = 0; i < 4000 && !t_realtime && n < want && !Drained(c); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        // dst moves on by frames times c.chans, because the source writes at its own channel
        // count.
        n += Pull(c, dst + size_t(n) * c.chans, want - n);
    }
    return n;
}

// Fills want mixer frames from one input; returns the frames filled.
int ReadInput(Chan& m, MixerInput& in, float* dst, int want)
{
    Chan& c = *in.ch;
    // No resampler means the formats match, so source frames go straight into dst with the chain
    // and volume applied.
    if (!in.swr) {
        const int n = PullInput(c, dst, want);
        RunChain(c, dst, n);
        ApplyVolume(c, dst, n);
        if (n < want && Drained(c))
            in.ended = true;
        return n;
    }
    const int fifoCap = int(in.fifo.size() / m.chans);
    while (in.fifoFrames < want && !in.ended) {
        const int maxIn = int(in.in.size() / c.chans);
        // Asks for enough source frames to cover the missing output. For example, want 512,
        // fifoFrames 0, source 44100 and mixer 48000 give ceil(512 × 44100 / 48000) + 1 = 472.
        int need = int(std::ceil(double(want - in.fifoFrames) * c.rate / m.rate)) + 1;
        // Capped at the in buffer's frames, so a large rate ratio may need more loop passes.
        need = std::clamp(need, 1, maxIn);
        const int n = PullInput(c, in.in.data(), need);
        RunChain(c, in.in.data(), n);
        ApplyVolume(c, in.in.data(), n);
        const bool last = n < need && Drained(c);
        // A read of zero that is not the end leaves the fifo short. The caller mixes fewer frames
        // rather than blocking.
        if (n == 0 && !last)
            break;  // the source is late: it catches up next time
        uint8_t* out = reinterpret_cast<uint8_t*>(in.fifo.data() + size_t(in.fifoFrames) * m.chans);
        const uint8_t* src = reinterpret_cast<const uint8_t*>(in.in.data());
        // With n zero, which is only reached when last is true, the null input makes swr_convert
        // flush what it still holds. Output beyond the fifo's free room stays buffered in the
        // resampler.
        int got = swr_convert(in.swr, &out, fifoCap - in.fifoFrames, n ? &src : nullptr, n);
        if (got > 0)
            in.fifoFrames += got;
        if (last) {
            // When n was zero, the call above already flushed, so a second flush is only needed
            // after real input.
            if (n) {  // flush the resampler's tail too: the source ends cleanly
                out = reinterpret_cast<uint8_t*>(in.fifo.data() + size_t(in.fifoFrames) * m.chans);
                got = swr_convert(in.swr, &out, fifoCap - in.fifoFrames, nullptr, 0);
                if (got > 0)
                    in.fifoFrames += got;
            }
            in.ended = true;
        }
    }
    const int n = std::min(want, in.fifoFrames);
    std::memcpy(dst, in.fifo.data(), size_t(n) * m.chans * sizeof(float));
    // Shifts the unread frames to the front so the next read starts at fifo index 0.
    std::memmove(in.fifo.data(), in.fifo.data() + size_t(n) * m.chans, size_t(in.fifoFrames - n) * m.chans * sizeof(float));
    in.fifoFrames -= n;
    // swr_get_delay at m.rate counts the resampler's buffered input in mixer-rate frames, so both
    // terms share one unit.
    in.heldFrames.store(in.fifoFrames + int(swr_get_delay(in.swr, m.rate)), std::memory_order_relaxed);
    return n;
}

// Callers must first clear the slot and wait for the output to go quiet, because MixerPull may
// still hold the pointer until then.
void FreeInput(MixerInput* in)
{
    if (!in)
        return;
    in->ch->mixer.store(nullptr);
    StopWorker(*in->ch);
    delete in;
}

}  // namespace

// Mixes in steps of at most kBlock frames by summing every live input into a zeroed out. It
// returns frames, or fewer once a MIXER_END mixer runs out.
int MixerPull(Chan& m, float* out, int frames)
{
    MixerState& s = *m.mix;
    std::memset(out, 0, size_t(frames) * m.chans * sizeof(float));
    if (m.Decode())
        m.pullLatency.store(t_pullLatency, std::memory_order_relaxed);
    float* tmp = s.tmp.data();
    // True when any slot holds an input, even an ended one. A mixer with no inputs at all never
    // ends and keeps returning silence.
    bool any = false;
    for (int done = 0; done < frames;) {
        const int step = std::min(frames - done, kBlock);
        bool live = false;
        int longest = 0;
        for (auto& slot : s.inputs) {
            MixerInput* in = slot.load();
            if (!in)
                continue;
            any = true;
            if (in->ended)
                continue;
            // The count is bumped once before and once after the read, so a thread comparing
            // counts can tell that a read ran or is running for this channel.
            in->ch->mixEpoch.fetch_add(1);
            const int n = ReadInput(m, *in, tmp, step);
            in->ch->mixEpoch.fetch_add(1);
            live = live || !in->ended;
            longest = std::max(longest, n);
            float* o = out + size_t(done) * m.chans;
            for (int i = 0; i < n * m.chans; ++i)
                o[i] += tmp[i];
        }
        // a mixer told to end stops with the last sample of its last source
        if ((m.flags & MIXER_END) && any && !live)
            return done + longest;
        done += step;
    }
    return frames;
}

// Returns the frames of this channel not yet heard, in the channel's own rate. For example, a
// 960-frame output delay plus 480 held frames at a 48000 mixer gives 1440 × 44100 / 48000 = 1323
// frames for a 44100 source.
double MixerLatencyFrames(Chan& c)
{
    Chan* m = c.mixer.load();
    if (!m)
        return 0.0;
    Output* o = m->out.load(std::memory_order_acquire);
    // A decode mixer has no output, so its latency comes from the pull latency the reading thread
    // reported, converted from seconds to frames.
    double held = o ? o->DelayFrames() : m->pullLatency.load() * m->rate;
    for (auto& slot : m->mix->inputs)
        if (MixerInput* in = slot.load(); in && in->ch == &c)
            held += in->heldFrames.load(std::memory_order_relaxed);
    return held * c.rate / m->rate;
}

// The slot is cleared first, then WaitOutputQuiet runs on the mixer's epoch so no MixerPull pass
// can still see the input, and only then is it freed.
void DetachFromMixer(Chan& c)
{
    Chan* m = c.mixer.load();
    if (!m)
        return;
    std::lock_guard<std::mutex> g(m->mix->lock);
    for (auto& slot : m->mix->inputs)
        if (MixerInput* in = slot.load(); in && in->ch == &c) {
            slot.store(nullptr);
            WaitOutputQuiet(m->epoch);
            FreeInput(in);
        }
}

// All slots are cleared before a single wait, so freeing many inputs costs one quiet period
// instead of one per input.
void MixerDetachAll(Chan& m)
{
    std::lock_guard<std::mutex> g(m.mix->lock);
    std::vector<MixerInput*> gone;
    for (auto& slot : m.mix->inputs)
        if (MixerInput* in = slot.exchange(nullptr))
            gone.push_back(in);
    WaitOutputQuiet(m.epoch);
    for (MixerInput* in : gone)
        FreeInput(in);
}

void MakeHistoryForMixer(Chan& c);  // channel.cpp
DWORD RegisterNew(ChanPtr c);     // channel.cpp

}  // namespace detail

using namespace detail;

// Accepts 1000 to 384000 Hz and 1 to kMaxChans channels. SAMPLE_FLOAT is always added, since
// mixing is done in float.
HSTREAM MixerStreamCreate(DWORD freq, DWORD chans, DWORD flags)
{
    if (OpenDevice() < 0)
        return Fail(ERROR_INIT), 0;
    if (freq < 1000 || freq > 384000 || chans < 1 || chans > DWORD(kMaxChans))
        return Fail(ERROR_FORMAT), 0;
    auto c = std::make_shared<Chan>();
    c->kind = Kind::Mixer;
    c->flags = flags | SAMPLE_FLOAT;
    c->rate = int(freq);
    c->chans = int(chans);
    c->mix = std::make_unique<MixerState>();
    // One block is enough: ReadInput never writes more than the step, which is at most kBlock
    // frames.
    c->mix->tmp.resize(size_t(kBlock) * chans);
    if (!c->Decode())
        MakeHistoryForMixer(*c);
    return RegisterNew(std::move(c));
}

BOOL MixerStreamAddChannel(HSTREAM mixer, DWORD channel, DWORD flags)
{
    ChanPtr m = Lookup(mixer);
    if (!m)
        return 0;
    ChanPtr c = Lookup(channel);
    if (!c)
        return 0;
    if (m->kind != Kind::Mixer)
        return Fail(ERROR_HANDLE);
    // Only decode channels can be mixed, and not the mixer itself or another mixer.
    if (!c->Decode() || c == m || c->kind == Kind::Mixer)
        return Fail(ERROR_DECODE);
    // c->ctl is held until return, so a second add of the same channel waits and then finds mixer
    // already set.
    std::lock_guard<std::mutex> cg(c->ctl);
    if (c->mixer.load())
        return Fail(ERROR_ALREADY);
    auto in = std::make_unique<MixerInput>();
    in->ch = c.get();
    in->flags = flags;
    if (c->rate != m->rate || c->chans != m->chans) {
        AVChannelLayout inLayout{}, outLayout{};
        av_channel_layout_default(&inLayout, c->chans);
        av_channel_layout_default(&outLayout, m->chans);
        const int r = swr_alloc_set_opts2(&in->swr, &outLayout, AV_SAMPLE_FMT_FLT, m->rate, &inLayout, AV_SAMPLE_FMT_FLT,
                                          c->rate, 0, nullptr);
        // With a matrix stride of 1 and a single input, matrix[o] is the gain into output o. Mono
        // into 5.1 therefore fills only outputs 0 and 1, each at 1.0.
        if (r >= 0 && c->chans == 1) {  // mono goes to the front pair at full level
            double matrix[kMaxChans] = {};
            for (int o = 0; o < std::min(m->chans, 2); ++o)
                matrix[o] = 1.0;
            swr_set_matrix(in->swr, matrix, 1);
        }
        // On failure, the unique_ptr deletes the input, and its destructor frees the half-built
        // resampler.
        if (r < 0 || swr_init(in->swr) < 0)
            return Fail(ERROR_FORMAT);
    }
    const double ratio = double(c->rate) / m->rate;
    // For example, with kBlock at the source-to-mixer ratio 44100 / 48000, the buffer holds
    // ceil(kBlock × 0.91875) + 64 frames at the source's channel count.
    in->in.resize(size_t(std::ceil(kBlock * ratio) + 64) * c->chans);
    in->fifo.resize(size_t(kBlock * 2 + 256) * m->chans);
    std::lock_guard<std::mutex> g(m->mix->lock);
    for (auto& slot : m->mix->inputs)
        if (!slot.load()) {
            c->mixer.store(m.get());
            c->eof.store(false);
            // The worker starts before the slot is published, so the first MixerPull already finds
            // frames decoded ahead.
            StartWorker(*c);  // decodes ahead from here on: the mixer may run on a real-time thread
            slot.store(in.release());
            return Ok();
        }
    // All kMax slots are taken. The input is freed, and the channel was never marked as attached.
    return Fail(ERROR_NOCHAN);
}

BOOL MixerChannelRemove(DWORD channel)
{
    ChanPtr c = Lookup(channel);
    if (!c)
        return 0;
    if (!c->mixer.load())
        return Fail(ERROR_NOTAVAIL);
    std::lock_guard<std::mutex> cg(c->ctl);
    DetachFromMixer(*c);
    return Ok();
}

}  // namespace audio
