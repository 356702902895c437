// The desktop's media controls (MPRIS on the session bus), the launcher's progress, and the taskbar
// button.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "engine/transport_math.h"
#include "platform/address.h"
#include "platform/message.h"
#include "platform/mpris.h"
#include "platform/x11_window.h"
#include "settings/form/options_form.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>

namespace {

// how often the bus sees the player's state when nothing told of a change (a cover that arrived, the
// system's volume), and every how many of those the launcher's progress
constexpr int kMediaTickMs = 1000, kTicksPerProgress = 1;
// a call that arrives during a list operation looks again this much later
constexpr int kBusyRetryMs = 50;
const QString kLauncherUri = QStringLiteral("application://tavix.desktop");
const QString kLauncherPath = QStringLiteral("/org/tavix/LauncherEntry");
const QString kTrackPathPrefix = QStringLiteral("/org/tavix/track/");

// A session bus only where one is set up: never one started on demand for us.
bool SessionBusConfigured()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
           QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus"));
}

// An embedded cover has no file of its own: its bytes are written once, named by their hash.
QString CachedArt(const QByteArray& bytes)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                        QStringLiteral("/tavix/art/");
    const QString path =
        dir + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    if (!QFile::exists(path)) {
        QDir().mkpath(dir);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(bytes) != bytes.size())
            return {};
    }
    return QUrl::fromLocalFile(path).toString();
}

}  // namespace

bool TMainForm::CommandsMustWait() const
{
    return ListBusy || GroupingBusy || platform::MessageShowing();
}

void TMainForm::RunWhenListIdle(std::function<void()> f)
{
    if (!CommandsMustWait()) {
        f();
        return;
    }
    QTimer::singleShot(kBusyRetryMs, this, [this, f = std::move(f)]() mutable { RunWhenListIdle(std::move(f)); });
}

void TMainForm::QueueCommand(std::function<void()> f)
{
    QTimer::singleShot(0, this, [this, f = std::move(f)]() mutable { RunWhenListIdle(std::move(f)); });
}

void TMainForm::SetupTaskbar()
{
    Step("SetupTaskbar");
    if (MediaControls || !SessionBusConfigured())
        return;
    // Every call is answered at once and runs after it, once no list operation or message box
    // holds the window: a box opened by one call never keeps the caller waiting.
    auto idle = [this](std::function<void()> f) { return [this, f] { QueueCommand(f); }; };
    // A command the bus is told the player cannot take does nothing (Play on an empty list would
    // otherwise ask for files); judged when it runs, on the state of that moment.
    auto able = [this](bool platform::MprisState::*can, std::function<void()> f) {
        return [this, can, f] {
            QueueCommand([this, can, f] {
                UpdateMediaControls();
                if (MediaControls && MediaControls->state().*can)
                    f();
            });
        };
    };
    platform::MprisHandlers h;
    h.raise = idle([this] {
        if (!isVisible())
            ShowHideMainWindow();
        else
            activateWindow();
    });
    h.quit = idle([this] { pmPowerClick(nullptr); });
    h.next = able(&platform::MprisState::canGoNext, [this] { pmNextClick(&pmNext); });
    h.previous = able(&platform::MprisState::canGoPrevious, [this] { pmPrevClick(&pmPrev); });
    h.playPause = able(&platform::MprisState::canPlay, [this] { pmPlayClick(&pmPlay); });
    h.play = able(&platform::MprisState::canPlay, [this] {
        if (!StreamOpen || IsPaused())
            pmPlayClick(&pmPlay);
    });
    h.pause = idle([this] {
        if (StreamOpen && !IsPaused())
            pmPlayClick(&pmPlay);
    });
    h.stop = idle([this] { pmStopClick(&pmStop); });
    h.seekTo = [this](qint64 us) { QueueCommand([this, us] { SeekTo(int(us / platform::kMicrosPerTenth)); }); };
    h.position = [this] { return Position * platform::kMicrosPerTenth; };
    // the hand-over waits for the window by itself, and counts as waiting from the call on
    h.openFile = [this](const QString& path) {
        QMetaObject::invokeMethod(
            this, [this, path] { WMCopyData(path); }, Qt::QueuedConnection);
    };
    h.setShuffle = [this](bool on) {
        QueueCommand([this, on] {
            if (pmRandom.checked() != on)
                pmRandomClick(&pmRandom);
        });
    };
    h.setLoopStatus = [this](const QString& status) {
        QueueCommand([this, status] {
            const bool repeat = status != u"None", track = status == u"Track";
            if (pmRepeat.checked() != repeat)
                pmRepeatClick(&pmRepeat);
            if (repeat && pmTrackPlay.checked() != track)
                pmTrackPlayClick(&pmTrackPlay);
        });
    };
    h.setVolume = [this](double v) {
        QueueCommand([this, v] {
            if (!Form1)
                return;
            if (VolumeTargetIsLocal(engine::vkUp)) {
                LocalVolume = float(v);
                SettingsChanged = true;
                if (SourceStream)
                    audio::ChannelSetAttribute(SourceStream, audio::ATTRIB_VOL, LocalVolume);
            } else if (SystemVolume.set) {
                SystemVolume.set(float(v));
            }
        });
    };
    MediaControls = std::make_unique<platform::MprisService>(std::move(h));
    if (!MediaControls->start(QDBusConnection::sessionBus())) {
        MediaControls.reset();
        return;
    }
    if (Form1)
        Form1->cbTaskbarProgress.setEnabled(true);
    UpdateMediaControls();
    MediaControlsTimer = new QTimer(this);
    connect(MediaControlsTimer, &QTimer::timeout, this, [this] {
        UpdateMediaControls();
        if (++MediaControlsTicks % kTicksPerProgress == 0 && pmTaskbar.checked() && Options.taskbarProgress
            && Gauge1.visible() && StreamOpen && TrackLength() > 0)
            SendLauncherProgress(true);
    });
    MediaControlsTimer->start(kMediaTickMs);
}

void TMainForm::UpdateMediaControls()
{
    if (!MediaControls)
        return;
    platform::MprisState s;
    s.playbackStatus = !StreamOpen ? QStringLiteral("Stopped")
                       : IsPaused() ? QStringLiteral("Paused")
                                    : QStringLiteral("Playing");
    s.loopStatus = !pmRepeat.checked()     ? QStringLiteral("None")
                   : pmTrackPlay.checked() ? QStringLiteral("Track")
                                           : QStringLiteral("Playlist");
    s.shuffle = pmRandom.checked();
    if (Form1 && VolumeTargetIsLocal(engine::vkUp)) {
        s.volume = LocalVolume;
    } else {
        s.volume = MediaControls->state().volume;
        float v = 0;
        // the system's volume is asked once a second, with the progress
        if (MediaControlsTicks % kTicksPerProgress == 0 && SystemVolume.get && SystemVolume.get(&v))
            s.volume = v;
    }
    s.canSeek = StreamOpen && TrackLength() > 0;
    // what the commands would do now: an empty list has nothing to play or step to
    const bool rows = MList.Count() > 0;
    s.canPlay = StreamOpen || (rows && NextIndex != -1);
    s.canPause = StreamOpen;
    s.canGoNext = rows && (StreamOpen || NextIndex != -1);
    s.canGoPrevious = StreamOpen ? CanStepBack() : rows && NextIndex != -1;
    if (StreamOpen) {
        // a new track, or the cover of this one arrived: new metadata
        const QString key = CurrentPath + u'\n' + QString::number(CoverImage.cacheKey());
        if (key != MediaTrackKey) {
            if (MediaTrackKey.isEmpty() || CurrentPath != MediaTrackKey.section(u'\n', 0, 0))
                ++MediaTrackNumber;
            MediaTrackKey = key;
            MediaArtUrl.clear();
            // the picture's own bytes or file: nothing is encoded on the window's thread
            if (!CoverStream.isEmpty())
                MediaArtUrl = CachedArt(CoverStream);
            else if (!CoverImage.isNull() && !BackgroundFile.isEmpty())
                MediaArtUrl = QUrl::fromLocalFile(BackgroundFile).toString();
        }
        s.track.id = kTrackPathPrefix + QString::number(MediaTrackNumber);
        s.track.lengthUs = TrackLength() * platform::kMicrosPerTenth;
        s.track.title = NowTitle.isEmpty() ? QFileInfo(CurrentPath).completeBaseName() : NowTitle;
        if (!NowArtist.isEmpty() && NowArtist != u"_")
            s.track.artists = QStringList{NowArtist};
        s.track.album = NowAlbum;
        s.track.url = platform::IsAddress(CurrentPath) ? CurrentPath : QUrl::fromLocalFile(CurrentPath).toString();
        s.track.artUrl = MediaArtUrl;
    } else {
        MediaTrackKey.clear();
    }
    // playback stopped: the launcher hides the progress it showed
    const bool stopped = s.playbackStatus == u"Stopped" && MediaControls->state().playbackStatus != u"Stopped";
    MediaControls->setState(s);
    if (stopped)
        SendLauncherProgress(false);
}

void TMainForm::MediaStateChanged()
{
    if (!MediaControls || MediaUpdateQueued)
        return;
    MediaUpdateQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            MediaUpdateQueued = false;
            UpdateMediaControls();
        },
        Qt::QueuedConnection);
}

void TMainForm::SendLauncherProgress(bool visible)
{
    if (!MediaControls)
        return;
    QVariantMap props{{QStringLiteral("progress-visible"), visible}};
    if (visible)
        props.insert(QStringLiteral("progress"), std::clamp(double(Position) / TrackLength(), 0.0, 1.0));
    QDBusMessage signal =
        QDBusMessage::createSignal(kLauncherPath, QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                   QStringLiteral("Update"));
    signal << kLauncherUri << props;
    QDBusConnection::sessionBus().send(signal);
}

void TMainForm::ClearTaskbarProgress()
{
    Step("ClearTaskbarProgress");
    if (MediaControls && Form1 && !(Gauge1.visible() && Options.taskbarProgress))
        SendLauncherProgress(false);
}

void TMainForm::pmTaskbarClick(MenuItem*)
{
    Step("pmTaskbarClick");
    if (!UiReady)
        return;
    SetPopupOpen(false);
    pmTaskbar.setChecked(!pmTaskbar.checked());
    pmTaskbar___.setChecked(pmTaskbar.checked());
    if (QWindow* w = windowHandle())
        platform::SetStateSkipTaskbar(quint32(w->winId()), !pmTaskbar.checked());
    // the launcher's progress belongs to the taskbar button: it goes when the button goes
    if (!pmTaskbar.checked())
        SendLauncherProgress(false);
    // the media controls show the cover beside the taskbar entry: one is looked for when wanted
    if (pmTaskbar.checked() && MediaControls && pmShowCover.checked() && !CoverShown) {
        CoverSearchNeeded = true;
        FindCover();
    }
    SidebarRepaint = true;
    SettingsChanged = true;
}
