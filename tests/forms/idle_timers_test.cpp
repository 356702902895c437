// Timers with nothing to do do not wake the player: Timer3 rests until there is a backdrop.
#include "forms/started_form.h"

#include <gtest/gtest.h>

TEST(IdleTimers, Timer3RestsUntilThereIsABackdrop)
{
    StartedForm f;
    f.main.resize(400, 300);
    f.main.show();
    // as with a started engine: the window's timers tick in the event loop
    f.main.TimerFFT.setLive(true);
    f.main.Timer3.setLive(true);
    ASSERT_EQ(f.main.BackdropForm, nullptr);
    f.main.Timer3.fire();
    EXPECT_FALSE(f.main.Timer3.live()) << "no backdrop: no ticks";
    EXPECT_TRUE(f.main.Timer3.enabled()) << "but it is not switched off";
    f.main.BackdropFillsClient = f.main.BlurBackdrop = true;
    f.main.ApplyBackdrop();
    ASSERT_NE(f.main.BackdropForm, nullptr);
    EXPECT_TRUE(f.main.Timer3.live()) << "a backdrop to refresh: it ticks again";
}
