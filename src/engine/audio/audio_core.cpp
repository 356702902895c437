// Set-up, devices, configuration, errors and the handle table.
#include "engine/audio/output.h"
#include "engine/audio/video_mpv.h"

#include <algorithm>
#include <deque>
#include <set>
#include <unordered_map>

namespace audio {
namespace detail {
namespace {

// Process-wide audio state: the open device (-1 when none), its rate and init flags, the CONFIG_
// values and the handle table; lock guards all but config, whose atomics are read and written
// without it.
struct Core {
    std::mutex lock;
    int device = -1;
    DWORD freq = 0;
    DWORD initFlags = 0;
    std::atomic<DWORD> config[64] = {};
    // handle = slot generation << 16 | slot index; a freed slot's next handle differs
    std::unordered_map<DWORD, ChanPtr> chans;
    // Last generation issued per slot, kept after the channel is freed so the slot's next handle
    // differs.
    std::unordered_map<DWORD, uint32_t> generation;
    uint32_t nextSlot = 1;
    std::set<std::string> names;  // device names handed out stay valid
};
Core& core()
{
    static Core* c = [] {
        auto* k = new Core;  // never destroyed: sinks may still call in during exit
        // Defaults: 500 ms buffer, 100 ms refill period, 5 s network timeout, one update thread;
        // every other option starts at 0.
        k->config[CONFIG_BUFFER] = 500;
        k->config[CONFIG_UPDATEPERIOD] = 100;
        k->config[CONFIG_NET_TIMEOUT] = 5000;
        k->config[CONFIG_UPDATETHREADS] = 1;
        return k;
    }();
    return *c;
}
// Per thread, so ErrorGetCode reports the calling thread's own last result whatever other threads
// do.
thread_local int t_error = ERROR_OK;

struct Log {
    // Only the newest 32 lines are kept, while total counts every line stored.
    static constexpr size_t kLines = 32;
    std::mutex lock;
    std::deque<std::string> lines;
    std::atomic<DWORD> total{0};
};
Log& quietLog()
{
    static Log* l = new Log;  // libraries may still report during exit
    return *l;
}
std::atomic<bool> g_failNextInit{false};
// Sub-handles start above 0x3FFFFFFF, the largest handle Register can make (generation 0x3FFF,
// slot 0xFFFF), so the two ranges do not overlap.
std::atomic<DWORD> g_subHandles{0x40000000u};

// Returns a pointer into a set this file never erases from, so it stays valid; equal names share
// one copy.
const char* Intern(const std::string& s)
{
    std::lock_guard<std::mutex> g(core().lock);
    return core().names.insert(s).first->c_str();
}

}  // namespace

bool Fail(int code)
{
    t_error = code;
    return false;
}
bool Ok()
{
    t_error = ERROR_OK;
    return true;
}

DWORD Register(ChanPtr c)
{
    Core& k = core();
    std::lock_guard<std::mutex> g(k.lock);
    uint32_t slot = 0;
    // Tries at most 0xFFFF slots starting at nextSlot and wrapping 0xFFFF back to 1: with nextSlot
    // 0xFFFF, i = 1 checks slot 1. Each try scans the whole table.
    for (uint32_t i = 0; i < 0xFFFF; ++i) {
        const uint32_t s = (k.nextSlot + i - 1) % 0xFFFF + 1;
        bool used = false;
        for (const auto& [h, ch] : k.chans)
            if ((h & 0xFFFF) == s) {
                used = true;
                break;
            }
        if (!used) {
            slot = s;
            break;
        }
    }
    // Every one of the 0xFFFF slots holds a live channel.
    if (!slot)
        return Fail(ERROR_MEM), 0;
    k.nextSlot = slot % 0xFFFF + 1;
    // Generations cycle 1..0x3FFF, skipping 0 so no handle is 0: slot 3 gives 0x10003 on its first
    // use and 0x20003 on its second.
    const uint32_t gen = (k.generation[slot] + 1) & 0x3FFF;
    k.generation[slot] = gen ? gen : 1;
    const DWORD handle = (k.generation[slot] << 16) | slot;
    c->handle = handle;
    k.chans[handle] = std::move(c);
    return handle;
}

namespace {

// Finds a channel under the table's lock and hands it to `take`; an unknown handle is the caller's
// error.
template <typename Take>
ChanPtr WithChannel(DWORD handle, Take take)
{
    Core& k = core();
    std::lock_guard<std::mutex> g(k.lock);
    auto it = k.chans.find(handle);
    if (it == k.chans.end()) {
        Fail(ERROR_HANDLE);
        return nullptr;
    }
    // take runs while the lock is held, so it can read or erase the entry without another thread
    // changing the table.
    return take(k, it);
}

}  // namespace

ChanPtr Lookup(DWORD handle)
{
    return WithChannel(handle, [](Core&, auto it) { return it->second; });
}

ChanPtr Unregister(DWORD handle)
{
    return WithChannel(handle, [](Core& k, auto it) {
        ChanPtr c = std::move(it->second);
        k.chans.erase(it);
        return c;
    });
}

// Empties the table under the lock and hands the channels out, so the caller destroys them without
// holding it.
std::vector<ChanPtr> UnregisterAll()
{
    Core& k = core();
    std::lock_guard<std::mutex> g(k.lock);
    std::vector<ChanPtr> all;
    for (auto& [h, c] : k.chans)
        all.push_back(std::move(c));
    k.chans.clear();
    return all;
}

DWORD NewSubHandle() { return g_subHandles.fetch_add(1) + 1; }

int OpenDevice()
{
    std::lock_guard<std::mutex> g(core().lock);
    return core().device;
}

int DeviceRate()
{
    std::lock_guard<std::mutex> g(core().lock);
    return int(core().freq);
}

// Out-of-range options read as 0 without setting an error, unlike GetConfig.
DWORD Config(DWORD option) { return option < 64 ? core().config[option].load() : 0; }

void QuietLog(const char* from, const char* text)
{
    Log& l = quietLog();
    // a library may report from its real-time thread: never wait there, drop the line instead
    std::unique_lock<std::mutex> g(l.lock, std::try_to_lock);
    if (!g.owns_lock())
        return;
    // At 32 lines the oldest is dropped; a line lost to a busy lock is not counted in total.
    if (l.lines.size() == Log::kLines)
        l.lines.pop_front();
    l.lines.push_back(std::string(from) + ": " + (text ? text : ""));
    l.total.fetch_add(1);
}

void DestroyChannel(ChanPtr c);  // channel.cpp

}  // namespace detail

using namespace detail;

BOOL Init(int device, DWORD freq, DWORD flags, void* /*window*/, const void* /*clsid*/)
{
    // A test's forced failure is consumed by this call, whatever its arguments.
    if (g_failNextInit.exchange(false))
        return Fail(ERROR_DRIVER);
    {
        std::lock_guard<std::mutex> g(core().lock);
        if (core().device >= 0)
            return Fail(ERROR_ALREADY);
    }
    // A negative device means the default sink, 1.
    if (device < 0)
        device = 1;
    // 0 asks for 44100 Hz; on a sound-server device the default sink's rate replaces it whenever
    // PulseDefaultSpec answers.
    DWORD rate = freq ? freq : 44100;
    if (device > 0) {
        if (!PulseConnect())
            return Fail(ERROR_DRIVER);
        // the default sink (1) is there whenever the server is; a listed one is asked for
        if (device > 1 && size_t(device) > kPulseOutput.devices().size() + 1)
            return Fail(ERROR_DEVICE);
        int r = 0, ch = 0;
        if (PulseDefaultSpec(&r, &ch))
            rate = DWORD(r);
    }
    std::lock_guard<std::mutex> g(core().lock);
    core().device = device;
    core().freq = rate;
    core().initFlags = flags;
    return Ok();
}

BOOL Free()
{
    {
        std::lock_guard<std::mutex> g(core().lock);
        if (core().device < 0)
            return Fail(ERROR_INIT);
    }
    // Channels are destroyed after the table is emptied and its lock released; then the video and
    // spare output close, and only last is the device marked closed.
    for (ChanPtr& c : UnregisterAll())
        DestroyChannel(std::move(c));
    VideoFree();  // no picture outlives its sound
    CloseSpareOutput();
    std::lock_guard<std::mutex> g(core().lock);
    core().device = -1;
    return Ok();
}

BOOL SetConfig(DWORD option, DWORD value)
{
    if (option >= 64)
        return Fail(ERROR_ILLPARAM);
    core().config[option] = value;
    return Ok();
}

DWORD GetConfig(DWORD option)
{
    if (option >= 64) {
        Fail(ERROR_ILLPARAM);
        // -1 marks the bad option, since 0 is a value SetConfig can store.
        return DWORD(-1);
    }
    Ok();
    return core().config[option];
}

int ErrorGetCode() { return t_error; }

int GetDevice()
{
    std::lock_guard<std::mutex> g(core().lock);
    return core().device;
}

BOOL GetInfo(Info* info)
{
    if (!info)
        return Fail(ERROR_ILLPARAM);
    std::lock_guard<std::mutex> g(core().lock);
    if (core().device < 0)
        return Fail(ERROR_INIT);
    *info = Info{};
    info->freq = core().freq;
    info->initflags = core().initFlags;
    info->speakers = 2;
    // The no-sound device reports no minimum buffer or latency; the others report 20 ms and the
    // CONFIG_BUFFER value.
    info->minbuf = core().device == 0 ? 0 : 20;
    info->latency = core().device == 0 ? 0 : core().config[CONFIG_BUFFER].load();
    return Ok();
}

BOOL GetDeviceInfo(DWORD device, DeviceInfo* info)
{
    if (!info)
        return Fail(ERROR_ILLPARAM);
    const int open = GetDevice();
    DWORD flags = DEVICE_ENABLED;
    if (device == 0) {
        info->name = Intern("No sound");
        info->driver = Intern("nosound");
    } else {
        if (!PulseConnect())
            return Fail(ERROR_DEVICE);
        const std::vector<OutputDevice> sinks = kPulseOutput.devices();
        // Devices from 2 map to sinks[device - 2], so with three sinks the last valid device is 4;
        // with no sinks every device from 1 fails.
        if (device > sinks.size() + 1 || sinks.empty())
            return Fail(ERROR_DEVICE);
        if (device == 1) {
            info->name = Intern("Default");
            info->driver = Intern("default");
            flags |= DEVICE_DEFAULT;
        } else {
            info->name = Intern(sinks[device - 2].name);
            info->driver = Intern(sinks[device - 2].id);
        }
    }
    // DEVICE_INIT marks the device that was open when this call began.
    if (open == int(device))
        flags |= DEVICE_INIT;
    info->flags = flags;
    return Ok();
}

void testing::FailNextInit() { g_failNextInit = true; }

DWORD testing::QuietLogLines() { return quietLog().total.load(); }

}  // namespace audio
