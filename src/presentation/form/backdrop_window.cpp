// The backdrop behind the window and the window switches that must keep it with the window:
// click-through, pin to the desktop, stay on top, moving, and the application's minimise, restore,
// deactivate and setting-change events.
#include "shell/form/main_form.h"

#include "platform/x11_window.h"
#include "presentation/form/backdrop_form.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

#include <QApplication>
#include <QScreen>
#include <QMovie>
#include <QEvent>

namespace {
// The setting-change flags the window answers.
enum SettingFlag : int { sfColourDepth = 0, sfNonClientMetrics = 42 };
}  // namespace

void TMainForm::BindBackdropCommands()
{
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] { AppSettingChange(sfColourDepth); });
    for (MenuItem* item : {&pmTsForm, &pmTsForm_, &pmTsForm___})
        item->OnClick = [this](MenuItem* s) { pmTsFormClick(s); };
    for (MenuItem* item : {&pmToDesktop, &pmToDesktop___})
        item->OnClick = [this](MenuItem* s) { pmToDesktopClick(s); };
}

QRect TMainForm::ClientOnScreen() const
{
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}

presentation::BackdropView TMainForm::CurrentBackdropView() const
{
    presentation::BackdropView v;
    v.fillsClient = BackdropFillsClient;
    v.blurBackdrop = BlurBackdrop;
    v.animatedCoverShown = AnimatedCoverShown;
    v.allInOne = pmAllInOne.checked();
    v.visPanelVisible = VisPanel.visible();
    v.coverRect = CoverRect;
    return v;
}

void TMainForm::ApplyBackdrop()
{
    if (StartMode() != smNormal)
        return;
    const presentation::BackdropView v = CurrentBackdropView();
    if (!BackdropForm) {
        if (!(v.fillsClient || v.animatedCoverShown))
            return;
        BackdropForm = new TForm2(*this, DwmComposition);
        // Timer3 rests until there is a backdrop to refresh; it ticks again with the other timers
        if (Timer2.live())
            Timer3.setLive(true);
    }
    BackdropForm->Backdrop.ApplyView(v, ClientOnScreen());
}

void TMainForm::PlaceBackdropForm()
{
    if (!BackdropForm || !BackdropForm->Backdrop.Visible())
        return;
    // the animated cover is painted in the window itself, so it needs no placing here
    BackdropForm->Backdrop.Resized(ClientOnScreen());
}

void TMainForm::WMMove()
{
    if (BackdropForm)
        BackdropForm->Backdrop.Moved(ClientOnScreen());
}

void TMainForm::Timer3Timer()
{
    if (!BackdropForm) {
        // nothing to refresh: no wakeup ten times a second for it (it stays enabled)
        Timer3.setLive(false);
        return;
    }
    presentation::RefreshGuards g;
    g.uiReady = UiReady;
    g.dragging = WindowTracking();
    g.menuOpen = PopupOpen();
    g.windowVisible = isVisible();
    Timer3.setEnabled(false);
    BackdropForm->Backdrop.Refresh(g, ClientOnScreen());
    Timer3.setEnabled(true);
}

void TMainForm::pmTsFormClick(MenuItem*)
{
    if (UiReady) {
        SetPopupOpen(false);
        pmTsForm.setChecked(!pmTsForm.checked());
        pmTsForm___.setChecked(pmTsForm.checked());
        SettingsChanged = true;
    }
    // Only the pointer passes through: the keys, the tray and the hot keys must always find the way
    // back, and the window manager's states (on top, pinned) stay as they are. The backdrop is part
    // of this window here, so one input shape serves both.
    platform::SetPointerPassThrough(quint32(winId()), pmTsForm.checked());
    shell::TestTrace(pmTsForm.checked() ? QStringLiteral("ClickThrough on") : QStringLiteral("ClickThrough off"));
    if (UiReady) {
        if (pmTsForm.checked() && Timer2.interval() == cmHideControls) {
            Timer2.setInterval(cmIdle);
            ControlsShown = false;
        }
        RedrawAll();
    }
}

void TMainForm::pmToDesktopClick(MenuItem* sender)
{
    ClearPinWhenShown();
    if (sender) {
        SetPopupOpen(false);
        pmToDesktop.setChecked(!pmToDesktop.checked());
        pmToDesktop___.setChecked(pmToDesktop.checked());
        SettingsChanged = true;
    }
    if (!isVisible()) {
        PinWhenShown();
        return;
    }
    if (pmToDesktop.checked() && pmOnTop.checked())
        pmOnTopClick(sender);
    platform::SetStatePinned(quint32(winId()), pmToDesktop.checked());
}

void TMainForm::AppMinimize()
{
    if (SpectrumActive)
        ClearSpectrum();
    if (VisRunning)
        StopVisualisation();
    if (BackdropForm)
        BackdropForm->Backdrop.Minimise();
    SettingsChanged = true;
}

void TMainForm::AppRestore()
{
    RefreshMediaLibrary(library::RefreshSender::Activation);
    if (StartMode() <= smNormal) {
        if (BackdropForm && (BackdropFillsClient || AnimatedCoverShown))
            BackdropForm->Backdrop.Restore(ClientOnScreen());
    } else {
        if (pmOnTop.checked())
            SetAppTopmost();
        SetStartMode(smNormal);
        if (BackdropFillsClient || AnimatedCoverShown)
            pmTransp_Click(nullptr);
        if (MListPanel.visible()) {
            UpdateThumb(&MList);
            UpdateThumb(&ListView1);
        }
    }
    ShowAnimatedCover();
    RedrawAll();
    SettingsChanged = true;
    if (StreamOpen && !IsPaused())
        ReloadLyrics();
    if (!VisRunning && AudioStreamOpen && VisPanel.visible()) {
        if (VisMode < presentation::vmFirstPlugin) {
            if (CaptureOutputChosen())
                CreateVisStream();
        } else {
            RestartVisualisation();
        }
    }
}

void TMainForm::AppDeactivate()
{
    EndInPlaceEdit();
    SetPopupOpen(false);
    if (ControlsShown) {
        Timer2.setInterval(cmIdle);
        ControlsShown = false;
        RedrawAll();
    } else if (MListPanel.visible() && Form1 && Form1->cbHighlightEnabled.checked()) {
        RedrawAll();
    }
}

void TMainForm::ApplicationEvent(QEvent* event)
{
    if (!UiReady)
        return;
    switch (event->type()) {
    case QEvent::ApplicationPaletteChange:
        AppSettingChange(sfNonClientMetrics);
        break;
    case QEvent::WindowStateChange: {
        const bool was = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
        if (isMinimized() && !was)
            AppMinimize();
        else if (!isMinimized() && was)
            AppRestore();
        break;
    }
    case QEvent::ActivationChange:
        // A window manager that frames the window anew at each map (openbox) copies the
        // click-through shape into its frame only when the shape changes: once the framed window
        // is active, the shape is set again.
        if (isActiveWindow() && pmTsForm.checked())
            platform::SetPointerPassThrough(quint32(winId()), true);
        // the application, not only this window, lost the focus
        if (!QApplication::activeWindow())
            AppDeactivate();
        break;
    default:
        break;
    }
}

void TMainForm::AppSettingChange(int flag)
{
    if (flag == sfColourDepth) {
        LowMinimumAlpha = !QGuiApplication::primaryScreen() || QGuiApplication::primaryScreen()->depth() >= 24;
    } else if (flag == sfNonClientMetrics) {
        ArrangeLayout();
        if ((ViewMode == 1 ? ColourPreset1 : ColourPreset2) > 0)
            ApplyColourScheme();
        RedrawAll();
    }
}

// At close the pictures go with the backdrop; the animation stops first, so that its timer never
// paints into a window that is closing.
void TMainForm::FreeGraphics()
{
    Step("FreeGraphics");
    StopCoverAnimator();
    delete CoverAnimator;
    CoverAnimator = nullptr;
    WallpaperBitmap = BlurredWallpaperBitmap = QImage();
    CoverImage = QImage();
    CoverImageAnimated = false;
    delete BackdropForm;
    BackdropForm = nullptr;
}
