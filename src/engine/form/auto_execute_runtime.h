#pragma once
// The window's auto execute and time signal state that needs Qt objects: the explicit arming, the
// sleep inhibitor held while armed, the tone's poll and the one-shot timer for the full hour.
#include "engine/auto_execute.h"
#include "platform/power.h"
#include "shell/form/main_form.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>

struct TMainForm::AutoExecuteRuntime {
    bool armed = false;  // a timed countdown waits for the idle tick
    engine::AutoAction action = engine::AutoAction::None;  // the action it was armed for
    platform::SleepInhibitor inhibitor;
    QTimer tonePoll;
    QTimer fullHour;
    // A tone on the JACK or ALSA output goes through that output's mixer, which the signal pause
    // holds: the entry's channel waits outside the mixer meanwhile, and the output runs for the tone.
    std::uint32_t toneHeldSource = 0, toneMixer = 0;
    std::uint64_t toneBytes = 0;
    QElapsedTimer toneClock;
};
