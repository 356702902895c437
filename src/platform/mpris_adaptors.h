/*
 * Declares the two MPRIS interfaces as adaptors on the service object. Public slots become bus
 * methods and Q_PROPERTYs become bus properties under the interface named in each class's D-Bus
 * Interface class info. Readable properties come from the service's current state, or are
 * constants. Setters and slots forward to the service's handlers, or to its checking methods seek,
 * setPosition and openUri. Each adaptor holds only a pointer to its service, which is also its
 * parent.
 */
#pragma once
// The two MPRIS interfaces as D-Bus adaptors of the service object.
#include "platform/mpris.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>

namespace platform {

// The root interface's properties are all fixed values. Quit and Raise are reported as supported,
// and there is no track list or fullscreen.
class MprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ yes)
    Q_PROPERTY(bool CanRaise READ yes)
    Q_PROPERTY(bool HasTrackList READ no)
    Q_PROPERTY(bool Fullscreen READ no)
    Q_PROPERTY(bool CanSetFullscreen READ no)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ uriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ mimeTypes)
public:
    explicit MprisRoot(MprisService* s) : QDBusAbstractAdaptor(s), s_(s) {}
    // yes and no are shared readers, so each constant bool property needs no reader of its own.
    bool yes() const { return true; }
    bool no() const { return false; }
    QString identity() const { return QStringLiteral("Tavix"); }
    QString desktopEntry() const { return QStringLiteral("tavix"); }
    // "file" matches the only scheme openUri accepts.
    QStringList uriSchemes() const { return {QStringLiteral("file")}; }
    QStringList mimeTypes() const;

public slots:
    // A handler left empty makes the method do nothing; call checks for it.
    void Raise() { call(s_->handlers().raise); }
    void Quit() { call(s_->handlers().quit); }

private:
    static void call(const std::function<void()>& f)
    {
        if (f)
            f();
    }
    MprisService* s_;
};

// Reading a property asks the service's current state each time, so a Get always reflects the last
// setState. Only LoopStatus, Rate, Shuffle and Volume can be written.
class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayer(MprisService* s) : QDBusAbstractAdaptor(s), s_(s) {}
    QString playbackStatus() const { return s_->state().playbackStatus; }
    QString loopStatus() const { return s_->state().loopStatus; }
    void setLoopStatus(const QString& v);
    // Rate, MinimumRate and MaximumRate all read 1.0, which fixes playback speed at normal.
    // setRate accepts a write and ignores it.
    double rate() const { return 1.0; }
    void setRate(double) {}
    bool shuffle() const { return s_->state().shuffle; }
    void setShuffle(bool v);
    // Rebuilt on every read from the stored track.
    QVariantMap metadata() const { return MprisMetadata(s_->state().track); }
    double volume() const { return s_->state().volume; }
    void setVolume(double v);
    qlonglong position() const;
    bool canGoNext() const { return s_->state().canGoNext; }
    bool canGoPrevious() const { return s_->state().canGoPrevious; }
    bool canPlay() const { return s_->state().canPlay; }
    bool canPause() const { return s_->state().canPause; }
    bool canSeek() const { return s_->state().canSeek; }
    // Always true, so the desktop shows the controls even while the Can flags are false.
    bool canControl() const { return true; }

public slots:
    void Next() { call(s_->handlers().next); }
    void Previous() { call(s_->handlers().previous); }
    void Pause() { call(s_->handlers().pause); }
    void PlayPause() { call(s_->handlers().playPause); }
    void Stop() { call(s_->handlers().stop); }
    void Play() { call(s_->handlers().play); }
    // Passed on unchecked; the service applies the seek rules.
    void Seek(qlonglong offset) { s_->seek(offset); }
    // The object path is turned into a string to be compared with the current track's id.
    void SetPosition(const QDBusObjectPath& track, qlonglong position) { s_->setPosition(track.path(), position); }
    void OpenUri(const QString& uri) { s_->openUri(uri); }

signals:
    // Emitted only by MprisService::seeked.
    void Seeked(qlonglong position);

private:
    static void call(const std::function<void()>& f)
    {
        if (f)
            f();
    }
    MprisService* s_;
};

}  // namespace platform
