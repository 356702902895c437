// Opening the current entry: the source channel, its route to the output, its length and start;
// the report of a failed open; releasing the channel before a re-open.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "engine/capture_buffer.h"
#include "engine/form/early_sound.h"
#include "engine/form/output_routes.h"
#include "engine/stream_open.h"
#include "library/play_order.h"
#include "library/track_rows.h"
#include "presentation/spectrum.h"
#include "platform/background_task.h"
#include "platform/message.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

#include <QFileInfo>

#include <atomic>

namespace engine_form {
// Module state the output threads read: the capture switch and the channel the ALSA writer pulls.
std::atomic<bool> CaptureOn{false};
std::atomic<std::uint32_t> AlsaSource{0};
engine::CaptureBuffer Capture;

bool CaptureWanted(const TMainForm& f)
{
    const int selected = f.Form1 ? f.Form1->cmbDevice.itemIndex() : -1;
    return RouteOf(ItemType(f, selected)).kind.viaMixer || f.VisMode >= presentation::vmFirstPlugin;
}
}  // namespace engine_form

using engine_form::CaptureOn;

void TMainForm::OpenStream(std::function<void()> then)
{
    TForm1& o = *Form1;
    ClearABPoints();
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
            SetTrackLength(ok);
        }
    }
    if (!IsUrl && !QFileInfo(path).isFile())
        ok = 0;
    if (IsUrl && !engine::IsPlayableAddress(path))
        ok = 0;

    const int openType = engine_form::ItemType(*this, o.OpenOutputItem());
    const engine_form::OutputRoute& route = engine_form::RouteOf(openType);
    const std::uint32_t routing = engine::RoutingBits(route.kind.viaMixer, o.cbVST.checked(), o.cbWadsp.checked());

    // An address connects off the window's thread: the window, its keys and Stop stay live while it
    // waits, and the open goes on here when it answers (or is abandoned for a later one).
    if (IsUrl && ok >= 1 && CurrentKind != library::fkVideo) {
        o.cbDSDNative.setEnabled(false);
        const quint64 serial = ++ConnectSerial;
        const QByteArray p8 = path.toUtf8();
        const engine::CreateFlags flags{engine::kUnicode | routing, engine::kMusicFlags | routing, engine::kUnicode | routing};
        const audio::QWORD ticket = audio::URLOpenTicket();
        platform::RunInBackground<std::uint32_t>(
            [p8, flags, ticket] {
                audio::UseURLOpenTicket(ticket);
                return engine::CreateChannel(engine::CreateCall::Url, p8, flags);
            },
            this,
            [this, serial, routing, startPosition, path, then = std::move(then)](std::uint32_t channel) mutable {
                if (serial != ConnectSerial) {  // abandoned: a later open, Stop or the close came first
                    if (channel)
                        audio::StreamFree(channel);
                    return;
                }
                const TForm1& f = *Form1;
                const engine_form::OutputRoute& now = engine_form::RouteOf(engine_form::ItemType(*this, f.OpenOutputItem()));
                if (channel && engine::RoutingBits(now.kind.viaMixer, f.cbVST.checked(), f.cbWadsp.checked()) != routing) {
                    // the output changed while it connected: the channel is made for the new one
                    audio::StreamFree(channel);
                    CueTrackStart = startPosition;
                    OpenStream(std::move(then));
                    return;
                }
                // an address the audio decoders cannot play may still be one for the video add-on
                if (!channel && DShowReady && (CurrentKind == library::fkUnknown || CurrentKind == library::fkDShow))
                    channel = OpenVideoChannel(path);
                OpenStreamWith(channel, startPosition);
                then();
            });
        return;
    }

    std::uint32_t channel = 0;
    const auto createAudio = [&] {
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
            const QByteArray p8 = path.toUtf8();
            const engine::CreateCall call = engine::ChooseCreateCall(IsUrl, ext, DtsLoaded, DsdAvailable);
            const bool dsdNative = call == engine::CreateCall::Dsd && o.cbDSDNative.visible() && o.cbDSDNative.checked();
            channel = engine_form::AdoptEarlyChannel(path, call, engine::kUnicode | routing);
            if (channel)
                shell::TestTrace(QStringLiteral("Adopt ") + path);
            else
                channel = engine::CreateChannel(call, p8, {engine::kUnicode | routing, engine::kMusicFlags | routing,
                                                           dsdNative ? engine::kDsdRawFlags : engine::kUnicode | routing});
            if (call == engine::CreateCall::Dsd)
                o.cbDSDNative.setEnabled(o.DsdNativeOffered());
        }
    };
    createAudio();
    if (!channel && ok >= 1 && DShowReady && (CurrentKind == library::fkUnknown || CurrentKind == library::fkDShow || CurrentKind == library::fkVideo)) {
        channel = OpenVideoChannel(path);
        if (!channel && CurrentKind != library::fkUnknown) {  // the add-on cannot open it: once more as audio
            CurrentKind = library::fkAudio;
            createAudio();
        }
    }
    OpenStreamWith(channel, startPosition);
    then();
}

void TMainForm::AbandonConnect()
{
    if (!Connecting)
        return;
    ++ConnectSerial;
    audio::AbortURLOpens();
    Connecting = false;
    shell::TestTrace(QStringLiteral("ConnectAbandoned ") + CurrentPath);
}

void TMainForm::OpenStreamWith(std::uint32_t channel, int startPosition)
{
    TForm1& o = *Form1;
    if (!channel) {
        OpenError = engine::oeNoChannel;
        return;
    }
    SourceStream = channel;
    const engine_form::OutputRoute& route = engine_form::RouteOf(engine_form::ItemType(*this, o.OpenOutputItem()));
    const engine_form::OutputRoute& selected = engine_form::RouteOf(engine_form::ItemType(*this, o.cmbDevice.itemIndex()));
    const bool effects = o.cbVST.checked() || o.cbWadsp.checked();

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
    if (o.cbLocalVol.checked() && selected.localVolume)
        audio::ChannelSetAttribute(channel, audio::ATTRIB_VOL, o.LocalMuted() ? 0.0f : LocalVolume);

    const int tenths = engine::LengthTenths(audio::ChannelBytes2Seconds(channel, audio::ChannelGetLength(channel, audio::POS_BYTE)));
    if (CurrentKind != library::fkCueTrack)
        SetTrackLength(tenths);
    Gauge1.setVisible(TrackLength() > 0);

    // The start position is a plain engine seek: a paused player is not resumed by opening.
    if (CueTrackStart + startPosition > 0) {
        Position = startPosition;
        audio::ChannelSetPosition(channel, audio::ChannelSeconds2Bytes(channel, (startPosition + CueTrackStart) / 10.0),
                                  audio::POS_BYTE);
        Gauge1.setBounds(library::MarkerLeft(lbProgress.Left(), lbProgress.Width(), startPosition, TrackLength()),
                         Gauge1.Top(), Gauge1.Width(), Gauge1.Height());
    }
    audio::ChannelInfo info;
    audio::ChannelGetInfo(channel, &info);
    if (o.cbEQ.checked())
        ApplyEqualizer();

    if (const int error = route.open(*this, channel, info, effects)) {
        OpenError = error;
        return;
    }
    // an effect that ran before the output was stopped starts again
    if (!o.EffectsStarted() && o.AnyPluginRunning())
        o.btnStartClick(this);

    ShowTimeInMini();
    if (VideoMode) {
        ShowVideoLayout();
        return;
    }
    AudioStreamOpen = true;
    CaptureOn = engine_form::CaptureWanted(*this);
    if (!pmMini_.checked() && (pmVision_.checked() || !(o.cbList.checked() || o.cbWin10.checked())))
        HandOverVisualisation();
}

void TMainForm::ReportPlayError()
{
    if (SourceStream) {
        ForgetEqualiserEffects();
        audio::ChannelFree(SourceStream);
        SourceStream = 0;
    }
    // a first open that fails at start still brings back the all-in-one style the last session ended in
    if (!UiReady && !pmWin8.checked() && Form1)
        RestoreSetAsideStyle();
    if (PlayStarted)
        ShowStoppedState();
    else
        setWindowTitle(lbAbout.Caption);
    ShowMainWindow();
    // an output failing in place of the chosen one that is not there: the chosen one is what is missing
    engine::OpenErrorText m = UnavailableOutput && OpenError != engine::oeNoChannel
                                  ? engine::UnavailableOutputMessage(UnavailableOutput->type)
                                  : engine::OpenErrorMessage(OpenError, CurrentTitle, UiLang);
    if (!OpenErrorDetail.isEmpty())
        m.text += QStringLiteral("\n\n") + OpenErrorDetail;
    shell::TestTrace(QStringLiteral("Message ") + m.caption + QStringLiteral(": ") + m.text);
    platform::ShowMessage(m.text, m.caption, platform::MB_OK);
    OpenError = engine::oeNone;
    OpenErrorDetail.clear();
    if (ListMode == library::lmTemporary) {
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    } else if (UiReady && MListPanel.visible() && pnList.visible()) {
        FocusedList = &MList;
        PlaylistsFocused = false;
    }
}

void TMainForm::RestoreSetAsideStyle()
{
    TForm1& d = *Form1;
    if (TForm1::StyleChosen(d.cbDoubanFm) && !d.cbDoubanFm.checked()) {
        d.cbDoubanFm.setChecked(true);
        ApplyDoubanFmMode();
    } else if (TForm1::StyleChosen(d.cbAirplay) && !d.cbAirplay.checked()) {
        d.cbAirplay.setChecked(true);
        ApplyAirplayMode();
    } else if (TForm1::StyleChosen(d.cbWin10) && !d.cbWin10.checked()) {
        d.cbWin10.setChecked(true);
        ApplyWin10Mode();
    }
}

void TMainForm::FreePlayingChannel()
{
    StreamOpen = false;
    CaptureOn = false;
    if (const auto stop = engine_form::OpenRoute(*this).stop)
        stop();
    if (MixerStream && SourceStream)
        audio::MixerChannelRemove(SourceStream);
    DShowChannel = false;
    ForgetEqualiserEffects();
    if (SourceStream)
        audio::ChannelFree(SourceStream);
    SourceStream = 0;
    if (Form1) {
        TForm1& o = *Form1;
        o.cmbDevice.setEnabled(true);
        o.cbVST.setEnabled(o.VSTList.Count() > 0);
        o.cbWadsp.setEnabled(o.DSPList.Count() > 0);
        const bool effects = o.cbVST.enabled() || o.cbWadsp.enabled();
        o.btnConfig.setEnabled(effects);
        o.btnStart.setEnabled(effects);
        o.btnStop.setEnabled(effects);
    }
}
