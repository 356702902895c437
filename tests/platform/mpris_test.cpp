// The MPRIS service on a private session bus, read and driven as desktop controls do.
#include "platform/mpris.h"

#include "support/private_bus.h"
#include "support/test_support.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QCoreApplication>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::MprisService;

namespace {

// Runs the event loop in 20 ms slices until done() holds or 3 seconds pass, then asks done() once
// more, so a success in the last slice still counts.
template <typename Pred>
bool WaitFor(Pred done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Collects what the desktop connection receives: each PropertiesChanged map of changed values and
// each Seeked position; the moc include at the end of the file builds its slots.
class SignalLog : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> changes;
    QList<qlonglong> seeks;
public slots:
    void propertiesChanged(const QString&, const QVariantMap& values, const QStringList&) { changes << values; }
    void seeked(qlonglong us) { seeks << us; }
};

// Records the player side: each handler the service calls appends a line to calls. position always
// reports positionUs, which no handler moves, so every relative Seek starts from 1 s.
struct Player {
    std::vector<QString> calls;
    qint64 positionUs = 1'000'000;
    platform::MprisHandlers handlers()
    {
        platform::MprisHandlers h;
        h.next = [this] { calls.push_back("next"); };
        h.playPause = [this] { calls.push_back("playPause"); };
        h.raise = [this] { calls.push_back("raise"); };
        h.seekTo = [this](qint64 us) { calls.push_back("seekTo " + QString::number(us)); };
        h.position = [this] { return positionUs; };
        h.openFile = [this](const QString& p) { calls.push_back("open " + p); };
        h.setShuffle = [this](bool on) { calls.push_back(on ? "shuffle on" : "shuffle off"); };
        h.setVolume = [this](double v) { calls.push_back("volume " + QString::number(v)); };
        return h;
    }
};

// A playing track 3 s long with seeking allowed; the tests check its id, length, artist and art
// URL as they come out of Metadata.
platform::MprisState PlayingState()
{
    platform::MprisState s;
    s.playbackStatus = "Playing";
    s.canSeek = true;
    s.track = {"/org/tavix/track/1", 3'000'000, "Tone", "Album", "file:///m/tone.wav", "file:///m/cover.jpg",
               {"Someone"}};
    return s;
}

// Member order matters: the bus comes before both connections, and player before service, whose
// handlers capture player and so must not outlive it.
struct Session {
    testsupport::PrivateBus bus;
    Player player;
    MprisService service{player.handlers()};
    // Starts unconnected; when the private bus has no address, ready stays false and each test
    // skips.
    QDBusConnection desktop{QString()};
    bool ready = false;
    Session()
    {
        if (bus.address.isEmpty())
            return;
        desktop = bus.connect("tavix-desktop");
        ready = service.start(bus.connect("tavix-service")) && desktop.isConnected();
    }
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(platform::kMprisService, platform::kMprisPath, interface, method);
        m.setArguments(args);
        // BlockWithGui keeps this thread's event loop running during the call, which the service
        // on the same thread needs in order to answer; 3000 ms bounds a call that gets no reply.
        return desktop.call(m, QDBus::BlockWithGui, 3000);
    }
    QVariant get(const QString& interface, const QString& property)
    {
        const QDBusMessage r = call("org.freedesktop.DBus.Properties", "Get", {interface, property});
        // Get answers with the value wrapped in a D-Bus variant; an error reply has no arguments
        // and gives an invalid QVariant.
        return r.arguments().isEmpty() ? QVariant() : r.arguments()[0].value<QDBusVariant>().variant();
    }
    QVariant prop(const QString& property) { return get("org.mpris.MediaPlayer2.Player", property); }
};

}  // namespace

TEST(Mpris, PropertiesAndMetadataHaveTheTypesDesktopsRead)
{
    Session s;
    if (!s.ready)
        GTEST_SKIP() << "no dbus-daemon";
    s.service.setState(PlayingState());
    EXPECT_EQ(s.get("org.mpris.MediaPlayer2", "Identity").toString(), "Tavix");
    EXPECT_EQ(s.get("org.mpris.MediaPlayer2", "DesktopEntry").toString(), "tavix");
    EXPECT_EQ(s.prop("PlaybackStatus").toString(), "Playing");
    // Position comes from the position handler, 1,000,000 µs here, and must travel as a 64-bit
    // integer.
    EXPECT_EQ(s.prop("Position").metaType(), QMetaType::fromType<qlonglong>());
    EXPECT_EQ(s.prop("Position").toLongLong(), 1'000'000);
    EXPECT_EQ(s.prop("Volume").metaType(), QMetaType::fromType<double>());
    EXPECT_EQ(s.prop("Shuffle").metaType(), QMetaType::fromType<bool>());

    // Metadata arrives as a D-Bus argument of signature a{sv} and is converted with qdbus_cast
    // before its entries are read.
    const QDBusArgument arg = s.prop("Metadata").value<QDBusArgument>();
    EXPECT_EQ(arg.currentSignature(), "a{sv}");
    const QVariantMap m = qdbus_cast<QVariantMap>(arg);
    EXPECT_EQ(m["mpris:trackid"].value<QDBusObjectPath>().path(), "/org/tavix/track/1");
    EXPECT_EQ(m["mpris:length"].metaType(), QMetaType::fromType<qlonglong>());
    EXPECT_EQ(m["mpris:length"].toLongLong(), 3'000'000);
    EXPECT_EQ(m["xesam:artist"].toStringList(), QStringList{"Someone"});
    EXPECT_EQ(m["mpris:artUrl"].toString(), "file:///m/cover.jpg");

    // a second player of ours finds the name taken
    Player other;
    MprisService second(other.handlers());
    // The first service holds the bus name, so a second start on another connection fails.
    EXPECT_FALSE(second.start(s.bus.connect("tavix-second")));
}

TEST(Mpris, ChangesAndSeeksAreSignalledWithTheirValues)
{
    Session s;
    if (!s.ready)
        GTEST_SKIP() << "no dbus-daemon";
    SignalLog log;
    // An empty service name matches the signal from any sender on the path.
    ASSERT_TRUE(s.desktop.connect(QString(), platform::kMprisPath, "org.freedesktop.DBus.Properties",
                                  "PropertiesChanged", &log, SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
    ASSERT_TRUE(s.desktop.connect(QString(), platform::kMprisPath, "org.mpris.MediaPlayer2.Player", "Seeked", &log,
                                  SLOT(seeked(qlonglong))));
    // a call on the same connection: the bus has taken both subscriptions before anything is sent
    s.get("org.mpris.MediaPlayer2", "Identity");
    s.service.setState(PlayingState());
    ASSERT_TRUE(WaitFor([&] { return !log.changes.isEmpty(); }));
    const QVariantMap& first = log.changes.front();
    EXPECT_EQ(first.value("PlaybackStatus").toString(), "Playing");
    EXPECT_TRUE(first.contains("Metadata"));
    EXPECT_TRUE(first.value("CanSeek").toBool());
    // Position is left out of PropertiesChanged; jumps reach clients through Seeked instead.
    EXPECT_FALSE(first.contains("Position"));
    EXPECT_FALSE(first.contains("Shuffle")) << "only what changed";

    // seeked() sends the Seeked signal with the position given, in microseconds.
    s.service.seeked(2'000'000);
    ASSERT_TRUE(WaitFor([&] { return !log.seeks.isEmpty(); }));
    EXPECT_EQ(log.seeks.front(), 2'000'000);
}

TEST(Mpris, CallsReachThePlayerWithinTheirBounds)
{
    Session s;
    if (!s.ready)
        GTEST_SKIP() << "no dbus-daemon";
    s.service.setState(PlayingState());
    const QString player = "org.mpris.MediaPlayer2.Player";
    const QDBusObjectPath track("/org/tavix/track/1"), other("/org/tavix/track/2");
    s.call(player, "PlayPause");
    s.call("org.freedesktop.DBus.Properties", "Set",
           {player, "Shuffle", QVariant::fromValue(QDBusVariant(true))});
    // Seek is relative to the reported position: 1 s + 1.5 s gives seekTo 2500000, while 1 s + 5 s
    // passes the 3 s track and calls next instead, as does the largest offset, which must not wrap
    // negative.
    s.call(player, "Seek", {qlonglong(1'500'000)});   // from 1 s
    s.call(player, "Seek", {qlonglong(5'000'000)});   // past the end of 3 s: the next track
    s.call(player, "Seek", {std::numeric_limits<qlonglong>::max()});  // no overflow back to the start
    // NaN and infinity are rejected; only 0.25 reaches setVolume.
    for (double v : {std::nan(""), std::numeric_limits<double>::infinity(), 0.25})
        s.call("org.freedesktop.DBus.Properties", "Set", {player, "Volume", QVariant::fromValue(QDBusVariant(v))});
    // SetPosition acts only for the current track id and a position from 0 up to its length:
    // another id, 4 s past 3 s and -1 are dropped, and 2 s gives seekTo 2000000.
    s.call(player, "SetPosition", {QVariant::fromValue(other), qlonglong(1'000'000)});
    s.call(player, "SetPosition", {QVariant::fromValue(track), qlonglong(4'000'000)});
    s.call(player, "SetPosition", {QVariant::fromValue(track), qlonglong(-1)});
    s.call(player, "SetPosition", {QVariant::fromValue(track), qlonglong(2'000'000)});
    testsupport::TempDir tmp;
    // A name with a space and '#' checks that the file URL is decoded rather than cut at the
    // fragment.
    const QString file = tmp.file("a b#.wav");
    QFile(file).open(QIODevice::WriteOnly);
    // Only a file URL with no host naming an existing regular file opens. The http URI, the
    // missing file, the other host, the bare paths and the folder are all ignored, so one open
    // call results.
    for (const QString& uri : {QStringLiteral("http://example.org/a.wav"), QStringLiteral("file:///nonexistent/a.wav"),
                               QStringLiteral("file://elsewhere") + file, tmp.path(), file,
                               QUrl::fromLocalFile(tmp.path()).toString(), QUrl::fromLocalFile(file).toString()})
        s.call(player, "OpenUri", {uri});
    s.call("org.mpris.MediaPlayer2", "Raise");
    EXPECT_EQ(s.player.calls, (std::vector<QString>{"playPause", "shuffle on", "seekTo 2500000", "next", "next",
                                                    "volume 0.25", "seekTo 2000000", "open " + file, "raise"}));
}

#include "mpris_test.moc"
