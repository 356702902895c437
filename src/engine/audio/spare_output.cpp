// The spare output (output.h): at most one, closed by a small reaper thread when no channel took it.
#include "engine/audio/output.h"

#include <chrono>
#include <condition_variable>
#include <thread>

namespace audio::detail {
namespace {

// Long enough for the next track's channel to be made, short enough that a stopped player soon
// holds no stream on the server.
constexpr auto kSpareLinger = std::chrono::milliseconds(1000);

struct Spare {
    std::mutex lock;
    std::condition_variable wake;
    std::unique_ptr<Output> out;
    const OutputDriver* driver = nullptr;
    std::string device;
    std::chrono::steady_clock::time_point closeAt;
    bool reaperRunning = false;
};
Spare& spare()
{
    static Spare* s = new Spare;  // the detached reaper may outlive static destruction
    return *s;
}

bool SameFormat(const OutputFormat& a, const OutputFormat& b)
{
    return a.rate == b.rate && a.chans == b.chans && a.buffer == b.buffer && a.period == b.period
        && a.exclusive == b.exclusive;
}

void Reap()
{
    Spare& s = spare();
    std::unique_lock<std::mutex> g(s.lock);
    for (;;) {
        if (!s.out) {
            s.wake.wait(g);
            continue;
        }
        if (s.wake.wait_until(g, s.closeAt) == std::cv_status::timeout && s.out
            && std::chrono::steady_clock::now() >= s.closeAt) {
            std::unique_ptr<Output> old = std::move(s.out);
            g.unlock();
            old.reset();  // closing talks to the server: not under the lock
            g.lock();
        }
    }
}

}  // namespace

std::unique_ptr<Output> TakeSpareOutput(const OutputDriver& driver, const std::string& device, const OutputFormat& format,
                                        Feed feed)
{
    Spare& s = spare();
    std::unique_ptr<Output> out;
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (!s.out || s.driver != &driver || s.device != device || !SameFormat(s.out->format, format))
            return nullptr;  // a spare of another format lingers: the new stream opens beside it
        out = std::move(s.out);
    }
    if (!out->Rebind(feed))
        return nullptr;
    return out;
}

void ParkOutput(std::unique_ptr<Output> out, const OutputDriver& driver, const std::string& device)
{
    if (!out || !out->Rebind(Feed{[](void*, float*, int, bool) { return 0; }, nullptr}))
        return;  // closed here: the caller must not reach a feed after this returns
    Spare& s = spare();
    std::unique_ptr<Output> older;
    {
        std::lock_guard<std::mutex> g(s.lock);
        older = std::move(s.out);
        s.out = std::move(out);
        s.driver = &driver;
        s.device = device;
        s.closeAt = std::chrono::steady_clock::now() + kSpareLinger;
        if (!s.reaperRunning) {
            s.reaperRunning = true;
            std::thread(Reap).detach();
        }
    }
    s.wake.notify_all();
}

void CloseSpareOutput()
{
    Spare& s = spare();
    std::unique_ptr<Output> old;
    {
        std::lock_guard<std::mutex> g(s.lock);
        old = std::move(s.out);
    }
}

}  // namespace audio::detail
