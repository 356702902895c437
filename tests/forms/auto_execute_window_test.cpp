// Auto execute and radio mode in the started window, on fake clocks: the arming, the idle tick's
// stop and start, the manual commands' disarm, and the hourly signal's pause, tone and move-on.
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "engine/form/auto_execute_runtime.h"
#include "platform/runtime.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <dlfcn.h>
#include <unistd.h>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Runs the event loop until done() or the time limit; the result of done().
template <class F>
bool waitFor(F done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        // Each pass runs events for up to 20 ms, so timers and queued signals fire. The short
        // sleep then lets the child processes move on.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // done() is asked once more, so a condition met just as time runs out still counts as met.
    return done();
}

// Each test gets its own program and music folders from AppFolders. Both fake clocks read the
// fixture's fields, so a test moves time only by changing countdownMs or calling at().
struct AutoWindow : ::testing::Test, AppFolders {
    std::unique_ptr<StartedForm> w;
    std::vector<QString> steps;
    // The countdown clock in milliseconds starts at one hour. The countdown cases replace it with
    // their own uptime.
    qint64 countdownMs = 3'600'000;
    QDateTime wall{QDate(2026, 12, 15), QTime(10, 0, 0)};

    void SetUp() override
    {
        // Data the window writes under XDG_DATA_HOME goes to the temporary folder.
        qputenv("XDG_DATA_HOME", (tmp.path() + "/data").toUtf8());
        platform::SetCountdownClockForTests([this] { return countdownMs; });
        platform::SetWallClockForTests([this] { return wall; });
    }
    void TearDown() override
    {
        // The window is destroyed before the clock hooks are cleared, so it never runs against the
        // real clocks.
        w.reset();
        platform::SetCountdownClockForTests({});
        platform::SetWallClockForTests({});
        qunsetenv("XDG_DATA_HOME");
    }
    // The window on a stored list of 5 s tones (one per frequency), the first row next; nothing plays.
    TMainForm& start(std::initializer_list<int> freqs = {440, 660}, const QByteArray& extraSettings = {})
    {
        w.reset();  // a case table starts one window after the other
        QStringList lines;
        for (int f : freqs) {
            const QString file = music + QString::number(f) + ".wav";
            // sox writes a 5 s mono sine at 8 kHz for each frequency, named after it, for example
            // 440.wav.
            testsupport::Run("sox", {"-n", "-r", "8000", "-c", "1", file, "synth", "5", "sine", QString::number(f)});
            lines << file;
        }
        testsupport::WriteAll(app + "playlists/mine.m3u8", ("#EXTM3U\r\n" + lines.join("\r\n") + "\r\n").toUtf8());
        // The settings pick the stored list. Extra lines such as "auto_play=0\r\n" are added after
        // it.
        testsupport::WriteAll(app + "tavix.ini", "[main]\r\nm3u=mine.m3u8\r\n" + extraSettings);
        w = std::make_unique<StartedForm>();
        TMainForm& m = w->main;
        // Random, repeat, one-track play and list switching are turned off, so the next entry is
        // the plain next row.
        for (MenuItem* item : {&m.pmRandom, &m.pmRepeat, &m.pmTrackPlay, &m.pmSwitch})
            item->setChecked(false);
        // The idle interval is set, but the tests fire the timer by hand through tick(), so real
        // time does not drive it.
        m.Timer2.setInterval(TMainForm::cmIdle);
        if (m.StreamOpen) {  // auto play may have started the list
            m.StreamOpen = false;
            m.StopStream();
        }
        m.SetPaused(false);
        m.NextIndex = 0;
        m.MList.SetItemIndex(0);
        // The window records named steps such as "PlayTone" and "SelectNextPlaylist" here, and
        // count() tallies them.
        m.StepLog = &steps;
        return m;
    }
    TForm1& dialog() { return w->options; }
    void play()
    {
        // The same command plays from stopped, pauses while playing and resumes while paused. The
        // tests reach the paused state by calling play() twice.
        w->main.pmPlayClick(&w->main.pmPlay);
        WaitForOpen(w->main);
    }
    bool playing() const { return w->main.StreamOpen && !w->main.IsPaused(); }
    // The user ticks the action on the open page and closes the dialog in mode 5.
    void arm(CheckBox& box, bool minutes, const QString& text)
    {
        TForm1& o = dialog();
        // While OptionsActive is true the dialog counts as open: ticking a box does not arm
        // anything. Arming only happens when ArmAutoExecute runs after the dialog is marked
        // closed.
        o.OptionsActive = true;
        o.cbMinutes.setChecked(minutes);
        o.EditMinutes.setText(text);
        box.setChecked(true);
        o.OptionsActive = false;
        w->main.ArmAutoExecute();
    }
    // Firing the timer runs the idle tick at once, inside the test's own call.
    void tick() { w->main.Timer2.fire(); }
    // Only the time of day changes; the date stays 15 December.
    void at(int h, int m, int s, int ms = 0) { wall = QDateTime(wall.date(), QTime(h, m, s, ms)); }
    int count(const char* step) const { return int(std::count(steps.begin(), steps.end(), QString::fromUtf8(step))); }
};

// The armed action waits for its full countdown, then stops a playing player, starts a stopped one
// and resumes a paused one.
TEST_F(AutoWindow, ArmedActionActsWhenItsCountdownEnds)
{
    // The value of each state is the number of play() calls that reach it: 0, 1 or 2.
    enum Before { Stopped, Playing, Paused };
    struct Case {
        const char* what;
        Before before;
        bool minutes;
        const char* text;
        qint64 uptimeMs;
        qint64 dueMs;
        const char* menuCaption;
        bool playingAfter;
    } cases[] = {
        {"stop in one minute", Playing, true, "1", 3'600'000, 60'000, "Auto stop", false},
        {"play while stopped, Minutes unchecked", Stopped, false, "1", 3'600'000, 60'000, "Auto play", true},
        {"stop while paused resumes", Paused, false, "2", 3'600'000, 120'000, nullptr, true},
        {"after fifty days of uptime", Playing, true, "1", 50LL * 24 * 3'600'000, 60'000, "Auto stop", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fifty-day row puts the countdown at 4,320,000,000 ms. That is past 2^32 ms, so the
        // due time must still come out right at that uptime.
        countdownMs = c.uptimeMs;
        TMainForm& m = start();
        for (int i = 0; i < int(c.before); ++i)
            play();
        ASSERT_EQ(m.StreamOpen, c.before != Stopped) << w->messages.join('\n').toStdString();
        ASSERT_EQ(m.IsPaused(), c.before == Paused);
        arm(dialog().cbAutostop, c.minutes, QString::fromLatin1(c.text));
        EXPECT_TRUE(m.AutoExecuteArmed());
        // The start is kept in whole seconds of the countdown clock: 3,600,000 ms gives 3600.
        EXPECT_EQ(m.AutoShutStart, c.uptimeMs / 1000);
        if (c.menuCaption) {
            EXPECT_EQ(m.pmAutoShut.Caption, QString::fromLatin1(c.menuCaption));
        }
        if (c.minutes) {
            EXPECT_EQ(m.AutoShutLength, c.dueMs / 1000);
        }
        if (c.before == Stopped) {
            EXPECT_EQ(dialog().cbAutostop.Caption, "Play");
        }
        // One millisecond short of due nothing changes. The next millisecond makes the following
        // tick act.
        countdownMs += c.dueMs - 1;
        tick();
        EXPECT_EQ(m.StreamOpen, c.before != Stopped) << "nothing happens before the countdown ends";
        EXPECT_EQ(m.IsPaused(), c.before == Paused);
        countdownMs += 1;
        tick();
        // Starting playback opens the stream asynchronously, so the test waits for the open to
        // finish before checking.
        WaitForOpen(m);  // the action may play
        EXPECT_EQ(playing(), c.playingAfter);
        EXPECT_EQ(m.StreamOpen, c.playingAfter);
        // Once it has acted, the action unticks its box and is no longer armed.
        EXPECT_FALSE(dialog().cbAutostop.checked());
        EXPECT_FALSE(m.AutoExecuteArmed());
    }
}

TEST_F(AutoWindow, TickActsOnlyOnAnArmedCountdown)
{
    TMainForm& m = start();
    play();
    // ticked on the open page with 0 minutes, never armed by a closing dialog
    dialog().OptionsActive = true;
    dialog().cbMinutes.setChecked(true);
    dialog().EditMinutes.setText("0");
    dialog().cbAutostop.setChecked(true);
    ASSERT_TRUE(m.pmAutoShut.checked());
    for (int i = 0; i < 3; ++i) {
        countdownMs += 1'000;
        tick();
    }
    EXPECT_TRUE(playing()) << "a box ticked in the open dialog does not act by itself";
    dialog().OptionsActive = false;
    m.ArmAutoExecute();
    tick();
    // Closing the dialog with 0 minutes arms a countdown that is already due.
    EXPECT_FALSE(m.StreamOpen) << "closed with 0 minutes the stop comes at the next tick";
}

TEST_F(AutoWindow, ActiveDialogMakesADueActionWait)
{
    TMainForm& m = start();
    play();
    arm(dialog().cbAutostop, true, "1");
    dialog().show();
    QApplication::setActiveWindow(&dialog());
    // Activation goes through the window system, so the test waits for it before relying on it.
    ASSERT_TRUE(waitFor([&] { return dialog().isActiveWindow(); }, 2000)) << "the dialog could not be activated";
    // Two minutes takes the countdown well past the one-minute due time.
    countdownMs += 120'000;
    tick();
    EXPECT_TRUE(playing()) << "the action waits while the dialog is the active window";
    // Once hidden, the dialog is no longer the active window, so the next tick acts.
    dialog().hide();
    tick();
    EXPECT_FALSE(m.StreamOpen) << "and acts once it is not";
}

TEST_F(AutoWindow, ListEndWithOneTrackPlayStopsThenDisarmsAtTheNextTick)
{
    TMainForm& m = start();
    m.pmTrackPlay.setChecked(true);
    play();
    // With Minutes unchecked while playing in one-track mode, the stop waits for the end of the
    // list instead of a countdown.
    arm(dialog().cbAutostop, false, "60");
    EXPECT_EQ(dialog().cbAutostop.Caption, "Stop@End");
    EXPECT_FALSE(m.AutoExecuteArmed()) << "while playing, a list-end action needs no countdown";
    // Stopping and then advancing stands in for a track that has played to its end.
    m.StreamOpen = false;
    m.StopStream();
    m.AdvanceAfterTrack();
    // Reaching the end sets AutoShutLength to -1. The next tick turns that into 0 and unticks the
    // box.
    EXPECT_EQ(m.AutoShutLength, -1);
    EXPECT_FALSE(m.StreamOpen);
    tick();
    EXPECT_EQ(m.AutoShutLength, 0);
    EXPECT_FALSE(dialog().cbAutostop.checked());
    EXPECT_FALSE(m.StreamOpen) << "the list's end has stopped; the tick only disarms";
}

TEST_F(AutoWindow, ManualCommandsDisarmAStopButNotATimedShutdown)
{
    TMainForm& m = start();
    play();
    arm(dialog().cbAutoshut, true, "30");
    // This second play() pauses, and the third one resumes.
    play();  // a manual pause
    EXPECT_TRUE(dialog().cbAutoshut.checked()) << "a timed shutdown survives a manual pause";
    EXPECT_TRUE(m.AutoExecuteArmed());
    play();
    dialog().cbAutoshut.setChecked(false);
    // Unticking the box in code does not disarm anything until the state is worked out again.
    m.UpdateAutoExecuteState();
    EXPECT_FALSE(m.AutoExecuteArmed()) << "unticking the box disarms";

    arm(dialog().cbAutostop, true, "30");
    ASSERT_TRUE(m.AutoExecuteArmed());
    // This call pauses, and the pause cancels the armed stop at once.
    play();
    EXPECT_FALSE(dialog().cbAutostop.checked()) << "a manual pause cancels an armed stop";
    EXPECT_FALSE(m.AutoExecuteArmed());
    // An hour goes by, playback is resumed, and the tick stops nothing, because nothing is armed
    // any more.
    countdownMs += 3'600'000;
    play();
    tick();
    EXPECT_TRUE(playing());
}

TEST_F(AutoWindow, SignalPauseKeepsAnArmedStop)
{
    TMainForm& m = start();
    m.pmRadio.setChecked(true);
    play();
    arm(dialog().cbAutostop, true, "60");
    // 11:59:56 is second 3596, the first second of the signal's pause window.
    at(11, 59, 56);
    tick();
    EXPECT_TRUE(m.IsPaused());
    EXPECT_TRUE(m.RadioPaused());
    // The pause made by the time signal leaves the armed stop in place.
    EXPECT_TRUE(dialog().cbAutostop.checked()) << "the time signal's pause is no manual command";
    EXPECT_TRUE(m.AutoExecuteArmed());
}

TEST_F(AutoWindow, PageFollowsTheArmedTarget)
{
    TMainForm& m = start();
    play();
    at(22, 30, 0);
    dialog().OptionsActive = true;
    dialog().cbMinutes.setChecked(true);
    // From 22:30, 120 minutes leads to 00:30 on the next day, which the page shows as day 1, hour
    // 0, minute 30.
    dialog().EditMinutes.setText("120");
    EXPECT_EQ(dialog().edDay.text(), "1");
    EXPECT_EQ(dialog().edHour.text(), "0");
    EXPECT_EQ(dialog().edMin.text(), "30");
    EXPECT_EQ(dialog().EditMinutes.Hint, "120") << "while playing the minutes are committed";
    dialog().cbAutostop.setChecked(true);
    // Ticking the stop while playing opens the page down to the row that holds the moment.
    EXPECT_EQ(dialog().pnAutoshut.Height(), engine::kAutoMomentRowBottom);
    dialog().OptionsActive = false;
    m.ArmAutoExecute();
    // 75 minutes later, at 23:45, 45 minutes remain until the fixed target of 00:30.
    countdownMs += 75 * 60'000;
    at(23, 45, 0);
    m.UpdateAutoExecuteState();
    EXPECT_EQ(dialog().EditMinutes.text(), "45") << "the target stays fixed; the minutes follow it";
    EXPECT_EQ(dialog().edDay.text(), "1");
    EXPECT_EQ(dialog().edHour.text(), "0");
    EXPECT_EQ(dialog().edMin.text(), "30");
    // 46 more minutes lead to 00:31, past the target, so the minutes stay at 0 instead of going
    // negative. The change marks the settings as changed.
    countdownMs += 46 * 60'000;
    at(0, 31, 0);
    m.UpdateAutoExecuteState();
    EXPECT_EQ(dialog().EditMinutes.text(), "0") << "past the target the minutes stop at 0";
    EXPECT_TRUE(m.SettingsChanged);
}

TEST_F(AutoWindow, AMomentTypedFieldByFieldIsTakenWhenTheFieldsAreLeft)
{
    // This test uses the real dialog and real events, so auto play is off to keep anything from
    // starting.
    TMainForm& m = start({440, 660}, "auto_play=0\r\n");  // the events run here: nothing may start
    at(15, 0, 0);
    m.show();
    m.pmAutoShut.click();  // the menu item opens the page
    TForm1& d = dialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    auto field = [&](const char* name) {
        auto* e = d.findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_TRUE(e && e->isVisible()) << name;
        return e;
    };
    // into each field by a click, its text replaced by the typed one
    auto type = [&](const char* name, const char* text) {
        // Each field is clicked, its text is selected, and the typed text replaces it.
        QLineEdit* e = field(name);
        QTest::mouseClick(e, Qt::LeftButton);
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(text));
    };
    QTest::mouseClick(d.findChild<QCheckBox*>("cbAutostop"), Qt::LeftButton);
    ASSERT_TRUE(d.cbAutostop.checked());

    // today 16:30, typed day first while the hour still says 8
    type("edDay", "0");
    // At 15:00, the moment on day 0 with the hour still at 8 is already past. The day stays 0
    // anyway, because the fields are not judged while the focus is still in them.
    EXPECT_EQ(d.edDay.text(), "0") << "08:00 is past, but the hour is still to come";
    type("edHour", "16");
    type("edMin", "30");
    EXPECT_EQ(d.edDay.text(), "0");
    // Return in the minutes field acts as OK and closes the dialog. 16:30 is then 90 minutes after
    // 15:00.
    QTest::keyClick(field("edMin"), Qt::Key_Return);  // OK

    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(m.AutoShutLength, 90 * 60) << "the start is today at 16:30, 90 minutes on";

    // 07:00 typed the same way is past: tomorrow, once the focus leaves the fields
    m.pmAutoShut.click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    type("edDay", "0");
    type("edHour", "7");
    type("edMin", "0");
    EXPECT_EQ(d.edDay.text(), "0");
    // Clicking a box takes the focus out of the fields. 07:00 is then past, so the day becomes 1,
    // and 07:00 the next day is 16 hours, or 960 minutes, from 15:00.
    QTest::mouseClick(d.findChild<QCheckBox*>("cbAutoshut"), Qt::LeftButton);
    EXPECT_EQ(d.edDay.text(), "1");
    EXPECT_EQ(d.EditMinutes.text(), "960");
    // A second click unticks the shutdown box again, so it is not left ticked.
    QTest::mouseClick(d.findChild<QCheckBox*>("cbAutoshut"), Qt::LeftButton);  // not the shutdown
    d.close();
    m.hide();
}

// The page opened from the menu shows its boxes whole, at the first opening and after the playing
// state changed the rows it shows.
TEST_F(AutoWindow, ThePageShowsItsBoxesWhole)
{
    TMainForm& m = start({440, 660}, "auto_play=0\r\n");
    m.show();
    TForm1& d = dialog();
    // Each call opens the page from the menu and finds the page widget by its name. Every visible
    // line edit that overlaps the page must then lie wholly inside both the page and the dialog.
    auto boxesWhole = [&](const char* when) {
        m.pmAutoShut.click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d)) << when;
        auto* page = d.findChild<QWidget*>(d.pnAutoshut.Name);
        ASSERT_TRUE(page && page->isVisible()) << when;
        const QRect shown(page->mapTo(&d, QPoint(0, 0)), page->size());
        // the page shows its first row, and the moment's row below it when it is as high
        for (QLineEdit* e : page->findChildren<QLineEdit*>()) {
            const QRect r(e->mapTo(&d, QPoint(0, 0)), e->size());
            if (!e->isVisibleTo(&d) || !r.intersects(shown))
                continue;
            EXPECT_TRUE(shown.contains(r) && d.rect().contains(r))
                << when << ": " << e->objectName().toStdString() << " at " << r.x() << "," << r.y() << " " << r.width()
                << "x" << r.height() << " in a " << d.width() << "x" << d.height() << " dialog";
        }
        d.close();
    };
    boxesWhole("the first opening, nothing playing");
    play();
    ASSERT_TRUE(playing());
    // With Minutes unchecked while playing, the action waits for the end of the list, and the page
    // shows only the minutes row.
    d.cbMinutes.setChecked(false);
    boxesWhole("playing, to the list's end");
    m.pmStopClick(&m.pmStop);
    ASSERT_FALSE(m.StreamOpen);
    // After a stop, the row for the moment is shown again and has to fit as well.
    boxesWhole("stopped again: the moment row is back");
    m.hide();
}

TEST_F(AutoWindow, ChineseCaptionsFollowTheState)
{
    TMainForm& m = start();
    // The language is set before the state is worked out, and the captions are rebuilt when
    // UpdateAutoExecuteState runs.
    m.UiLang = platform::UiLanguage::TraditionalChinese;
    dialog().cbAutoshut.setChecked(true);
    m.UpdateAutoExecuteState();
    EXPECT_EQ(dialog().cbAutostop.Caption, QString::fromUtf8("播放"));
    EXPECT_EQ(m.pmAutoShut.Caption, QString::fromUtf8("自關機"));
    // Once playing, the shutdown box changes to its end-of-list caption, and the page shrinks to
    // the minutes row.
    play();
    m.UpdateAutoExecuteState();
    EXPECT_EQ(dialog().cbAutoshut.Caption, QString::fromUtf8("播完關機"));
    EXPECT_EQ(dialog().pnAutoshut.Height(), engine::kAutoEditHeight) << "at the list's end only the minutes row";
}

// --- radio mode ---

TEST_F(AutoWindow, RadioPausesInTheHoursLastSeconds)
{
    TMainForm& m = start();
    m.pmRadio.setChecked(true);
    play();
    // 59:55 is one second before the window, so playback goes on.
    at(11, 59, 55);
    tick();
    EXPECT_TRUE(playing());
    // The tick at 59:57 still makes the pause, although 59:56 was never seen.
    at(11, 59, 57);  // 59:56 fell between two ticks
    tick();
    EXPECT_TRUE(m.IsPaused());
    EXPECT_TRUE(m.RadioPaused());
}

TEST_F(AutoWindow, RadioLeavesAUserPauseAlone)
{
    TMainForm& m = start();
    m.pmRadio.setChecked(true);
    play();
    play();
    // s is a second of the hour: 3596 maps to 11:59:56, 0 to 12:00:00 and 5 to 12:00:05. The ticks
    // cover the pause, the tone and the move-on seconds.
    for (int s : {3596, 0, 5}) {
        at(s ? 11 : 12, s / 60, s % 60);
        tick();
    }
    EXPECT_FALSE(m.RadioPaused());
    EXPECT_EQ(count("PlayTone"), 0);
    EXPECT_TRUE(m.IsPaused());
    // CurrentIndex staying at 0 shows that the list did not move.
    EXPECT_EQ(m.CurrentIndex, 0) << "no move after a pause the user made";
}

TEST_F(AutoWindow, RadioSoundsOneToneOnTheHourAndMovesOnLate)
{
    TMainForm& m = start();
    m.pmRadio.setChecked(true);
    play();
    at(11, 59, 56);
    tick();
    ASSERT_TRUE(m.RadioPaused());
    // At 59:59.800 the full hour is 200 ms away, so the one-shot timer has at most that long left.
    at(11, 59, 59, 800);
    tick();
    ASSERT_TRUE(m.autoRuntime().fullHour.isActive()) << "the hour's last second arms the full-hour timer";
    EXPECT_LE(m.autoRuntime().fullHour.remainingTime(), 200);
    // The full-hour timer is a real timer, so the test waits in real time for it to sound the
    // tone.
    EXPECT_TRUE(waitFor([&] { return count("PlayTone") == 1; }, 2000)) << "the timer sounds the tone on the hour";
    // The ticks at :00 and :01 come after the timer's tone and must not sound another one.
    for (int s : {0, 1}) {
        at(12, 0, s);
        tick();
    }
    EXPECT_EQ(count("PlayTone"), 1) << "one tone for the one-shot and the ticks at 0 and 1";
    // The tone's stream is freed once it has played, leaving ToneStream at 0.
    EXPECT_TRUE(waitFor([&] { return m.ToneStream == 0; }, 2000)) << "the tone's stream is freed once heard";
    // 12:00:06 is past :05, so the list moves on and starts entry 1 unpaused.
    at(12, 0, 6);  // :05 fell between two ticks
    tick();
    WaitForOpen(m);
    EXPECT_FALSE(m.RadioPaused());
    EXPECT_TRUE(playing()) << "the next entry starts unpaused";
    EXPECT_EQ(m.CurrentIndex, 1);
}

TEST_F(AutoWindow, RadioToneOnALateFirstTickWithoutTheTimer)
{
    TMainForm& m = start();
    m.pmRadio.setChecked(true);
    play();
    // The tick at 59:58 makes the pause. No tick comes at 59:59, so the full-hour timer is never
    // armed.
    at(11, 59, 58);
    tick();
    // The first tick after the hour, at :02, sounds the tone itself.
    at(12, 0, 2);  // the hour's last second had no tick
    tick();
    EXPECT_EQ(count("PlayTone"), 1);
}

TEST_F(AutoWindow, AutoActionOnATickSuppressesTheSignalStep)
{
    TMainForm& m = start();
    m.pmRadio.setChecked(true);
    play();
    play();
    // The player is paused, so the armed action will resume it. Minutes is unchecked, and the "1"
    // gives a one-minute countdown.
    arm(dialog().cbAutostop, false, "1");
    // The countdown falls due at the same tick as 59:56.
    countdownMs += 60'000;
    at(11, 59, 56);
    // When both fall on one tick, the auto action runs and the signal step is left for later.
    tick();
    EXPECT_TRUE(playing()) << "the auto action resumed playback and the signal waited";
    EXPECT_FALSE(m.RadioPaused());
    // The next tick at 59:57 is still inside the window, so the pause comes then.
    at(11, 59, 57);
    tick();
    EXPECT_TRUE(m.RadioPaused()) << "the next tick in the window makes the pause";
}

TEST_F(AutoWindow, ManualResumeEndsTheSignalPause)
{
    TMainForm& m = start();
    m.pmRadio.setChecked(true);
    play();
    at(11, 59, 56);
    tick();
    ASSERT_TRUE(m.RadioPaused());
    // A manual play during the signal pause resumes playback and ends that pause.
    play();
    EXPECT_FALSE(m.RadioPaused());
    // After the manual resume, the ticks at 59:58, on the hour and at :05 neither sound a tone nor
    // move the list.
    for (int s : {3598, 0, 5}) {
        at(s ? 11 : 12, s / 60, s % 60);
        tick();
    }
    EXPECT_TRUE(playing());
    EXPECT_EQ(count("PlayTone"), 0);
    EXPECT_EQ(m.CurrentIndex, 0) << "no move after a manual resume";
}

TEST_F(AutoWindow, RadioMovesToTheNextTrackOrPlaylist)
{
    struct Case {
        const char* what;
        bool secondListHasFile;
        bool switchOn;
        bool nextPlaylist;
    };
    for (const Case& c : {Case{"two lists of which one is empty count as one", false, true, false},
                          Case{"switching on, two lists", true, true, true},
                          Case{"switching off", true, false, false}}) {
        TMainForm& m = start();
        // A second playlist row is added. Its sub-item holds a list path or an empty string, and
        // an empty one does not count as a list.
        ListItem* other = m.ListView1.Add();
        other->Caption = "other";
        other->SubItems << (c.secondListHasFile ? app + "playlists/other.m3u8" : QString());
        m.pmRadio.setChecked(true);
        m.pmSwitch.setChecked(c.switchOn);
        play();
        at(11, 59, 56);
        tick();
        at(12, 0, 5);
        tick();
        // Only with switching on and a second real list does the move-on pick the next playlist.
        // Otherwise it moves to the next track.
        EXPECT_EQ(count("SelectNextPlaylist") > 0, c.nextPlaylist) << c.what;
        if (!c.nextPlaylist) {
            EXPECT_EQ(m.CurrentIndex, 1) << c.what;
        }
        // The step log is cleared and the window destroyed, so each case starts from a new window.
        steps.clear();
        w.reset();
    }
}

}  // namespace

// --- power-off over a fake login manager on a private bus, with the no-exec shim preloaded (each
//     test runs as its own ctest entry: the system bus connection is made once per process) ---

namespace {

// A private dbus-daemon stands in for the system bus, and a Python fake login manager serves on
// it. The fake appends every call it gets to a JSON-lines log, which the test reads back.
struct FakeLogind {
    testsupport::TempDir dir;
    QProcess bus, fake;
    QString log = dir.file("calls.jsonl");

    // false with the reason in *why when the bus or the fake did not come up
    bool start(const char* mode, const QString& settings, const QString& playlist, QString* why)
    {
        // With --print-address=1 the bus prints its address on standard output, where readLine
        // picks it up.
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1", "--address=unix:path=" + dir.file("bus")});
        if (!bus.waitForReadyRead(5000)) {
            *why = "dbus-daemon did not start";
            return false;
        }
        // The system bus address is set before any window is created, so the program connects to
        // the private bus.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.readLine().trimmed());
        fake.start("/usr/bin/python3", {QStringLiteral(TAVIX_SOURCE_DIR "/tests/support/fake_logind.py"), log,
                                        QString::fromUtf8(mode), settings, playlist});
        // The fake logs a "ready" call once it is serving, so the test waits for that entry.
        if (!waitFor([this] { return !calls("ready").isEmpty(); }, 10000)) {
            *why = "the fake login manager did not start: " + QString::fromUtf8(fake.readAllStandardError());
            return false;
        }
        return true;
    }
    // The whole log is read again on each call. A line that is not JSON gives an empty object,
    // which matches no name and is skipped.
    QList<QJsonObject> calls(const QString& name) const
    {
        QList<QJsonObject> out;
        for (const QByteArray& line : testsupport::ReadAll(log).split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("call").toString() == name)
                out << o;
        }
        return out;
    }
    ~FakeLogind()
    {
        // The fake is stopped before the bus it is connected to.
        for (QProcess* p : {&fake, &bus}) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
};

// The shim's controls, found only when it is preloaded.
struct NoExecShim {
    // RTLD_DEFAULT looks the symbols up in everything already loaded, so both pointers are null
    // unless the shim has been preloaded.
    void (*arm)(int) = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "tavix_noexec_arm"));
    int (*count)() = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "tavix_noexec_count"));
    bool loaded() const { return arm && count; }
    // an exec that cannot succeed shows that starts are seen
    bool seesStarts() const
    {
        const int before = count();
        char* argv[] = {nullptr};
        // execve on a path that does not exist fails and returns. A shim that counts exec attempts
        // then shows one more.
        execve("/nonexistent/tavix-shim-probe", argv, environ);
        return count() == before + 1;
    }
};

using PowerOff = AutoWindow;

TEST_F(PowerOff, DISABLED_ShutInOneMinutePowersOffOnceAfterSaving)
{
    NoExecShim shim;
    ASSERT_TRUE(shim.loaded()) << "run with the no-exec shim preloaded (forms.PowerOff_*)";
    FakeLogind logind;
    QString why;
    ASSERT_TRUE(logind.start("allow", app + "tavix.ini", app + "playlists/mine.m3u8", &why)) << why.toStdString();
    TMainForm& m = start();
    // The radio setting is changed and a track row added, so saving has to write both the settings
    // and the playlist before the power-off.
    m.pmRadio.click();  // a changed setting the saved file must show
    library::NewTrackRow(m.MList, music + "added.wav", "added");
    m.PlaylistChanged = true;
    // The shim is armed here, checked to count exec attempts before the real check relies on it,
    // and disarmed at the end.
    shim.arm(1);
    ASSERT_TRUE(shim.seesStarts());
    const int startsBefore = shim.count();

    arm(dialog().cbAutoshut, true, "1");
    // Arming the shutdown takes a sleep inhibitor. The fake logs exactly one Inhibit call with
    // these arguments.
    ASSERT_TRUE(waitFor([&] { return m.SleepInhibited(); }, 5000)) << "the sleep inhibitor is held while armed";
    const QList<QJsonObject> inhibits = logind.calls("Inhibit");
    ASSERT_EQ(inhibits.size(), 1);
    EXPECT_EQ(inhibits[0].value("args").toArray().toVariantList(),
              QVariantList({"sleep:idle", "Tavix", "Shut", "block"}));

    // 59 s and then 1 s reach the one-minute due time on the second tick.
    countdownMs += 59'000;
    tick();
    countdownMs += 1'000;
    tick();
    ASSERT_TRUE(waitFor([&] { return logind.calls("PowerOff").size() == 1; }, 5000)) << "no power-off asked for";
    const QJsonObject call = logind.calls("PowerOff").first();
    // The fake records, at the moment of the power-off, whether it was interactive, how many
    // inhibitor locks were still open, and the contents of the saved settings and playlist.
    EXPECT_TRUE(call.value("interactive").toBool());
    EXPECT_EQ(call.value("open_locks").toInt(), 0) << "the inhibitor's descriptor is closed before the power-off";
    EXPECT_TRUE(call.value("settings").toString().contains("radio_mode=1")) << "settings saved first";
    EXPECT_TRUE(call.value("playlist").toString().contains("added.wav")) << "the changed playlist saved first";
    // Three more ticks follow a 300 ms event-loop run. A wait whose condition is always false is
    // just a fixed pause, and it gives a second power-off call time to show up.
    for (int i = 0; i < 3; ++i) {
        countdownMs += 1'000;
        tick();
    }
    waitFor([] { return false; }, 300);
    EXPECT_EQ(logind.calls("PowerOff").size(), 1) << "exactly one power-off";
    EXPECT_FALSE(m.AutoExecuteArmed());
    EXPECT_FALSE(dialog().cbAutoshut.checked());
    // An unchanged count of exec attempts shows that no program was started.
    EXPECT_EQ(shim.count(), startsBefore) << "no program was started on the way";
    shim.arm(0);
}

// In deny mode the fake refuses the power-off.
TEST_F(PowerOff, DISABLED_RefusedPowerOffLeavesThePlayerRunningAndDisarmed)
{
    FakeLogind logind;
    QString why;
    ASSERT_TRUE(logind.start("deny", app + "tavix.ini", app + "playlists/mine.m3u8", &why)) << why.toStdString();
    TMainForm& m = start();
    play();
    arm(dialog().cbAutoshut, true, "1");
    // The messages are saved so the test can check that the refused power-off shows nothing.
    const QStringList shownBefore = w->messages;
    countdownMs += 60'000;
    tick();
    ASSERT_TRUE(waitFor([&] { return logind.calls("PowerOff").size() == 1; }, 5000));
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(playing()) << "the player keeps running";
    EXPECT_FALSE(m.pmAutoShut.checked());
    EXPECT_FALSE(m.AutoExecuteArmed());
    EXPECT_EQ(w->messages, shownBefore) << "nothing is shown";
    // Another minute and tick give no second power-off call, because the refusal left nothing
    // armed.
    countdownMs += 60'000;
    tick();
    waitFor([] { return false; }, 300);
    EXPECT_EQ(logind.calls("PowerOff").size(), 1);
}

}  // namespace
