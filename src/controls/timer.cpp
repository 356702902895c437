/*
 * Holds interval and enabled state; setLive(true) creates a precise QTimer whose timeout calls
 * fire(), and each real change goes through update(), which starts or stops that QTimer.
 */
#include "controls/timer.h"

namespace controls {

Timer::Timer(int interval, bool enabled) : interval_(interval), enabled_(enabled) {}

Timer::~Timer() { delete qtimer_; }

void Timer::setInterval(int ms)
{
    if (ms == interval_)
        return;
    interval_ = ms;
    update();
}

void Timer::setEnabled(bool e)
{
    if (e == enabled_)
        return;
    enabled_ = e;
    update();
}

void Timer::setLive(bool live)
{
    if (live == live_)
        return;
    live_ = live;
    if (live && !qtimer_) {
        qtimer_ = new QTimer;
        qtimer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(qtimer_, &QTimer::timeout, [this] { fire(); });
    }
    update();
}

void Timer::update()
{
    // Counted before the QTimer check, so tests without an event loop still see each restart.
    ++restarts_;
    if (!qtimer_)
        return;
    if (live_ && enabled_ && interval_ > 0)
        qtimer_->start(interval_);
    else
        qtimer_->stop();
}

}  // namespace controls
