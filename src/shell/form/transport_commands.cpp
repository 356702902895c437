// The commands every input path shares: seek, previous, forward, rewind and the volume stepper,
// on the channel's own volume or on the system's output volume.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "engine/output_devices.h"
#include "engine/transport_math.h"
#include "library/play_order.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

void TMainForm::BindPlaybackTimers()
{
    // nothing is open yet: no progress thumb, no A-B marks
    Gauge1.setVisible(false);
    Gauge1_.setVisible(false);
    Gauge2_.setVisible(false);
    StartOutputProbes();
    Timer1.OnTimer = [this] { Timer1Timer(); };
    Timer2.OnTimer = [this] { Timer2Timer(); };
    audio::SystemVolumeOpen();
    SystemVolume.get = [](float* v) { return audio::SystemVolumeGet(v) != 0; };
    SystemVolume.set = [](float v) { return audio::SystemVolumeSet(v) != 0; };
    SystemVolume.toggleMute = [] { return audio::SystemVolumeToggleMute() != 0; };
    pmPlay.OnClick = pmPlay_.OnClick = pmPause_.OnClick = pmPlay___.OnClick = [this](MenuItem* s) { pmPlayClick(s); };
    pmStop.OnClick = pmStop_.OnClick = pmStop__.OnClick = pmStop___.OnClick = [this](MenuItem* s) { pmStopClick(s); };
    pmNext.OnClick = pmNext_.OnClick = pmNext___.OnClick = [this](MenuItem* s) { pmNextClick(s); };
    pmPrev.OnClick = pmPrev_.OnClick = [this](MenuItem* s) { pmPrevClick(s); };
    pmRewind_.OnClick = [this](MenuItem* s) { pmRewind_Click(s); };
    pmForward_.OnClick = [this](MenuItem* s) { pmForward_Click(s); };
    pmVolumeUp_.OnClick = [this](MenuItem* s) { pmVolumeUp_Click(s); };
    pmVolumeDn_.OnClick = [this](MenuItem* s) { pmVolumeDn_Click(s); };
    SetupKeyMenu();
    pmNextLs_.OnClick = [this](MenuItem* s) { pmNextLs_Click(s); };
    pmRandom.OnClick = pmRandom_.OnClick = [this](MenuItem* s) { pmRandomClick(s); };
    pmRepeat.OnClick = [this](MenuItem* s) { pmRepeatClick(s); };
    pmTrackPlay.OnClick = pmTrackPlay_.OnClick = [this](MenuItem* s) { pmTrackPlayClick(s); };
    pmQueue_.OnClick = [this](MenuItem* s) { pmQueue_Click(s); };
    pmMute_.OnClick = [this](MenuItem* s) { pmMute_Click(s); };
    pmPlayEnter_.OnClick = [this](MenuItem* s) { pmPlayEnter_Click(s); };
}

void TMainForm::SeekTo(int tenths)
{
    Position = tenths;
    if (SourceStream)
        audio::ChannelSetPosition(SourceStream,
                                  audio::ChannelSeconds2Bytes(SourceStream, (tenths + CueTrackStart) / 10.0),
                                  audio::POS_BYTE);
    shell::TestTrace(QStringLiteral("Seek %1").arg(tenths));
    if (pmPlay.Tag == 1)
        pmPlayClick(&pmPlay);
    Gauge1.setBounds(library::MarkerLeft(lbProgress.Left(), lbProgress.Width(), tenths, Gauge1.Tag), Gauge1.Top(),
                     Gauge1.Width(), Gauge1.Height());
}

void TMainForm::ChangeVolume(int kind)
{
    if (!Form1)
        return;
    TForm1& o = *Form1;
    const int sel = o.cmbDevice.itemIndex();
    const int type = sel >= 0 && sel < int(OutputTypes.size()) ? OutputTypes[size_t(sel)] : engine::otPulse;
    const int step = o.edVolume.Tag;
    if (engine::UsesLocalVolume(type, o.cbLocalVol.checked(), kind, LocalVolume)) {
        if (kind != engine::vkMute) {
            LocalVolume = engine::StepVolume(LocalVolume, kind, step);
            if (SourceStream)
                audio::ChannelSetAttribute(SourceStream, audio::ATTRIB_VOL, LocalVolume);
            shell::TestTrace(QStringLiteral("Volume channel %1").arg(double(LocalVolume)));
        } else {
            float v = 0;
            if (SourceStream && audio::ChannelGetAttribute(SourceStream, audio::ATTRIB_VOL, &v)) {
                if (v != 0) {
                    audio::ChannelSetAttribute(SourceStream, audio::ATTRIB_VOL, 0);
                    o.cbLocalVol.Tag = 1;
                } else {
                    audio::ChannelSetAttribute(SourceStream, audio::ATTRIB_VOL, LocalVolume);
                    o.cbLocalVol.Tag = 0;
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
    if (SystemVolume.get && SystemVolume.set && SystemVolume.get(&v)) {
        const float to = engine::StepVolume(v, kind, step);
        SystemVolume.set(to);
        shell::TestTrace(QStringLiteral("Volume system %1").arg(double(to)));
    }
}

void TMainForm::pmPrevClick(MenuItem*)
{
    if (ListBusy || GroupingBusy || InPlaceEditing)
        return;
    if (!StreamOpen) {
        pmPlayClick(&pmPlay);
        return;
    }
    const bool atFirst = OrderPos == 0 || (OrderPos == -1 && CurrentIndex == 0);
    if (!atFirst && PlayingItem) {
        pmPrev.Tag = 1;
        pmNextClick(&pmPrev);
        pmPrev.Tag = 0;
    }
}

void TMainForm::pmForward_Click(MenuItem*)
{
    if (!StreamOpen || !Gauge1.visible() || !Form1)
        return;
    SeekTo(engine::ForwardTarget(Position, Form1->edPos.Tag, Gauge1.Tag, Gauge1_.visible(), PointB));
}

void TMainForm::pmRewind_Click(MenuItem*)
{
    if (!StreamOpen || !Gauge1.visible() || !Form1)
        return;
    SeekTo(engine::RewindTarget(Position, Form1->edPos.Tag, Gauge1_.visible(), PointA));
}

void TMainForm::pmVolumeUp_Click(MenuItem*) { ChangeVolume(engine::vkUp); }
void TMainForm::pmVolumeDn_Click(MenuItem*) { ChangeVolume(engine::vkDown); }
