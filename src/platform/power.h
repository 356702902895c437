#pragma once
// The login manager (logind, on the system bus) as the power service: powering the computer off,
// and the inhibitor that keeps it from sleeping while a timed action waits. Never a process.
#include <QString>

#include <functional>
#include <memory>

namespace platform {

// Holds a "sleep:idle" block lock from logind while taken. The lock is asked for without waiting;
// a refusal or a missing logind leaves it not held, and a reply that comes after Release is dropped.
class SleepInhibitor {
public:
    SleepInhibitor();
    ~SleepInhibitor();
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

    void Take(const QString& why);
    // Closes the lock's descriptor, which ends the inhibition.
    void Release();
    bool Held() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Asks logind to power off (interactive: the desktop may ask for authorisation). done runs with the
// outcome when the reply comes; an error reply or no logind is false.
void PowerOff(std::function<void(bool ok)> done);

}  // namespace platform
