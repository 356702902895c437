// The push side of the output contract: one writer thread per open push output takes a block from
// the feed and hands it to the device, which blocks while it is full. Start, pause and flush wait
// until the writer is outside the device, so a device is only ever used by one thread at a time.
#include "engine/audio/output.h"

#include <chrono>
#include <thread>

namespace audio::detail {
namespace {

class PushOutput : public Output {
public:
    PushOutput(std::unique_ptr<PushDevice> device, const OutputFormat& f, Feed feed)
        : dev_(std::move(device)), feed_(feed)
    {
        format = f;
        period_ = std::max(1, dev_->periodFrames);
        thread_ = std::thread([this] { Run(); });
    }
    ~PushOutput() override
    {
        stop_.store(true);
        Wake();
        thread_.join();
    }
    bool Start() override
    {
        Enter();
        if (!running_.load())
            dev_->Resume();
        running_.store(true);
        Leave();
        return true;
    }
    void Pause() override
    {
        Enter();
        if (running_.exchange(false))
            dev_->Hold();
        Leave();
    }
    void Flush() override
    {
        Enter();
        dev_->Drop();
        Leave();
    }
    double DelayFrames() override { return dev_->DelayFrames(); }

private:
    // The API side takes the device: the writer finishes its block and waits until Leave. The flags
    // are sequentially consistent, so either the writer sees hold_ or Enter sees it inside.
    void Enter()
    {
        hold_.store(true);
        while (inside_.load())
            inside_.wait(true);
    }
    void Leave()
    {
        hold_.store(false);
        Wake();
    }
    void Wake()
    {
        gen_.fetch_add(1);
        gen_.notify_one();
    }
    void Run()
    {
        t_realtime = true;
        const int chans = format.chans;
        std::vector<float> buf(size_t(period_) * chans);
        for (;;) {
            const uint32_t gen = gen_.load();
            inside_.store(true);
            if (stop_.load())
                break;
            const bool run = running_.load();
            if (hold_.load() || (!run && !dev_->KeepsClock())) {
                inside_.store(false);
                inside_.notify_all();
                gen_.wait(gen);
                continue;
            }
            int got = 0;
            if (run) {
                t_pullLatency = (dev_->DelayFrames() + period_) / format.rate;
                got = std::clamp(feed_(buf.data(), period_, false), 0, period_);
            }
            std::memset(buf.data() + size_t(got) * chans, 0, size_t(period_ - got) * chans * sizeof(float));
            const bool ok = dev_->Write(buf.data(), period_);
            inside_.store(false);
            inside_.notify_all();
            if (!ok)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        inside_.store(false);
        inside_.notify_all();
    }
    std::unique_ptr<PushDevice> dev_;
    Feed feed_;
    int period_ = 441;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> hold_{false};
    std::atomic<bool> inside_{false};
    std::atomic<uint32_t> gen_{0};
    std::thread thread_;
};

}  // namespace

std::unique_ptr<Output> MakePushOutput(std::unique_ptr<PushDevice> device, const OutputFormat& format, Feed feed)
{
    return std::make_unique<PushOutput>(std::move(device), format, feed);
}

}  // namespace audio::detail
