// The backdrop and the window switches through the started window: pin versus stay on top,
// click-through (key Z), and the backdrop following minimise, restore and Timer3.
#include "forms/started_form.h"
#include "presentation/form/backdrop_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QWindow>

namespace {

// Counts what the window asked of the backdrop's screen side.
struct CountingSurface : presentation::BackdropSurface {
    int shows = 0, hides = 0, blurs = 0;
    void Show(const QRect&, bool) override { ++shows; }
    void Place(const QRect&) override {}
    void Hide() override { ++hides; }
    void SetAlpha(int) override {}
    bool PaintBlur(const QRect&, const QRect&) override { return ++blurs, true; }
};

struct Shown : StartedForm {
    Shown()
    {
        main.resize(400, 300);
        main.show();
        main.pmToDesktop.setVisible(true);  // as when the window manager offers the "below" state
    }
};

}  // namespace

TEST(BackdropWindow, PinAndStayOnTopExcludeEachOther)
{
    Shown f;
    f.main.pmToDesktop.click();
    EXPECT_TRUE(f.main.pmToDesktop.checked());
    EXPECT_TRUE(f.main.pmToDesktop___.checked());
    ASSERT_TRUE(f.main.KeyMenuKeyDown(Qt::Key_T, Qt::NoModifier));
    EXPECT_TRUE(f.main.pmOnTop.checked()) << "T puts the window on top";
    EXPECT_FALSE(f.main.pmToDesktop.checked()) << "and unpins it";
    EXPECT_FALSE(f.main.pmToDesktop___.checked());
    f.main.pmToDesktop.click();
    EXPECT_TRUE(f.main.pmToDesktop.checked());
    EXPECT_FALSE(f.main.pmOnTop.checked()) << "pinning takes the window off the top";
    EXPECT_FALSE(f.main.pmOnTop___.checked());

    // hidden: the pin waits for the window to come back
    f.main.hide();
    f.main.pmToDesktop.click();
    EXPECT_FALSE(f.main.pmToDesktop.checked());
    f.main.pmToDesktop.click();
    EXPECT_TRUE(f.main.pmToDesktop.checked());
    EXPECT_EQ(f.main.pmToDesktop.Tag, 1);
    // the after-activation command pins only when no later pin is pending
    f.main.show();
    f.main.Timer2.setInterval(TMainForm::cmAfterActivation);
    f.main.Timer2Timer();
    EXPECT_EQ(f.main.pmToDesktop.Tag, 1);
    f.main.pmToDesktopClick(nullptr);
    EXPECT_EQ(f.main.pmToDesktop.Tag, 0);
    EXPECT_TRUE(f.main.pmToDesktop.checked()) << "a redo keeps the check";
}

TEST(BackdropWindow, KeyZLetsClicksThroughAndHidesTheControls)
{
    Shown f;
    ASSERT_NE(f.main.windowHandle(), nullptr);
    f.main.ControlsShown = true;
    f.main.Timer2.setInterval(TMainForm::cmHideControls);
    f.main.SettingsChanged = false;
    ASSERT_TRUE(f.main.KeyMenuKeyDown(Qt::Key_Z, Qt::NoModifier));
    EXPECT_TRUE(f.main.pmTsForm.checked());
    EXPECT_TRUE(f.main.pmTsForm___.checked());
    // only the pointer passes through (the whole-program test clicks through it): the window keeps
    // its keys, so no input flag of the window changes
    EXPECT_FALSE(f.main.windowHandle()->flags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(f.main.isVisible()) << "the window stays mapped";
    EXPECT_FALSE(f.main.ControlsShown) << "the controls no longer wait for the pointer";
    EXPECT_EQ(f.main.Timer2.interval(), TMainForm::cmIdle);
    EXPECT_TRUE(f.main.SettingsChanged);
    ASSERT_TRUE(f.main.KeyMenuKeyDown(Qt::Key_Z, Qt::NoModifier));
    EXPECT_FALSE(f.main.pmTsForm.checked()) << "Z again reaches the window and turns it off";
    EXPECT_TRUE(f.main.windowHandle()->flags() & Qt::FramelessWindowHint) << "other flags untouched";

    // before the first activation the stored check is applied, not toggled
    f.main.UiReady = false;
    f.main.pmTsForm.setChecked(true);
    f.main.pmTsFormClick(&f.main.pmTsForm);
    EXPECT_TRUE(f.main.pmTsForm.checked());
}

TEST(BackdropWindow, BackdropFollowsTheViewMinimiseAndTimer3)
{
    Shown f;
    f.main.ApplyBackdrop();
    EXPECT_EQ(f.main.BackdropForm, nullptr) << "created only when a view needs it";
    f.main.BackdropFillsClient = f.main.BlurBackdrop = true;
    f.main.ApplyBackdrop();
    ASSERT_NE(f.main.BackdropForm, nullptr);
    auto counting = std::make_unique<CountingSurface>();
    CountingSurface& s = *counting;
    f.main.BackdropForm->Backdrop.SetSurface(std::move(counting));
    f.main.ApplyBackdrop();
    EXPECT_EQ(s.shows, 1);
    EXPECT_EQ(s.blurs, 1);

    f.main.Timer3.fire();
    EXPECT_EQ(s.blurs, 2) << "Timer3 refreshes the blurred copy";
    EXPECT_TRUE(f.main.Timer3.enabled()) << "and is on again after its tick";
    f.main.lbMove.Tag = 1;
    f.main.Timer3.fire();
    EXPECT_EQ(s.blurs, 2) << "not while the window is dragged";
    f.main.lbMove.Tag = 0;

    f.main.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(s.hides, 1) << "minimising hides the backdrop";
    EXPECT_FALSE(f.main.BackdropForm->Backdrop.Visible());
    f.main.showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(s.shows, 2) << "restoring shows it again";
    EXPECT_TRUE(f.main.BackdropForm->Backdrop.Visible());

    // while minimised or hidden a view change leaves it alone
    f.main.pmMinimize.Tag = 1;
    f.main.BackdropFillsClient = f.main.BlurBackdrop = false;
    f.main.ApplyBackdrop();
    EXPECT_TRUE(f.main.BackdropForm->Backdrop.Visible());
    f.main.pmMinimize.Tag = 0;
    f.main.ApplyBackdrop();
    EXPECT_FALSE(f.main.BackdropForm->Backdrop.Visible());
}

// Closing frees the backdrop and the pictures, and stops the animated cover before it goes.
TEST(BackdropWindow, ClosingFreesTheBackdropAndThePictures)
{
    Shown f;
    f.main.BackdropFillsClient = f.main.BlurBackdrop = true;
    f.main.ApplyBackdrop();
    ASSERT_NE(f.main.BackdropForm, nullptr);
    f.main.CoverImage = QImage(8, 8, QImage::Format_ARGB32);
    f.main.WallpaperBitmap = QImage(8, 8, QImage::Format_ARGB32);
    f.main.AnimatedCoverShown = true;
    f.main.FormClose();
    EXPECT_EQ(f.main.BackdropForm, nullptr);
    EXPECT_EQ(f.main.CoverAnimator, nullptr);
    EXPECT_FALSE(f.main.AnimatedCoverShown);
    EXPECT_TRUE(f.main.CoverImage.isNull());
    EXPECT_TRUE(f.main.WallpaperBitmap.isNull());
    EXPECT_FALSE(f.main.PageRepeatTimer.enabled());
}

// The M key's mini mode in the picture view: the backdrop fills the small window, and goes with it.
TEST(BackdropWindow, MiniModeInThePictureViewTakesTheBackdrop)
{
    Shown f;
    f.main.ViewMode = 4;
    f.main.pmTransp_Click(nullptr);
    EXPECT_FALSE(f.main.BackdropFillsClient);
    ASSERT_TRUE(f.main.KeyMenuKeyDown(Qt::Key_M, Qt::NoModifier));
    ASSERT_TRUE(f.main.pmMini_.checked());
    EXPECT_TRUE(f.main.BackdropFillsClient) << "the mini window in the picture view is all backdrop";
    ASSERT_NE(f.main.BackdropForm, nullptr);
    EXPECT_TRUE(f.main.BackdropForm->Backdrop.Visible());
    ASSERT_TRUE(f.main.KeyMenuKeyDown(Qt::Key_M, Qt::NoModifier));
    EXPECT_FALSE(f.main.pmMini_.checked());
    EXPECT_FALSE(f.main.BackdropFillsClient);
    EXPECT_FALSE(f.main.BackdropForm->Backdrop.Visible()) << "the full window paints its picture itself";
}

// A window pinned to the desktop is not minimised; another one's tray item shows it is away.
TEST(BackdropWindow, MinimisingAPinnedWindowDoesNothing)
{
    Shown f;
    f.main.pmToDesktop.click();
    ASSERT_TRUE(f.main.pmToDesktop.checked());
    f.main.showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.main.isMinimized(); }, 2000)) << "the pinned window stayed minimised";
    EXPECT_TRUE(f.main.isVisible());
    f.main.pmToDesktop.click();
    ASSERT_FALSE(f.main.pmToDesktop.checked());
    f.main.pmShow___.setChecked(true);
    f.main.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.main.isMinimized());
    EXPECT_FALSE(f.main.pmShow___.checked()) << "the tray menu's Show follows the minimise";
    f.main.showNormal();
}
