// Timers with nothing to do do not wake the player: Timer3 rests until there is a backdrop, the
// 33 ms tick while nothing it draws or watches can change, and window events wake them.
#include "forms/started_form.h"
#include "support/test_support.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// A shown window whose timers tick in the event loop, as with a started engine.
struct Live : StartedForm {
    // Each test starts with all four timers live, so a timer going quiet is something the code
    // under test did. FirstActivationDone is set last, after the window is sized and shown.
    Live()
    {
        main.resize(400, 300);
        main.show();
        for (controls::Timer* t : {&main.Timer1, &main.Timer2, &main.Timer3, &main.TimerFFT})
            t->setLive(true);
        main.FirstActivationDone = true;
    }
};

}  // namespace

// The test tells live from enabled. A tick with no backdrop takes Timer3 out of the event loop but
// leaves it enabled. ApplyBackdrop alone, with no further fire, must then make it live again.
TEST(IdleTimers, Timer3RestsUntilThereIsABackdrop)
{
    Live f;
    ASSERT_EQ(f.main.BackdropForm, nullptr);
    f.main.Timer3.fire();
    EXPECT_FALSE(f.main.Timer3.live()) << "no backdrop: no ticks";
    EXPECT_TRUE(f.main.Timer3.enabled()) << "but it is not switched off";
    // Both flags are set before ApplyBackdrop, which must then create the BackdropForm asserted on
    // the next line.
    f.main.BackdropFillsClient = f.main.BlurBackdrop = true;
    f.main.ApplyBackdrop();
    ASSERT_NE(f.main.BackdropForm, nullptr);
    EXPECT_TRUE(f.main.Timer3.live()) << "a backdrop to refresh: it ticks again";
}

TEST(IdleTimers, TheSpectrumTickRunsOnlyWhileTheBarsAreShown)
{
    Live f;
    testsupport::TempDir dir;
    const QString sine = dir.file(QStringLiteral("sine.wav"));
    // Writes 5 s of a 1 kHz stereo sine at 44100 Hz and -10 dB, a steady signal for the bars to
    // draw while it plays.
    testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", sine, "synth", "5", "sine", "1000", "vol", "-10dB"});
    f.main.TimerFFT.fire();
    EXPECT_FALSE(f.main.TimerFFT.live()) << "nothing to draw or watch: no wakeups";
    EXPECT_TRUE(f.main.TimerFFT.enabled()) << "it rests; it is not switched off";

    // Hiding the list panel, choosing plain bars and checking the vision item make the bars what
    // the window shows once the stream opens.
    f.main.SetStyleShown(f.main.Options.listPanel, false);
    f.main.VisMode = presentation::vmBars;
    f.main.VisSubStyle = presentation::bsPlain;
    f.main.pmVision_.setChecked(true);
    f.rows({sine});
    // pmPlayClick with pmPlay as sender starts playback here. Later in the test the same call
    // pauses and then resumes.
    f.main.pmPlayClick(&f.main.pmPlay);
    WaitForOpen(f.main);
    ASSERT_TRUE(f.main.SpectrumActive) << f.messages.join('\n').toStdString();
    EXPECT_TRUE(f.main.TimerFFT.live()) << "the bars shown with the stream wake it";
    f.main.TimerFFT.fire();
    EXPECT_TRUE(f.main.TimerFFT.live()) << "and it keeps drawing while they show";

    // Each case has a way to take the window out of sight and a way to bring it back.
    struct Case {
        const char* name;
        std::function<void(TMainForm&)> leave, back;
    } cases[] = {
        {"minimised", [](TMainForm& m) { m.showMinimized(); }, [](TMainForm& m) { m.showNormal(); }},
        {"hidden", [](TMainForm& m) { m.hide(); }, [](TMainForm& m) { m.show(); }},
    };
    for (const Case& c : cases) {
        c.leave(f.main);
        // The decision to rest is made inside a tick, so one fire is needed after leaving. Coming
        // back must wake the timer without any fire.
        f.main.TimerFFT.fire();
        EXPECT_FALSE(f.main.TimerFFT.live()) << c.name << ": no bars drawn where nobody sees them";
        c.back(f.main);
        EXPECT_TRUE(f.main.TimerFFT.live()) << c.name << ": shown again, it draws again";
    }

    f.main.pmPlayClick(&f.main.pmPlay);
    ASSERT_TRUE(f.main.IsPaused());
    // Up to 200 ticks let the falling bars and caps settle. The loop stops at the first tick that
    // puts the timer to rest.
    for (int i = 0; i < 200 && f.main.TimerFFT.live(); ++i)
        f.main.TimerFFT.fire();
    EXPECT_FALSE(f.main.TimerFFT.live()) << "paused: it rests once the falling bars and caps have settled";
    f.main.pmPlayClick(&f.main.pmPlay);
    ASSERT_FALSE(f.main.IsPaused());
    // Timer1 is the position tick. Once playback resumes, a single Timer1 tick is what must wake
    // the resting TimerFFT.
    f.main.Timer1.fire();
    EXPECT_TRUE(f.main.TimerFFT.live()) << "playing again, the position tick wakes it";

    // With the list shown in place of the bars there is nothing to draw, so one tick puts TimerFFT
    // to rest.
    f.main.ShowListLayout();
    f.main.TimerFFT.fire();
    EXPECT_FALSE(f.main.TimerFFT.live()) << "the list in place of the bars";
    // sideHide turns on the edge watch. That is work for TimerFFT even with no bars, so the
    // position tick wakes it again.
    f.main.Options.sideHide = true;
    f.main.Timer1.fire();
    EXPECT_TRUE(f.main.TimerFFT.live()) << "the edge watch is work: the position tick wakes it";
}

TEST(IdleTimers, ThePointerComesFromTheWindowsMouseEvents)
{
    Live f;
    f.main.LayeredMode = true;
    f.main.activateWindow();
    QApplication::setActiveWindow(&f.main);
    f.main.TimerFFT.fire();
    ASSERT_FALSE(f.main.TimerFFT.live());
    // A synthetic move at (50, 50) must set PointerAt and wake the tick, even if the window never
    // becomes active.
    f.mouse(QEvent::MouseMove, QPoint(50, 50), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(f.main.PointerAt, QPoint(50, 50));
    EXPECT_TRUE(f.main.TimerFFT.live()) << "a move wakes the tick";
    // The skip comes after the move checks, because only showing the controls needs an active
    // window.
    if (!f.main.isActiveWindow())
        GTEST_SKIP() << "no window manager made the window active";
    f.main.TimerFFT.fire();
    EXPECT_TRUE(f.main.ControlsShown) << "the pointer over the active window shows the controls";
    EXPECT_TRUE(f.main.TimerFFT.live()) << "one more tick starts their hiding count";
    // The second tick sets Timer2 to the cmHideControls interval, then rests because the pointer
    // has not moved.
    f.main.TimerFFT.fire();
    EXPECT_EQ(f.main.Timer2.interval(), int(TMainForm::cmHideControls));
    EXPECT_FALSE(f.main.TimerFFT.live()) << "a quiet pointer: it rests";
}

TEST(IdleTimers, GlobalKeysArmTheWheelWatchWithoutFollowingThePointer)
{
    Live f;
    // Setting the box's Tag to 1 switches global keys on without clicking the box.
    f.options.cbGlobal.Tag = 1;
    f.main.TimerFFT.fire();
    EXPECT_TRUE(f.main.TrayWheelArmed);
    EXPECT_EQ(f.main.MouseHookMode, presentation::mhNone) << "the window keeps its own wheel";
    EXPECT_FALSE(f.main.TimerFFT.live()) << "the pointer is asked at a wheel turn, not every tick";

    f.main.pmFullScr.setChecked(true);
    // Changing full screen does not wake TimerFFT by itself. The Timer1 tick wakes it, and
    // TimerFFT's own tick then switches the hook mode.
    f.main.Timer1.fire();
    ASSERT_TRUE(f.main.TimerFFT.live()) << "full screen changes the mode";
    f.main.TimerFFT.fire();
    EXPECT_EQ(f.main.MouseHookMode, presentation::mhTray) << "full screen: the tray's mode";
    EXPECT_FALSE(f.main.TrayWheelArmed);
    EXPECT_FALSE(f.main.TimerFFT.live());

    f.main.pmFullScr.setChecked(false);
    f.main.Timer1.fire();
    f.main.TimerFFT.fire();
    EXPECT_EQ(f.main.MouseHookMode, presentation::mhNone) << "out of full screen: armed again";
    EXPECT_TRUE(f.main.TrayWheelArmed);

    // Clearing the Tag turns global keys off. The next ticks must disarm the wheel watch, and the
    // hook must then be absent or not watching.
    f.options.cbGlobal.Tag = 0;
    f.main.Timer1.fire();
    ASSERT_TRUE(f.main.TimerFFT.live());
    f.main.TimerFFT.fire();
    EXPECT_FALSE(f.main.TrayWheelArmed);
    EXPECT_TRUE(!f.main.WheelHook || !f.main.WheelHook->watching()) << "global keys off: no watch";
    EXPECT_FALSE(f.main.TimerFFT.live());
}
