// Channels: the registry that output threads read without a lock, and the worker that decodes ahead.
// Creation, transport and positions, data reads and the effect chain are in the channel_*.cpp beside.
#include "engine/audio/channel_parts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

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

// Flushes the output for a seek that landed after its call had stopped waiting, as the call does for
// one it waited for; true when none is owed any more.
bool FinishOwedSeek(Chan& c)
{
    uint32_t owed = c.landOwed.load();
    if (!owed || owed != c.seekDone.load())
        return true;
    if (!c.seekOk.load())
        return c.landOwed.compare_exchange_strong(owed, 0), true;
    std::unique_lock<std::mutex> g(c.ctl, std::try_to_lock);  // the caller of a call may hold it a while
    if (!g.owns_lock() || c.landOwed.load() != owed || !LandSeek(c, false))
        return false;
    c.landOwed.store(0);
    return true;
}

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
            c->seekDoing = req;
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
        const bool owed = !FinishOwedSeek(*c);
        const size_t freeFrames = c->ring.Free() / c->chans;
        if (owed && (c->eof.load() || freeFrames < 256)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (c->eof.load()) {
            sleepUntilWoken([] { return true; });
            continue;
        }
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

// What is heard lags what was rendered by about the output's buffer (PulseAudio adjusts its latency
// to the buffer asked for); reads of what is heard take at most an FFT's 1024 frames behind that.
constexpr DWORD kMinHistoryBufferMs = 100;
constexpr DWORD kHistoryBeyondBufferMs = 500;

void MakeHistory(Chan& c)
{
    const DWORD bufferMs = std::max<DWORD>(Config(CONFIG_BUFFER), kMinHistoryBufferMs);
    c.histFrames = size_t(c.rate) * (bufferMs + kHistoryBeyondBufferMs) / 1000;
    c.hist.reset(static_cast<std::int16_t*>(std::calloc(c.histFrames * c.chans, sizeof(std::int16_t))));
    if (!c.hist)
        throw std::bad_alloc();
}

// What a channel's own output plays: the signal path (signal_path.cpp) while it plays.
int ChannelFeed(void* ctx, float* out, int frames, bool mayShort)
{
    Chan& c = *static_cast<Chan*>(ctx);
    if (c.state.load(std::memory_order_acquire) != ACTIVE_PLAYING)
        return 0;
    return mayShort ? RenderAvailable(c, out, frames) : (Render(c, out, frames), frames);
}

}  // namespace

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

bool LandSeek(Chan& c, bool wait)
{
    const uint64_t want = c.flushAt.load() + uint64_t(c.rate / 5) * c.chans;
    auto ahead = [&c, want] { return c.eof.load() || c.ring.WriteIndex() >= want || c.ring.Free() == 0; };
    for (int i = 0; wait && i < 200 && !ahead(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!wait && !ahead())
        return false;
    c.ended.store(false);
    if (Output* o = c.out.load())
        o->Flush();
    if (Chan* m = c.mixer.load())
        if (Output* o = m->out.load())
            o->Flush();
    return true;
}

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
    Chan* self = &c;
    if (c.src)
        c.src->seekStale = [self] { return self->workerStop.load() || self->seekReq.load() != self->seekDoing; };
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
    {
        std::lock_guard<std::mutex> g(c->ctl);  // the worker flushes it under ctl
        c->out.store(nullptr);
    }
    if (c->outOwner)  // the output thread has let go when this returns
        ParkOutput(std::move(c->outOwner), *c->outDriver, c->outDevice);
    if (c->mixer.load())
        DetachFromMixer(*c);
    if (c->kind == Kind::Mixer)
        MixerDetachAll(*c);
    StopWorker(*c);
    ForgetChannelEffects(c->handle);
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
}  // namespace audio
