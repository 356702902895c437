// The commands every input path shares: seek, previous, forward, rewind and the volume stepper,
// on the channel's own volume or on the system's output volume.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "engine/output_devices.h"
#include "engine/transport_math.h"
#include "library/play_order.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

// Runs a sound-server tool with fixed arguments (no shell) and a time limit.
bool runTool(const QString& program, const QStringList& args, QString* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(1500)) {
        p.kill();
        p.waitForFinished(200);
        return false;
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool firstPercent(const QString& text, float* v)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+)%")).match(text);
    if (!m.hasMatch())
        return false;
    *v = m.captured(1).toFloat() / 100.0f;
    return true;
}

// The default PulseAudio sink, else the ALSA "Master" control.
bool systemVolumeGet(float* v)
{
    QString out;
    if (runTool(QStringLiteral("pactl"), {QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")}, &out)
        && firstPercent(out, v))
        return true;
    return runTool(QStringLiteral("amixer"), {QStringLiteral("-M"), QStringLiteral("get"), QStringLiteral("Master")}, &out)
           && firstPercent(out, v);
}

bool systemVolumeSet(float v)
{
    const QString pct = QString::number(int(std::lround(v * 100))) + u'%';
    return runTool(QStringLiteral("pactl"), {QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), pct})
           || runTool(QStringLiteral("amixer"), {QStringLiteral("-q"), QStringLiteral("-M"), QStringLiteral("set"),
                                                 QStringLiteral("Master"), pct});
}

bool systemMuteToggle()
{
    return runTool(QStringLiteral("pactl"), {QStringLiteral("set-sink-mute"), QStringLiteral("@DEFAULT_SINK@"),
                                             QStringLiteral("toggle")})
           || runTool(QStringLiteral("amixer"), {QStringLiteral("-q"), QStringLiteral("set"), QStringLiteral("Master"),
                                                 QStringLiteral("toggle")});
}

}  // namespace

void TMainForm::BindPlaybackTimers()
{
    // nothing is open yet: no progress thumb, no A-B marks
    Gauge1.setVisible(false);
    Gauge1_.setVisible(false);
    Gauge2_.setVisible(false);
    StartOutputProbes();
    Timer1.OnTimer = [this] { Timer1Timer(); };
    Timer2.OnTimer = [this] { Timer2Timer(); };
    SystemVolume.get = systemVolumeGet;
    SystemVolume.set = systemVolumeSet;
    SystemVolume.toggleMute = systemMuteToggle;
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
    if (ProgressHover) {
        RefreshProgressHint();
        ShowHintAtCursor();
    }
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
        SteppingBack = true;  // the order clears the Prev tag; an entry that fails goes on backwards
        pmNextClick(&pmPrev);
        SteppingBack = false;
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

void TMainForm::pmSetPos1_Click(MenuItem*)
{
    if (!library::SetPointA(*this, Position))
        return;
    Gauge1_.setBounds(Gauge1.Left(), Gauge1_.Top(), Gauge1_.Width(), Gauge1_.Height());
    // the loop is armed only once B is set
    Gauge1_.setVisible(false);
    Gauge2_.setVisible(false);
    shell::TestTrace(QStringLiteral("Point A %1").arg(PointA));
}

void TMainForm::pmSetPos2_Click(MenuItem*)
{
    if (!library::SetPointB(*this, Position))
        return;
    Gauge2_.setBounds(Gauge1.Left(), Gauge2_.Top(), Gauge2_.Width(), Gauge2_.Height());
    Gauge1_.setVisible(Gauge1.visible());
    Gauge2_.setVisible(Gauge1.visible());
    shell::TestTrace(QStringLiteral("Point B %1").arg(PointB));
    RedrawAll();
}

void TMainForm::UpdatePositionMarkers()
{
    if (!StreamOpen || !Gauge1.visible())
        return;
    const int left = lbProgress.Left(), width = lbProgress.Width(), length = Gauge1.Tag;
    auto place = [&](Label& marker, int at) {
        marker.setBounds(library::MarkerLeft(left, width, at, length), marker.Top(), marker.Width(), marker.Height());
    };
    place(Gauge1, Position);
    if (Gauge1_.visible()) {
        place(Gauge1_, PointA);
        place(Gauge2_, PointB);
    }
}
