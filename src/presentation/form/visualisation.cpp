// The visualisation plug-ins in the vision panel: the list at start, start and stop as states with
// queued requests (a stop polls the plug-in every 20 ms and abandons it after 5 s), the hand-over
// when a stream opens, the sound fed every 33 ms, the newest picture drawn in region 3, the song title.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "engine/audio/pcm16.h"
#include "platform/file_name.h"
#include "platform/folder_list.h"
#include "platform/plugin_trust.h"
#include "platform/runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace engine_form {
// Set true when a plug-in starts running, and set false only when VisStopPoll finds the stop
// finished or abandons the plug-in.
extern std::atomic<bool> CaptureOn;  // the outputs' copy for the visualisation (engine/form/open_stream.cpp)
}

namespace {

using engine_form::CaptureOn;

const QString kPluginsFolder = QStringLiteral("plugins/");
// The plug-in is fed at most this many channels (see FeedVisualisation).
constexpr int kMaxFeedChannels = 8;

}  // namespace

// Rebuilds the plug-in file list from the plug-ins folder. The limit counts only accepted files,
// so at most kMaxVisPlugins trusted plug-ins are kept. The trust check receives the path converted
// to the file system's byte form.
void TMainForm::ListVisPlugins()
{
    Step("ListVisPlugins");
    VisPlugins.clear();
    // A plug-in another user may write is refused: loading it would run their code.
    const QString folder = AppDir + kPluginsFolder;
    for (const QString& name : platform::ListFolder(folder, {presentation::kVisPrefix + u'*' + QStringLiteral(".so")})) {
        if (VisPlugins.size() == presentation::kMaxVisPlugins)
            break;
        if (platform::TrustedPluginPath(platform::FileNameBytes(folder + name).toStdString()))
            VisPlugins << folder + name;
    }
    VisPluginCount = int(VisPlugins.size());
}

// Moves the plug-in from Idle through Starting to Running. A start asked for while a stop is under
// way, or while a move or size loop runs, is queued in VisStartQueued and replayed by VisStopPoll.
// Before the first activation only StartVisPending is set.
void TMainForm::StartVisualisation()
{
    Step("StartVisualisation");
    if (!FirstActivationDone) {
        StartVisPending = true;
        return;
    }
    // A second start during Starting is dropped, not queued.
    if (VisPhase == presentation::VisPhase::Starting)
        return;
    // a running plug-in makes way; a stop under way is waited for
    if (VisPhase == presentation::VisPhase::Running)
        StopVisualisation();
    if (VisPhase == presentation::VisPhase::Stopping) {
        VisStartQueued = true;
        return;
    }
    if (WindowTracking()) {
        // a move or size loop runs: the start follows it
        VisStartQueued = true;
        // VisStopTimer doubles as the poll that waits for the tracking to end; see VisStopPoll's
        // Idle branch.
        VisStopTimer.start();
        return;
    }
    VisPhase = presentation::VisPhase::Starting;
    VisBox.setEnabled(false);
    ShowVisionLayout();
    const QString plugin = VisPluginFile();
    // An empty plug-in path or a failed Execute goes back to Idle, and ResetVisualisation falls
    // back to the built-in bars.
    if (plugin.isEmpty()) {
        VisPhase = presentation::VisPhase::Idle;
        VisBox.setEnabled(true);
        ResetVisualisation();
        return;
    }
    const QString presetCopy = AppDir + presentation::kAvsPresetFile;
    // A new AVS preset is picked for each pending start, or when the copy is missing. An empty
    // pick keeps the existing copy.
    if (VisIsAvs && (StartVisPending || !QFileInfo::exists(presetCopy))) {
        const QString preset = presentation::PickAvsPreset(AppDir + presentation::kAvsFolder, platform::Rng());
        if (!preset.isEmpty()) {
            QFile::remove(presetCopy);
            QFile::copy(preset, presetCopy);
        }
    }
    StartVisPending = false;
    if (!VisAddOn.Execute(plugin, VisPanel.Bounds.size())) {
        VisPhase = presentation::VisPhase::Idle;
        VisBox.setEnabled(true);
        ResetVisualisation();
        return;
    }
    // Records the size the plug-in was given, so ResizeVisualisation sends only real changes.
    VisGivenSize = VisPanel.Bounds.size();
    VisAddOn.SetPlayState(true);
    CaptureOn = true;
    VisRunning = true;
    VisPhase = presentation::VisPhase::Running;
    VisFeedTimer.start();
    activateWindow();
    VisBox.setEnabled(true);
    if (pmOnTop.checked())
        SetAppTopmost();
}

// The stop sets Stopping, tells the plug-in to quit and polls at once. CaptureOn stays true until
// a poll finds the plug-in free.
void TMainForm::StopVisualisation()
{
    Step("StopVisualisation");
    // a stop asked for after a queued start wins over it
    VisStartQueued = false;
    if (VisPhase != presentation::VisPhase::Running)
        return;
    VisPhase = presentation::VisPhase::Stopping;
    VisBox.setEnabled(false);
    VisRunning = VisIsAvs = VisIsMilkdrop = false;
    VisFeedTimer.stop();
    VisFrame = QImage();
    VisAddOn.Quit();
    VisStopClock.start();
    VisStopPoll();
}

// Runs from the single-shot VisStopTimer. Each busy poll restarts the timer, so polling continues
// until the plug-in is free or the deadline passes. Past the deadline the plug-in is abandoned and
// the stop completes anyway.
void TMainForm::VisStopPoll()
{
    if (VisPhase == presentation::VisPhase::Idle) {
        // a start waiting for a move or size loop to end
        if (!WindowTracking()) {
            VisStopTimer.stop();
            // std::exchange clears the queue before the start, so a start that queues itself again
            // is not lost.
            if (std::exchange(VisStartQueued, false))
                StartVisualisation();
        }
        return;
    }
    if (VisPhase != presentation::VisPhase::Stopping)
        return;
    if (!VisAddOn.IsFree()) {
        if (VisStopClock.elapsed() < presentation::kVisStopDeadlineMs) {
            VisStopTimer.start();
            return;
        }
        Step("AbandonVisualisation");
        VisAddOn.Abandon();
    }
    VisStopTimer.stop();
    VisPhase = presentation::VisPhase::Idle;
    CaptureOn = false;
    VisBox.setEnabled(true);
    if (std::exchange(VisStartQueued, false))
        StartVisualisation();
}

// Falls back to the built-in bars after a failed start and rebuilds the layout for them.
void TMainForm::ResetVisualisation()
{
    Step("ResetVisualisation");
    VisIsAvs = VisIsMilkdrop = false;
    StopVisualisation();
    VisMode = presentation::vmBars;
    SetupSpectrum();
    ShowVisionLayout();
}

void TMainForm::RestartVisualisation()
{
    StartVisualisation();
    UpdateAppTitle();
}

void TMainForm::ResizeVisualisation()
{
    if (!VisRunning || VisPanel.Bounds.size() == VisGivenSize)
        return;
    VisGivenSize = VisPanel.Bounds.size();
    VisAddOn.Resize(VisGivenSize);
}

void TMainForm::UpdateAppTitle()
{
    Step("UpdateAppTitle");
    // the application title is the window's title, which the callers set
    if (VisRunning)
        VisAddOn.SetInfo(presentation::VisSongTitle(CurrentIndex, CurrentTitle));
}

// Called when a stream opens. StartVisPending marks a plug-in mode that has no running plug-in.
// Only the layout is shown, and nothing is left pending, for a built-in mode, a start mode beyond
// normal, vision off, or a window hidden after the first activation. Otherwise a pending plug-in
// starts, or a running one resumes.
void TMainForm::HandOverVisualisation()
{
    StartVisPending = VisMode >= presentation::vmFirstPlugin && !VisRunning;
    if (VisMode < presentation::vmFirstPlugin || StartMode() > smNormal || !pmVision_.checked()
        || (FirstActivationDone && !isVisible())) {
        ShowVisionLayout();
        StartVisPending = false;
    } else if (StartVisPending) {
        StartVisualisation();
    } else if (VisRunning) {
        VisAddOn.SetPlayState(true);
        VisFeedTimer.start();
    }
}

void TMainForm::BindVisualisation()
{
    VisFeedTimer.setInterval(presentation::kVisFeedMs);
    VisStopTimer.setInterval(presentation::kVisFreePollMs);
    VisStopTimer.setSingleShot(true);
    QObject::connect(&VisFeedTimer, &QTimer::timeout, this, [this] { FeedVisualisation(); });
    QObject::connect(&VisStopTimer, &QTimer::timeout, this, [this] { VisStopPoll(); });
    // The notification is queued onto the form's event loop, so ShowVisFrame runs on the form's
    // thread whatever thread calls it.
    VisAddOn.SetFrameNotify([this] { QMetaObject::invokeMethod(this, [this] { ShowVisFrame(); }, Qt::QueuedConnection); });
}

// On each tick it checks the size, reads up to kVisFeedFrames frames of float samples, converts
// them to 16-bit, and passes them on with the channel count and the rate.
void TMainForm::FeedVisualisation()
{
    if (!VisRunning)
        return;
    ResizeVisualisation();
    const std::uint32_t channel = VisChannel();
    audio::ChannelInfo info;
    if (!channel || !audio::ChannelGetInfo(channel, &info) || info.chans == 0)
        return;
    const int chans = std::min<int>(int(info.chans), kMaxFeedChannels);
    std::vector<float> samples(size_t(presentation::kVisFeedFrames) * size_t(chans));
    const audio::DWORD got = audio::ChannelGetData(channel, samples.data(), audio::DWORD(samples.size() * sizeof(float)) | audio::DATA_FLOAT);
    // A return of -1 is the data call's failure value.
    if (got == audio::DWORD(-1))
        return;
    // got is a byte count. It becomes floats, is capped at the buffer, and then becomes whole
    // frames. Example: 4096 bytes with 2 channels give 1024 floats, which is 512 frames.
    const int frames = int(std::min<size_t>(got / sizeof(float), samples.size()) / size_t(chans));
    std::vector<std::int16_t> pcm(size_t(frames) * size_t(chans));
    audio::FloatToS16(samples.data(), pcm.data(), pcm.size());
    VisAddOn.FeedPcm(pcm.data(), frames, chans, int(info.freq));
}

// Takes the newest frame and scales it to the panel unless the sizes already match or the panel is
// empty. Frames that arrive after the stop are dropped.
void TMainForm::ShowVisFrame()
{
    QImage frame = VisAddOn.TakeFrame();
    if (frame.isNull() || !VisRunning)
        return;
    const QSize panel = VisPanel.Bounds.size();
    VisFrame = frame.size() == panel || panel.isEmpty() ? std::move(frame) : frame.scaled(panel);
    if (UiReady && VisPanel.visible())
        ShowPanelPicture(VisFrame);
}

// In layered mode the painter draws the region from VisFrame. Otherwise the picture goes into the
// back buffer at the panel's corner, and only that rectangle is shown.
void TMainForm::ShowPanelPicture(const QImage& picture)
{
    if (LayeredMode) {
        PaintRegion(VisPanel.Bounds, presentation::PartVisualisation);
        return;
    }
    CheckBackBufferStore();
    if (BackBuffer.isNull())
        return;
    // the opaque window paints nothing more: the plug-in or video draws its own panel
    QPainter p(&BackBuffer);
    p.drawImage(VisPanel.Bounds.topLeft(), picture);
    p.end();
    ShowPainted(QRect(VisPanel.Bounds.topLeft(), picture.size()));
}
