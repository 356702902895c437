#pragma once
// A timer is off while its own tick runs, so a long tick is never re-entered, and on again however
// the tick ends.
#include "controls/timer.h"

namespace shell {
class TickGuard {
public:
    explicit TickGuard(controls::Timer& timer) : t_(timer) { t_.setEnabled(false); }
    ~TickGuard() { t_.setEnabled(true); }
    TickGuard(const TickGuard&) = delete;
    TickGuard& operator=(const TickGuard&) = delete;

private:
    controls::Timer& t_;
};
}  // namespace shell
