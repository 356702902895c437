#pragma once
// The player on the session bus as an MPRIS 2 media player ("org.mpris.MediaPlayer2.tavix"), the
// way desktop media controls and playerctl expect it. The player pushes its state; calls from the
// bus come back through the handlers, on the thread of the bus connection's owner.
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace platform {

inline const QString kMprisService = QStringLiteral("org.mpris.MediaPlayer2.tavix");
inline const QString kMprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
// MPRIS counts microseconds; the player tenths of a second
constexpr qint64 kMicrosPerTenth = 100'000;

// What the current track shows; an empty id means no track.
struct MprisTrack {
    QString id;           // an object path outside /org/mpris, e.g. "/org/tavix/track/3"
    qint64 lengthUs = 0;  // 0 when unknown
    QString title, album, url, artUrl;
    QStringList artists;
    friend bool operator==(const MprisTrack&, const MprisTrack&) = default;
};
// The Metadata property: mpris:trackid (o), mpris:length (x), xesam:artist (as) and the rest (s).
QVariantMap MprisMetadata(const MprisTrack& track);

struct MprisState {
    QString playbackStatus = QStringLiteral("Stopped");  // "Playing", "Paused", "Stopped"
    QString loopStatus = QStringLiteral("None");         // "None", "Track", "Playlist"
    bool shuffle = false;
    double volume = 1.0;
    MprisTrack track;
    bool canGoNext = true, canGoPrevious = true, canPlay = true, canPause = true, canSeek = false;
    friend bool operator==(const MprisState&, const MprisState&) = default;
};

struct MprisHandlers {
    std::function<void()> raise, quit, next, previous, pause, playPause, stop, play;
    std::function<void(qint64 us)> seekTo;
    std::function<qint64()> position;  // µs into the track
    std::function<void(const QString& path)> openFile;
    std::function<void(const QString& status)> setLoopStatus;
    std::function<void(bool)> setShuffle;
    std::function<void(double)> setVolume;
};

class MprisRoot;
class MprisPlayer;

class MprisService : public QObject {
    Q_OBJECT
public:
    explicit MprisService(MprisHandlers handlers, QObject* parent = nullptr);
    ~MprisService() override;
    // Registers the object and asks for the name; false when the name is not ours (another player
    // of ours has it, or there is no bus).
    bool start(const QDBusConnection& bus);
    bool started() const { return started_; }
    // Sends PropertiesChanged with the values that differ from the last state (never Position).
    void setState(const MprisState& state);
    const MprisState& state() const { return state_; }
    // The position jumped (every seek of the player, whoever asked).
    void seeked(qint64 us);

    // The bus's calls, with their rules: a seek past the end is Next; a position off the current
    // track or outside it is ignored; only file:// URIs of existing files are opened.
    void seek(qint64 offsetUs);
    void setPosition(const QString& trackId, qint64 us);
    void openUri(const QString& uri);
    const MprisHandlers& handlers() const { return handlers_; }

private:
    void changed(const QString& interface, const QVariantMap& values);
    MprisHandlers handlers_;
    MprisState state_;
    QDBusConnection bus_{QString()};
    bool started_ = false;
};

}  // namespace platform
