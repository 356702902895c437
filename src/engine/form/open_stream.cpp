// Opening the current entry: the source channel, its route to the output, its length and start;
// the report of a failed open; releasing the channel before a re-open.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "engine/capture_buffer.h"
#include "engine/output_devices.h"
#include "engine/stream_open.h"
#include "library/play_order.h"
#include "library/track_rows.h"
#include "platform/message.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

#include <QFileInfo>

#include <atomic>
#include <cmath>

namespace engine_form {
// Module state the output threads read: the capture switch and the channel the ALSA writer pulls.
std::atomic<bool> CaptureOn{false};
std::atomic<std::uint32_t> AlsaSource{0};
engine::CaptureBuffer Capture;
}  // namespace engine_form

using engine_form::CaptureOn;

namespace {

int typeAt(const std::vector<int>& v, int i) { return i >= 0 && i < int(v.size()) ? v[size_t(i)] : engine::otPulse; }
int deviceAt(const std::vector<int>& v, int i) { return i >= 0 && i < int(v.size()) ? v[size_t(i)] : 0; }

}  // namespace

void TMainForm::OpenStream()
{
    TForm1& o = *Form1;
    PointA = 0;
    PointB = 0;
    Gauge1_.setBounds(0, Gauge1_.Top(), Gauge1_.Width(), Gauge1_.Height());
    Gauge2_.setBounds(0, Gauge2_.Top(), Gauge2_.Width(), Gauge2_.Height());
    const int startPosition = ListMode == library::lmTemporary ? 0 : CueTrackStart;
    CueTrackStart = 0;
    if (CurrentKind != library::fkMidi && MidiFont) {
        audio::MidiFontFree(MidiFont);
        MidiFont = 0;
    }
    QString path = CurrentPath;
    int ok = 1;
    if (CurrentKind == library::fkCueTrack) {
        const engine::CueSpan span = engine::ParseCueSpan(path);
        if (!span.valid) {
            CurrentKind = library::fkAudio;
            ok = 0;
        } else {
            path = span.audioPath;
            CueTrackStart = span.start;
            ok = span.length;
            Gauge1.Tag = ok;
        }
    }
    if (!IsUrl && !QFileInfo(path).isFile())
        ok = 0;
    if (IsUrl && !engine::IsPlayableAddress(path))
        ok = 0;

    const int openType = typeAt(OutputTypes, o.cmbDevice.Tag);
    const int selectedType = typeAt(OutputTypes, o.cmbDevice.itemIndex());
    const bool effects = o.cbVST.checked() || o.cbWadsp.checked();
    std::uint32_t channel = 0;
    if (ok >= 1 && CurrentKind != library::fkVideo) {
        if (CurrentKind == library::fkMidi && !MidiFont) {
            const QString font = engine::FindSoundFont(AppDir + QStringLiteral("plugins/"));
            if (!font.isEmpty()) {
                const std::uint32_t h = audio::MidiFontInit(font.toUtf8().constData(), audio::UNICODE);
                if (h) {
                    const audio::MidiFont f{h, -1, 0};
                    audio::MidiStreamSetFonts(0, &f, 1);
                    MidiFont = h;
                }
            }
        }
        const QString ext = engine::CreationExt(path);
        o.cbDSDNative.setEnabled(false);
        const std::uint32_t routing = engine::RoutingBits(openType, o.cbVST.checked(), o.cbWadsp.checked());
        const QByteArray p8 = path.toUtf8();
        switch (engine::ChooseCreateCall(IsUrl, ext, DtsLoaded, DsdAvailable)) {
        case engine::CreateCall::Url:
            channel = audio::StreamCreateURL(p8.constData(), 0, engine::kUnicode | routing, nullptr, nullptr);
            break;
        case engine::CreateCall::Music:
            channel = audio::MusicLoad(0, p8.constData(), 0, 0, engine::kMusicFlags | routing, 0);
            break;
        case engine::CreateCall::Dts:
            channel = audio::DtsStreamCreateFile(0, p8.constData(), 0, 0, engine::kUnicode | routing);
            break;
        case engine::CreateCall::DtsThenFile:
            channel = audio::DtsStreamCreateFile(0, p8.constData(), 0, 0, engine::kUnicode | routing);
            if (!channel)
                channel = audio::StreamCreateFile(0, p8.constData(), 0, 0, engine::kUnicode | routing);
            break;
        case engine::CreateCall::Dsd: {
            const bool native = o.cbDSDNative.visible() && o.cbDSDNative.checked();
            channel = audio::DsdStreamCreateFile(0, p8.constData(), 0, 0,
                                                 native ? engine::kDsdRawFlags : engine::kUnicode | routing, 0);
            o.cbDSDNative.setEnabled(o.cbDSDNative.Tag == 1);
            break;
        }
        case engine::CreateCall::Nothing:
            break;
        case engine::CreateCall::File:
            channel = audio::StreamCreateFile(0, p8.constData(), 0, 0, engine::kUnicode | routing);
            break;
        }
    }
    if (!channel) {
        OpenError = 1;
        return;
    }
    SourceStream = channel;

    const bool dsdNative = o.cbDSDNative.enabled() && o.cbDSDNative.checked();
    if (dsdNative) {
        pmVision_.setChecked(false);
        pmVision.setVisible(false);
        if (pmEQ.checked() || o.cbEQ.checked()) {
            o.cbEQ.setChecked(false);
            SettingsChanged = true;
        }
        pmEQ.setVisible(false);
    } else {
        pmVision.setVisible(true);
        pmEQ.setVisible(true);
    }
    if (o.cbLocalVol.checked() && selectedType != engine::otJack)
        audio::ChannelSetAttribute(channel, audio::ATTRIB_VOL, o.cbLocalVol.Tag == 1 ? 0.0f : LocalVolume);

    const int tenths = engine::LengthTenths(audio::ChannelBytes2Seconds(channel, audio::ChannelGetLength(channel, audio::POS_BYTE)));
    if (CurrentKind != library::fkCueTrack)
        Gauge1.Tag = tenths;
    Gauge1.setVisible(Gauge1.Tag > 0);

    // The start position is a plain engine seek: a paused player is not resumed by opening.
    if (CueTrackStart + startPosition > 0) {
        Position = startPosition;
        audio::ChannelSetPosition(channel, audio::ChannelSeconds2Bytes(channel, (startPosition + CueTrackStart) / 10.0),
                                  audio::POS_BYTE);
        Gauge1.setBounds(library::MarkerLeft(lbProgress.Left(), lbProgress.Width(), startPosition, Gauge1.Tag),
                         Gauge1.Top(), Gauge1.Width(), Gauge1.Height());
    }
    audio::ChannelInfo info;
    audio::ChannelGetInfo(channel, &info);

    switch (openType) {
    case engine::otJack: {
        if (!AsioReady) {
            OpenError = 4;
            return;
        }
        audio::JackInfo ji;
        audio::JackGetInfo(&ji);
        AsioBufferLength = engine::JackBufferLength(o.edBuffer.Tag, ji.bufpref, ji.bufmin, ji.bufmax, ji.bufgran);
        int n = engine::JackChannelCount(int(ji.outputs), int(info.chans), JackDeviceName);
        if (n < 1)
            n = 2;
        if (effects) {
            if (!MixerStream)
                MixerStream = audio::MixerStreamCreate(audio::DWORD(std::trunc(audio::JackGetRate())), 2, engine::kOutputMixerFlags);
        } else {
            audio::JackSetRate(info.freq);  // a server with a fixed rate keeps its own; the mixer resamples
            if (MixerStream)
                audio::ChannelFree(MixerStream);
            MixerStream = audio::MixerStreamCreate(audio::DWORD(std::trunc(audio::JackGetRate())), audio::DWORD(n),
                                                   engine::kOutputMixerFlags);
        }
        audio::MixerStreamAddChannel(MixerStream, channel, engine::kAddToMixerFlags);
        audio::JackChannelEnable(0, 0, &TMainForm::AsioProc, reinterpret_cast<void*>(std::uintptr_t(MixerStream)));
        for (int i = 1; i < n; ++i)
            audio::JackChannelJoin(0, audio::DWORD(i), 0);
        audio::JackChannelSetFormat(0, 0, audio::JACK_FORMAT_FLOAT);
        if (!audio::JackStart(AsioBufferLength, 0)) {
            OpenError = 4;
            return;
        }
        break;
    }
    case engine::otAlsa: {
        const engine::AlsaSetup a = engine::AlsaBuffer(o.edBuffer.Tag, o.cbExclusive.checked());
        const int device = deviceAt(OutputDevices, o.cmbDevice.itemIndex());
        auto init = [&](audio::DWORD rate) {
            if (WasapiReady)
                audio::AlsaFree();
            engine_form::AlsaSource = 0;
            WasapiReady = audio::AlsaInit(device, rate, 0, a.flags, a.buffer, a.period, &TMainForm::WasapiProc, nullptr);
            if (WasapiReady) {
                audio::AlsaInfo ai;
                audio::AlsaGetInfo(&ai);
                if (MixerStream)
                    audio::ChannelFree(MixerStream);
                MixerStream = audio::MixerStreamCreate(ai.freq, ai.chans ? ai.chans : 2, engine::kOutputMixerFlags);
            }
        };
        if (!effects)
            init(info.freq);
        else if (!MixerStream)
            init(0);
        if (!WasapiReady) {
            OpenError = 6;
            return;
        }
        audio::MixerStreamAddChannel(MixerStream, channel, engine::kAddToMixerFlags);
        engine_form::AlsaSource = MixerStream;
        if (!audio::AlsaStart()) {
            OpenError = 5;
            return;
        }
        break;
    }
    default:
        if (OutputInitFailed) {
            OpenError = 2;  // the chosen sink is not there: say so rather than play unheard
            return;
        }
        if (effects || (MixerAvailable && DShowChannel)) {
            audio::MixerStreamAddChannel(MixerStream, channel, engine::kAddToMixerFlags);
            if (!audio::ChannelPlay(MixerStream, 0)) {
                OpenError = 2;
                return;
            }
        } else if (!audio::ChannelPlay(channel, 0)) {
            OpenError = 2;
            return;
        }
        break;
    }

    ShowTimeInMini();
    AudioStreamOpen = true;
    CaptureOn = selectedType == engine::otJack || selectedType == engine::otAlsa || VisMode >= 3;
    if (!pmMini_.checked() && (pmVision_.checked() || !(o.cbList.checked() || o.cbWin10.checked())))
        ShowVisionLayout();
}

void TMainForm::ReportPlayError()
{
    if (SourceStream) {
        audio::ChannelFree(SourceStream);
        SourceStream = 0;
    }
    if (PlayStarted)
        ShowStoppedState();
    else
        setWindowTitle(lbAbout.Caption);
    ShowMainWindow();
    const engine::OpenErrorText m = engine::OpenErrorMessage(OpenError, CurrentTitle, IsSimplifiedChinese, IsTraditionalChinese);
    shell::TestTrace(QStringLiteral("Message ") + m.caption + QStringLiteral(": ") + m.text);
    platform::ShowMessage(m.text, m.caption, platform::MB_OK);
    OpenError = 0;
    if (ListMode == library::lmTemporary)
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TMainForm::FreePlayingChannel()
{
    StreamOpen = false;
    CaptureOn = false;
    const int type = typeAt(OutputTypes, Form1 ? Form1->cmbDevice.Tag : -1);
    if (type == engine::otJack)
        audio::JackStop();
    else if (type == engine::otAlsa)
        audio::AlsaStop(1);
    if (MixerStream && SourceStream)
        audio::MixerChannelRemove(SourceStream);
    DShowChannel = false;
    if (SourceStream)
        audio::ChannelFree(SourceStream);
    SourceStream = 0;
    if (Form1) {
        TForm1& o = *Form1;
        o.cmbDevice.setEnabled(true);
        o.cbVST.setEnabled(o.VSTList.Count() > 0);
        o.cbWadsp.setEnabled(o.DSPList.Count() > 0);
    }
}
