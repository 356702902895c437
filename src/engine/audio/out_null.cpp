// Device 0, "no sound": a thread per channel consumes it at real-time pace; nothing is heard.
// For tests it can also write what it plays into a WAV file.
#include "engine/audio/internal.h"

#include <chrono>
#include <condition_variable>

namespace audio {
namespace detail {
namespace {

std::mutex g_captureLock;
std::string g_capturePath;

class NullSink : public Sink {
public:
    NullSink(Chan& c, const std::string& capture) : c_(c)
    {
        if (!capture.empty())
            wav_.Open(capture, c.rate, c.chans, true);
        period_ = std::max(1, c.rate / 100);  // 10 ms
        buf_.resize(size_t(period_) * c.chans);
        thread_ = std::thread([this] { Run(); });
    }
    ~NullSink() override
    {
        stop_.store(true);
        run_.store(1);
        run_.notify_one();
        thread_.join();
    }
    bool Start() override
    {
        run_.store(1);
        run_.notify_one();
        return true;
    }
    void Pause() override { run_.store(0); }
    void Flush() override {}
    double LatencyFrames() override { return 0.0; }  // periods are short: what is rendered is heard

private:
    void Run()
    {
        t_realtime = true;
        using clock = std::chrono::steady_clock;
        const auto period = std::chrono::nanoseconds(int64_t(period_) * 1000000000LL / c_.rate);
        auto next = clock::now();
        while (!stop_.load()) {
            if (!run_.load() && !wav_.IsOpen()) {
                run_.wait(0);
                next = clock::now();
                continue;
            }
            // a capture keeps the device's time: a pause is heard as silence
            if (run_.load() && c_.state.load() == ACTIVE_PLAYING)
                Render(c_, buf_.data(), period_);
            else
                std::fill(buf_.begin(), buf_.end(), 0.0f);
            wav_.Write(buf_.data(), buf_.size() * sizeof(float));  // tests only
            next += period;
            std::this_thread::sleep_until(next);
        }
    }
    Chan& c_;
    WavWriter wav_;
    int period_ = 441;
    std::vector<float> buf_;
    std::atomic<int> run_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

std::unique_ptr<Sink> MakeNullSink(Chan& c, const std::string& capturePath)
{
    return std::make_unique<NullSink>(c, capturePath);
}

std::string NoSoundCapturePath()
{
    std::lock_guard<std::mutex> g(g_captureLock);
    return g_capturePath;
}

}  // namespace detail

void testing::SetNoSoundCapture(const char* wavPath)
{
    std::lock_guard<std::mutex> g(detail::g_captureLock);
    detail::g_capturePath = wavPath ? wavPath : "";
}

}  // namespace audio
