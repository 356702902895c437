// The started window seen from the desktop: its media controls on a private session bus, and the
// associations page over private XDG folders.
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "platform/mpris.h"
#include "settings/file_associations.h"
#include "support/private_bus.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace {

// The MPRIS player interface, used both as the interface of player calls and as the first argument
// of Properties Get and Set.
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A second client on the private bus, standing in for the desktop shell that reads and drives the
// player.
struct Desktop {
    QDBusConnection bus;
    // Sends to the player's well-known name and path and waits at most 3000 ms. BlockWithGui keeps
    // events flowing while it waits, so the window, which lives in this same process, can answer.
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& args = {})
    {
        QDBusMessage m =
            QDBusMessage::createMethodCall(platform::kMprisService, platform::kMprisPath, interface, method);
        m.setArguments(args);
        return bus.call(m, QDBus::BlockWithGui, 3000);
    }
    QVariant get(const QString& property)
    {
        // Get wraps its value in a QDBusVariant. A reply without arguments gives an invalid
        // QVariant instead of indexing an empty list.
        const QDBusMessage r = call("org.freedesktop.DBus.Properties", "Get", {kPlayer, property});
        return r.arguments().isEmpty() ? QVariant() : r.arguments()[0].value<QDBusVariant>().variant();
    }
};

// Collects the properties of Unity LauncherEntry Update signals, keeping only those sent for the
// player's own desktop entry.
class LauncherLog : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> updates;
public slots:
    void update(const QString& app, const QVariantMap& props)
    {
        if (app == "application://tavix.desktop")
            updates << props;
    }
};

// Writes a mono 8 kHz sine of the given pitch with sox. The default 3 s is what the length check
// expects as 3,000,000 µs.
QString Tone(const testsupport::TempDir& dir, const QString& name, int freq, int seconds = 3)
{
    const QString f = dir.file(name);
    testsupport::Run("sox", {"-n", "-r", "8000", "-c", "1", f, "synth", QString::number(seconds), "sine", QString::number(freq)});
    return f;
}

}  // namespace

// The started window on a private session bus of its own.
class MediaControlsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty address means the private bus could not be started.
        if (bus.address.isEmpty())
            GTEST_SKIP() << "no dbus-daemon";
        // This must come before the form is built, so that the form's media controls connect to
        // the private bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8());
        form = std::make_unique<StartedForm>();
        // Once this process has connected to some other session bus, the form comes up without
        // media controls, and there is nothing to test.
        if (!form->main.MediaControls)
            GTEST_SKIP() << "this process met another session bus first";
    }
    testsupport::PrivateBus bus;
    AppFolders place;
    testsupport::TempDir music;
    // Members are destroyed in reverse order, so the form goes before the bus it registered on.
    std::unique_ptr<StartedForm> form;
};

TEST_F(MediaControlsWindow, TheBusSeesThePlayingTrackAndDrivesThePlayer)
{
    StartedForm& f = *form;
    EXPECT_TRUE(f.options.cbTaskbarProgress.enabled()) << "the progress option is offered once the name is ours";
    // With these three unchecked, Next is expected to move from the first row to the second.
    for (MenuItem* m : {&f.main.pmRandom, &f.main.pmRepeat, &f.main.pmTrackPlay})
        m->setChecked(false);
    f.rows({Tone(music, "one.wav", 440), Tone(music, "two.wav", 660)});
    f.main.pmPlayClick(&f.main.pmPlay);
    WaitForOpen(f.main);
    ASSERT_TRUE(f.main.StreamOpen);
    // Pushes the state to the bus at once instead of waiting for the timer.
    f.main.UpdateMediaControls();

    // A separate named connection, so the calls arrive from another bus client as a desktop's
    // would.
    Desktop d{bus.connect("desktop")};
    EXPECT_EQ(d.get("PlaybackStatus").toString(), "Playing");
    // Metadata arrives as a QDBusArgument holding a{sv}, and qdbus_cast turns it into a map.
    const QVariantMap meta = qdbus_cast<QVariantMap>(d.get("Metadata").value<QDBusArgument>());
    // The 3 s tone is 3,000,000 µs; the 100,000 margin allows 0.1 s of decoder rounding.
    EXPECT_NEAR(meta["mpris:length"].toLongLong(), 3'000'000, 100'000);
    EXPECT_TRUE(meta["xesam:url"].toString().endsWith("one.wav"));
    const QString firstTrack = meta["mpris:trackid"].value<QDBusObjectPath>().path();
    // Paths under /org/mpris are reserved by the MPRIS specification, so the player must pick its
    // own.
    EXPECT_FALSE(firstTrack.startsWith("/org/mpris"));

    d.call(kPlayer, "Next");
    // Next only starts the switch; the new file is open once CurrentPath names it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.main.CurrentPath.endsWith("two.wav"); }, 3000));
    f.main.UpdateMediaControls();
    const QVariantMap next = qdbus_cast<QVariantMap>(d.get("Metadata").value<QDBusArgument>());
    EXPECT_NE(next["mpris:trackid"].value<QDBusObjectPath>().path(), firstTrack);

    // a change reaches the bus without waiting for the once-a-second tick
    ASSERT_NE(f.main.MediaControlsTimer, nullptr);
    // With the timer stopped, anything that reaches the bus from here on was pushed by the change
    // itself.
    f.main.MediaControlsTimer->stop();
    // Set takes the new value wrapped in a QDBusVariant, as the Properties interface requires.
    d.call("org.freedesktop.DBus.Properties", "Set", {kPlayer, "Shuffle", QVariant::fromValue(QDBusVariant(true))});
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.main.pmRandom.checked(); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.get("Shuffle").toBool(); }, 3000));
    d.call(kPlayer, "Pause");
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.main.IsPaused(); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.get("PlaybackStatus").toString() == "Paused"; }, 3000));

    LauncherLog launcher;
    // Empty service and path match Update signals from any sender and object.
    ASSERT_TRUE(d.bus.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry", "Update", &launcher,
                              SLOT(update(QString, QVariantMap))));
    d.call(kPlayer, "Stop");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.main.StreamOpen; }, 3000));
    f.main.UpdateMediaControls();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.updates.isEmpty(); }, 3000));
    // Only the last update counts, since earlier ones may still carry the progress from before the
    // stop.
    EXPECT_FALSE(launcher.updates.back().value("progress-visible").toBool()) << "the progress goes with the stop";
}

TEST_F(MediaControlsWindow, TheLauncherShowsNoProgressWhileTheTaskbarButtonIsOff)
{
    StartedForm& f = *form;
    // Taskbar progress is switched on in the options before playing, so the launcher gets progress
    // updates.
    f.main.Options.taskbarProgress = true;
    // 30 s keeps the track playing through every wait below.
    f.rows({Tone(music, "long.wav", 440, 30)});
    f.main.pmPlayClick(&f.main.pmPlay);
    WaitForOpen(f.main);
    ASSERT_TRUE(f.main.StreamOpen);

    Desktop d{bus.connect("desktop")};
    LauncherLog launcher;
    ASSERT_TRUE(d.bus.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry", "Update", &launcher,
                              SLOT(update(QString, QVariantMap))));
    // Progress counts as shown only while the latest update says so.
    auto shown = [&] { return launcher.updates.size() && launcher.updates.back().value("progress-visible").toBool(); };
    ASSERT_TRUE(QTest::qWaitFor(shown, 3000)) << "the progress shows while the taskbar button is on";

    f.main.pmTaskbar.click();
    ASSERT_FALSE(f.main.pmTaskbar.checked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(); }, 3000)) << "the progress goes with the taskbar button";
    // Only updates sent after the button was switched off are checked below.
    launcher.updates.clear();
    // two more progress ticks, then a call whose answer comes after anything they sent
    const int ticks = f.main.MediaControlsTicks;
    // Once-a-second ticks give two within 4000 ms with room to spare.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.main.MediaControlsTicks >= ticks + 2; }, 4000));
    d.get("PlaybackStatus");
    // Delivers to the log any Update signal that was queued before that reply.
    QCoreApplication::processEvents();
    for (const QVariantMap& u : launcher.updates)
        EXPECT_FALSE(u.value("progress-visible").toBool()) << "no progress while the taskbar button is off";

    f.main.pmTaskbar.click();
    EXPECT_TRUE(QTest::qWaitFor(shown, 3000)) << "the progress comes back with the taskbar button";
    // Stops playback before the form is torn down.
    f.main.pmStopClick(&f.main.pmStop);
}

namespace {

// Private XDG folders for the whole test, with another program as the default for wav files.
struct XdgFolders {
    testsupport::TempDir tmp;
    // The old values are read before the constructor changes them, so the destructor can put them
    // back.
    QByteArray savedData = qgetenv("XDG_DATA_HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
    QString config = tmp.path() + "/config";
    XdgFolders()
    {
        QDir().mkpath(config);
        qputenv("XDG_DATA_HOME", (tmp.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        // Another program is made the wav default, so there is a former default for unchecking to
        // restore.
        testsupport::WriteAll(config + "/mimeapps.list", "[Default Applications]\naudio/x-wav=other.desktop;\n");
    }
    ~XdgFolders()
    {
        qputenv("XDG_DATA_HOME", savedData);
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }
    QString wavDefault() const
    {
        // An empty string when the key or section is absent.
        return settings::IniValue(testsupport::ReadAll(config + "/mimeapps.list"), "Default Applications",
                                  "audio/x-wav")
            .value_or(QString());
    }
};

}  // namespace

TEST(AssociationsWindow, ABoxIsWrittenReadBackAtTheNextStartAndAFailedWriteShowsTheDisk)
{
    // Built before any form, so every start in this test sees the private folders.
    XdgFolders xdg;
    AppFolders place;
    {
        // Each block is one start of the program; the form is destroyed before the next start
        // reads what this one wrote.
        StartedForm f;
        EXPECT_FALSE(f.options.cbWav.checked()) << "another program holds wav files";
        EXPECT_TRUE(f.options.cbWav.enabled());
        EXPECT_FALSE(f.options.cbCd.enabled()) << "no format enables it";
        EXPECT_EQ(f.options.cbAddon.Caption.left(5), "Addon");
        f.options.cbWav.click();
        EXPECT_TRUE(f.options.IsEdited(TForm1::Edited::Associations));
        // Writing resets the box's hint state, which the checks below read.
        f.main.WriteFileAssociations();
        EXPECT_TRUE(f.options.cbWav.ShowHint);
        EXPECT_EQ(xdg.wavDefault(), "tavix.Wav.desktop;");
    }
    {
        StartedForm f;
        EXPECT_TRUE(f.options.cbWav.checked());
        f.options.cbWav.click();
        f.main.WriteFileAssociations();
        // The default that was saved is written back on unchecking.
        EXPECT_EQ(xdg.wavDefault(), "other.desktop;") << "unchecking gives the former default back";

        // All checks every enabled group box; the disabled ones keep their state
        f.options.cbAll.click();
        for (CheckBox* b : f.options.AssociationBoxes()) {
            // cbCd is disabled and must stay unchecked; every enabled box must now be checked.
            if (b->enabled() || b == &f.options.cbCd) {
                EXPECT_EQ(b->checked(), b->enabled()) << b->Name.toStdString();
            }
        }
        // no desktop file can be written: the boxes show what the files hold, not the wish
        const QString applications = xdg.tmp.path() + "/data/applications";
        QDir(applications).removeRecursively();
        // A file in place of the applications folder makes every desktop file write fail.
        testsupport::WriteAll(applications, "not a folder");
        f.main.WriteFileAssociations();
        EXPECT_FALSE(f.options.cbMp3.checked());
        EXPECT_FALSE(f.options.cbMp3.ShowHint);
        // The failed write leaves mimeapps.list as it was.
        EXPECT_EQ(xdg.wavDefault(), "other.desktop;");
    }
}

// Whether the desktop has a type for a group without an entry of ours waits until the options
// show; the boxes then look as a check with the types at start made them.
TEST(AssociationsWindow, AGroupWithoutTypesIsDisabledWhenTheOptionsShow)
{
    XdgFolders xdg;
    AppFolders place;
    {
        StartedForm f;
        // At start a group is enabled by the decoders alone; the desktop's types are checked only
        // when the options are shown.
        ASSERT_TRUE(f.options.cbTak.enabled()) << "the decoders enable TAK, a type no desktop knows";
        EXPECT_FALSE(f.options.cbTak.checked());
        EXPECT_FALSE(f.options.cbAll.checked());
        f.main.ShowOptionsForm();
        EXPECT_FALSE(f.options.cbTak.enabled());
        EXPECT_TRUE(f.options.cbWav.enabled());
        EXPECT_FALSE(f.options.cbWav.checked());
        f.options.cbWav.click();
        f.options.hide();
        // Reopening must keep the unsaved click instead of looking the boxes up again.
        f.main.ShowOptionsForm();
        EXPECT_TRUE(f.options.cbWav.checked()) << "the boxes are looked up once, not at every opening";
        f.main.WriteFileAssociations();
    }
    // A fresh start reads back the association written just above.
    StartedForm f;
    EXPECT_TRUE(f.options.cbWav.checked()) << "an entry of ours is checked against the types at start";
    f.main.ShowOptionsForm();
    EXPECT_FALSE(f.options.cbTak.enabled());
    EXPECT_TRUE(f.options.cbWav.checked());
}

// The groups the player always plays are offered on the page, and MIDI once a SoundFont lets it play.
TEST(AssociationsWindow, OggModCueAndPlayableMidiAreOffered)
{
    XdgFolders xdg;
    AppFolders place;
    StartedForm f;
    // Without a SoundFont the MIDI box would not be offered and the loop below would fail.
    ASSERT_TRUE(f.main.MidiLoaded) << "the machine's SoundFont plays MIDI";
    TForm1& d = f.options;
    f.main.pmOptionClick(&f.main.pmOption);
    QApplication::processEvents();
    for (QRadioButton* r : d.findChildren<QRadioButton*>())
        if (r->text() == d.rbFa.Caption)
            QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(8, r->height() / 2));
    QApplication::processEvents();
    for (const char* name : {"cbOgg", "cbMod", "cbCue", "cbMidi"}) {
        const QCheckBox* box = d.findChild<QCheckBox*>(name);
        ASSERT_TRUE(box) << name;
        // A box must be both visible and enabled to count as offered.
        EXPECT_TRUE(box->isVisible() && box->isEnabled()) << name;
    }
    d.close();
}

#include "desktop_window_test.moc"
