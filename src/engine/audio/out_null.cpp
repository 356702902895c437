// Device 0, "no sound": a push output that takes blocks at real-time pace; nothing is heard.
// For tests it can also write what it plays into a WAV file, and then it keeps the device's time
// while paused: a pause is recorded as silence.
#include "engine/audio/output.h"

#include <chrono>
#include <thread>

namespace audio {
namespace detail {
namespace {

std::mutex g_captureLock;
std::string g_capturePath;

std::string CapturePath()
{
    std::lock_guard<std::mutex> g(g_captureLock);
    return g_capturePath;
}

class NullDevice : public PushDevice {
public:
    explicit NullDevice(const OutputFormat& f) : rate_(f.rate), chans_(f.chans)
    {
        periodFrames = std::max(1, f.rate / 100);  // 10 ms
        if (const std::string capture = CapturePath(); !capture.empty())
            wav_.Open(capture, f.rate, f.chans, true);
        next_ = clock::now();
    }
    bool Write(float* frames, int count) override
    {
        wav_.Write(frames, size_t(count) * chans_ * sizeof(float));  // tests only
        // back from a wait: the pace starts again now rather than catching up
        const auto period = std::chrono::nanoseconds(int64_t(count) * 1000000000LL / rate_);
        if (clock::now() - next_ > 2 * period)
            next_ = clock::now();
        next_ += period;
        std::this_thread::sleep_until(next_);
        return true;
    }
    double DelayFrames() override { return 0.0; }  // periods are short: what is written is heard
    bool KeepsClock() const override { return wav_.IsOpen(); }

private:
    using clock = std::chrono::steady_clock;
    int rate_, chans_;
    WavWriter wav_;
    clock::time_point next_;
};

std::vector<OutputDevice> NullDevices() { return {{"nosound", "No sound"}}; }

std::unique_ptr<Output> OpenNull(const std::string&, OutputFormat& format, Feed feed)
{
    auto dev = std::make_unique<NullDevice>(format);
    format.bufferFrames = dev->periodFrames;
    return MakePushOutput(std::move(dev), format, feed);
}

}  // namespace

const OutputDriver kNullOutput{"null", false, NullDevices, OpenNull};

}  // namespace detail

void testing::SetNoSoundCapture(const char* wavPath)
{
    std::lock_guard<std::mutex> g(detail::g_captureLock);
    detail::g_capturePath = wavPath ? wavPath : "";
}

}  // namespace audio
