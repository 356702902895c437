// The transport commands every input path shares: play and pause, stop, next, previous, seek,
// forward, rewind, the volume stepper (on the channel's own volume or the system's) and mute.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "engine/form/output_routes.h"
#include "engine/output_devices.h"
#include "engine/transport_math.h"
#include "platform/mpris.h"
#include "library/play_order.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

// Each group of menu items shares one handler, so every copy of a command runs the same code. The
// handlers get the clicked item as sender, and PlayPause and pmStopClick act on which item it is.
void TMainForm::BindTransportCommands()
{
    pmPlay.OnClick = pmPlay_.OnClick = pmPause_.OnClick = pmPlay___.OnClick = [this](MenuItem* s) { pmPlayClick(s); };
    pmStop.OnClick = pmStop_.OnClick = pmStop__.OnClick = pmStop___.OnClick = [this](MenuItem* s) { pmStopClick(s); };
    pmNext.OnClick = pmNext_.OnClick = pmNext___.OnClick = [this](MenuItem* s) { pmNextClick(s); };
    pmPrev.OnClick = pmPrev_.OnClick = [this](MenuItem* s) { pmPrevClick(s); };
    pmRewind_.OnClick = [this](MenuItem* s) { pmRewind_Click(s); };
    pmForward_.OnClick = [this](MenuItem* s) { pmForward_Click(s); };
    pmVolumeUp_.OnClick = [this](MenuItem* s) { pmVolumeUp_Click(s); };
    pmVolumeDn_.OnClick = [this](MenuItem* s) { pmVolumeDn_Click(s); };
    pmSetPos1_.OnClick = [this](MenuItem* s) { pmSetPos1_Click(s); };
    pmSetPos2_.OnClick = [this](MenuItem* s) { pmSetPos2_Click(s); };
    pmMute_.OnClick = [this](MenuItem* s) { pmMute_Click(s); };
}

void TMainForm::pmPlayClick(MenuItem* sender)
{
    Step("pmPlayClick");
    // DisarmOnManualCommand runs only when PlayPause reports that it acted.
    if (PlayPause(sender))
        DisarmOnManualCommand();
}

// Returns false when nothing was done: while the list is busy or being edited, while connecting,
// or with no stream open and no entry chosen. An empty list with nothing open offers the add
// command and also returns false.
bool TMainForm::PlayPause(MenuItem* sender)
{
    if (ListBusy || InPlaceEditing)
        return false;
    if (!StreamOpen && MList.Count() == 0) {
        pmAddClick(nullptr);
        return false;
    }
    // NextIndex of -1 means no entry is chosen to play, so a closed stream has nothing to start.
    if (Connecting || (!StreamOpen && NextIndex == -1))
        return false;
    if (StreamOpen) {
        const engine_form::OutputRoute& route = engine_form::OpenRoute(*this);
        const bool effects = Form1 && (Form1->cbVST.checked() || Form1->cbWadsp.checked());
        // A route with its own resume or pause is used first. Otherwise the mixer stream is played
        // or paused when VST or Wadsp is checked, or when DShowChannel is set and the mixer is
        // available. In every other case it is the source stream.
        const std::uint32_t channel = effects || (DShowChannel && MixerAvailable) ? MixerStream : SourceStream;
        if (IsPaused()) {
            if (route.resume)
                route.resume();
            else
                audio::ChannelPlay(channel, 0);
            SetPaused(false);
            // Resuming also ends a radio pause if one is recorded.
            if (RadioPaused())
                ClearRadioPause();
            shell::TestTrace(QStringLiteral("Resume"));
        } else {
            if (route.pause)
                route.pause();
            else
                audio::ChannelPause(channel);
            SetPaused(true);
            lbMove.ShowHint = false;
            shell::TestTrace(QStringLiteral("Pause"));
        }
        UpdatePlayButton();
    } else if (sender != &pmPause_) {
        PlaySelected();
    }
    return true;
}

void TMainForm::pmStopClick(MenuItem* sender)
{
    if (!MList.visible() || ListBusy)
        return;
    // Connecting is tested before StreamOpen, so stopping during a connect touches no stream.
    if (Connecting) {  // the address is given up: its answer, when it comes, is dropped
        AbandonConnect();
        ShowStoppedState();
        DisarmOnManualCommand();
        return;
    }
    if (StreamOpen) {
        StreamOpen = false;
        StopStream();
        // In random order with no playing item, the play order is reset from position -1.
        if (!PlayingItem && MList.Count() > 0 && pmRandom.checked()) {
            OrderPos = -1;
            library::ResetPlayOrder(*this, *this);
        }
        ShowStoppedState();
    } else if (!sender && NextIndex != -1) {
        PlaySelected();
    }
    DisarmOnManualCommand();
}

void TMainForm::pmNextClick(MenuItem* sender)
{
    if (ListBusy || GroupingBusy || InPlaceEditing)
        return;
    if (!StreamOpen) {
        pmPlayClick(sender);
        return;
    }
    StepTrack(false);
}

// Stops the current stream and clears the pause flag first, so a track reached from pause does not
// start marked paused. Player picks the next or previous entry by the current play modes, and
// AdvanceAfterTrack opens it.
void TMainForm::StepTrack(bool back)
{
    StreamOpen = false;
    StopStream();
    SetPaused(false);
    AdvanceAfterTrack(back ? Player::Previous(PlayModesSet(), *this) : Player::Next(PlayModesSet(), *this));
    UpdatePlayButton();
}

void TMainForm::pmMute_Click(MenuItem*) { ChangeVolume(0); }

bool TMainForm::LocalMuted() const { return Form1 && Form1->LocalMuted(); }
void TMainForm::SetLocalMuted(bool muted)
{
    if (Form1)
        Form1->SetLocalMuted(muted);
}

// The position is in tenths of a second. Position is set before the channel is moved. The source
// channel is moved by a byte offset converted from seconds, and media controls get the same point
// in microseconds.
void TMainForm::SeekTo(int tenths)
{
    Position = tenths;
    WakePositionTicker();
    if (ProgressHover) {
        RefreshProgressHint();
        ShowHintAtCursor();
    }
    if (SourceStream)
        audio::ChannelSetPosition(SourceStream, audio::ChannelSeconds2Bytes(SourceStream, TrackSeconds(tenths)),
                                  audio::POS_BYTE);
    shell::TestTrace(QStringLiteral("Seek %1").arg(tenths));
    if (MediaControls)
        MediaControls->seeked(tenths * platform::kMicrosPerTenth);
    // A seek while paused resumes through pmPlayClick, which also runs DisarmOnManualCommand.
    if (IsPaused())
        pmPlayClick(&pmPlay);
    // The progress marker is placed for the new position at once, without waiting for the position
    // ticker.
    Gauge1.setBounds(library::MarkerLeft(lbProgress.Left(), lbProgress.Width(), tenths, TrackLength()), Gauge1.Top(),
                     Gauge1.Width(), Gauge1.Height());
}

// Form1 must be set; ChangeVolume checks it first. A device index outside OutputTypes, such as -1
// with nothing selected, counts as a Pulse output.
bool TMainForm::VolumeTargetIsLocal(int kind) const
{
    const TForm1& o = *Form1;
    const int sel = o.cmbDevice.itemIndex();
    const int type = sel >= 0 && sel < int(OutputTypes.size()) ? OutputTypes[size_t(sel)] : engine::otPulse;
    return engine::UsesLocalVolume(engine_form::RouteOf(type).localVolume, Options.ownVolume, kind, LocalVolume);
}

// kind is up, down or mute. The local target steps LocalVolume and writes it to the source
// channel. The system target goes through the SystemVolume callbacks, and does nothing when they
// are unbound.
void TMainForm::ChangeVolume(int kind)
{
    if (!Form1)
        return;
    const int step = Options.volumeStep;
    if (VolumeTargetIsLocal(kind)) {
        if (kind != engine::vkMute) {
            LocalVolume = engine::StepVolume(LocalVolume, kind, step);
            SettingsChanged = true;  // the channel's volume is stored
            if (SourceStream)
                audio::ChannelSetAttribute(SourceStream, audio::ATTRIB_VOL, LocalVolume);
            shell::TestTrace(QStringLiteral("Volume channel %1").arg(double(LocalVolume)));
            MediaStateChanged();
        } else {
            // Mute toggles on the channel's actual volume: nonzero becomes 0, and 0 is set back to
            // LocalVolume. LocalVolume itself is kept, so unmuting returns to the stored level.
            // With no source stream, nothing changes.
            float v = 0;
            if (SourceStream && audio::ChannelGetAttribute(SourceStream, audio::ATTRIB_VOL, &v)) {
                if (v != 0) {
                    audio::ChannelSetAttribute(SourceStream, audio::ATTRIB_VOL, 0);
                    SetLocalMuted(true);
                } else {
                    audio::ChannelSetAttribute(SourceStream, audio::ATTRIB_VOL, LocalVolume);
                    SetLocalMuted(false);
                }
            }
        }
        return;
    }
    if (kind == engine::vkMute) {
        if (SystemVolume.toggleMute)
            SystemVolume.toggleMute();
        return;
    }
    float v = 0;
    // The step starts from the system's current level, so changes made elsewhere are kept. If get
    // fails, nothing is set.
    if (SystemVolume.get && SystemVolume.set && SystemVolume.get(&v)) {
        const float to = engine::StepVolume(v, kind, step);
        SystemVolume.set(to);
        shell::TestTrace(QStringLiteral("Volume system %1").arg(double(to)));
        MediaStateChanged();
    }
}

void TMainForm::pmPrevClick(MenuItem*)
{
    if (ListBusy || GroupingBusy || InPlaceEditing)
        return;
    // With nothing open, previous acts as play from the main play item.
    if (!StreamOpen) {
        pmPlayClick(&pmPlay);
        return;
    }
    if (!CanStepBack())
        return;
    // The flag holds only for the duration of StepTrack.
    SteppingBack = true;  // an entry that fails goes on backwards
    StepTrack(true);
    SteppingBack = false;
}

void TMainForm::pmForward_Click(MenuItem*)
{
    if (!StreamOpen || !Gauge1.visible() || !Form1)
        return;
    // A visible Gauge1_ marks the A-B loop as on, so the target is bounded by PointB only while
    // the loop is shown.
    SeekTo(engine::ForwardTarget(Position, Options.seekStep, TrackLength(), Gauge1_.visible(), PointB));
}

void TMainForm::pmRewind_Click(MenuItem*)
{
    if (!StreamOpen || !Gauge1.visible() || !Form1)
        return;
    SeekTo(engine::RewindTarget(Position, Options.seekStep, Gauge1_.visible(), PointA));
}

void TMainForm::pmVolumeUp_Click(MenuItem*) { ChangeVolume(engine::vkUp); }
void TMainForm::pmVolumeDn_Click(MenuItem*) { ChangeVolume(engine::vkDown); }

void TMainForm::pmSetPos1_Click(MenuItem*)
{
    // the point is where the user hears the track, not where the once-a-second display stands
    if (!StreamOpen)
        return;
    // SetPointA runs with a stream open. Placing Gauge1_ now means pmSetPos2_Click only needs to
    // show it.
    SetPointA(HeardPosition());
    Gauge1_.setBounds(library::MarkerLeft(lbProgress.Left(), lbProgress.Width(), PointA, TrackLength()), Gauge1_.Top(),
                      Gauge1_.Width(), Gauge1_.Height());
    // the loop is armed only once B is set
    Gauge1_.setVisible(false);
    Gauge2_.setVisible(false);
    shell::TestTrace(QStringLiteral("Point A %1").arg(PointA));
}

void TMainForm::pmSetPos2_Click(MenuItem*)
{
    // SetPointB can refuse the point, and then neither marker changes.
    if (!StreamOpen || !SetPointB(HeardPosition()))
        return;
    Gauge2_.setBounds(library::MarkerLeft(lbProgress.Left(), lbProgress.Width(), PointB, TrackLength()), Gauge2_.Top(),
                      Gauge2_.Width(), Gauge2_.Height());
    // Loop markers show only while the progress marker does. Gauge1_'s visibility is the loop flag
    // that forward, rewind and UpdatePositionMarkers read.
    Gauge1_.setVisible(Gauge1.visible());
    Gauge2_.setVisible(Gauge1.visible());
    shell::TestTrace(QStringLiteral("Point B %1").arg(PointB));
    WakePositionTicker();
    RedrawAll();
}

// Moves the progress marker to Position and, while the loop shows, both loop markers to A and B,
// all scaled to the progress label's width.
void TMainForm::UpdatePositionMarkers()
{
    if (!StreamOpen || !Gauge1.visible())
        return;
    const int left = lbProgress.Left(), width = lbProgress.Width(), length = TrackLength();
    auto place = [&](Label& marker, int at) {
        marker.setBounds(library::MarkerLeft(left, width, at, length), marker.Top(), marker.Width(), marker.Height());
    };
    place(Gauge1, Position);
    if (Gauge1_.visible()) {
        place(Gauge1_, PointA);
        place(Gauge2_, PointB);
    }
}
