// The window sizes and places itself: zoom, the smallest sizes, maximise and full screen, the compact
// modes, the window's own move with edge snapping, and hiding to the tray. Moves are the window's own
// tracking under the implicit grab, never the window manager's move loop (xcb reports no end of it).
#include "shell/form/main_form.h"

#include "controls/gesture.h"
#include "library/track_rows.h"
#include "presentation/view_modes.h"
#include "presentation/window_size.h"
#include "settings/form/options_form.h"
#include "settings/settings_rules.h"
#include "shell/window_rules.h"

#include <QCursor>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QSystemTrayIcon>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <utility>

// Wires the size and layout-style items. The time label starts hidden; ShowTimeInMini shows it in
// plain mini mode.
void TMainForm::BindWindowSizeCommands()
{
    lbTime.setVisible(false);
    pmDouble_.OnClick = [this](MenuItem* s) { pmDouble_Click(s); };
    // Maximise and full screen share one handler, which tells them apart by the sender.
    pmMaximize.OnClick = pmFullScr.OnClick = [this](MenuItem* s) { pmFullScrClick(s); };
    pmMini.OnClick = pmMini_.OnClick = [this](MenuItem* s) { pmMiniClick(s); };
    // the layout styles' items
    pmAllInOne.OnClick = [this](MenuItem* s) { pmAllInOneClick(s); };
    pmLrcPanel.OnClick = [this](MenuItem* s) { pmLrcPanelClick(s); };
    pmPlaying.OnClick = [this](MenuItem* s) { pmPlayingClick(s); };
    pmMinimalist.OnClick = [this](MenuItem* s) { pmMinimalistClick(s); };
    pmDesktopLrc.OnClick = [this](MenuItem* s) { pmDesktopLrcClick(s); };
}

// When a test hook is set it replaces the screen. Otherwise the window's screen is used, then the
// primary screen, then a fixed rectangle when there is no screen at all.
QRect TMainForm::WorkArea() const
{
    if (WorkAreaForTests)
        return WorkAreaForTests();
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect TMainForm::ScreenRect() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// Wide means the win8 layout or an all-in-one style; this picks which minimum client size applies.
bool TMainForm::WideLayout() const { return pmWin8.checked() || AllInOneChosen(); }

// Advances the zoom step when the UI is ready. At start it applies the stored step without
// advancing. It then rebuilds the scale, the font, the strip, the grips, the thumb and the list
// metrics, and finishes with ArrangeLayout and a redraw.
void TMainForm::pmDouble_Click(MenuItem*)
{
    Step("pmDouble_Click");
    if (!LayeredMode)
        return;
    if (UiReady)
        ZoomStep = presentation::NextZoomStep(ZoomStep);
    const QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const double dpi = scr ? scr->logicalDotsPerInchY() : 96.0;
    // Example: a zoom factor of 1.5 on a 144 dpi screen gives UiScale = 1.5 × 144 / 96 = 2.25.
    UiScale = float(settings::ZoomFactor(ZoomStep) * dpi / 96.0);
    if (Form1)
        Form1->btFontSize.setCaption(presentation::ZoomCaption(ZoomStep));
    // The row height changes with the zoom, so lists that show scroll marks go back to row 0.
    if (Geometry.trackScrollMarks)
        ScrollIntoView(&MList, 0);
    if (Geometry.playlistScrollMarks)
        ScrollIntoView(&ListView1, 0);
    if (UiReady) {
        // the text grows with the rows (the start's font already has the stored step)
        QFont f = font();
        f.setPixelSize(shell::ZoomedFontHeight(FontHeightTag, settings::ZoomFactor(ZoomStep)));
        setFont(f);
    }

    // at the design scale before the first activation these give the design values
    const bool mini = pmMini_.checked();
    const int h = presentation::ProgressStripHeight(UiScale);
    Geometry.lbProgress.setHeight(h);
    ComputeListMetrics();
    if (UiReady)
        EnforceMinimumSize();
    // The grip top is taken before ApplyZoom and restored just after it. Minimalist uses the
    // window's bottom, mini keeps the grip's current top, and otherwise it is the bottom of the
    // normal client height.
    const int gripTop = pmMinimalist.checked() ? height() - h : mini ? Geometry.lbResiz7.top() : NormalClientHeight - h;
    presentation::ApplyZoom(Geometry, UiScale, NormalClientHeight);
    Geometry.lbResiz7.moveTop(gripTop);
    // The corner grip is an h by h square at the right edge.
    Geometry.lbResiz8 = QRect(width() - h, gripTop, h, h);
    lbResiz7.Bounds = Geometry.lbResiz7;
    lbResiz8.Bounds = Geometry.lbResiz8;
    // In mini mode the progress strip lies between the two grips: it starts h from the left and is
    // 2h narrower than the window.
    if (mini)
        Geometry.lbProgress = QRect(h, 0, width() - 2 * h, h);
    // the progress thumb: a round(3 s) square in the middle of the strip
    const int side = presentation::RoundEven(3 * UiScale);
    // The thumb is centred vertically in the strip: with h = 20 and side = 6, its top is 7.
    Gauge1.setBounds(Gauge1.Left(), (h - side) / 2, side, side);
    Gauge1_.setBounds(Gauge1_.Left(), Gauge1.Top(), 1, side);
    Gauge2_.setBounds(Gauge2_.Left(), Gauge1.Top(), 1, side);
    UpdatePositionMarkers();
    if (UiReady) {
        FitTitleWidth();
        if (mini)
            PlaceBackdropForm();  // the strip's new height is the backdrop's
        SettingsChanged = true;
    }
    if (Form1 && (UiScale != 1 || UiReady))
        Form1->ShapeTextSamples(QFontInfo(font()).pixelSize(), ZoomStep);
    // The time label is as wide as "00:00" plus one pixel, and ends where the corner grip begins.
    const int timeWidth = int(QFontMetricsF(font()).horizontalAdvance(QStringLiteral("00:00"))) + 1;
    lbTime.setBounds(width() - h - timeWidth + 1, 0, timeWidth, h);
    ScrollBarWidth = presentation::ScrollBarWidthFor(UiScale);
    Geometry.ScrollBarWidth = ScrollBarWidth;
    if (UiReady)
        EndInPlaceEdit();
    ArrangeLayout();
    // the painter measures with one engine, so the two widths agree
    TextWidthExcess = 0;
    TextLeadOffset = 0;
    RedrawAll();
}

// Plain mini keeps the given height, minimalist has its own floor from the row and strip heights,
// and other layouts take the table's minimum height.
int TMainForm::MinimumHeightFor(int h, const QSize& table) const
{
    if (pmMini_.checked() && !pmMinimalist.checked())
        return h;
    if (pmMinimalist.checked())
        return presentation::MinimalistMinimumHeight(RowHeight, Geometry.lbProgress.height());
    return std::max(h, table.height());
}

void TMainForm::EnforceMinimumSize()
{
    Step("EnforceMinimumSize");
    // With micro-resize on, no size floor applies at all; the layout is only rearranged.
    if (Options.microResize) {
        ArrangeLayout();
        return;
    }
    // narrow below 2x no row of the table holds; its last row is for the grips alone
    const bool wide = WideLayout();
    // Narrow layouts below 2x get QSize(), which is 0 by 0, so only the height rule applies.
    const QSize table = (!wide && UiScale < 2) ? QSize() : settings::MinimumClientSize(UiScale, wide);
    const int h = Geometry.lbProgress.height();
    QSize size(std::max(width(), table.width()), height());
    if (pmMini_.checked() && !pmMinimalist.checked())
        size.setHeight(h);
    else
        size.setHeight(std::max(height(), MinimumHeightFor(height(), table)));
    // An unchanged size only rearranges. A resize also rebuilds the back buffer, and the stored
    // normal height only ever grows here.
    if (size == this->size()) {
        ArrangeLayout();
        return;
    }
    resize(size);
    if (pmMinimalist.checked())
        Geometry.lbResiz6.moveTop(size.height() - h / 2);
    NormalClientWidth = size.width();
    NormalClientHeight = std::max(NormalClientHeight, size.height());
    BackBuffer = QImage();  // forced: the client size changed under the buffer
    RecreateBackBuffer();
    ArrangeLayout();
}

// Toggles maximise or full screen. A null sender only closes the popup. Checking one item unchecks
// the other. Maximise fills the work area with no window state, full screen fills the whole screen
// with the full-screen state, and unchecking restores the stored normal rectangle.
void TMainForm::pmFullScrClick(MenuItem* sender)
{
    Step("pmFullScrClick");
    SetPopupOpen(false);
    if (!sender)
        return;
    // the kind follows the item; any other sender counts as full screen, never as a cast
    const bool maximise = sender == &pmMaximize;
    MenuItem& item = maximise ? pmMaximize : pmFullScr;
    MenuItem& other = maximise ? pmFullScr : pmMaximize;
    item.setChecked(!item.checked());
    if (item.checked())
        other.setChecked(false);
    QWindow* w = windowHandle();
    if (item.checked()) {
        // Passing the item leaves mini mode first, so the normal layout is back before the target
        // rectangle is applied.
        if (pmMini_.checked())
            pmMiniClick(&item);
        const QRect target = maximise ? WorkArea() : ScreenRect();
        if (w)
            w->setWindowStates(maximise ? Qt::WindowNoState : Qt::WindowFullScreen);
        setGeometry(target);
        ControlsShown = true;
    } else {
        if (w)
            w->setWindowStates(Qt::WindowNoState);
        setGeometry(NormalLeft, NormalTop, NormalClientWidth, NormalClientHeight);
    }
    if (VisRunning)
        ResizeVisualisation();
    if (UiReady) {
        BackBuffer = QImage();
        RecreateBackBuffer();
        ShowAnimatedCover();
        RedrawAll();
    }
    // Both grips are hidden while the window is maximised or full screen.
    lbResiz7.setVisible(!item.checked());
    lbResiz8.setVisible(!item.checked());
    SettingsChanged = true;
}

// --- the compact modes: mini, minimalist and desktop lyrics ---

void TMainForm::pmMiniClick(controls::Control* sender)
{
    Step("pmMiniClick");
    SetPopupOpen(false);
    // A ready but hidden window, such as one in the tray, ignores the request. Before UiReady only
    // the stored pmMini_ state is applied, without a toggle.
    if (UiReady && !isVisible())
        return;
    if (UiReady) {
        // Choosing plain mini from a variant first clears pmMini_, so the toggle turns it back on
        // and the window stays compact. Example: in minimalist, pmMini gives pmMini_ true, the
        // variants and their stored choices are cleared, and pmMini is checked.
        if (sender == &pmMini && (pmMinimalist.checked() || pmDesktopLrc.checked()))
            pmMini_.setChecked(false);
        pmMini_.setChecked(!pmMini_.checked());
        lbTitle.setVisible(!VisPanel.visible());
        SettingsChanged = true;
    }
    const bool mini = pmMini_.checked();
    // The variants are checked only while mini is on and their settings choose them.
    pmDesktopLrc.setChecked(VariantChosen(pmDesktopLrc) && mini);
    pmMinimalist.setChecked(VariantChosen(pmMinimalist) && mini);
    if (sender == &pmMini && (pmDesktopLrc.checked() || pmMinimalist.checked())) {
        pmDesktopLrc.setChecked(false);
        pmMinimalist.setChecked(false);
        for (MenuItem* variant : {&pmDesktopLrc, &pmMinimalist})
            SetVariantChosen(*variant, false);
    }
    pmMini.setChecked(mini && !pmDesktopLrc.checked() && !pmMinimalist.checked());
    pmLrcPanel.setChecked(Options.lrcPanel.chosen && !mini);
    pmPlaying.setChecked(PlayStarted && NowPlayingChosen() && !mini);
    // Lyrics, now-playing and vision reflect their choices only outside mini, and the last two
    // only after playback started.
    pmVision.setChecked(PlayStarted && pmVision_.checked() && !mini);

    if (mini)
        EnterCompactMode();
    else
        LeaveCompactMode();

    // only the width changes in plain mini and desktop-lyrics mode: no bottom-left grip there
    lbResiz7.setVisible(!(pmMini.checked() || pmDesktopLrc.checked()) && !pmMaximize.checked() && !pmFullScr.checked());
    if (pmWin8.checked()) {
        if (mini)
            AttachWindowMenu(true);
        else if (MListPanel.visible() || !MList.visible())
            AttachWindowMenu(false);
        lbBottom.setVisible(!mini);
        UpdateSidebarVisibility();
    }
    UpdatePositionMarkers();
    UpdateCompactMenus();
    // All four bottom buttons follow l_prev's visibility.
    l_prev.setVisible(MList.visible() && Options.bottomButtons && !mini && !(pmWin8.checked() && MListPanel.visible()));
    for (Label* b : {&l_play, &l_stop, &l_next})
        b->setVisible(l_prev.visible());
    ArrangeLayout();
    if (mini) {
        const int h = Geometry.lbProgress.height();
        Geometry.lbProgress = QRect(h, 0, width() - 2 * h, h);
        lbProgress.Bounds = Geometry.lbProgress;
        Geometry.splitterVisible2 = Geometry.splitterVisible6 = false;
        if (pmMinimalist.checked())
            Geometry.pnPlaying = rect();
    }
    if (UiReady)
        FitTitleWidth();
    // The animated cover is off in mini mode and while vision shows.
    AnimatedCoverShown = !WallpaperBitmap.isNull() && CoverAnimated && !VisPanel.visible() && !mini
                         && (ViewMode == 4 || CoverShown);
    // the backdrop follows the compact state: a picture or blur filling the small window, or none
    const presentation::ViewFlags flags = presentation::DeriveViewFlags(ViewMode, mini, VisPanel.visible(), DwmComposition);
    BackdropFillsClient = flags.backdropFillsClient;
    BlurBackdrop = flags.blurBackdrop;
    if (UiReady) {
        ApplyBackdrop();
        if (AnimatedCoverShown) {
            UpdateCoverRect();
            ShowAnimatedCover();
        }
    }
    if (UiReady)
        RedrawAll();
    if (!mini) {
        ShowMainWindow();
        // lyrics switched off while the window was small: the panel comes back empty, so it closes
        if (pmLrcPanel.checked() && !pmLrc.checked())
            pmLrcPanelClick(&pmLrc);
    }
}

void TMainForm::EnterCompactMode()
{
    // the normal rectangle that leaving full screen restores is no compact position to keep
    const QPoint miniPlace(MiniLeft, MiniTop);
    if (pmFullScr.checked()) {
        // The pointer hidden in full screen is shown again before full screen is left.
        ShowPointer(true);
        pmFullScrClick(&pmFullScr);
    } else if (pmMaximize.checked()) {
        pmFullScrClick(&pmMaximize);
    }
    MiniLeft = miniPlace.x();
    MiniTop = miniPlace.y();
    if (MListPanel.visible()) {
        EndInPlaceEdit(nullptr);  // the rename's row leaves the window with the list: cancelled, not kept
        // Records whether the track list had focus, or the playlists pane was hidden, so that
        // LeaveCompactMode can put the focus back.
        MiniListFocused = FocusedList == &MList || !pnList.visible();
    }
    if (SpectrumActive) {
        ClearSpectrum();
        SpectrumActive = false;
    }
    StopVisualisation();
    const int h = Geometry.lbProgress.height();
    int height = h;
    // Example: grip top 300 and h = 20 give a height of 310. With a normal height of 280 the grip
    // moves to 270 and the height becomes 280.
    if (pmMinimalist.checked()) {
        height = Geometry.lbResiz6.top() + h / 2;
        if (height > NormalClientHeight) {
            Geometry.lbResiz6.moveTop(NormalClientHeight - h / 2);
            SettingsChanged = true;
            height = NormalClientHeight;
        }
    }
    // The width is kept; only the position and the height change.
    setGeometry(MiniLeft, MiniTop, width(), height);
    ShowTimeInMini();
    lbTime.setVisible(pmMini.checked());
    // The vision panel is hidden. Without it, the list panel is hidden only in the normal and
    // minimised start modes.
    if (VisPanel.visible()) {
        VisPanel.setVisible(false);
        if (VideoMode || VisMode >= presentation::vmFirstPlugin)
            pmTransp_Click(nullptr);
    } else if (StartMode() == smNormal || StartMode() == smMinimised) {
        MListPanel.setVisible(false);
    }
    pmAllInOne.setChecked(false);
    // Every all-in-one style is hidden; LeaveCompactMode brings back the chosen ones.
    for (Style* style : Options.allInOneStyles())
        SetStyleShown(*style, false);
    if (pmMinimalist.checked() && UiReady)
        EnforceMinimumSize();
}

void TMainForm::LeaveCompactMode()
{
    // Restores the normal position and height but keeps the current width.
    setGeometry(NormalLeft, NormalTop, width(), NormalClientHeight);
    lbTime.setVisible(false);
    lbTime.setCaption(QString());
    ControlsShown = false;
    // The vision branch follows the same split as ShowVision: video and built-in modes get the
    // layout, plug-ins restart.
    if (!pmVision.checked()) {
        if (MList.visible() && (Options.listPanel.chosen || Options.win10.chosen))
            MListPanel.setVisible(true);
    } else if (VideoMode || VisMode < presentation::vmFirstPlugin) {
        ShowVisionLayout();
    } else {
        RestartVisualisation();
    }
    if (!VisPanel.visible()) {
        // the all-in-one style the settings remember comes back
        for (Style* style : Options.allInOneStyles())
            if (style->chosen && !pmAllInOne.checked()) {
                SetStyleShown(*style, true);
                pmAllInOne.setChecked(true);
            }
        if (!pmAllInOne.checked())
            EnforceMinimumSize();
        if (!WallpaperBitmap.isNull() && (ViewMode == 4 || pmShowCover.checked())) {
            RecreateBackBuffer();
        } else if (CoverImage.isNull() && (pmShowCover.checked() || ViewMode == 4)) {
            // no cover was looked for while the window was small
            CoverSearchNeeded = true;
            FindCover();
        }
    }
    if (MListPanel.visible()) {
        // Focus goes to the track list if it had it, else to the playlists if they show, else it
        // stays where it was.
        FocusedList = MiniListFocused ? &MList : pnList.visible() ? &ListView1 : FocusedList;
        MiniListFocused = false;
        RefreshThumbRect(MList);
        RefreshThumbRect(ListView1);
    }
}

void TMainForm::UpdateCompactMenus()
{
    const bool mini = pmMini_.checked();
    const bool panel = MListPanel.visible();
    pmAdd.setVisible(panel || !MList.visible());
    pmNewlist.setVisible(panel);
    pmRefresh.setVisible(panel && !pmMLib.checked());
    for (MenuItem* m : {&pmLocate, &pmGroup, &pmListGroup, &pmSortRating})
        m->setVisible(panel);
    pmFind.setVisible(panel && Geometry.trackScrollMarks);
    pmSort.setVisible(pmAdd.visible());
    pmShowCover.setVisible(!(mini && (pmMini.checked() || pmDesktopLrc.checked())) && !VisPanel.visible());
    pmChange.setVisible(VisPanel.visible());
    // win8 is offered unless all-in-one is on or the list shows without its panel.
    pmWin8.setVisible(!pmAllInOne.checked() && !(!panel && MList.visible()));
}

void TMainForm::ShowTimeInMini()
{
    if (!pmMini.checked() || pmDesktopLrc.checked())
        return;
    // An unknown or zero length gives an empty caption.
    lbTime.setCaption(TrackLength() > 0 ? library::FormatTime(TrackLength()) : QString());
    lbTime.setVisible(true);  // the stopped display hid it
    if (UiReady)
        FitTitleWidth();  // the title keeps off the time
}

// --- moving the window ---

void TMainForm::lbMoveMouseMove(QPoint p, bool leftDown, bool alt)
{
    // A PressX below 0 marks a press already used by a button or by a window drag that has
    // started.
    if (!leftDown || PressX < 0)
        return;
    const QPoint press(PressX, PressY);
    // Lyric scrubbing: a drag along the axis previews a time from the distance, the seek step and
    // the work area's extent on that axis. It only moves the highlighted line; nothing seeks here.
    if (DragAxis != 0 && presentation::AlongDragAxis(DragAxis, press, p) && Form1) {
        const bool vertical = DragAxis == 1;
        const int distance = vertical ? p.y() - press.y() : p.x() - press.x();
        const auto kind = controls::GestureKindOf(vertical, Options.gestureAction(vertical, false));
        const bool rewind = kind == controls::gkRewind, ahead = kind == controls::gkForward;
        // Example: a vertical gesture set to rewind, dragged down (distance > 0), gives forward =
        // false.
        const bool forward = vertical ? !((distance > 0 && rewind) || (distance < 0 && ahead))
                                      : ((distance > 0 && ahead) || (distance < 0 && rewind));
        const QRect work = WorkArea();
        const int t = presentation::PreviewTime(Position, TrackLength(), Options.seekStep, distance,
                                                vertical ? work.height() : work.width(), forward);
        const int line = presentation::LyricLineAt(LyricTimes, LyricOffset, t);
        if (line != LyricLine) {
            // PrevLyricLine is updated only on backward jumps.
            if (line < LyricLine)
                PrevLyricLine = line;
            LyricLine = line;
            RedrawAll();
        }
        return;
    }
    if (UserPicked || !presentation::DragThresholdReached(press, p))
        return;
    if (ListPressAt(press))
        return;  // a list's press drags the window by the list's own rule
    const bool gestures = Options.gestures;
    // With gestures on, a drag moves the window only with Alt held, or over the list panel when
    // gestures over the list are off and all-in-one is not checked.
    if (!alt && gestures && !(MListPanel.visible() && !Options.gesturesOverList && !pmAllInOne.checked()))
        return;
    // PressX is cleared so that the drag starts only once per press.
    PressX = -1;
    DragMoveWindow();
}

// Starts the window's own tracking by recording the cursor and the window origin. WindowDragMove
// moves the window by the cursor's change. The tracking flag makes StartVisualisation queue its
// start until the move ends.
void TMainForm::DragMoveWindow()
{
    Step("DragMoveWindow");
    SetPopupOpen(false);
    SetWindowTracking(true);
    WindowDrag.active = true;
    WindowDrag.pressGlobal = QCursor::pos();
    WindowDrag.origin = pos();
}

void TMainForm::WindowDragMove(QPoint global)
{
    if (WindowDrag.active)
        move(WindowDrag.origin + global - WindowDrag.pressGlobal);
}

void TMainForm::FinishWindowDrag()
{
    if (!WindowDrag.active)
        return;
    WindowDrag.active = false;
    // Snaps to the work area, then stores the position in the mini or the normal pair and marks
    // the settings changed only when it moved.
    const QPoint snapped = presentation::SnapToWorkArea(pos(), size(), WorkArea());
    if (snapped != pos())
        move(snapped);
    int& left = pmMini_.checked() ? MiniLeft : NormalLeft;
    int& top = pmMini_.checked() ? MiniTop : NormalTop;
    if (left != x() || top != y()) {
        left = x();
        top = y();
        SettingsChanged = true;
        CentreOnShow = false;
    }
    SetWindowTracking(false);
    // A set PaintHeld is cleared and causes one redraw, as does the media library's list panel.
    if (std::exchange(PaintHeld, false) || (pmMLib.checked() && MListPanel.visible()))
        RedrawAll();
}

// --- the tray ---

void TMainForm::HideToTray()
{
    Step("HideToTray");
    // VisBox is disabled while a plug-in starts or stops, so hiding is refused until the phase
    // settles.
    if (!VisBox.enabled())
        return;
    StopVisualisation();
    if (pmTaskbar.checked())
        HideTaskbarButton();
    if (isVisible()) {
        hide();
        AppMinimize();
    }
    pmShow___.setChecked(false);
}

void TMainForm::ShowMainWindow()
{
    Step("ShowMainWindow");
    if (!UiReady)
        return;
    if (isVisible() && !isMinimized()) {
        raise();
        activateWindow();
        return;
    }
    // The minimised and in-tray start modes change to their shown variants.
    if (StartMode() == smMinimised || StartMode() == smInTray)
        SetStartMode(StartMode() == smMinimised ? smMinimisedShown : smInTrayShown);
    // a cover the hidden window did not look for
    if ((pmShowCover.checked() && (pmShowCover.visible() || pmMinimalist.checked()))
        || (pmShowCover.visible() && !pmShowCover.checked() && ViewMode == presentation::kImageViewMode
            && CoverImage.isNull()))
        FindCover();
    // Whether the window was hidden is taken before showing, so AppRestore runs only for a window
    // that was hidden.
    const bool hidden = !isVisible();
    if (isMinimized())
        showNormal();  // the restore comes with the window's state change
    else
        show();
    raise();
    activateWindow();
    if (hidden)
        AppRestore();
    pmShow___.setChecked(true);
    if (PinsWhenShown())
        pmToDesktopClick(nullptr);
}

void TMainForm::UpdateTrayTip()
{
    Step("UpdateTrayTip");
    SetTrayTip(CurrentTitle);
}

void TMainForm::SetTrayTip(const QString& title)
{
    // The tip text is stored even when there is no tray icon yet.
    TrayTip = presentation::TrayTipText(title);
    if (TrayIcon)
        TrayIcon->setToolTip(TrayTip);
}
