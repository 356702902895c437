#include "engine/audio/audio.h"

#include <atomic>
#include <mutex>

namespace audio {

namespace {
struct Core {
    std::mutex lock;
    int device = -1;
    DWORD freq = 0;
    DWORD config[64] = {};
};
Core& core()
{
    static Core c;
    return c;
}
thread_local int t_error = ERROR_OK;
std::atomic<bool> g_failNextInit{false};

BOOL fail(int code)
{
    t_error = code;
    return 0;
}
BOOL ok()
{
    t_error = ERROR_OK;
    return 1;
}
}  // namespace

BOOL Init(int device, DWORD freq, DWORD /*flags*/, void* /*window*/, const void* /*clsid*/)
{
    if (g_failNextInit.exchange(false))
        return fail(ERROR_DRIVER);
    std::lock_guard<std::mutex> g(core().lock);
    if (core().device >= 0)
        return fail(ERROR_ALREADY);
    if (device != 0)
        return fail(ERROR_DEVICE);
    core().device = device;
    core().freq = freq ? freq : 44100;
    return ok();
}

BOOL Free()
{
    std::lock_guard<std::mutex> g(core().lock);
    if (core().device < 0)
        return fail(ERROR_INIT);
    core().device = -1;
    return ok();
}

BOOL SetConfig(DWORD option, DWORD value)
{
    if (option >= 64)
        return fail(ERROR_ILLPARAM);
    std::lock_guard<std::mutex> g(core().lock);
    core().config[option] = value;
    return ok();
}

DWORD GetConfig(DWORD option)
{
    if (option >= 64) {
        fail(ERROR_ILLPARAM);
        return DWORD(-1);
    }
    std::lock_guard<std::mutex> g(core().lock);
    return core().config[option];
}

int ErrorGetCode() { return t_error; }

int GetDevice()
{
    std::lock_guard<std::mutex> g(core().lock);
    return core().device;
}

void testing::FailNextInit() { g_failNextInit = true; }

}  // namespace audio
