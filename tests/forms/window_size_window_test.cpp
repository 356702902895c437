// The started window sizes and places itself: zoom (key D), the smallest sizes, maximise and full
// screen, the compact modes (key M), its own move with edge snapping and the lyric drag preview, the tray.
#include "forms/started_form.h"

#include <QScreen>

#include <gtest/gtest.h>

namespace {

struct Sized : StartedForm {
    Sized()
    {
        options.cbMicroResize.setChecked(false);
        options.cbGesture.Tag = 0;
        main.FirstActivationDone = true;
        main.resize(480, 270);
        main.NormalClientWidth = 480;
        main.NormalClientHeight = 270;
        main.show();
    }
    double dpiScale() const { return main.screen()->logicalDotsPerInchY() / 96.0; }
};

}  // namespace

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
    EXPECT_EQ(f.main.size(), QSize(480, 270)) << "400 % raises a narrow window to the table's size";
    EXPECT_EQ(f.main.lbResiz8.Bounds, QRect(480 - 75, 270 - 75, 75, 75));
    f.main.pmDouble_.click();
    EXPECT_EQ(f.main.ZoomStep, 1);
    EXPECT_EQ(f.main.Geometry.lbProgress.height(), 19);
    EXPECT_TRUE(f.main.SettingsChanged);
}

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
    f.options.cbMicroResize.setChecked(true);
    f.main.resize(100, 60);
    f.main.EnforceMinimumSize();
    EXPECT_EQ(f.main.size(), QSize(100, 60)) << "micro resize enforces nothing";
    f.options.cbMicroResize.setChecked(false);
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
    f.options.cbGesture.Tag = 1;
    f.options.cbDown.ShowHint = true;
    f.options.cmbDown.Tag = 2;  // up goes back, down forward
    f.options.edPos.Tag = 50;
    f.main.pmLrc.setChecked(true);
    f.main.pmLrcPanel.setChecked(true);
    f.main.Lyrics.LyricTimes = {0, 100, 200, 300};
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
    f.main.pmMinimize.Tag = TMainForm::smInTray;
    f.main.ShowMainWindow();
    EXPECT_TRUE(f.main.isVisible());
    EXPECT_TRUE(f.main.pmShow___.checked());
    EXPECT_EQ(f.main.pmMinimize.Tag, TMainForm::smInTrayShown);
    f.main.CurrentTitle = QStringLiteral("A & B");
    f.main.UpdateTrayTip();
    EXPECT_EQ(f.main.TrayTip, QStringLiteral("A & B"));
}
