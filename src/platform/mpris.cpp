/*
 * Exposes the player on D-Bus as an MPRIS media player: it builds the Metadata map, checks values
 * written by the bus before the adaptor setters pass them to the handlers, and runs the service
 * object. MprisService creates both adaptors as its children, exports them in start, then keeps
 * the last state pushed by setState. Each setState sends PropertiesChanged with only the values
 * that changed. Seek, SetPosition and OpenUri arrive through the adaptors and are checked against
 * that stored state before any handler runs. Nothing is sent before start has succeeded.
 */
#include "platform/mpris.h"

#include "platform/file_name.h"
#include "platform/mpris_adaptors.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

}  // namespace

// An empty id gives an empty map, which reads as "no track". The trackid is wrapped in
// QDBusObjectPath and the length in qlonglong so they go out as the D-Bus types o and x. An
// unknown length (0) and empty texts are left out rather than sent empty.
QVariantMap MprisMetadata(const MprisTrack& track)
{
    QVariantMap m;
    if (track.id.isEmpty())
        return m;
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(track.id)));
    if (track.lengthUs > 0)
        m.insert(QStringLiteral("mpris:length"), QVariant::fromValue(qlonglong(track.lengthUs)));
    // A table of keys and pointers to the track's members lets one loop handle all four text
    // fields.
    const std::pair<const char*, const QString*> texts[] = {
        {"xesam:title", &track.title}, {"xesam:album", &track.album}, {"xesam:url", &track.url},
        {"mpris:artUrl", &track.artUrl}};
    for (const auto& [key, value] : texts)
        if (!value->isEmpty())
            m.insert(QLatin1String(key), *value);
    if (!track.artists.isEmpty())
        m.insert(QStringLiteral("xesam:artist"), track.artists);
    return m;
}

QStringList MprisRoot::mimeTypes() const
{
    return {QStringLiteral("audio/mpeg"), QStringLiteral("audio/flac"), QStringLiteral("audio/x-wav"),
            QStringLiteral("audio/ogg"), QStringLiteral("audio/mp4"), QStringLiteral("audio/x-mpegurl")};
}

// Any other string is ignored. The stored LoopStatus does not change here; it changes only when
// the player calls setState with a new state.
void MprisPlayer::setLoopStatus(const QString& v)
{
    if ((v == u"None" || v == u"Track" || v == u"Playlist") && s_->handlers().setLoopStatus)
        s_->handlers().setLoopStatus(v);
}

void MprisPlayer::setShuffle(bool v)
{
    if (s_->handlers().setShuffle)
        s_->handlers().setShuffle(v);
}

void MprisPlayer::setVolume(double v)
{
    // NaN passes any clamp: a value that is no number is refused, not stored
    if (!std::isfinite(v))
        return;
    if (s_->handlers().setVolume)
        s_->handlers().setVolume(std::clamp(v, 0.0, 1.0));
}

// Read from the handler on every Get, never from the stored state. Without a handler it is 0.
qlonglong MprisPlayer::position() const
{
    return s_->handlers().position ? s_->handlers().position() : 0;
}

// The adaptors are parented to the service, so they are deleted with it and exported by
// registerObject with ExportAdaptors. They must therefore exist before start.
MprisService::MprisService(MprisHandlers handlers, QObject* parent) : QObject(parent), handlers_(std::move(handlers))
{
    new MprisRoot(this);
    new MprisPlayer(this);
}

// Only a service whose start succeeded unregisters, so a failed start never drops a path or name
// it did not get.
MprisService::~MprisService()
{
    if (started_) {
        bus_.unregisterObject(kMprisPath);
        bus_.unregisterService(kMprisService);
    }
}

// If the name request fails, the object is unregistered again, so a failed start leaves nothing on
// the bus and started_ stays false.
bool MprisService::start(const QDBusConnection& bus)
{
    bus_ = bus;
    if (!bus_.isConnected() || !bus_.registerObject(kMprisPath, this, QDBusConnection::ExportAdaptors))
        return false;
    if (!bus_.registerService(kMprisService)) {
        bus_.unregisterObject(kMprisPath);
        return false;
    }
    started_ = true;
    return true;
}

void MprisService::changed(const QString& interface, const QVariantMap& values)
{
    if (!started_ || values.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(kMprisPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // PropertiesChanged carries the interface, the changed values and an empty list of invalidated
    // names.
    signal << interface << values << QStringList();
    bus_.send(signal);
}

// Each field is compared with the stored state before that state is overwritten. Before start, the
// state is still stored but nothing is sent, so the first diff after start is made against it.
void MprisService::setState(const MprisState& s)
{
    QVariantMap values;
    if (s.playbackStatus != state_.playbackStatus)
        values.insert(QStringLiteral("PlaybackStatus"), s.playbackStatus);
    if (s.loopStatus != state_.loopStatus)
        values.insert(QStringLiteral("LoopStatus"), s.loopStatus);
    if (s.shuffle != state_.shuffle)
        values.insert(QStringLiteral("Shuffle"), s.shuffle);
    if (s.volume != state_.volume)
        values.insert(QStringLiteral("Volume"), s.volume);
    // Any change in the track, even just the art URL, resends the whole Metadata map.
    if (!(s.track == state_.track))
        values.insert(QStringLiteral("Metadata"), MprisMetadata(s.track));
    const std::pair<const char*, bool MprisState::*> flags[] = {
        {"CanGoNext", &MprisState::canGoNext}, {"CanGoPrevious", &MprisState::canGoPrevious},
        {"CanPlay", &MprisState::canPlay},     {"CanPause", &MprisState::canPause},
        {"CanSeek", &MprisState::canSeek}};
    for (const auto& [name, flag] : flags)
        if (s.*flag != state_.*flag)
            values.insert(QLatin1String(name), s.*flag);
    state_ = s;
    changed(kPlayerInterface, values);
}

void MprisService::seeked(qint64 us)
{
    // The signal is emitted through the player adaptor, so it goes out under the Player interface.
    if (auto* player = findChild<MprisPlayer*>())
        emit player->Seeked(us);
}

// Seek is relative. With the position at 5,000,000 µs, an offset of -8,000,000 gives -3,000,000,
// which becomes 0. An offset of +10,000,000 gives 15,000,000, and with a length of 12,000,000 that
// calls next instead of seekTo.
void MprisService::seek(qint64 offsetUs)
{
    if (state_.track.id.isEmpty() || !state_.canSeek || !handlers_.position)
        return;
    // an offset near the type's limits saturates instead of wrapping round to the start
    qint64 target = 0;
    if (__builtin_add_overflow(handlers_.position(), offsetUs, &target))
        target = offsetUs > 0 ? std::numeric_limits<qint64>::max() : 0;
    target = std::max<qint64>(0, target);
    // With an unknown length (0) there is no end to pass, so every target goes to seekTo.
    if (state_.track.lengthUs > 0 && target > state_.track.lengthUs) {
        if (handlers_.next)
            handlers_.next();
    } else if (handlers_.seekTo) {
        handlers_.seekTo(target);
    }
}

// The id must match the current track, so a request aimed at the previous track is ignored. A
// position equal to the length is still accepted.
void MprisService::setPosition(const QString& trackId, qint64 us)
{
    if (state_.track.id.isEmpty() || trackId != state_.track.id || !state_.canSeek || us < 0 ||
        (state_.track.lengthUs > 0 && us > state_.track.lengthUs))
        return;
    if (handlers_.seekTo)
        handlers_.seekTo(us);
}

void MprisService::openUri(const QString& uri)
{
    const QUrl url(uri);
    if (!url.isValid() || url.scheme() != u"file" || !url.host().isEmpty())
        return;
    const QString path = LocalFileOf(url);
    if (!IsRegularFile(path))
        return;
    if (handlers_.openFile)
        handlers_.openFile(path);
}

}  // namespace platform
