// The started window's sidebar: the two button columns, the releases that run their commands, the
// repeat cycle and the small commands the buttons share with the menus.
#include "forms/started_form.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

// Every test starts from a 480 by 270 window with the sidebar already open. The size is set before
// pmWin8Click opens the sidebar, so the button bounds checked below belong to that width: the
// repeat button ends at 403 + 74 = 477 of 480.
struct Sidebar : StartedForm {
    testsupport::TempDir dir;
    std::vector<QString> log;
    Sidebar()
    {
        main.FirstActivationDone = true;
        main.resize(480, 270);
        main.NormalClientHeight = 270;
        main.show();
        rows({});
        main.pmWin8Click(&main.pmWin8);
        // StepLog lets ran() see which named steps the form ran. The destructor clears it because
        // log, a member of Sidebar, is destroyed before the base StartedForm and its main.
        // Otherwise main would keep a dangling pointer while it is torn down.
        main.StepLog = &log;
    }
    ~Sidebar() { main.StepLog = nullptr; }
    // A press and release with one button in the middle of a label.
    void click(Label& l, Qt::MouseButton button = Qt::LeftButton)
    {
        // Press and release land on the same point, the label's centre, so the release counts as a
        // click on that label.
        const QPoint p = l.Bounds.center();
        main.WindowMousePress(button, p, false);
        main.WindowMouseRelease(button, p, false);
    }
    // Matches the whole step name exactly, not a prefix of it.
    bool ran(const char* step) const { return std::find(log.begin(), log.end(), QString::fromLatin1(step)) != log.end(); }
};

}  // namespace

TEST(SidebarWindow, ShowsTwoColumnsBesideTheListAndHidesTheBottomButtons)
{
    Sidebar f;
    ASSERT_TRUE(f.main.pmWin8.checked());
    EXPECT_TRUE(f.main.r_random.visible());
    EXPECT_EQ(f.main.r_random.Bounds, QRect(343, 20, 60, 19));
    EXPECT_EQ(f.main.r2_repeat.Bounds, QRect(403, 20, 74, 19));
    // QRect::right() is left + width - 1, hence the + 1. The list's last pixel is 340, leaving
    // columns 341 and 342 empty.
    EXPECT_EQ(f.main.MListPanel.Bounds.right() + 1, 343 - 2) << "the list ends 2 px before the buttons";
    EXPECT_FALSE(f.main.l_play.visible());
    EXPECT_TRUE(f.main.SettingsChanged);
    const presentation::PaintState s = f.main.MakePaintState();
    // The paint state carries all 24 sidebar buttons, and index 12 holds the repeat button's
    // caption.
    ASSERT_EQ(s.sidebarButtons.size(), 24u);
    EXPECT_EQ(s.sidebarButtons[12].caption, QStringLiteral("Repeat off"));

    f.main.pmWin8.click();
    EXPECT_FALSE(f.main.r_random.visible());
    // With the all-in-one layout checked, clicking the sidebar item must leave it unchecked.
    f.main.pmAllInOne.setChecked(true);
    f.main.pmWin8.click();
    EXPECT_FALSE(f.main.pmWin8.checked()) << "no sidebar in the all-in-one layout";
}

TEST(SidebarWindow, OnlyTheLeftReleaseRunsAButton)
{
    Sidebar f;
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        // PressX is preset to 7 so the test can tell whether a release cleared it. A left release
        // resets it to -1.
        f.main.PressX = 7;
        f.click(f.main.r2_repeat, b);
        EXPECT_EQ(f.main.r2_repeat.Caption, QStringLiteral("Repeat off"));
        EXPECT_EQ(f.main.PressX, 7) << "an ignored release keeps the press point";
    }
    f.click(f.main.r2_mini);
    EXPECT_TRUE(f.main.pmMini.checked()) << "the mini button switches through its menu item";
    EXPECT_EQ(f.main.PressX, -1);
    f.main.pmMini.click();
    f.click(f.main.r2_setfont);
    EXPECT_EQ(f.options.Tag, 2) << "the appearance page";
    f.main.StreamOpen = false;
    // SidebarRepaint is cleared first, so a value left over from the constructor cannot make the
    // check pass.
    f.main.SidebarRepaint = false;
    f.click(f.main.r2_sellrc);
    EXPECT_FALSE(f.ran("pmLrcClick"));
    EXPECT_FALSE(f.main.SidebarRepaint) << "no stream: not even a repaint";
}

TEST(SidebarWindow, EachToggleButtonSwitchesItsMenuItem)
{
    Sidebar f;
    struct Case {
        Label& button;
        MenuItem& item;
    } cases[] = {
        {f.main.r_random, f.main.pmRandom},
        {f.main.r_ontop, f.main.pmOnTop},
    };
    // Each pair is clicked twice, so the menu item must end where it started. The button's Name
    // identifies the failing pair.
    for (const Case& c : cases) {
        const bool before = c.item.checked();
        f.click(c.button);
        EXPECT_NE(c.item.checked(), before) << c.button.Name.toStdString();
        f.click(c.button);
        EXPECT_EQ(c.item.checked(), before) << c.button.Name.toStdString() << " switches back";
    }
    f.click(f.main.r2_win8);
    EXPECT_FALSE(f.main.pmWin8.checked()) << "the sidebar's own button closes it";
    EXPECT_FALSE(f.main.r_random.visible());
}

TEST(SidebarWindow, RepeatCycleStepsFourStatesAndStopsPlaylistSwitching)
{
    Sidebar f;
    // Clearing both items starts the cycle at "Repeat off". Checking pmSwitch lets the second step
    // show that it clears it.
    f.main.pmRepeat.setChecked(false);
    f.main.pmTrackPlay.setChecked(false);
    f.main.pmSwitch.setChecked(true);
    QStringList captions;
    for (int i = 0; i < 4; ++i) {
        // SettingsChanged is reset before each click, so every one of the four steps must set it
        // again.
        f.main.SettingsChanged = false;
        f.click(f.main.r2_repeat);
        captions << f.main.r2_repeat.Caption;
        EXPECT_TRUE(f.main.SettingsChanged);
        if (i == 1) {
            EXPECT_FALSE(f.main.pmSwitch.checked()) << "track play ends \"Auto switch playlists\"";
        }
    }
    EXPECT_EQ(captions, QStringList({"Repeat on", "Track play", "Trck repeat", "Repeat off"}));
    // With no sender, r2_repeatMouseUp only relabels the button from the menu items. Because
    // pmRepeat is checked, the caption becomes "Repeat on" and pmRepeat is not stepped.
    f.main.pmRepeat.setChecked(true);
    f.main.r2_repeatMouseUp(nullptr);
    EXPECT_EQ(f.main.r2_repeat.Caption, QStringLiteral("Repeat on")) << "no sender: relabel only";
    EXPECT_TRUE(f.main.pmRepeat.checked());
}

TEST(SidebarWindow, NextResumesWhilePausedWhereTheBottomNextSkips)
{
    Sidebar f;
    QStringList files;
    for (const char* name : {"a.wav", "b.wav"}) {
        files << f.dir.file(QString::fromLatin1(name));
        // sox writes a 3 second, 44.1 kHz stereo 440 Hz sine tone, giving real files to open and
        // pause.
        testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", files.back(), "synth", "3", "sine", "440"});
    }
    f.rows(files);
    f.main.pmPlayClick(&f.main.pmPlay);
    WaitForOpen(f.main);
    ASSERT_TRUE(f.main.StreamOpen);
    // A second pmPlayClick on an open stream pauses it.
    f.main.pmPlayClick(&f.main.pmPlay);
    ASSERT_TRUE(f.main.IsPaused());
    const int playing = f.main.CurrentIndex;
    f.click(f.main.r_next);
    EXPECT_FALSE(f.main.IsPaused());
    EXPECT_EQ(f.main.CurrentIndex, playing) << "resumed, not skipped";
    f.main.pmPlayClick(&f.main.pmPlay);
    ASSERT_TRUE(f.main.IsPaused());
    // The bottom next button, released with the left button while paused, moves CurrentIndex
    // instead of resuming.
    f.main.l_nextMouseUp(Qt::LeftButton);
    EXPECT_NE(f.main.CurrentIndex, playing);
}

TEST(SidebarWindow, ExitDoesNothingBeforeTheFirstActivation)
{
    Sidebar f;
    // With UiReady false, the power item's click must neither hide the window nor change the popup
    // menu's Tag.
    f.main.UiReady = false;
    f.main.pmPower_.click();
    EXPECT_TRUE(f.main.isVisible());
    EXPECT_EQ(f.main.PopupMenu1.Tag, 0);
}
