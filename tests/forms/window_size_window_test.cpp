// The started window sizes and places itself: zoom (key D), the smallest sizes, maximise and full
// screen, the compact modes (key M), its own move with edge snapping and the lyric drag preview, the tray,
// the size grips and splitters, the resize handler and the bottom buttons' option.
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "settings/ini_file.h"
#include "settings/options_logic.h"

#include <QRubberBand>
#include <QScreen>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Micro resize and gestures are off, so the least sizes are enforced and a press can start a plain
// window drag. The normal client size is set to match the 480x270 window, which is the size the
// restore cases expect to come back to.
struct Sized : StartedForm {
    Sized()
    {
        main.Options.microResize = false;
        main.Options.gestures = false;
        main.FirstActivationDone = true;
        main.resize(480, 270);
        main.NormalClientWidth = 480;
        main.NormalClientHeight = 270;
        main.show();
    }
    // The logical vertical DPI relative to 96. At 96 dots per inch it is exactly 1.0, which the
    // fixed pixel numbers in these tests assume.
    double dpiScale() const { return main.screen()->logicalDotsPerInchY() / 96.0; }
};

}  // namespace

// With UiReady false, pmDouble_Click only applies the stored step 3 (a progress bar 27 high, a
// scroll bar 28 wide). With UiReady true, D moves step 5 to 6. The next click wraps to step 1,
// with a progress bar 19 high.
TEST(WindowSize, ZoomKeyStepsAndWrapsButNotBeforeActivation)
{
    Sized f;
    ASSERT_EQ(f.dpiScale(), 1.0) << "the tables below are for 96 dots per inch";
    f.main.UiReady = false;
    f.main.ZoomStep = 3;
    f.main.pmDouble_Click(nullptr);
    EXPECT_EQ(f.main.ZoomStep, 3) << "the start applies the stored step";
    EXPECT_EQ(f.main.Geometry.lbProgress.height(), 27);
    EXPECT_EQ(f.main.ScrollBarWidth, 28);
    f.main.UiReady = true;
    f.main.ZoomStep = 5;
    f.main.resize(300, 150);
    ASSERT_TRUE(f.main.KeyMenuKeyDown(Qt::Key_D, Qt::NoModifier));
    EXPECT_EQ(f.main.ZoomStep, 6);
    EXPECT_EQ(f.main.Geometry.lbProgress.height(), 75);
    EXPECT_EQ(f.options.btFontSize.Caption, QStringLiteral("400%"));
    // At step 6 the bar is 75 high and the 300x150 window is raised to 480x270. The grip is a
    // 75-pixel square in the corner, at 480-75=405 and 270-75=195.
    EXPECT_EQ(f.main.size(), QSize(480, 270)) << "400 % raises a narrow window to the table's size";
    EXPECT_EQ(f.main.lbResiz8.Bounds, QRect(480 - 75, 270 - 75, 75, 75));
    f.main.pmDouble_.click();
    EXPECT_EQ(f.main.ZoomStep, 1);
    EXPECT_EQ(f.main.Geometry.lbProgress.height(), 19);
    EXPECT_TRUE(f.main.SettingsChanged);
}

// The least size by scale and sidebar: 100x60 at scale 1, 270x150 at scale 2, 480x270 at scale 2
// with the sidebar, and 853x480 at scale 4 with the sidebar. Each row first shrinks to 100x60, so
// the enforced size shows up as growth.
TEST(WindowSize, MinimumSizeFollowsScaleLayoutAndMode)
{
    Sized f;
    struct Case { float scale; bool sidebar; QSize least; };
    for (const Case& c : {Case{1, false, {100, 60}}, {2, false, {270, 150}}, {2, true, {480, 270}}, {4, true, {853, 480}}}) {
        f.main.UiScale = c.scale;
        f.main.pmWin8.setChecked(c.sidebar);
        f.main.resize(100, 60);
        f.main.EnforceMinimumSize();
        EXPECT_EQ(f.main.size(), c.least) << c.scale << " sidebar " << c.sidebar;
    }
    f.main.pmWin8.setChecked(false);
    f.main.UiScale = 2;
    f.main.Options.microResize = true;
    f.main.resize(100, 60);
    f.main.EnforceMinimumSize();
    EXPECT_EQ(f.main.size(), QSize(100, 60)) << "micro resize enforces nothing";
    f.main.Options.microResize = false;
    // In mini mode the height is the progress strip's. In the minimalist variant it is four rows
    // plus half the strip.
    f.main.pmMini_.setChecked(true);
    f.main.resize(300, 200);
    f.main.EnforceMinimumSize();
    EXPECT_EQ(f.main.height(), f.main.Geometry.lbProgress.height()) << "mini mode is the strip alone";
    f.main.pmMinimalist.setChecked(true);
    f.main.resize(300, 20);
    f.main.EnforceMinimumSize();
    EXPECT_EQ(f.main.height(), f.main.RowHeight * 4 + f.main.Geometry.lbProgress.height() / 2);
}

TEST(WindowSize, MaximiseThenFullScreenThenBackToTheNormalRectangle)
{
    Sized f;
    f.main.setGeometry(70, 80, 480, 270);
    // The normal position is set by hand so the final check can tell the stored normal rectangle
    // apart from the maximised one.
    f.main.NormalLeft = 70;
    f.main.NormalTop = 80;
    f.main.pmMaximize.click();
    EXPECT_TRUE(f.main.pmMaximize.checked());
    EXPECT_EQ(f.main.geometry(), f.main.WorkArea());
    EXPECT_FALSE(f.main.lbResiz8.visible());
    f.main.pmFullScr.click();
    EXPECT_FALSE(f.main.pmMaximize.checked()) << "one of the two at a time";
    EXPECT_TRUE(f.main.pmFullScr.checked());
    EXPECT_EQ(f.main.geometry(), f.main.screen()->geometry());
    f.main.pmFullScr.click();
    EXPECT_EQ(f.main.geometry(), QRect(70, 80, 480, 270)) << "the normal rectangle, not the maximised one";
    EXPECT_TRUE(f.main.lbResiz7.visible());
}

// The window is maximised first, so M must leave that state before it moves to MiniLeft/MiniTop
// (300,5) as a 480x19 strip. The progress bar is inset by 19 on each side: 19 to 461. M again
// returns to 30,40 at 480x270.
TEST(WindowSize, MiniKeyShrinksToTheStripAndBack)
{
    Sized f;
    f.main.NormalLeft = 30;
    f.main.NormalTop = 40;
    f.main.MiniLeft = 300;
    f.main.MiniTop = 5;
    f.main.move(30, 40);
    f.main.pmMaximize.click();
    f.main.SetTrackLength(1234);
    ASSERT_TRUE(f.main.KeyMenuKeyDown(Qt::Key_M, Qt::NoModifier));
    EXPECT_TRUE(f.main.lbTime.visible());
    EXPECT_EQ(f.main.MakePaintState().timeCaption, library::FormatTime(1234)) << "the length shows in plain mini mode";
    EXPECT_TRUE(f.main.pmMini_.checked());
    EXPECT_TRUE(f.main.pmMini.checked());
    EXPECT_FALSE(f.main.pmMaximize.checked()) << "a compact mode leaves the maximised state first";
    EXPECT_EQ(f.main.geometry(), QRect(300, 5, 480, 19));
    EXPECT_FALSE(f.main.l_play.visible());
    EXPECT_EQ(f.main.Geometry.lbProgress, QRect(19, 0, 480 - 38, 19));
    ASSERT_TRUE(f.main.KeyMenuKeyDown(Qt::Key_M, Qt::NoModifier));
    EXPECT_FALSE(f.main.pmMini_.checked());
    EXPECT_EQ(f.main.geometry(), QRect(30, 40, 480, 270));
    EXPECT_TRUE(f.main.MakePaintState().timeCaption.isEmpty());

    // the minimalist variant: "Mini mode" from it lands in plain mini mode and forgets the variant
    f.main.pmMinimalist.Tag = 1;
    // With Tag 1 marking the minimalist variant, the Mini mode item lands in it. pmMini then
    // switches to plain mini, clears the variant and resets Tag to 0.
    f.main.pmMini_.click();
    EXPECT_TRUE(f.main.pmMinimalist.checked());
    EXPECT_FALSE(f.main.pmMini.checked());
    f.main.pmMini.click();
    EXPECT_TRUE(f.main.pmMini_.checked());
    EXPECT_TRUE(f.main.pmMini.checked());
    EXPECT_FALSE(f.main.pmMinimalist.checked());
    EXPECT_EQ(f.main.pmMinimalist.Tag, 0);
    EXPECT_EQ(f.main.height(), 19);
}

// A move of 2 px on each axis does not start the drag, but 3 px horizontally does. A release 9 px
// from the work area's left edge snaps to it and updates NormalLeft. A release 10 px away stays
// where it is.
TEST(WindowSize, DragStartsAtThreeAndSnapsOnRelease)
{
    Sized f;
    const QRect work = f.main.WorkArea();
    f.main.move(work.left() + 100, work.top() + 100);
    f.main.WindowMousePress(Qt::LeftButton, {200, 100}, false);
    f.main.WindowMouseMove({202, 102}, Qt::LeftButton, false);
    EXPECT_FALSE(f.main.WindowDrag.active);
    f.main.WindowMouseMove({203, 100}, Qt::LeftButton, false);
    ASSERT_TRUE(f.main.WindowDrag.active);
    f.main.move(work.left() + 9, work.top() + 50);
    f.main.FinishWindowDrag();
    EXPECT_EQ(f.main.pos(), QPoint(work.left(), work.top() + 50));
    EXPECT_EQ(f.main.NormalLeft, work.left());
    f.main.DragMoveWindow();
    f.main.move(work.left() + 10, work.top() + 50);
    f.main.FinishWindowDrag();
    EXPECT_EQ(f.main.x(), work.left() + 10);
    EXPECT_EQ(f.main.lbMove.Tag, 0);
}

TEST(WindowSize, GestureDragPreviewsTheLyricLineInsteadOfMoving)
{
    Sized f;
    f.main.Options.gestures = true;
    f.main.Options.gestureDownOn = true;
    f.main.Options.gestureDownAction = 2;  // up goes back, down forward
    f.main.Options.seekStep = 50;
    f.main.pmLrc.setChecked(true);
    f.main.pmLrcPanel.setChecked(true);
    f.main.LyricTimes = {0, 100, 200, 300};
    f.main.LyricLines = QStringList{"a", "b", "c", "d"};
    f.main.LyricLine = 1;
    f.main.Position = 150;
    f.main.SetTrackLength(400);
    f.main.WindowMousePress(Qt::LeftButton, {200, 100}, false);
    ASSERT_EQ(f.main.DragAxis, 1);
    // 100 tenths forward: 100 x height / (50 x 120) pixels down
    const int dy = (100 * f.main.WorkArea().height() + 5999) / 6000;
    f.main.WindowMouseMove({200, 100 + dy}, Qt::LeftButton, false);
    EXPECT_EQ(f.main.LyricLine, 2);
    EXPECT_FALSE(f.main.WindowDrag.active);
    f.main.WindowMouseMove({200, 100 - dy}, Qt::LeftButton, false);
    EXPECT_EQ(f.main.LyricLine, 0) << "above the press point: back from the position";
    EXPECT_EQ(f.main.PrevLyricLine, 0);
}

TEST(WindowSize, TrayHidesAndShowsTheWindow)
{
    Sized f;
    f.main.pmShow___.setChecked(true);
    f.main.HideToTray();
    EXPECT_FALSE(f.main.isVisible());
    EXPECT_FALSE(f.main.pmShow___.checked());
    // smInTray in the minimise item's Tag marks a start in the tray. ShowMainWindow is expected to
    // reset it to 0.
    f.main.pmMinimize.Tag = TMainForm::smInTray;
    f.main.ShowMainWindow();
    EXPECT_TRUE(f.main.isVisible());
    EXPECT_TRUE(f.main.pmShow___.checked());
    EXPECT_EQ(f.main.pmMinimize.Tag, 0) << "the restore that follows the show ends the start's tray state";
    f.main.CurrentTitle = QStringLiteral("A & B");
    f.main.UpdateTrayTip();
    EXPECT_EQ(f.main.TrayTip, QStringLiteral("A & B"));
}

// The bottom-right grip is dragged 400 left and 200 up, giving an 80x70 outline at the window's
// origin. The release snaps this up to the grips' least size of 200x114, with the grip at
// 200-19=181, 114-19=95.
TEST(WindowSize, GripsSnapUpOnReleaseAndKeepTheEdgeNotDragged)
{
    Sized f;
    const QRect work = f.main.WorkArea();
    f.main.setGeometry(work.left() + 100, work.top() + 100, 480, 270);
    const QPoint corner(470, 260);  // inside the bottom-right grip
    ASSERT_TRUE(f.main.lbResiz8.Bounds.contains(corner));
    f.mouse(QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    f.mouse(QEvent::MouseMove, corner - QPoint(400, 200), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(f.main.SizeOutline && f.main.SizeOutline->isVisible());
    EXPECT_EQ(f.main.SizeOutline->geometry(), QRect(work.left() + 100, work.top() + 100, 80, 70));
    EXPECT_EQ(f.main.size(), QSize(480, 270)) << "only the outline follows the pointer";
    f.mouse(QEvent::MouseButtonRelease, corner - QPoint(400, 200), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(f.main.SizeOutline->isVisible());
    EXPECT_EQ(f.main.geometry(), QRect(work.left() + 100, work.top() + 100, 200, 114)) << "the grips' own least size";
    EXPECT_EQ(QSize(f.main.NormalClientWidth, f.main.NormalClientHeight), QSize(200, 114));
    EXPECT_EQ(f.main.lbResiz8.Bounds, QRect(181, 95, 19, 19)) << "the grip keeps to the corner";
    EXPECT_EQ(f.main.lbMove.Tag, 0);

    // the bottom-left grip: the right edge stays
    f.main.SettingsChanged = false;
    // The bottom-left grip is moved 100 left and 50 down. The left edge moves from work.left()+100
    // to work.left(), while the right edge stays: the width becomes 200+100=300 and the height
    // 114+50=164.
    f.leftDrag(QPoint(5, 105), QPoint(-95, 155));
    EXPECT_EQ(f.main.geometry(), QRect(work.left(), work.top() + 100, 300, 164));
    EXPECT_EQ(f.main.NormalLeft, work.left());
    EXPECT_TRUE(f.main.SettingsChanged);

    // no larger than the work area
    f.leftDrag(QPoint(295, 160), QPoint(295 + 5000, 160 + 5000));
    EXPECT_EQ(f.main.size(), work.size());

    // micro resize: no least size
    f.main.setGeometry(work.left() + 100, work.top() + 100, 300, 164);
    f.main.Options.microResize = true;
    // With micro resize, 300x164 dragged by -200,-100 becomes 100x64, below the 200x114 that
    // applies otherwise.
    f.leftDrag(QPoint(295, 160), QPoint(95, 60));
    EXPECT_EQ(f.main.size(), QSize(100, 64));

    // maximised: the grips are hidden and a drag from the corner sizes nothing
    f.main.pmMaximize.click();
    const QSize maximised = f.main.size();
    f.leftDrag(QPoint(maximised.width() - 5, maximised.height() - 5), QPoint(100, 100));
    EXPECT_EQ(f.main.size(), maximised);
}

// On the 480x19 strip, the grip is its right square at 461. Dragging 100 left and 50 down gives
// 380x19 and leaves the position alone. Dragging to an 80 width snaps up to 200. Leaving mini
// keeps that width and brings back the stored height: 200x270.
TEST(WindowSize, MiniModeGripMovesTheRightEdgeOnly)
{
    Sized f;
    f.main.MiniLeft = f.main.WorkArea().left() + 50;
    f.main.MiniTop = f.main.WorkArea().top() + 20;
    ASSERT_TRUE(f.main.KeyMenuKeyDown(Qt::Key_M, Qt::NoModifier));
    ASSERT_EQ(f.main.size(), QSize(480, 19));
    EXPECT_FALSE(f.main.lbResiz7.visible());
    EXPECT_EQ(f.main.lbResiz8.Bounds, QRect(461, 0, 19, 19)) << "the strip's right square";
    f.leftDrag(QPoint(470, 10), QPoint(370, 60));
    EXPECT_EQ(f.main.geometry(), QRect(f.main.MiniLeft, f.main.MiniTop, 380, 19));
    EXPECT_EQ(f.main.NormalClientHeight, 270) << "the normal height is kept";
    // below the least width the width snaps up, the height stays the strip's
    f.leftDrag(QPoint(370, 10), QPoint(70, 10));
    EXPECT_EQ(f.main.size(), QSize(200, 19));
    ASSERT_TRUE(f.main.KeyMenuKeyDown(Qt::Key_M, Qt::NoModifier));
    EXPECT_EQ(f.main.size(), QSize(200, 270));

    // the minimalist variant: both edges, the height kept to four rows and half a strip
    f.main.pmMinimalistClick(&f.main.pmMinimalist);
    ASSERT_TRUE(f.main.pmMinimalist.checked());
    // 19/2 is integer division, so the least height is four rows plus 9.
    const int least = f.main.RowHeight * 4 + 19 / 2;
    // Dragging from the bottom-right 200 right and to near the top widens the window to 400. The
    // height is pulled below the least and snaps back up to it.
    f.leftDrag(QPoint(195, f.main.height() - 5), QPoint(395, 5));
    EXPECT_EQ(f.main.size(), QSize(400, least));
}

// The pointer over the corner grip shows which ways the window can be sized: both in the full window
// and the minimalist strip, only the width in the plain strip.
TEST(WindowSize, CornerGripPointerShowsTheWaysTheWindowSizes)
{
    // Moving the pointer onto the grip and reading the window's cursor shape gives the directions
    // the window can be sized in.
    Sized f;
    const auto pointerAt = [&f](QPoint p) {
        f.mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        return f.main.cursor().shape();
    };
    EXPECT_EQ(pointerAt(f.main.lbResiz8.Bounds.center()), Qt::SizeFDiagCursor);
    EXPECT_EQ(pointerAt(QPoint(200, 100)), Qt::ArrowCursor) << "away from the grip";
    QTest::keyClick(&f.main, Qt::Key_M);
    ASSERT_TRUE(f.main.pmMini.checked());
    EXPECT_EQ(pointerAt(f.main.lbResiz8.Bounds.center()), Qt::SizeHorCursor) << "the plain strip sizes its width only";
    QTest::keyClick(&f.main, Qt::Key_M);
    f.main.pmMinimalistClick(&f.main.pmMinimalist);
    ASSERT_TRUE(f.main.pmMinimalist.checked());
    EXPECT_EQ(pointerAt(f.main.lbResiz8.Bounds.center()), Qt::SizeFDiagCursor);
}

// In a 1000x600 window with the ratio on, the win10 splitter starts at 300, half the height.
// Dragging it 40 down gives 340, and the header panel follows. Dragging it far above the window
// stops at 200, a third of 600.
TEST(WindowSize, SplittersMoveThePanelEdgeOnRelease)
{
    Sized f;
    f.main.resize(1000, 600);
    f.main.NormalClientWidth = 1000;
    f.main.NormalClientHeight = 600;
    f.rows({});
    f.options.cbRatio.setChecked(true);
    f.main.SetStyleShown(f.main.Options.win10, true);
    f.main.ApplyWin10Mode();
    ASSERT_TRUE(f.main.Geometry.splitterVisible6);
    const QRect split6 = f.main.Geometry.lbResiz6;
    ASSERT_EQ(split6.top(), 300);
    f.main.SettingsChanged = false;
    f.leftDrag(split6.center(), split6.center() + QPoint(0, 40));
    EXPECT_EQ(f.main.Geometry.lbResiz6.top(), 340);
    EXPECT_EQ(f.main.Geometry.pnPlaying.height(), 340) << "the header panel follows";
    EXPECT_TRUE(f.main.SettingsChanged);
    f.leftDrag(f.main.Geometry.lbResiz6.center(), QPoint(500, -50));
    EXPECT_EQ(f.main.Geometry.lbResiz6.top(), 200) << "the ratio keeps the header to a third at least";

    f.main.SetStyleShown(f.main.Options.win10, false);
    f.main.ApplyWin10Mode();
    f.main.SetStyleShown(f.main.Options.doubanFm, true);
    f.main.ApplyDoubanFmMode();
    ASSERT_TRUE(f.main.Geometry.splitterVisible2);
    const int d = f.main.Geometry.lbResiz2_.left();
    const QPoint on2(d + 1, 300);
    f.mouse(QEvent::MouseButtonPress, on2, Qt::LeftButton, Qt::LeftButton);
    f.mouse(QEvent::MouseMove, on2 + QPoint(100, 0), Qt::NoButton, Qt::LeftButton);
    // The outline spans from the window's screen origin, d+100 wide and the full 600 high. Only
    // the outline moves until the release.
    EXPECT_EQ(f.main.SizeOutline->geometry(), QRect(f.main.mapToGlobal(QPoint(0, 0)), QSize(d + 100, 600)))
        << "the outline is the left panel's";
    f.mouse(QEvent::MouseButtonRelease, on2 + QPoint(100, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(f.main.Geometry.lbResiz2_.left(), d + 100);
}

TEST(WindowSize, SplitterPositionsLastFromTheDragToTheNextStart)
{
    AppFolders dirs;
    const QString ini = dirs.app + "tavix.ini";
    // The file gives a 700x500 window with both stored split positions at 300. The cases then
    // expect 300+20=320 for pos_h1 and 300+100=400 for pos_w1 after their drags.
    testsupport::WriteAll(ini, "[main]\r\npos_w=700\r\npos_h=500\r\nratio_adjust=1\r\npos_w1=300\r\npos_h1=300\r\n");
    StartedForm f;
    f.main.FirstActivationDone = true;
    f.main.show();
    ASSERT_EQ(f.main.size(), QSize(700, 500));
    f.rows({});
    using O = settings::Options;
    struct Case {
        O::Style O::*style;
        void (TMainForm::*apply)();
        QRect presentation::Layout::*bar;
        QPoint by;
        const char* key;
    };
    const Case cases[] = {
        {&O::win10, &TMainForm::ApplyWin10Mode, &presentation::Layout::lbResiz6, {0, 20}, "pos_h1"},
        {&O::doubanFm, &TMainForm::ApplyDoubanFmMode, &presentation::Layout::lbResiz2_, {100, 0}, "pos_w1"},
    };
    for (const Case& c : cases) {
        f.main.SetStyleShown(f.main.Options.*c.style, true);
        (f.main.*c.apply)();
        const QRect bar = f.main.Geometry.*c.bar;
        // A bar moved along y lies across the window, so its top is compared. A bar moved along x
        // is compared by its left.
        const bool across = c.by.y() != 0;
        EXPECT_EQ(across ? bar.top() : bar.left(), 300) << c.key << ": the stored position is where the split starts";
        const QPoint on = across ? QPoint(350, bar.top() + 1) : QPoint(bar.left() + 1, 250);
        f.leftDrag(on, on + c.by);
        const QRect moved = f.main.Geometry.*c.bar;
        ASSERT_EQ(across ? moved.top() : moved.left(), 300 + c.by.x() + c.by.y()) << c.key;
        ASSERT_TRUE(f.main.SaveSettings());
        // The default of -1 means a key that was never written fails the check, instead of
        // matching by chance.
        EXPECT_EQ(settings::TIniFile(ini).ReadInteger("main", c.key, -1), 300 + c.by.x() + c.by.y())
            << c.key << ": the position after the drag is what the settings keep";
        f.main.SetStyleShown(f.main.Options.*c.style, false);
        (f.main.*c.apply)();
    }
}

// FitTitleWidth entries in StepLog count the resizes that were handled. 300x200 is handled.
// 199x200 and 300x113, one pixel under 200 wide or 114 high, are ignored and leave the panel
// bounds unchanged. A 19-high strip in mini mode is handled.
TEST(WindowSize, ResizeHandlerIgnoresTooSmallClients)
{
    Sized f;
    std::vector<QString> log;
    f.main.StepLog = &log;
    auto fitted = [&] { return std::count(log.begin(), log.end(), QStringLiteral("FitTitleWidth")); };
    f.main.resize(300, 200);
    EXPECT_EQ(fitted(), 1);
    EXPECT_EQ(f.main.VisPanel.Bounds, QRect(0, 0, 300, 200)) << "the display is set up for the new size";
    for (const QSize s : {QSize(199, 200), QSize(300, 113)})
        f.main.resize(s);
    EXPECT_EQ(fitted(), 1);
    EXPECT_EQ(f.main.VisPanel.Bounds, QRect(0, 0, 300, 200));
    f.main.pmMini_.setChecked(true);
    f.main.resize(300, 19);
    EXPECT_EQ(fitted(), 2) << "a compact window is handled at its strip's height";
    f.main.StepLog = nullptr;
}

TEST(WindowSize, BottomButtonsOptionShowsAndPlacesThem)
{
    Sized f;
    f.rows({});
    f.main.ArrangeLayout();
    auto lefts = [&] {
        return std::vector<int>{f.main.l_prev.Left(), f.main.l_play.Left(), f.main.l_next.Left(), f.main.l_stop.Left()};
    };
    for (const bool on : {false, true}) {
        f.options.rbGen.setChecked(true);
        f.options.Tag = settings::omOptions;
        // The general page with the options tag is opened and activated, then the bottom buttons
        // box is set and confirmed with OK. This runs the same path a user takes.
        f.main.ShowOptionsPage();
        f.options.FormActivate();
        f.options.cbButton.setChecked(on);
        f.options.btnOkClick();
        for (const Label* b : {&f.main.l_prev, &f.main.l_play, &f.main.l_next, &f.main.l_stop})
            EXPECT_EQ(b->visible(), on) << b->Name.toStdString();
    }
    // The buttons are 19 apart from 202 to 259, and their top is 270-19, the bottom row of the
    // window.
    EXPECT_EQ(lefts(), (std::vector<int>{202, 221, 240, 259}));
    EXPECT_EQ(f.main.l_prev.Top(), 270 - 19);
    f.main.pmWin8Click(&f.main.pmWin8);
    ASSERT_TRUE(f.main.pmWin8.checked());
    f.main.ShowBottomButtons();
    EXPECT_FALSE(f.main.l_next.visible()) << "the sidebar has its own";
}
