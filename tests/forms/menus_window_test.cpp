// The window and menu commands, the click actions and gestures, the pop-up menus and the language
// texts, through the started main window.
#include "started_form.h"

#include "app_folders.h"

#include "controls/form/views.h"
#include "engine/form/output_routes.h"
#include "lang/language_table.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <map>

#include <gtest/gtest.h>

namespace {

// Counts log entries equal to the exact step name.
int Count(const std::vector<QString>& log, const char* step)
{
    return int(std::count(log.begin(), log.end(), QString::fromLatin1(step)));
}

// A started window whose steps are logged, on a 1200 x 720 work area.
struct Window : StartedForm {
    // Receives the names of the steps the main form logs through StepLog.
    std::vector<QString> steps;
    Window()
    {
        main.StepLog = &steps;
        // A fixed work area, so the geometry expected in the tests does not depend on the screen.
        main.WorkAreaForTests = [] { return QRect(0, 0, 1200, 720); };
        main.ClickValid = true;
        // The list panel starts hidden, so releases land on the window's free surface; the gesture
        // test shows it to test releases over the list.
        main.MListPanel.setVisible(false);
    }
    // The options form of the started window.
    TForm1& o() { return options; }
    void release(int dx, int dy)
    {
        // Every release follows a press at (500, 300); ClickValid is set again so each call counts
        // as a fresh press.
        main.PressX = 500;
        main.PressY = 300;
        main.ClickValid = true;
        main.lbMoveMouseUp(nullptr, Qt::LeftButton, 500 + dx, 300 + dy);
    }
    // shown and active, so that Minimize hides rather than brings it forward
    void showInFront()
    {
        main.show();
        main.activateWindow();
        QApplication::processEvents();
    }
    // ticks of the command timer until the double-click time has passed
    void waitOutDoubleClick()
    {
        // interval / 100 + 2 fires, e.g. 400 ms gives 6.
        for (int i = 0; i <= QApplication::doubleClickInterval() / 100 + 1; ++i)
            main.Timer2.fire();
    }
};

}  // namespace

TEST(WindowCommands, HidingWithNoWayBackSwitchesGlobalKeysOnOnce)
{
    // In both cases neither a tray icon nor a shown window is left to bring the window back, so
    // hiding it must switch the global keys on.
    for (bool trayWithoutHost : {false, true}) {
        Window w;
        w.main.TrayHostExists = [] { return false; };
        w.main.Options.trayIcon = trayWithoutHost;
        // Global keys start off and untagged, so the tag 2 and the one registration below come
        // from the Minimize.
        w.o().cbGlobal.setChecked(false);
        w.o().cbGlobal.Tag = 0;
        w.main.SettingsChanged = false;
        w.showInFront();
        w.steps.clear();
        w.main.pmMinimize_.click();
        ASSERT_FALSE(w.main.isVisible());
        EXPECT_TRUE(w.o().cbGlobal.checked());
        // Both the check box and the local label carry tag 2 after the switch.
        EXPECT_EQ(w.o().cbGlobal.Tag, 2);
        EXPECT_EQ(w.o().lbLocal.Tag, 2);
        EXPECT_EQ(w.o().cbGlobal.Caption, "Global(w/o wheel)");
        EXPECT_EQ(Count(w.steps, "RegisterHotKeys"), 1);
        EXPECT_TRUE(w.main.SettingsChanged);
        // A second Minimize shows the window again without registering the keys a second time.
        w.main.pmMinimize_.click();  // the hot key brings it back
        EXPECT_TRUE(w.main.isVisible());
        EXPECT_EQ(Count(w.steps, "RegisterHotKeys"), 1);
        EXPECT_EQ(w.o().cbGlobal.Tag, 2) << "coming back leaves the global keys as they were switched";
    }
    // With a tray host and a tray icon, hiding leaves the global keys as they were.
    Window shown;
    shown.main.TrayHostExists = [] { return true; };
    shown.main.Options.trayIcon = true;
    shown.o().cbGlobal.Tag = 0;
    shown.showInFront();
    shown.main.pmMinimize.click();
    ASSERT_FALSE(shown.main.isVisible());
    EXPECT_EQ(shown.o().cbGlobal.Tag, 0);  // the tray icon brings it back
}

TEST(WindowCommands, ChangeCyclesVisualisationsAndSizesVideos)
{
    Window w;
    QTemporaryDir dir;
    const QString b = dir.filePath("vis_b.so");
    // Only vis_b.so exists on disk; vis_a.so is listed but absent.
    QFile(b).open(QIODevice::WriteOnly);
    w.main.VisPlugins = {dir.filePath("vis_a.so"), b};
    // Starting from mode 2, one Change gives mode 4 and the next gives mode 0.
    w.main.VisMode = 2;
    w.main.pmChange.click();
    EXPECT_EQ(w.main.VisMode, 4);
    EXPECT_TRUE(engine_form::CaptureOn) << "a chosen plug-in reads what the output plays";
    w.main.pmChange.click();
    EXPECT_EQ(w.main.VisMode, 0);
    EXPECT_FALSE(engine_form::CaptureOn) << "the no-sound output goes through no mixer";

    w.main.VideoMode = true;
    w.main.VideoSize = [] { return QSize(100, 80); };
    w.main.NormalLeft = 100;
    w.main.NormalTop = 100;
    w.main.NormalClientWidth = 300;
    w.main.NormalClientHeight = 200;
    // The resized client keeps its centre: left 100 + (300 - 200) / 2 = 150, top 100 + (200 - 114)
    // / 2 = 143.
    w.main.pmChange.click();
    EXPECT_EQ(QRect(w.main.NormalLeft, w.main.NormalTop, w.main.NormalClientWidth, w.main.NormalClientHeight),
              QRect(150, 143, 200, 114));
    // A zero video size leaves the width at 200.
    w.main.VideoSize = [] { return QSize(0, 0); };
    w.main.pmChange.click();
    EXPECT_EQ(w.main.NormalClientWidth, 200);
}

TEST(WindowCommands, SetupFontsFromTheInstalledFamilies)
{
    Window w;
    // With no font chosen and a Traditional Chinese interface, the CJK family is picked and
    // written back into the options box.
    w.main.UiLang = platform::UiLanguage::TraditionalChinese;
    w.o().cmbFont.setItems({"DejaVu Sans", "WenQuanYi Micro Hei"});
    w.o().cmbFont.Text.clear();
    w.main.SetupFonts();
    EXPECT_EQ(w.main.font().family(), "WenQuanYi Micro Hei");
    EXPECT_EQ(w.main.font().pixelSize(), 12);
    EXPECT_EQ(w.main.CjkFontKind, 4);
    EXPECT_EQ(w.o().cmbFont.Text, "WenQuanYi Micro Hei");
    // An English interface with cmr10 chosen and zoom step 2: height tag 12, pixel size 15, font
    // kind 2.
    w.main.UiLang = platform::UiLanguage::English;
    w.o().cmbFont.setItems({"DejaVu Sans", "cmr10"});
    w.o().cmbFont.Text = "cmr10";
    w.main.ZoomStep = 2;
    w.main.SetupFonts();
    EXPECT_EQ(w.main.FontHeightTag, 12);
    EXPECT_EQ(w.main.font().pixelSize(), 15);
    EXPECT_EQ(w.main.CjkFontKind, 2);
}

TEST(WindowCommands, LyricsSwitchNamesTheCandidate)
{
    Window w;
    w.main.StreamOpen = true;
    w.main.LyricsLoaded = true;
    // Tag 3 becomes the two-digit candidate number in "Sel lrc 03".
    w.main.pmSelLrc.Tag = 3;
    w.main.pmLrc.setChecked(false);
    w.main.pmLrc.click();
    EXPECT_TRUE(w.main.pmLrc.checked());
    EXPECT_EQ(w.main.r2_sellrc.Caption, "Sel lrc 03");
    // Switching lyrics off unloads them and resets the sidebar caption to the hint.
    w.main.pmLrc.click();
    EXPECT_FALSE(w.main.LyricsLoaded);
    EXPECT_EQ(w.main.r2_sellrc.Caption, w.main.r_lrc.Hint);
    // The stream was only marked open, so the flag is cleared before the window goes.
    w.main.StreamOpen = false;
}

// The user opens the View menu and clicks an item, as a mouse does it.
static void ChooseFromView(TMainForm& m, const MenuItem& item)
{
    // Looks the action up by caption (the last match wins), then pops the View sub-menu at (10,
    // 10) and clicks the action's centre, so the click goes through Qt's menu as a mouse click
    // would.
    QMenu* view = m.MenuView(m.PopupMenu1)->findChild<QMenu*>("mnView");
    ASSERT_TRUE(view);
    QAction* chosen = nullptr;
    for (QAction* a : view->actions())
        if (a->text() == item.Caption)
            chosen = a;
    ASSERT_TRUE(chosen && chosen->isVisible()) << item.Caption.toStdString() << " is not in the View menu";
    view->popup(m.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QTest::mouseClick(view, Qt::LeftButton, {}, view->actionGeometry(chosen).center());
}

TEST(WindowCommands, LyricsSwitchedOffInMiniModeCloseTheLyricsPanelOnTheWayBack)
{
    Window w;
    TMainForm& m = w.main;
    // The window counts as already activated, and its normal client size matches the size it is
    // given.
    m.FirstActivationDone = true;
    m.resize(480, 270);
    m.NormalClientWidth = 480;
    m.NormalClientHeight = 270;
    w.showInFront();
    m.pmLrc.setChecked(true);
    ChooseFromView(m, m.pmLrcPanel);
    ASSERT_TRUE(m.pmLrcPanel.checked());
    // The M key switches to the mini strip, which closes the lyrics panel.
    QTest::keyClick(&m, Qt::Key_M);
    ASSERT_TRUE(m.pmMini_.checked());
    EXPECT_FALSE(m.pmLrcPanel.checked()) << "no lyrics panel in the strip";
    // Lyrics are switched off while in the strip.
    ChooseFromView(m, m.pmLrc);
    ASSERT_FALSE(m.pmLrc.checked());
    // Back in the full window the lyrics panel stays closed, and so does its box in the options.
    QTest::keyClick(&m, Qt::Key_M);
    ASSERT_FALSE(m.pmMini_.checked());
    EXPECT_FALSE(m.pmLrcPanel.checked()) << "the full window came back with an empty lyrics panel";
    EXPECT_FALSE(w.o().cbLrcPanel.checked());
}

TEST(PopupMenus, ItemsInOrderAndDeleteOnceAfterAListRightClick)
{
    Window w;
    // The main menu's top level in order; sub-menus appear by their mnXxx names.
    EXPECT_EQ(w.main.PopupMenu1.EntryNames(),
              (std::vector<QString>{"mnOption", "mnView", "mnList", "pmPrev", "pmStop", "pmPlay", "pmNext",
                                    "pmMinimize", "pmPower"}));
    EXPECT_EQ(w.main.mnList.EntryNames().front(), "pmList");
    // The key menu has one entry for each key menu item.
    EXPECT_EQ(w.main.PopupMenu2.Entries().size(), w.main.KeyMenuItems().size());

    // A right click on the list makes the next pop-up show Delete and sets Tag to 1.
    w.main.ListRightClicked = true;
    w.main.PopupMenu1.popup();
    EXPECT_TRUE(w.main.pmDelete.visible());
    EXPECT_EQ(w.main.PopupMenu1.Tag, 1);
    // The flag is used up by the first pop-up, so the second one hides Delete.
    w.main.PopupMenu1.popup();
    EXPECT_FALSE(w.main.pmDelete.visible());
    // Escape sets the tag back to 0.
    w.main.FormKeyUp(Qt::Key_Escape);
    EXPECT_EQ(w.main.PopupMenu1.Tag, 0);
}

TEST(PopupMenus, MoreOpensThePanelMenuAboveItsButtonAndCopiesRunTheirCommands)
{
    Window w;
    // The sidebar's More menu; the "-" entry becomes the separator checked at index 9 below.
    EXPECT_EQ(w.main.PopupMenu3.EntryNames(),
              (std::vector<QString>{"pmRefresh__", "pmFind__", "pmSort__", "pmSwitch__", "pmGroup__", "pmListGroup__",
                                    "pmTrueDel__", "pmClearAll__", "pmMLib__", "-", "pmStop__", "pmMinimalist__",
                                    "pmDesktopLrc__", "pmLrcPanel__", "pmShowCover__", "pmMaximize__", "pmFullScr__",
                                    "pmAutoShut__", "pmOption__"}));
    // The tray menu, whose entries end in three underscores.
    EXPECT_EQ(w.main.PopupMenu4.EntryNames(),
              (std::vector<QString>{"mnOption___", "-", "pmPrev___", "pmPlay___", "pmNext___", "-", "pmStop___",
                                    "pmShow___", "pmPower___"}));
    EXPECT_EQ(w.main.mnOption___.EntryNames(),
              (std::vector<QString>{"pmOption___", "-", "pmTsForm___", "pmToDesktop___", "pmOnTop___", "pmTaskbar___"}));

    // a left click on the sidebar's "More" button
    w.main.FirstActivationDone = true;
    // The window sits low on the 1200 x 720 work area: its top is 380, its height 270.
    w.main.setGeometry(100, 380, 480, 270);
    w.main.NormalClientHeight = 270;
    w.main.show();
    w.rows({});
    // Switches to the view whose sidebar has the More button; the empty list is loaded first.
    w.main.pmWin8Click(&w.main.pmWin8);
    const QRect more = w.main.r_more.Bounds;
    ASSERT_TRUE(w.main.r_more.visible());
    // A right press and release on More must not open the More menu; a main menu it may pop is
    // hidden before the left click.
    w.main.WindowMousePress(Qt::RightButton, more.center(), false);
    w.main.WindowMouseRelease(Qt::RightButton, more.center(), false);
    EXPECT_FALSE(w.main.PopupMenu3.View && w.main.PopupMenu3.View->isVisible()) << "only the left button";
    if (w.main.PopupMenu1.View)
        w.main.PopupMenu1.View->hide();
    w.main.WindowMousePress(Qt::LeftButton, more.center(), false);
    w.main.WindowMouseRelease(Qt::LeftButton, more.center(), false);
    QMenu* view = w.main.PopupMenu3.View;
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->isVisible());
    // the menu's bottom edge on the button's bottom-left corner
    EXPECT_EQ(view->geometry().bottomLeft() + QPoint(0, 1), w.main.mapToGlobal(more.bottomLeft() + QPoint(0, 1)));
    // The press that opened the menu is used up, so its release starts no click action.
    EXPECT_EQ(w.main.PressX, -1);
    EXPECT_EQ(w.main.PopupMenu1.Tag, 1);
    EXPECT_EQ(view->actions().at(9)->isSeparator(), true);

    QAction* fullScreen = nullptr;
    for (QAction* a : view->actions())
        if (a->text() == w.main.pmFullScr.Caption)
            fullScreen = a;
    ASSERT_TRUE(fullScreen);
    view->hide();
    const int before = Count(w.steps, "pmFullScrClick");
    // Triggering the copy runs pmFullScrClick once and checks both the item and its copy; maximise
    // stays unchecked.
    fullScreen->trigger();
    EXPECT_EQ(Count(w.steps, "pmFullScrClick"), before + 1);
    EXPECT_TRUE(w.main.pmFullScr.checked());
    EXPECT_TRUE(w.main.pmFullScr__.checked());
    EXPECT_FALSE(w.main.pmMaximize.checked());
    // Clicking the copy again unchecks both.
    w.main.pmFullScr__.click();
    EXPECT_FALSE(w.main.pmFullScr.checked());
    EXPECT_FALSE(w.main.pmFullScr__.checked());
    // the tray menu's copy of a check mark follows too
    w.main.pmOnTop.setChecked(!w.main.pmOnTop.checked());
    EXPECT_EQ(w.main.pmOnTop___.checked(), w.main.pmOnTop.checked());
}

TEST(PopupMenus, TheViewTriggersItemsOnceAndShowsNoBoxForUncheckedItems)
{
    Window w;
    // The view is built straight from the menu, without the window's own menu handling.
    QMenu* view = controls::BuildMenuView(w.main.PopupMenu1, &w.main);
    QMenu* list = view->findChild<QMenu*>("mnList");
    ASSERT_TRUE(list);
    QAction* random = nullptr;
    for (QAction* a : list->actions())
        if (a->text() == w.main.pmRandom.Caption)
            random = a;
    ASSERT_TRUE(random);
    const bool before = w.main.pmRandom.checked();
    // A check box shows only while the item is checked.
    EXPECT_EQ(random->isCheckable(), before);
    random->trigger();
    // One trigger flips the check once, and the check box follows.
    EXPECT_EQ(w.main.pmRandom.checked(), !before);
    EXPECT_EQ(random->isCheckable(), !before);
    EXPECT_TRUE(random->isChecked() == !before);
}

TEST(PopupMenus, RightReleaseOnTheWindowPopsTheMainMenu)
{
    Window w;
    controls::PopupMenu* shown = nullptr;
    // Only records which menu would pop, so no real menu opens.
    w.main.ShowPopupMenu = [&](controls::PopupMenu& m, QPoint) { shown = &m; };
    w.main.WindowMousePress(Qt::RightButton, QPoint(40, 5), false);
    w.main.WindowMouseRelease(Qt::RightButton, QPoint(40, 5), false);
    EXPECT_EQ(shown, &w.main.PopupMenu1);
}

TEST(ClickActions, ClickAndDoubleClickTiming)
{
    Window w;
    w.main.Options.gestures = false;
    // The full-screen command is logged as pmFullScrClick; double-click action 7 logs
    // pmAllInOneClick.
    w.main.Options.clickAction = 6;        // maximise: logged as pmFullScrClick
    w.main.Options.doubleClickAction = 7;  // all in one
    w.main.Options.clickOn = true;
    w.main.Options.doubleClickOn = false;
    // With double-click off, a release moved by 2 px still counts as a click and acts at once; the
    // press is then used up (PressX = -1).
    w.release(2, 0);
    EXPECT_EQ(Count(w.steps, "pmFullScrClick"), 1);  // at once
    EXPECT_EQ(w.main.PressX, -1);

    w.main.Options.doubleClickOn = true;
    w.steps.clear();
    // With double-click on, a single click waits until the double-click time has passed.
    w.release(0, 0);
    EXPECT_EQ(Count(w.steps, "pmFullScrClick"), 0);
    w.waitOutDoubleClick();
    EXPECT_EQ(Count(w.steps, "pmFullScrClick"), 1);

    w.steps.clear();
    // Two releases one timer tick apart make a double click: only the double-click action runs.
    w.release(0, 0);
    w.main.Timer2.fire();
    w.release(1, 1);
    w.waitOutDoubleClick();
    EXPECT_EQ(Count(w.steps, "pmFullScrClick"), 0);
    EXPECT_EQ(Count(w.steps, "pmAllInOneClick"), 1);

    // a release whose press closed a menu does nothing
    w.steps.clear();
    // PressX = -1 stands for a press that closed a menu.
    w.main.PressX = -1;
    w.main.lbMoveMouseUp(nullptr, Qt::LeftButton, 0, 0);
    w.waitOutDoubleClick();
    EXPECT_TRUE(w.steps.empty());
}

TEST(ClickActions, GesturesActWithTheirStrength)
{
    Window w;
    w.main.Options.gestures = true;
    w.main.Options.clickOn = true;
    w.main.Options.doubleClickOn = false;
    w.main.Options.clickAction = 6;
    w.main.Options.gestureRightOn = true;
    w.main.Options.gestureRightAction = 4;  // Volume+
    int volumeSets = 0;
    w.main.Options.ownVolume = false;
    // The system volume reads 0.5 and each set is counted; a change of the local volume also
    // counts as 7 steps.
    w.main.SystemVolume.get = [](float* v) { *v = 0.5f; return true; };
    w.main.SystemVolume.set = [&](float) { ++volumeSets; return true; };
    const float localBefore = w.main.LocalVolume;
    // A 600 px right gesture with Volume+ acts 7 times in all.
    w.release(600, 0);
    const int localSteps = w.main.LocalVolume != localBefore ? 7 : 0;
    EXPECT_EQ(volumeSets + localSteps, 7);

    w.main.Options.gestureRightAction = 6;  // LRC tune
    w.main.pmLrc.setChecked(true);
    w.main.LyricsLoaded = true;
    w.main.LyricOffset = 0;
    // The LRC tune gesture moves the offset by 15 for 30 px to the right and by 15 back for 31 px
    // to the left, ending at 0.
    w.release(30, 0);
    EXPECT_EQ(w.main.LyricOffset, 15);
    w.main.Options.gestureLeftOn = true;
    w.main.Options.gestureLeftAction = 6;
    w.release(-31, 0);
    EXPECT_EQ(w.main.LyricOffset, 0);

    w.main.Options.gestureRightAction = 2;  // Forward: the step is multiplied only while it acts
    // After the gesture the seek step is 5 again.
    w.release(600, 0);
    EXPECT_EQ(w.main.Options.seekStep, 5);

    w.steps.clear();
    // The diagonal release logs no pmFullScrClick, so the one counted below comes from the release
    // over the list.
    w.release(3, 1);  // diagonal
    w.main.MListPanel.setVisible(true);
    w.main.Options.gesturesOverList = false;
    w.release(300, 0);  // over the list panel without "Playlist": a click
    EXPECT_EQ(Count(w.steps, "pmFullScrClick"), 1);
    w.main.MListPanel.setVisible(false);

    w.main.Options.gestureDownOn = true;
    w.main.Options.gestureDownAction = 4;  // Pg UpDn/FullScr: the full screen toggles
    w.steps.clear();
    // A 200 px down gesture with action 4 toggles full screen.
    w.release(0, 200);
    EXPECT_EQ(Count(w.steps, "pmFullScrClick"), 1);
    w.main.LyricsLoaded = false;
}

TEST(ClickActions, ProgressStripHandsReleasesOver)
{
    Window w;
    w.main.Options.gestures = true;
    w.main.Options.clickOn = true;
    w.main.Options.doubleClickOn = false;
    w.main.Options.clickAction = 6;
    w.main.Gauge1.setVisible(false);
    w.main.PressX = 10;
    w.main.PressY = 2;
    // The gauge is hidden, so a 1 px release on the strip is a click and runs the click action.
    w.main.lbProgressMouseUp(1, 11, 2);  // no length: the strip is free surface
    EXPECT_EQ(Count(w.steps, "pmFullScrClick"), 1);

    w.main.Gauge1.setVisible(true);
    w.main.Options.gestureRightOn = true;
    w.main.Options.gestureRightAction = 6;  // LRC tune
    w.main.pmLrc.setChecked(true);
    w.main.LyricsLoaded = true;
    w.main.LyricOffset = 0;
    w.main.PressX = 10;
    w.main.PressY = 2;
    w.main.ClickValid = true;
    // With the gauge shown, a 40 px drag (10 to 50) is an LRC tune gesture and moves the offset by
    // 20.
    w.main.lbProgressMouseUp(1, 50, 2);  // a drag along it is a gesture
    EXPECT_EQ(w.main.LyricOffset, 20);

    w.main.Options.doubleClickOn = true;
    w.main.Options.doubleClickAction = 7;
    w.steps.clear();
    // Two releases without a timer tick between them are a double click: the all-in-one command
    // runs once.
    w.main.lbProgressMouseUp(1, 50, 2);
    w.main.lbProgressMouseUp(1, 50, 2);
    EXPECT_EQ(Count(w.steps, "pmAllInOneClick"), 1);
    w.main.LyricsLoaded = false;
}

TEST(GesturePage, MirrorsTheOppositeDirection)
{
    Window w;
    TForm1& o = w.o();
    o.OptionsActive = true;
    o.cbRight.setChecked(true);
    o.cbLeft.setChecked(false);
    // Choosing index 5 on the right selects 4 on the left, ticks the left box and marks the
    // General page edited.
    o.cmbRight.userSelect(5);  // Volume-
    EXPECT_EQ(o.cmbLeft.itemIndex(), 4);
    EXPECT_TRUE(o.cbLeft.checked());
    EXPECT_TRUE(o.IsEdited(TForm1::Edited::General));
    // Index 7 on the right clears the left choice (-1).
    o.cmbRight.userSelect(7);  // Exit clears Left
    EXPECT_EQ(o.cmbLeft.itemIndex(), -1);
    // Up index 2 selects Down index 3, and ticking or unticking Up does the same to Down.
    o.cmbUp.userSelect(2);  // Forward: Down is Rewind, and the boxes switch together
    EXPECT_EQ(o.cmbDown.itemIndex(), 3);
    o.cbUp.setChecked(true);
    EXPECT_TRUE(o.cbDown.checked());
    o.cbUp.setChecked(false);
    EXPECT_FALSE(o.cbDown.checked());
    o.OptionsActive = false;
}

namespace {

QString PropertyText(TMainForm& m, const lang::LanguageRow& r)
{
    // Finds the row's control by window and name; "<missing>" makes the comparison fail with a
    // readable value.
    controls::Control* c = m.TextComponent(int(r.window), r.component);
    if (!c)
        return QStringLiteral("<missing>");
    if (r.property == lang::TextProperty::Hint)
        return c->Hint;
    if (r.property == lang::TextProperty::Item)
        return static_cast<ComboBox*>(c)->Items.value(r.item);
    return c->Caption;
}

}  // namespace

TEST(LanguageTexts, EnglishIsTheDesignTextAndChineseReplacesIt)
{
    {
        Window w;
        // Every row except the Vst ones must already show its English text in the started window.
        for (const lang::LanguageRow& r : lang::LanguageTable()) {
            if (r.window == lang::TextWindow::Vst)
                continue;
            // the started window names its view mode after the view item's text
            const bool viewCaption = r.component == "pmView" && r.property == lang::TextProperty::Caption;
            EXPECT_EQ(PropertyText(w.main, r), viewCaption ? r.english + ": Windows 8" : r.english)
                << r.component.toStdString();
        }
        EXPECT_EQ(w.main.pnList.Caption, "newlist");
    }
    for (auto lang : {platform::UiLanguage::SimplifiedChinese, platform::UiLanguage::TraditionalChinese}) {
        Window w;
        TForm1& o = w.o();
        // Choices are saved before the switch, so the checks below prove relabelling the combo
        // boxes keeps each selection.
        const int indexes[] = {o.cmbClick.itemIndex(), o.cmbTrayClk.itemIndex(), o.cmbRight.itemIndex(),
                               o.cmbUp.itemIndex()};
        w.main.UiLang = lang;
        w.main.ApplyLanguageTexts();
        w.main.ApplyMenuTexts();
        // The language switch runs as at start: the window's texts, the menu texts, then the
        // options fixups.
        o.ApplyStartFixups();
        for (const lang::LanguageRow& r : lang::LanguageTable()) {
            if (r.window == lang::TextWindow::Vst)
                continue;
            // A row whose text is empty in this language must show the text of the main-window
            // control it copies from.
            const lang::LanguageRow source{lang::TextWindow::Main, r.copyFrom, r.property, -1, {}, {}, {}, {}, false};
            const QString want
                = !lang::RowText(r, lang).isEmpty() ? lang::RowText(r, lang) : PropertyText(w.main, source);
            EXPECT_EQ(PropertyText(w.main, r), want) << r.component.toStdString();
        }
        const bool sc = w.main.UiLang == platform::UiLanguage::SimplifiedChinese;
        EXPECT_EQ(w.main.pnList.Caption, QString::fromUtf8(sc ? "新列表" : "清單"));
        EXPECT_EQ(w.main.pmPlay.Caption, QString::fromUtf8("播放"));
        EXPECT_EQ(w.main.pmView.Caption, QString::fromUtf8(sc ? "界面" : "介面"));
        EXPECT_EQ(w.main.pmDelete.Caption, QString::fromUtf8(sc ? "删除" : "刪除"));
        EXPECT_EQ(o.lbLocal.Hint, QString::fromUtf8(sc ? "全局(不含滚轮)" : "全域(不含滾輪)"));
        EXPECT_EQ(o.cmbClick.itemIndex(), indexes[0]);
        EXPECT_EQ(o.cmbTrayClk.itemIndex(), indexes[1]);
        EXPECT_EQ(o.cmbRight.itemIndex(), indexes[2]);
        EXPECT_EQ(o.cmbUp.itemIndex(), indexes[3]);
        // Paired combo boxes share the same item texts after the switch.
        EXPECT_EQ(o.cmbDblClick.Items, o.cmbClick.Items);
        EXPECT_EQ(o.cmbLeft.Items, o.cmbRight.Items);
        EXPECT_EQ(o.cmbDown.Items, o.cmbUp.Items);
        EXPECT_EQ(o.cmbTrayClk.Text, QString::fromUtf8(sc ? "显示" : "顯示"));
        EXPECT_EQ(w.main.r2_sellrc.Caption, w.main.r2_sellrc.Hint);
        EXPECT_EQ(w.main.pmPlay___.Caption, w.main.pmPlay.Caption);
        // Each menu copy has the caption of the item it copies.
        for (auto [copy, item] : w.main.MenuCopies())
            EXPECT_EQ(copy->Caption, item->Caption) << copy->Name.toStdString();
        EXPECT_EQ(o.lbName3_.Caption, w.main.pmRandom.Caption);
        EXPECT_EQ(w.main.pmOption___.Caption, QString::fromUtf8(sc ? "设置" : "設定"));
    }
}

TEST(LanguageTexts, AnEqualiserPresetKeepsTheNameTheSettingsStored)
{
    Window w;
    TForm1& o = w.o();
    // Preset 2 is chosen and saved as "Mine", and the switch to Chinese must not rename it.
    w.main.Equaliser.ChoosePreset(2);
    ASSERT_TRUE(w.main.Equaliser.SavePreset(QStringLiteral("Mine")));
    w.main.UiLang = platform::UiLanguage::TraditionalChinese;
    w.main.ApplyLanguageTexts();
    // The saved preset keeps its stored name, while a built-in one (Rock) is translated.
    EXPECT_EQ(o.EQ_Pop.Caption, "Mine");
    EXPECT_EQ(o.EQ_Rock.Caption, QString::fromUtf8("搖滾"));
}

namespace {

// Every item of the menus, sub-menus included, each once.
void CollectItems(controls::PopupMenu& menu, std::vector<MenuItem*>& items)
{
    // An entry whose item is not collected yet is added; any other entry has its sub-menu walked,
    // if it has one.
    for (const controls::PopupMenu::Entry& e : menu.Entries()) {
        if (e.item && std::find(items.begin(), items.end(), e.item) == items.end())
            items.push_back(e.item);
        else if (e.subMenu)
            CollectItems(*e.subMenu, items);
    }
}

// A copy that forwards to another item runs that one's command: both must have one.
std::vector<std::pair<MenuItem*, MenuItem*>> Forwards(TMainForm& m)
{
    // pmClearAll__ runs pmClearAll_ and is listed by hand; each menu copy pair in which both are
    // menu items follows.
    std::vector<std::pair<MenuItem*, MenuItem*>> f{{&m.pmClearAll__, &m.pmClearAll_}};
    for (auto [copy, main] : m.MenuCopies())
        if (auto* c = dynamic_cast<MenuItem*>(copy); c && dynamic_cast<MenuItem*>(main))
            f.emplace_back(c, dynamic_cast<MenuItem*>(main));
    return f;
}

}  // namespace

TEST(PopupMenus, EveryItemOfEveryMenuHasACommand)
{
    Window w;
    TMainForm& m = w.main;
    std::vector<MenuItem*> items;
    for (controls::PopupMenu* menu : {&m.PopupMenu1, &m.PopupMenu2, &m.PopupMenu3, &m.PopupMenu4})
        CollectItems(*menu, items);
    // The options form's pop-up menu is included, all but pmSplit.
    for (int i = 0; i < w.o().PopupMenu2.Count(); ++i)
        if (w.o().PopupMenu2.Item(i) != &w.o().pmSplit)
            items.push_back(w.o().PopupMenu2.Item(i));
    // Guards against an empty collection passing the checks below with nothing checked.
    ASSERT_GT(items.size(), 100u);
    const auto forwards = Forwards(m);
    for (MenuItem* item : items) {
        EXPECT_TRUE(item->OnClick) << item->Name.toStdString() << " has no command";
        for (auto [copy, main] : forwards) {
            if (copy == item) {
                // A copy must have its own command, and so must the item it hands over to.
                EXPECT_TRUE(main->OnClick) << item->Name.toStdString() << " hands over to "
                                           << main->Name.toStdString() << ", which has no command";
            }
        }
    }
}

TEST(PopupMenus, AClickOnEachShownItemReachesItsCommand)
{
    Window w;
    TMainForm& m = w.main;
    m.show();
    // the commands themselves are counted, not run (Exit, the dialogs): each click must reach its item
    std::vector<MenuItem*> items;
    // Each item is collected once, even if it appears in several menus.
    for (controls::PopupMenu* menu : {&m.PopupMenu1, &m.PopupMenu3, &m.PopupMenu4})
        CollectItems(*menu, items);
    std::map<MenuItem*, int> clicks;
    std::vector<std::function<void(MenuItem*)>> saved;
    for (MenuItem* item : items) {
        saved.push_back(item->OnClick);
        // Every command is replaced by a counter, and every item is shown and enabled so each gets
        // an action to click; the saved commands are put back at the end.
        item->OnClick = [&clicks](MenuItem* s) { ++clicks[s]; };
        item->setVisible(true);
        item->setEnabled(true);
    }
    std::vector<QMenu*> views;
    for (controls::PopupMenu* menu : {&m.PopupMenu1, &m.PopupMenu3, &m.PopupMenu4}) {
        // Each top-level view and every sub-menu it holds is clicked through.
        QMenu* top = m.MenuView(*menu);
        views.push_back(top);
        for (QMenu* sub : top->findChildren<QMenu*>())
            views.push_back(sub);
    }
    int clicked = 0;
    for (QMenu* view : views) {
        for (int i = 0; i < view->actions().size(); ++i) {
            QAction* a = view->actions().at(i);
            // Separators and sub-menu openers are skipped; they are not items.
            if (a->isSeparator() || a->menu())
                continue;
            // Set before each pop-up because the pop-up uses the flag up.
            m.ListRightClicked = true;  // "Delete" shows in the main menu after a list's right click
            view->popup(m.mapToGlobal(QPoint(10, 10)));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
            const QRect r = view->actionGeometry(a);
            ASSERT_FALSE(r.isEmpty()) << a->text().toStdString();
            QTest::mouseClick(view, Qt::LeftButton, {}, r.center());
            // The menu must close after the click, or the next pop-up would not start from a
            // closed menu.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }, 2000)) << a->text().toStdString();
            ++clicked;
        }
    }
    // Every click lands on one item and every item gets exactly one click, so no action is
    // missing, doubled or wired to the wrong item.
    EXPECT_EQ(clicked, int(items.size()));
    for (MenuItem* item : items)
        EXPECT_EQ(clicks[item], 1) << item->Name.toStdString() << " (" << item->Caption.toStdString() << ")";
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->OnClick = saved[i];
    m.hide();
}

TEST(PopupMenus, ShowCoverInTheViewMenuAndItsCopyInMoreShowAndHideTheTracksCover)
{
    AppFolders dirs;
    const QString track = dirs.music + "Song.wav";
    // A 5-second stereo 44.1 kHz sine next to a 40 x 40 red cover.jpg in the same folder.
    ASSERT_EQ(testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", track, "synth", "5", "sine", "440"}), 0);
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dirs.music + "cover.jpg"));
    Window w;
    TMainForm& m = w.main;
    m.MListPanel.setVisible(true);
    m.pmShowCover.setChecked(false);
    m.show();
    w.rows({track});
    m.pmPlayClick(&m.pmPlay);
    WaitForOpen(m);
    ASSERT_TRUE(m.StreamOpen) << w.messages.join('\n').toStdString();
    ASSERT_FALSE(m.CoverShown);
    // the user clicks "Show cover" in a shown menu: the View sub-menu, or the sidebar's "More" menu
    auto clickShowCover = [&m](QMenu* menu, const QString& caption) {
        QAction* cover = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == caption)
                cover = a;
        ASSERT_TRUE(cover && cover->isVisible()) << caption.toStdString();
        menu->popup(m.mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(cover).center());
    };
    // the red picture where the cover was first shown
    QPoint coverAt;
    // Redraws, then samples the back buffer at the point where the cover was first shown; a strong
    // red with little green and blue counts as the cover.
    auto coverInWindow = [&m, &coverAt] {
        m.RedrawAll();
        const QColor c = m.BackBuffer.pixelColor(coverAt);
        return c.red() > 200 && c.green() < 50 && c.blue() < 50;
    };
    QMenu* view = m.MenuView(m.PopupMenu1)->findChild<QMenu*>("mnView");
    QMenu* more = m.MenuView(m.PopupMenu3);
    ASSERT_TRUE(view && more);
    clickShowCover(view, m.pmShowCover.Caption);
    EXPECT_TRUE(m.pmShowCover.checked());
    EXPECT_TRUE(m.pmShowCover__.checked()) << "the sidebar menu's copy follows";
    w.waitForCover();
    ASSERT_TRUE(m.CoverShown) << "no cover after Show cover";
    ASSERT_FALSE(m.CoverRect.isEmpty());
    // The sample point is fixed at the first cover, so the later checks look at the same spot.
    coverAt = m.CoverRect.center();
    EXPECT_TRUE(coverInWindow()) << "the cover is not in the window";

    // the copy in "More" switches it off and on again
    clickShowCover(more, m.pmShowCover__.Caption);
    EXPECT_FALSE(m.pmShowCover.checked()) << "More's Show cover did not switch the cover off";
    EXPECT_FALSE(m.CoverShown);
    EXPECT_FALSE(coverInWindow()) << "the cover stays in the window after More's Show cover";
    clickShowCover(more, m.pmShowCover__.Caption);
    EXPECT_TRUE(m.pmShowCover.checked() && m.pmShowCover__.checked());
    w.waitForCover();
    EXPECT_TRUE(m.CoverShown) << "More's Show cover did not bring the cover back";
    EXPECT_TRUE(coverInWindow()) << "the cover is not back in the window";
    // The flag is cleared before the stream is stopped and the window hidden.
    m.StreamOpen = false;
    m.StopStream();
    m.hide();
}
