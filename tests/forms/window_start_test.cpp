// The started window's start and hand-over: what a command-line argument or a second instance's file
// does, auto play of the stored list, the start mode without a tray, "stay on top", and the window's
// place kept wherever it was moved.
#include "forms/started_form.h"
#include "platform/app_paths.h"
#include "platform/message.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A program folder of its own, so that settings and playlists stay inside the test.
struct PrivateApp {
    testsupport::TempDir tmp;
    platform::AppPaths saved = platform::CurrentAppPaths();
    QString app = tmp.path() + "/app/", music = tmp.path() + "/music/";
    PrivateApp()
    {
        QDir().mkpath(app + "playlists");
        QDir().mkpath(music);
        platform::SetCurrentAppPaths(testsupport::PortableAppPaths(app));
    }
    ~PrivateApp() { platform::SetCurrentAppPaths(saved); }
    QString tone(const QString& name, int freq)
    {
        const QString f = music + name;
        testsupport::Run("sox", {"-n", "-r", "8000", "-c", "1", f, "synth", "0.5", "sine", QString::number(freq)});
        return f;
    }
    QByteArray m3u(const QStringList& paths) const { return "#EXTM3U\r\n" + paths.join("\r\n").toUtf8() + "\r\n"; }
};

struct Window : PrivateApp, StartedForm {};

// A start through the window's own steps, with the messages it would show collected.
struct Start : PrivateApp {
    TMainForm main;
    TForm1 options;
    std::vector<QString> log;
    QStringList messages;
    platform::MessageHandler old = platform::SetMessageHandler([this](const QString& text, const QString&, int) {
        messages << text;
        return platform::IDOK;
    });
    Start() { main.StepLog = &log; }
    ~Start()
    {
        main.StepLog = nullptr;
        if (main.StreamOpen) {
            main.StreamOpen = false;
            main.StopStream();
        }
        audio::Free();
        platform::SetMessageHandler(old);
    }
    void run()
    {
        main.FormCreate();
        main.FormShow();
    }
    bool stepped(const QString& name) const { return std::find(log.begin(), log.end(), name) != log.end(); }
};

}  // namespace

TEST(WindowStart, AutoPlayStartsALocalRowButNoAddressAndAMissingArgumentIsIgnored)
{
    struct Case {
        const char* what;
        bool address;       // the stored list's row is a stream address
        bool missingArg;    // a file name that does not exist is given on the command line
        bool plays;
    } const cases[] = {
        {"a local row", false, false, true},
        {"an address", true, false, false},
        {"a local row after a missing argument", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start s;
        const QString row = c.address ? QStringLiteral("http://radio.invalid/live") : s.tone("a.wav", 440);
        testsupport::WriteAll(s.app + "playlists/mine.m3u8", s.m3u({row}));
        testsupport::WriteAll(s.app + "tavix.ini", "[main]\r\nm3u=mine.m3u8\r\n");
        if (c.missingArg)
            s.main.CommandLine = {s.music + "gone.wav"};
        s.run();
        EXPECT_EQ(s.stepped("pmPlayClick"), c.plays);
        EXPECT_FALSE(s.stepped("OpenShellFile")) << "nothing is opened for a name that is no file";
        EXPECT_NE(s.main.ListMode, library::lmTemporary);
        EXPECT_FALSE(s.messages.join(' ').contains("Invalid stream")) << s.messages.join('\n').toStdString();
    }
}

TEST(WindowStart, HandedOverPlaylistIsCopiedInSelectedAndPlayedAndTheUsersFileIsOnlyRead)
{
    Window w;
    const QString outside = w.music + "party.m3u";
    const QByteArray original = w.m3u({w.tone("one.wav", 440), w.tone("two.wav", 660)});
    testsupport::WriteAll(outside, original);

    w.main.OpenExternalFile(outside);
    WaitForOpen(w.main);
    const QString copy = w.app + "playlists/party.m3u8";
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(w.main.PlaylistFile, copy);
    ASSERT_NE(w.main.ListView1.Selected(), nullptr);
    EXPECT_EQ(w.main.ListView1.Selected()->SubItems.value(0), copy) << "the copy is the selected list";
    EXPECT_TRUE(w.main.StreamOpen) << w.messages.join('\n').toStdString();
    EXPECT_EQ(w.main.CurrentPath, w.music + "one.wav");

    // a second hand-over of the same file gets a copy of its own
    w.main.OpenExternalFile(outside);
    EXPECT_EQ(w.main.PlaylistFile, w.app + "playlists/party2.m3u8");
    EXPECT_EQ(w.main.ListView1.Count(), 2);
    w.main.PlaylistChanged = true;
    w.main.SavePlaylist();
    EXPECT_EQ(testsupport::ReadAll(outside), original) << "the user's own list is never rewritten";
}

TEST(WindowStart, TrayStartWithoutATrayShowsTheWindowMinimised)
{
    Window w;
    w.main.UiReady = false;
    w.main.pmMinimize.Tag = 2;
    w.main.FormActivate();
    EXPECT_TRUE(w.main.isVisible()) << "a hidden window with no tray icon could never come back";
    EXPECT_TRUE(w.main.isMinimized());
}

TEST(WindowStart, StayOnTopIsAppliedAtTheFirstActivation)
{
    Window w;
    w.main.UiReady = false;
    w.main.pmOnTop.setChecked(true);
    w.main.show();
    std::vector<QString> log;
    w.main.StepLog = &log;
    w.main.FormActivate();
    w.main.StepLog = nullptr;
    EXPECT_NE(std::find(log.begin(), log.end(), "SetAppTopmost"), log.end());
    ASSERT_NE(w.main.windowHandle(), nullptr);
    // the window manager's state is asked for (checked on X in the tray script); a widget flag
    // would bring the window back on top after "Stay on top" was unchecked
    EXPECT_FALSE(w.main.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.main.isVisible()) << "the window stays mapped";
}

TEST(WindowStart, AMoveByTheWindowManagerIsKeptForTheNextStart)
{
    Window w;
    w.main.show();
    QApplication::processEvents();
    w.main.SettingsChanged = false;
    w.main.move(100, 120);
    QApplication::processEvents();
    EXPECT_EQ(w.main.NormalLeft, 100);
    EXPECT_EQ(w.main.NormalTop, 120);
    EXPECT_TRUE(w.main.SettingsChanged) << "the place is saved at close";

    w.main.pmMini_.setChecked(true);
    w.main.move(300, 40);
    QApplication::processEvents();
    EXPECT_EQ(w.main.MiniLeft, 300) << "in mini mode the mini place moves";
    EXPECT_EQ(w.main.MiniTop, 40);
    EXPECT_EQ(w.main.NormalLeft, 100);
}

TEST(WindowStart, StoredFullScreenOrMaximisedIsWhereTheWindowStarts)
{
    for (const bool full : {true, false}) {
        Start s;
        testsupport::WriteAll(s.app + "tavix.ini", full ? "[main]\r\nfull_screen=1\r\n" : "[main]\r\nmaximized=1\r\n");
        s.run();
        const MenuItem& item = full ? s.main.pmFullScr : s.main.pmMaximize;
        EXPECT_TRUE(item.checked()) << full;
        EXPECT_EQ(s.main.geometry(), full ? s.main.ScreenRect() : s.main.WorkArea());
        EXPECT_FALSE(s.main.lbResiz8.visible()) << "no grips on a window that fills its area";
    }
}

// The desktop ends the player with SIGTERM: a close refused while a visualisation plug-in starts or
// stops is tried again until it goes through, so the player never stays behind.
TEST(WindowStart, ACloseBySignalWaitsForABusyVisualisationAndThenEnds)
{
    Window w;
    w.main.show();
    QApplication::processEvents();
    w.main.VisBox.setEnabled(false);  // as while a plug-in starts or stops
    w.main.CloseOnSignal();
    testsupport::Spin(120);
    EXPECT_TRUE(w.main.isVisible()) << "the close waits while the plug-in is busy";
    w.main.VisBox.setEnabled(true);
    testsupport::Spin(200);
    EXPECT_FALSE(w.main.isVisible()) << "the close went through once the plug-in was free";
    platform::EndMessages(false);  // the next tests' messages are answered again
}
