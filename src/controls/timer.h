#pragma once
// Timer with the window framework's semantics: changing Interval or Enabled restarts the count only
// when the value really changes, so writing the current value does not push the next tick back.
#include <QObject>
#include <QTimer>

#include <functional>

namespace controls {

class Timer {
public:
    Timer(int interval = 1000, bool enabled = true);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int interval() const { return interval_; }
    void setInterval(int ms);
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    std::function<void()> OnTimer;

    // Runs the handler now (tests drive timers by hand; the event loop calls it on each tick).
    void fire() { if (OnTimer) OnTimer(); }
    // Ticks only when a Qt event loop runs. Tests of player logic call fire() instead.
    void setLive(bool live);
    bool live() const { return live_; }
    int restarts() const { return restarts_; }

private:
    void update();
    QTimer* qtimer_ = nullptr;
    int interval_;
    bool enabled_;
    bool live_ = false;
    int restarts_ = 0;
};

}  // namespace controls
