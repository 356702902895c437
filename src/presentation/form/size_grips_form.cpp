// The size grips, the splitters between the panels, the resize handler and the bottom buttons' switch.
// A drag is the window's own tracking under the implicit grab: an outline follows the pointer and
// the size is applied on release, never through the window manager's size loop (xcb reports no end
// of it) and never by switching a desktop-wide setting.
#include "shell/form/main_form.h"

#include "presentation/size_grips.h"
#include "settings/form/options_form.h"
#include "settings/settings_rules.h"

#include <QResizeEvent>
#include <QRubberBand>

void TMainForm::resizeEvent(QResizeEvent* event)
{
    // The back buffer is detached before the base handler and then re-anchored, so nothing paints
    // into a store of the old size.
    DetachBackBufferFromStore();  // the store is made again at the new size
    QWidget::resizeEvent(event);
    AnchorSizeGrips();
    FormResize();
}

void TMainForm::AnchorSizeGrips()
{
    // lbResiz7 keeps the bottom-left corner and lbResiz8 the bottom-right. A window 400 high with
    // a 14-pixel grip puts both grips' tops at 386.
    Geometry.lbResiz7.moveTop(height() - Geometry.lbResiz7.height());
    Geometry.lbResiz8.moveTo(width() - Geometry.lbResiz8.width(), height() - Geometry.lbResiz8.height());
    lbResiz7.Bounds = Geometry.lbResiz7;
    lbResiz8.Bounds = Geometry.lbResiz8;
}

void TMainForm::FormResize()
{
    Step("FormResize");
    if (!presentation::ResizeHandled(size(), pmMini_.checked()))
        return;
    UpdatePositionMarkers();
    FitTitleWidth();
    // In mini mode the spectrum and the video keep their layout.
    if (!pmMini_.checked()) {
        SetupSpectrum();
        ResizeVideo();
    }
}

bool TMainForm::SizeDragPress(QPoint p)
{
    // lbResiz8 is tested before lbResiz7, and the press is passed on relative to the grip's
    // corner.
    for (Label* grip : {&lbResiz8, &lbResiz7})
        if (grip->visible() && grip->Bounds.contains(p)) {
            lbResiz7MouseDown(grip, Qt::LeftButton, p.x() - grip->Bounds.left(), p.y() - grip->Bounds.top());
            return true;
        }
    // The splitters take no press in mini mode.
    if (pmMini_.checked())
        return false;
    const int h = Geometry.lbProgress.height();
    // lbResiz2_'s hit rectangle starts just below the progress bar, whatever top the stored
    // rectangle has.
    const QRect split2(Geometry.lbResiz2_.left(), h, Geometry.lbResiz2_.width(), Geometry.lbResiz2_.height());
    struct Splitter {
        Label* label;
        bool visible;
        QRect bounds;
    };
    for (const Splitter& s : {Splitter{&lbResiz6, Geometry.splitterVisible6, Geometry.lbResiz6},
                              Splitter{&lbResiz2_, Geometry.splitterVisible2, split2}})
        if (s.visible && s.bounds.contains(p)) {
            // The label gets the hit rectangle, so the press position lbResiz6MouseDown maps to
            // global coordinates matches what was tested.
            s.label->Bounds = s.bounds;
            lbResiz6MouseDown(s.label, Qt::LeftButton, p.x() - s.bounds.left(), p.y() - s.bounds.top());
            return true;
        }
    return false;
}

void TMainForm::lbResiz7MouseDown(Label* sender, int button, int x, int y)
{
    SetPopupOpen(false);
    // A window that is maximised or full screen cannot be resized from a grip.
    if (pmMaximize.checked() || pmFullScr.checked() || button != Qt::LeftButton)
        return;
    EndInPlaceEdit();
    SetWindowTracking(true);
    SizeDrag.sender = sender;
    SizeDrag.pressGlobal = mapToGlobal(sender->Bounds.topLeft() + QPoint(x, y));
    // The drag measures every move against the window's geometry at the press.
    SizeDrag.start = geometry();
    // The first move shows the outline as soon as the button goes down.
    SizeDragMove(SizeDrag.pressGlobal);
}

void TMainForm::lbResiz6MouseDown(Label* sender, int button, int x, int y)
{
    SetPopupOpen(false);
    if (button != Qt::LeftButton)
        return;
    EndInPlaceEdit();
    SetWindowTracking(true);
    SizeDrag.sender = sender;
    SizeDrag.pressGlobal = mapToGlobal(sender->Bounds.topLeft() + QPoint(x, y));
    // A splitter drags the panel above or left of it: pnPlaying for lbResiz6, pnLeft for
    // lbResiz2_.
    SizeDrag.start = sender == &lbResiz6 ? Geometry.pnPlaying : Geometry.pnLeft;
    SizeDragMove(SizeDrag.pressGlobal);
}

void TMainForm::SizeDragMove(QPoint global)
{
    if (!SizeDrag.sender)
        return;
    const QPoint delta = global - SizeDrag.pressGlobal;
    Label* s = SizeDrag.sender;
    if (s == &lbResiz7 || s == &lbResiz8) {
        // In mini or desktop-lyric mode only the right edge moves; otherwise each grip moves its
        // own bottom corner.
        const presentation::GripEdges edges = (pmMini.checked() || pmDesktopLrc.checked()) ? presentation::GripEdges::Right
                                              : s == &lbResiz7                              ? presentation::GripEdges::BottomLeft
                                                                                            : presentation::GripEdges::BottomRight;
        SizeDrag.outline = presentation::GripDragRect(SizeDrag.start, edges, delta);
    } else {
        // the panel behind the splitter follows its bottom edge (lbResiz6) or its right edge (lbResiz2_)
        QRect panel = SizeDrag.start;
        if (s == &lbResiz6) {
            SizeDrag.split = presentation::SplitterDragPosition(panel.height(), delta.y(), height());
            panel.setHeight(SizeDrag.split);
        } else {
            SizeDrag.split = presentation::SplitterDragPosition(panel.width(), delta.x(), width());
            panel.setWidth(SizeDrag.split);
        }
        // The outline is given in global coordinates because the rubber band is a top-level
        // window.
        SizeDrag.outline = QRect(mapToGlobal(panel.topLeft()), panel.size());
    }
    if (!SizeOutline) {
        // The outline is made once, on the first drag, and reused after.
        SizeOutline = new QRubberBand(QRubberBand::Rectangle, this);
        SizeOutline->setWindowFlags(Qt::ToolTip);  // a window of its own: the outline may reach past ours
    }
    SizeOutline->setGeometry(SizeDrag.outline);
    SizeOutline->show();
}

void TMainForm::FinishSizeDrag(QPoint global)
{
    if (!SizeDrag.sender)
        return;
    // The last move places the outline at the release point before it is read.
    SizeDragMove(global);
    SizeOutline->hide();
    Label* s = SizeDrag.sender;
    // The sender is cleared before any layout runs, so moves arriving meanwhile are ignored.
    SizeDrag.sender = nullptr;
    if (s == &lbResiz7 || s == &lbResiz8) {
        // A grip drag that ends at the starting size applies nothing.
        if (SizeDrag.outline.size() != SizeDrag.start.size())
            ApplyGripSize(SizeDrag.outline.size());
    } else {
        if (s == &lbResiz6)
            Geometry.lbResiz6.moveTop(SizeDrag.split);
        else
            Geometry.lbResiz2_.moveLeft(SizeDrag.split);
        SettingsChanged = true;
        // When the window fits the cover image the back buffer is rebuilt; otherwise the panels
        // are rearranged and the animated cover is shown again.
        if (CoverFit() == settings::cfWindowFitsImage) {
            BackBuffer = QImage();
            RecreateBackBuffer();
        } else {
            ArrangeLayout();
            ShowAnimatedCover();
        }
    }
    SetWindowTracking(false);
    // In layered mode the whole window is redrawn after the drag.
    if (LayeredMode)
        RedrawAll();
}

void TMainForm::ApplyGripSize(QSize dragged)
{
    const int h = Geometry.lbProgress.height();
    const bool stripOnly = pmMini.checked() || pmDesktopLrc.checked();
    QSize least;
    // With microResize on, no minimum is passed and only the work area limits the size.
    if (!(Options.microResize)) {
        // every row of the table holds here, down to the grips' own 200 x 114
        const QSize table = settings::MinimumClientSize(UiScale, WideLayout());
        // In mini or desktop-lyric mode there is no minimum height.
        least = QSize(table.width(), stripOnly ? 0 : MinimumHeightFor(dragged.height(), table));
    }
    const QSize size = presentation::GripReleaseSize(dragged, least, WorkArea().size());
    if (pmMinimalist.checked())
        Geometry.lbResiz6.moveTop(size.height() - h / 2);
    // the edge that was not dragged stays where it was
    const int left = SizeDrag.outline.left() == SizeDrag.start.left() ? SizeDrag.start.left()
                                                                       : SizeDrag.start.right() + 1 - size.width();
    NormalClientWidth = size.width();
    if (pmMini_.checked()) {
        // In mini mode the normal height can only grow, and the new left edge is kept for mini
        // mode alone.
        NormalClientHeight = std::max(NormalClientHeight, size.height());
        MiniLeft = left;
    } else {
        NormalClientHeight = size.height();
        NormalLeft = left;
    }
    const QPoint at = pmMini_.checked() ? QPoint(MiniLeft, MiniTop) : QPoint(NormalLeft, NormalTop);
    setGeometry(QRect(at, size));
    SettingsChanged = true;
    // A later show keeps the position set here instead of centring the window.
    CentreOnShow = false;
    if (VisRunning)
        ResizeVisualisation();
    // The old back buffer is dropped so it is rebuilt at the new size.
    BackBuffer = QImage();
    RecreateBackBuffer();
}

void TMainForm::ShowBottomButtons()
{
    Step("ShowBottomButtons");
    BottomRepaint = true;
    // The bottom buttons need the option on and the list visible, and they hide while the sidebar
    // and the list panel are both shown.
    const bool shown = Options.bottomButtons && MList.visible() && !(pmWin8.checked() && MListPanel.visible());
    for (Label* b : {&l_next, &l_prev, &l_play, &l_stop})
        b->setVisible(shown);
    // The layout reads this flag when it places the buttons.
    Geometry.modes.buttonsVisible = shown;
    PlaceBottomButtons();
}

void TMainForm::PlaceBottomButtons()
{
    presentation::LayoutBottomButtons(Geometry);
    l_prev.Bounds = Geometry.l_prev;
    l_play.Bounds = Geometry.l_play;
    l_next.Bounds = Geometry.l_next;
    l_stop.Bounds = Geometry.l_stop;
}
