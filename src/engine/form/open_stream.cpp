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
#include "platform/file_name.h"
#include "platform/message.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace engine_form {
namespace {

// How long the window waits for a local file's channel before it goes on and takes the answer when
// it comes: an ordinary file opens in a few milliseconds, so it starts without a trip through the
// event loop, and a file that probes for seconds holds the window no longer than this.
constexpr int kLocalOpenWaitMs = 50;

// Makes the channel (make()) on a pool thread and waits kLocalOpenWaitMs for it: the channel when it came in
// time, else nullopt, and later(channel) runs from the event loop when it comes (unless context is
// gone first; the channel is then freed).
std::optional<std::uint32_t> OpenFileWithin(std::function<std::uint32_t()> make, QObject* context,
                                            std::function<void(std::uint32_t)> later)
{
    struct Job {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        std::uint32_t channel = 0;
        bool taken = false;  // the window's thread only: the wait took the channel
    };
    auto job = std::make_shared<Job>();
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([job, make = std::move(make), guard, later = std::move(later)] {
        const std::uint32_t channel = make();
        {
            std::lock_guard<std::mutex> g(job->lock);
            job->channel = channel;
            job->done = true;
        }
        job->finished.notify_all();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [job, guard, later] {
                if (job->taken)
                    return;
                if (guard)
                    later(job->channel);
                else if (job->channel)
                    audio::ChannelFree(job->channel);
            },
            Qt::QueuedConnection);
    });
    std::unique_lock<std::mutex> g(job->lock);
    if (!job->finished.wait_for(g, std::chrono::milliseconds(kLocalOpenWaitMs), [&job] { return job->done; }))
        return std::nullopt;
    job->taken = true;
    return job->channel;
}

}  // namespace

// Module state the output threads read: the capture switch and the channel the ALSA writer pulls.
std::atomic<bool> CaptureOn{false};
std::atomic<std::uint32_t> AlsaSource{0};
engine::CaptureBuffer Capture;

bool CaptureWanted(const TMainForm& f)
{
    const int selected = Form1 ? Form1->cmbDevice.itemIndex() : -1;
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
    CueStartUnits = 0;
    CueEndUnits = -1;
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
            CueStartUnits = span.startUnits;
            CueEndUnits = span.endUnits;
            ok = span.length;
            SetTrackLength(ok);
        }
    }
    // the next track of the file plays on in the channel kept from the one that ended
    if (Held.channel && CurrentIndex == Held.row && CurrentKind == library::fkCueTrack && ok >= 1 && path == Held.file
        && CueStartUnits == Held.endUnits) {
        const std::uint32_t channel = Held.channel;
        EqFxHandles = Held.eq;
        Held = {};
        shell::TestTrace(QStringLiteral("PlaysOn ") + CurrentPath);
        OpenStreamWith(channel, 0, true);
        then();
        return;
    }
    if (!IsUrl && !platform::IsRegularFile(path))
        ok = 0;
    if (IsUrl && !engine::IsPlayableAddress(path))
        ok = 0;

    const int openType = engine_form::ItemType(*this, OpenOutputItem);
    const engine_form::OutputRoute& route = engine_form::RouteOf(openType);
    const std::uint32_t routing = engine::RoutingBits(route.kind.viaMixer, o.cbVST.checked(), o.cbWadsp.checked());

    // The channel is made off the window's thread: an address connects there, and a local file that
    // takes long to probe (hundreds of megabytes without a frame) leaves the window live. The open
    // goes on in answer(), at once when the file answered within the window's short wait, else when
    // its answer comes (Connecting meanwhile), or never when it was abandoned for a later one.
    const bool wantAudio = ok >= 1 && CurrentKind != library::fkVideo;
    const quint64 serial = ++ConnectSerial;
    // startedThere: the early start's channel, already started where this open starts it
    auto answer = [this, serial, routing, startPosition, path, wantAudio,
                   ok](std::uint32_t channel, engine::CreateCall call, std::function<void()> then, bool startedThere) {
        if (serial != ConnectSerial) {  // abandoned: a later open, Stop or the close came first
            if (channel)
                audio::ChannelFree(channel);
            return;
        }
        TForm1& f = *Form1;
        const engine_form::OutputRoute& now = engine_form::RouteOf(engine_form::ItemType(*this, OpenOutputItem));
        if (channel && engine::RoutingBits(now.kind.viaMixer, f.cbVST.checked(), f.cbWadsp.checked()) != routing) {
            // the output changed while it opened: the channel is made for the new one
            audio::ChannelFree(channel);
            CueTrackStart = startPosition;
            OpenStream(std::move(then));
            return;
        }
        if (wantAudio && call == engine::CreateCall::Dsd)
            f.cbDSDNative.setEnabled(f.DsdNativeOffered());
        // what the audio decoders cannot play may still be something for the video add-on
        const bool videoMayPlay = ok >= 1 && DShowReady
            && (CurrentKind == library::fkUnknown || CurrentKind == library::fkDShow
                || CurrentKind == library::fkVideo);
        if (!channel && videoMayPlay) {
            channel = OpenVideoChannel(path);
            if (!channel && !wantAudio) {  // the add-on cannot open the video: once more as audio
                CurrentKind = library::fkAudio;
                CueTrackStart = startPosition;
                OpenStream(std::move(then));
                return;
            }
        }
        OpenStreamWith(channel, startPosition, false, startedThere);
        then();
    };
    if (!wantAudio) {  // nothing to open, or a video for the add-on
        answer(0, engine::CreateCall::Nothing, std::move(then), false);
        return;
    }
    if (IsUrl) {
        o.cbDSDNative.setEnabled(false);
        const QByteArray p8 = path.toUtf8();
        const engine::CreateFlags flags{engine::kUnicode | routing, engine::kMusicFlags | routing, engine::kUnicode | routing};
        const audio::QWORD ticket = audio::URLOpenTicket();
        platform::RunInBackground<std::uint32_t>(
            [p8, flags, ticket] {
                audio::UseURLOpenTicket(ticket);
                return engine::CreateChannel(engine::CreateCall::Url, p8, flags);
            },
            this,
            [answer, then = std::move(then)](std::uint32_t channel) mutable {
                answer(channel, engine::CreateCall::Url, std::move(then), false);
            });
        return;
    }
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
    const engine::CreateCall call = engine::ChooseCreateCall(IsUrl, ext, DtsLoaded, DsdAvailable);
    const bool dsdNative = call == engine::CreateCall::Dsd && o.cbDSDNative.visible() && o.cbDSDNative.checked();
    const engine::CreateFlags flags{engine::kUnicode | routing, engine::kMusicFlags | routing,
                                    dsdNative ? engine::kDsdRawFlags : engine::kUnicode | routing};
    std::function<std::uint32_t()> make
        = [call, p8 = platform::FileNameBytes(path), flags] { return engine::CreateChannel(call, p8, flags); };
    const double startSeconds = CueStartUnits > 0 || startPosition > 0 ? TrackSeconds(startPosition) : 0.0;
    const bool adopted = engine_form::EarlyChannelComing(path, call, engine::kUnicode | routing, startSeconds);
    if (adopted) {
        shell::TestTrace(QStringLiteral("Adopt ") + path);
        make = [] { return engine_form::TakeEarlyChannel(); };
    }
    const std::optional<std::uint32_t> opened
        = engine_form::OpenFileWithin(std::move(make), this, [answer, call, then, adopted](std::uint32_t channel) {
              answer(channel, call, then, adopted);
          });
    if (opened) {
        answer(*opened, call, std::move(then), adopted);
        return;
    }
    Connecting = true;
    shell::TestTrace(QStringLiteral("OpenWaits ") + path);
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

void TMainForm::OpenStreamWith(std::uint32_t channel, int startPosition, bool playingOn, bool startedThere)
{
    TForm1& o = *Form1;
    if (!channel) {
        OpenError = engine::oeNoChannel;
        return;
    }
    SourceStream = channel;
    const engine_form::OutputRoute& route = engine_form::RouteOf(engine_form::ItemType(*this, OpenOutputItem));
    const engine_form::OutputRoute& selected = engine_form::RouteOf(engine_form::ItemType(*this, o.cmbDevice.itemIndex()));
    const bool effects = o.cbVST.checked() || o.cbWadsp.checked();

    const bool dsdNative = o.cbDSDNative.enabled() && o.cbDSDNative.checked();
    if (dsdNative) {
        pmVision_.setChecked(false);
        pmVision.setVisible(false);
        if (pmEQ.checked() || Equaliser.On()) {
            Equaliser.SetOn(false);
            SettingsChanged = true;
        }
        pmEQ.setVisible(false);
    } else {
        pmVision.setVisible(true);
        pmEQ.setVisible(true);
    }
    if (Options.ownVolume && selected.localVolume)
        audio::ChannelSetAttribute(channel, audio::ATTRIB_VOL, o.LocalMuted() ? 0.0f : LocalVolume);

    const int tenths = engine::LengthTenths(audio::ChannelBytes2Seconds(channel, audio::ChannelGetLength(channel, audio::POS_BYTE)));
    if (CurrentKind != library::fkCueTrack)
        SetTrackLength(tenths);
    LengthGuessed = CurrentKind != library::fkCueTrack && !audio::ChannelLengthExact(channel);
    Gauge1.setVisible(TrackLength() > 0);
    FollowCueTrackEnd();

    // The start position is a plain engine seek: a paused player is not resumed by opening.
    if (!playingOn && (CueStartUnits > 0 || startPosition > 0)) {
        Position = startPosition;
        // a second seek of a channel sounding from there would repeat what was heard
        if (!startedThere)
            audio::ChannelSetPosition(channel, audio::ChannelSeconds2Bytes(channel, TrackSeconds(startPosition)),
                                      audio::POS_BYTE);
        Gauge1.setBounds(library::MarkerLeft(lbProgress.Left(), lbProgress.Width(), startPosition, TrackLength()),
                         Gauge1.Top(), Gauge1.Width(), Gauge1.Height());
    }
    audio::ChannelInfo info;
    audio::ChannelGetInfo(channel, &info);
    if (Equaliser.On())
        ApplyEqualizer();

    if (const int error = route.open(*this, channel, info, effects)) {
        OpenError = error;
        return;
    }
    ReportedFailures.clear();  // an open ends the round of tries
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
    if (!pmMini_.checked() && (pmVision_.checked() || !(Options.listPanel.shown || Options.win10.shown)))
        HandOverVisualisation();
}

void TMainForm::ReportPlayError(bool atStart)
{
    if (SourceStream) {
        ForgetEqualiserEffects();
        audio::ChannelFree(SourceStream);
        SourceStream = 0;
    }
    // a first open that fails at start still brings back the all-in-one style the last session ended in
    if (atStart && !pmWin8.checked() && Form1)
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
    // a pick or giving up starts a new round too
    if (FailedOpens == 0)
        ReportedFailures.clear();
    if (ReportedFailures.contains(CurrentPath)) {
        shell::TestTrace(QStringLiteral("Reported already ") + CurrentPath);
    } else {
        ReportedFailures << CurrentPath;
        shell::TestTrace(QStringLiteral("Message ") + m.caption + QStringLiteral(": ") + m.text);
        platform::ShowMessage(m.text, m.caption, platform::MB_OK);
    }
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
    if (Options.doubanFm.chosen && !Options.doubanFm.shown) {
        SetStyleShown(Options.doubanFm, true);
        ApplyDoubanFmMode();
    } else if (Options.airplay.chosen && !Options.airplay.shown) {
        SetStyleShown(Options.airplay, true);
        ApplyAirplayMode();
    } else if (Options.win10.chosen && !Options.win10.shown) {
        SetStyleShown(Options.win10, true);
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
