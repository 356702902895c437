// The vision panel's built-in display on the window: geometry from the panel, the frame read from
// the engine each tick, and the tick's window duties (edge slide, wheel watch, pointer).
#include "shell/form/main_form.h"
#include "shell/form/tick_guard.h"

#include "engine/audio/audio.h"
#include "engine/form/output_routes.h"
#include "platform/x11_window.h"
#include "presentation/edge_hide.h"
#include "settings/form/options_form.h"

#include <QApplication>
#include <QCursor>
#include <QRegion>
#include <QScreen>

namespace {

audio::DWORD VisStreamProc(audio::HSTREAM, void* buffer, audio::DWORD length, void*)
{
    // a decode stream: read on the thread that asks it for data (the window's, or a plug-in's)
    if (!MainForm)
        return 0;
    return MainForm->VisStreamData(static_cast<std::int16_t*>(buffer), length / 2) * 2;
}

}  // namespace

void TMainForm::SetupSpectrum()
{
    Step("SetupSpectrum");
    if (pmMini_.checked())
        return;
    VisPanel.Bounds = rect();
    Spectrum.Setup(size(), VisPanel.Bounds.size(), VisMode, VisSubStyle);
    ClearSpectrum();
}

void TMainForm::ShowPointer(bool show)
{
    if (PointerHidden != show)
        return;
    PointerHidden = !show;
    if (show)
        unsetCursor();
    else
        setCursor(Qt::BlankCursor);
}

void TMainForm::ClearSpectrum()
{
    Spectrum.Clear();
    if (FirstActivationDone && SpectrumActive)
        PaintRegion(VisPanel.Bounds, presentation::PartVisualisation);
}

bool TMainForm::CaptureOutputChosen() const
{
    return Form1 && engine_form::RouteOf(engine_form::ItemType(*this, Form1->cmbDevice.itemIndex())).kind.viaMixer;
}

std::uint32_t TMainForm::VisChannel()
{
    if (CaptureOutputChosen()) {
        CreateVisStream();
        return VisStream;
    }
    const bool effects = Form1 && (Form1->cbVST.checked() || Form1->cbWadsp.checked());
    if (MixerStream && (effects || (MixerAvailable && DShowChannel)))
        return MixerStream;
    return SourceStream;
}

void TMainForm::CreateVisStream()
{
    if (VisStream || StartMode() > smNormal || (FirstActivationDone && !isVisible()))
        return;
    audio::ChannelInfo info;
    if (!MixerStream || !audio::ChannelGetInfo(MixerStream, &info))
        return;
    VisStream = audio::StreamCreate(info.freq, info.chans, audio::STREAM_DECODE, VisStreamProc, nullptr);
}

void TMainForm::FreeVisStream()
{
    if (VisStream)
        audio::StreamFree(VisStream);
    VisStream = 0;
}

void TMainForm::DrawSpectrumFrame()
{
    const std::uint32_t channel = VisChannel();
    bool changed = false;
    if (VisMode == presentation::vmWave) {
        float samples[presentation::kWaveSamples];
        const audio::DWORD n = channel ? audio::ChannelGetData(channel, samples, sizeof samples | audio::DATA_FLOAT)
                                       : audio::DWORD(-1);
        if (n != audio::DWORD(-1))
            std::fill(samples + std::min<audio::DWORD>(n / 4, presentation::kWaveSamples),
                      samples + presentation::kWaveSamples, 0.0f);
        changed = Spectrum.DrawWave(n == audio::DWORD(-1) ? nullptr : samples);
    } else {
        float magnitudes[presentation::kFftBins];
        const audio::DWORD n = channel ? audio::ChannelGetData(channel, magnitudes, audio::DATA_FFT1024)
                                       : audio::DWORD(-1);
        // the dotted columns and their caps take the text colour in force
        changed = Spectrum.DrawBars(n == audio::DWORD(-1) ? nullptr : magnitudes,
                                    CurrentPalette().TextColor);
    }
    SpectrumStill = !changed;
    if (changed)
        PaintVisChanges();
}

void TMainForm::PaintVisChanges()
{
    if (!LayeredMode || !UiReady)
        return;
    CheckBackBufferStore();
    if (BackBuffer.isNull())
        RecreateBackBuffer();
    const presentation::PaintState state = MakePaintState();
    QRegion shown;
    for (const QRect& r : Spectrum.ChangedRects()) {
        const QRect part = r.intersected(VisPanel.Bounds);
        if (part.isEmpty())
            continue;
        const QRect touched
            = presentation::PaintRegion(BackBuffer, state, part, presentation::PartVisualisation).touched;
        KeepCoverOverlay(touched);
        shown += touched;
    }
    // the window shows the repainted parts alone: a whole-window update would copy all of it each tick
    ShowPainted(shown);
}

void TMainForm::TimerFFTTimer()
{
    if (!FirstActivationDone || WindowTracking())
        return;
    {
        shell::TickGuard guard(TimerFFT);
        EdgeHide();
        SwitchMouseHook();
        // the pointer where the window's own mouse events left it: no round trip to the X server
        const bool active = isActiveWindow();
        WatchPointer(active ? PointerAt : QPoint(-1, -1), active);
        if (SpectrumShown())
            DrawSpectrumFrame();
    }
    // held while the window slides; the slide's last step lets it go
    if (EdgeSlideTimer.enabled())
        TimerFFT.setEnabled(false);
    else if (!TimerFFTHasWork())
        TimerFFT.setLive(false);  // no wakeups until an event gives it work (WakeTimerFFT)
}

bool TMainForm::SpectrumShown() const
{
    return SpectrumActive && SourceStream && isVisible() && !isMinimized();
}

bool TMainForm::TimerFFTHasWork() const
{
    if (!FirstActivationDone || WindowTracking() || EdgeSlideTimer.enabled())
        return true;
    // the drawn bars still move, or the stream plays
    if (SpectrumShown() && !(SpectrumStill && IsPaused()))
        return true;
    if (Options.sideHide)
        return true;
    // a quiet pointer over the shown controls starts their hiding count on the next tick
    if (ControlsShown && Timer2.interval() == cmIdle)
        return true;
    const bool global = Form1 && Form1->GlobalKeys() == TForm1::hkGlobal;
    const bool fullScreen = pmFullScr.checked();
    if (TrayWheelArmed != (global && !fullScreen) || (global && (MouseHookMode == presentation::mhTray) != fullScreen))
        return true;
    // the list's wheel watch follows the pointer over an inactive window
    return MouseHookMode == presentation::mhList
        || (MListPanel.visible() && Options.wheelTransparent && !QApplication::activeWindow());
}

void TMainForm::WakeTimerFFT()
{
    // the window's timers tick once the engine runs; Timer2 never rests
    if (Timer2.live())
        TimerFFT.setLive(true);
}

void TMainForm::WakeTimerFFTIfNeeded()
{
    if (!TimerFFT.live() && TimerFFTHasWork())
        WakeTimerFFT();
}

void TMainForm::EdgeHide()
{
    if (!Options.sideHide || (Form1 && Form1->isVisible()) || QApplication::activePopupWidget()
        || EdgeSlideTimer.enabled())
        return;
    const QScreen* s = screen();
    if (!s)
        return;
    // Where the window is, not where it was asked to go: a window manager may stop a slide short
    // (openbox keeps a tenth of it on the screen), and that strip is what the pointer finds.
    QRect window = platform::WindowRect(quint32(winId()));
    if (window.isEmpty())
        window = QRect(pos(), size());
    const presentation::EdgeDock dock = presentation::FindDockedEdge(window, s->availableGeometry(), s->geometry());
    if (dock.edge == presentation::deNone)
        return;
    const bool inside = window.contains(QCursor::pos());
    int target = 0;
    if (!inside && (pmMini.checked() || pmDesktopLrc.checked() || StartMode() == smNormal))
        target = presentation::HiddenPosition(dock, window, s->geometry());
    else if (inside && IsPlayerInFront())
        target = presentation::ShownPosition(dock);
    else
        return;
    const bool horizontal = presentation::MovesLeft(dock.edge);
    const int current = horizontal ? window.x() : window.y();
    if (LastSlide.ended && !LastSlide.restKnown) {
        LastSlide.restKnown = true;
        LastSlide.rest = current;
    }
    if (!presentation::SlideWanted(LastSlide, horizontal, current, target))
        return;
    Slide.horizontal = horizontal;
    Slide.from = current;
    Slide.to = target;
    Slide.step = 0;
    LastSlide = {false, horizontal, target};
    EdgeSlideTimer.setEnabled(true);
    EdgeSlideTimerTimer();
}

void TMainForm::EdgeSlideTimerTimer()
{
    const int p = presentation::SlidePosition(Slide.from, Slide.to, Slide.step);
    move(Slide.horizontal ? p : x(), Slide.horizontal ? y() : p);
    if (++Slide.step < int(presentation::kSlideTwelfths.size()))
        return;
    EdgeSlideTimer.setEnabled(false);
    LastSlide.ended = true;
    TimerFFT.setEnabled(true);
}

void TMainForm::SwitchMouseHook()
{
    presentation::HookInputs in;
    in.mode = MouseHookMode;
    in.global = Form1 && Form1->GlobalKeys() == TForm1::hkGlobal;
    in.fullScreen = pmFullScr.checked();
    // Outside full screen the tray's mode hangs on the pointer being over the icon, which counts
    // only when the wheel turns: the watch stays armed and MouseHookButton asks for the pointer and
    // the icon then, so no tick makes these round trips to the X server.
    TrayWheelArmed = in.global && !in.fullScreen;
    in.listPanelVisible = MListPanel.visible();
    in.wheelTransparent = Options.wheelTransparent;
    in.appActive = QApplication::activeWindow() != nullptr;
    if (in.listPanelVisible && in.wheelTransparent && !in.appActive) {
        const QPoint at = QCursor::pos();
        const QRect mine(pos(), size());
        in.pointerOverWindow = mine.contains(at);
        if (in.pointerOverWindow) {
            // windows stacked above ours that hold the pointer and overlap our window
            const std::vector<quint32> stack = platform::StackingOrder();
            const auto self = std::find(stack.begin(), stack.end(), quint32(winId()));
            if (self != stack.end())
                for (auto w = self + 1; w != stack.end() && !in.pointerCovered; ++w) {
                    const QRect r = platform::WindowRect(*w);
                    in.pointerCovered = r.contains(at) && r.intersects(mine);
                }
        }
    }
    const presentation::HookDecision d = presentation::DecideMouseHook(in);
    for (presentation::HookAction a : {d.tray, d.list}) {
        if (a == presentation::HookAction::Install) {
            MouseHookMode = d.mode;
            InstallMouseHook();
        } else if (a == presentation::HookAction::Remove) {
            RemoveMouseHook();
        }
    }
    if (TrayWheelArmed && !(WheelHook && WheelHook->watching()))
        InstallMouseHook();
    else if (!TrayWheelArmed && MouseHookMode == presentation::mhNone && WheelHook)
        WheelHook->stop();
}

bool TMainForm::IsPlayerInFront()
{
    if (!isVisible())
        return false;
    if (isActiveWindow())
        return true;
    const quint32 self = quint32(winId());
    const quint32 active = platform::ActiveWindow();
    if (active == self)
        return true;
    if (!pmOnTop.checked())
        return false;
    // on top: ours lies above the active window in the stacking order
    const std::vector<quint32> stack = platform::StackingOrder();
    const auto mine = std::find(stack.begin(), stack.end(), self);
    const auto theirs = std::find(stack.begin(), stack.end(), active);
    return mine != stack.end() && (theirs == stack.end() || mine > theirs);
}

void TMainForm::pmOnTopClick(MenuItem*)
{
    SetPopupOpen(false);
    pmOnTop.setChecked(!pmOnTop.checked());
    pmOnTop___.setChecked(pmOnTop.checked());
    if (pmOnTop.checked() && pmToDesktop.visible() && pmToDesktop.checked())
        pmToDesktopClick(&pmOnTop);
    platform::SetStateAbove(quint32(winId()), pmOnTop.checked());
    SettingsChanged = true;
}
