// The started window's tray icon: its clicks with the command timer driven by hand (a fake clock of
// 100 ms ticks), its menu, the middle button, and the wheel watch's volume and list modes.
#include "forms/started_form.h"

#include "engine/transport_math.h"
#include "shell/tray_rules.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// The double-click time that the constructor installs for the application; the waits below are
// counted in 100 ms ticks against it.
constexpr int kDoubleClickMs = 400;
// The arithmetic is 400 / 100 + 1 = 5. After four Timer2Timer calls a pending click is still
// waiting, and the fifth call runs its action.
constexpr int kTicksToWait = kDoubleClickMs / 100 + 1;  // the tick that ends the wait

// The action index counts from 0 through that list. Both tray options use it, so the only visible
// effect of a click is a "ShowMainWindow" step.
constexpr int taShowHide = 4;  // cmbTrayClk: Play/Pause, Stop, Next, Prev, Show/Hide, Exit

// The fixture records the window's steps in log and replaces the system volume with fields the
// test can read. It restores the application's double-click time when it goes.
struct Tray : StartedForm {
    std::vector<QString> log;
    float systemVolume = 0.5f;
    int muteToggles = 0;
    // This is read in the member initialiser, before the constructor body changes the interval, so
    // it holds the value from before the test.
    int savedInterval = QApplication::doubleClickInterval();

    Tray()
    {
        QApplication::setDoubleClickInterval(kDoubleClickMs);
        main.LocalVolume = 1.0f;
        main.Options.ownVolume = false;
        main.Options.volumeStep = 2;
        // the design's initial tray options: click "Show", double click off
        main.Options.trayClickOn = true;
        main.Options.trayClickAction = taShowHide;
        main.Options.trayDoubleClickOn = false;
        main.Options.trayDoubleClickAction = taShowHide;
        // The volume and mute hooks write to systemVolume and muteToggles, so the checks read
        // their effect from these fields.
        main.SystemVolume.get = [this](float* v) { *v = systemVolume; return true; };
        main.SystemVolume.set = [this](float v) { systemVolume = v; return true; };
        main.SystemVolume.toggleMute = [this] { ++muteToggles; return true; };
        main.StepLog = &log;
    }
    ~Tray()
    {
        // The pointer is cleared here because log, a member of Tray, is destroyed before the
        // StartedForm base and its window.
        main.StepLog = nullptr;
        QApplication::setDoubleClickInterval(savedInterval);
    }
    // Counts how many times a step name appears in the log; it gives 0 for a step never logged.
    int count(const QString& step) const { return int(std::count(log.begin(), log.end(), step)); }
    void click() { main.TrayActivated(QSystemTrayIcon::Trigger); }
    // Gives the order a real double click arrives in: a single Trigger, one 100 ms tick, then the
    // DoubleClick activation.
    void doubleClick()
    {
        click();
        tick(1);
        main.TrayActivated(QSystemTrayIcon::DoubleClick);
    }
    // Stands in for the command timer by calling its handler once per 100 ms tick.
    void tick(int n)
    {
        for (int i = 0; i < n; ++i)
            main.Timer2Timer();
    }
};

}  // namespace

TEST(TrayWindow, ClicksActAtOnceOrAfterTheDoubleClickTimeOrAsADoubleClickAsTheOptionsSay)
{
    {
        Tray t;
        t.click();
        EXPECT_EQ(t.count("ShowMainWindow"), 1) << "the initial options: click on, double click off, at once";
        EXPECT_FALSE(t.main.TrayPressed);
        // With the double-click action off, the DoubleClick activation is counted as a further
        // click, so the count rises from 1 to 2.
        t.main.TrayActivated(QSystemTrayIcon::DoubleClick);
        EXPECT_EQ(t.count("ShowMainWindow"), 2) << "the second click of a double click is one more click";
    }
    {
        Tray t;
        t.main.Options.trayDoubleClickOn = true;
        t.click();
        t.tick(kTicksToWait - 1);
        EXPECT_EQ(t.count("ShowMainWindow"), 0) << "with a double-click action a click waits out its time";
        EXPECT_TRUE(t.main.TrayPressed);
        t.tick(1);
        EXPECT_EQ(t.count("ShowMainWindow"), 1) << "then the window shows";
        EXPECT_FALSE(t.main.TrayPressed);
        // Once the delayed click has run, the command timer goes back to its idle interval.
        EXPECT_EQ(t.main.Timer2.interval(), TMainForm::cmIdle);
        t.tick(kTicksToWait);
        EXPECT_EQ(t.count("ShowMainWindow"), 1) << "once";

        t.doubleClick();
        EXPECT_EQ(t.count("ShowMainWindow"), 2) << "the double-click action runs on the second click";
        // Ten ticks is twice the wait, enough for a pending single click to have fired if it were
        // still queued.
        t.tick(kTicksToWait * 2);
        EXPECT_EQ(t.count("ShowMainWindow"), 2) << "and the single click's action never follows";
    }
    {
        Tray t;
        t.main.Options.trayClickOn = false;
        // A double click followed by a single click, with both options off.
        t.doubleClick();
        t.click();
        t.tick(kTicksToWait * 2);
        EXPECT_EQ(t.count("ShowMainWindow"), 0) << "both actions off: no click does anything";
    }
}

TEST(TrayWindow, RightButtonShowsTheTrayMenuAndTheMiddleButtonMutesWithGlobalWheelKeys)
{
    Tray t;
    const controls::PopupMenu* shown = nullptr;
    // The popup hook is replaced so the test records which menu the context activation chose
    // instead of showing it.
    t.main.ShowPopupMenu = [&](controls::PopupMenu& m, QPoint) { shown = &m; };
    t.main.TrayActivated(QSystemTrayIcon::Context);
    EXPECT_EQ(shown, &t.main.PopupMenu4);

    // The test expects that Tag 2 leaves the middle button alone and Tag 1 makes it toggle mute.
    t.options.cbGlobal.Tag = 2;
    t.main.TrayActivated(QSystemTrayIcon::MiddleClick);
    EXPECT_EQ(t.muteToggles, 0) << "global keys without the wheel leave the middle button alone";
    t.options.cbGlobal.Tag = 1;
    t.main.TrayActivated(QSystemTrayIcon::MiddleClick);
    EXPECT_EQ(t.muteToggles, 1);
}

TEST(TrayWindow, TheIconStandsForTheWindowOnlyWhenShownInAnExistingTray)
{
    struct Case {
        bool option, host, shown;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        Tray t;
        // The lambda captures c by reference; this is valid because the window lives only inside
        // this loop pass.
        t.main.TrayHostExists = [&] { return c.host; };
        t.main.Options.trayIcon = c.option;
        // This is reset so the check below proves that UpdateTrayIcon marks the settings changed
        // in each case, including when the icon stays hidden.
        t.main.SettingsChanged = false;
        t.main.UpdateTrayIcon();
        EXPECT_EQ(t.main.TrayIconShown(), c.shown) << "option " << c.option << ", tray host " << c.host;
        // the picture is read on first showing, not with the window
        if (c.option) {
            EXPECT_FALSE(t.main.TrayIcon->icon().isNull());
        }
        EXPECT_TRUE(t.main.SettingsChanged);
    }
}

TEST(TrayWindow, WheelWatchStepsTheVolumeOncePerEventAndScrollsTheInactiveList)
{
    Tray t;
    t.main.MouseHookMode = presentation::mhTray;
    // Starting from 0.5 with volumeStep 2, one press gives 0.52 and the release adds nothing. The
    // two down presses that follow take it to 0.52 - 0.04 = 0.48.
    t.main.MouseHookButton(shell::kWheelUpButton, true);
    t.main.MouseHookButton(shell::kWheelUpButton, false);
    EXPECT_FLOAT_EQ(t.systemVolume, 0.52f) << "one step up per turn; the release is no second step";
    t.main.MouseHookButton(shell::kWheelDownButton, true);
    t.main.MouseHookButton(shell::kWheelDownButton, true);
    EXPECT_FLOAT_EQ(t.systemVolume, 0.48f);

    t.main.resize(480, 270);
    t.main.show();
    QStringList paths;
    for (int i = 0; i < 100; ++i)
        paths << QStringLiteral("/music/track %1.mp3").arg(i);
    // One hundred rows are more than a 270-pixel-high window can show, so the list has room to
    // scroll.
    t.rows(paths);
    t.main.ArrangeLayout();
    const int inView = t.main.VisibleRows(t.main.MList);
    t.main.MList.TopIndex = 10;
    t.main.MouseHookMode = presentation::mhList;
    t.main.MouseHookButton(shell::kWheelDownButton, true);
    // The expected row: from top index 10, the rows that fit the list's height less its frame,
    // plus 2. One wheel-down step should bring that row to the bottom of the view.
    const int target = 10 + (t.main.Geometry.MList.height() - shell::kListFrameHeight) / t.main.RowHeight + 2;
    EXPECT_EQ(t.main.MList.TopIndex + inView - 1, target) << "the row past the view shows at the bottom";
    EXPECT_FLOAT_EQ(t.systemVolume, 0.48f) << "the list mode leaves the volume";

    const int top = t.main.MList.TopIndex;
    const QPoint at = t.main.ListWindowRect(t.main.MList).center();
    QWheelEvent e(QPointF(at), t.main.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    // The wheel event is sent straight to the window at the list's centre, as the system would
    // deliver it after the hook has already scrolled.
    QApplication::sendEvent(&t.main, &e);
    EXPECT_EQ(t.main.MList.TopIndex, top) << "the window's own wheel event is not a second scroll";

    t.main.MouseHookMode = presentation::mhList;
    t.main.MList.TopIndex = 20;
    t.main.MouseHookButton(shell::kWheelUpButton, true);
    // From top index 20, one wheel-up step in list mode gives 17.
    EXPECT_EQ(t.main.MList.TopIndex, 17) << "up shows the row three above the top";
}
