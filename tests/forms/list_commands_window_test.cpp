// List commands in the started window: the start-up regroup keeps "Grouping" on, the star keys
// rate the next row in the saved list, "Locate" asks the desktop's file manager, F3 finds the next
// caption and Shift+letter jumps by initial.
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "library/track_rows.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Each test builds its own window through start, from a settings file it writes first.
// XDG_DATA_HOME points into the temporary folder for the whole test.
struct SortWindow : ::testing::Test, AppFolders {
    std::unique_ptr<StartedForm> w;

    void SetUp() override { qputenv("XDG_DATA_HOME", (tmp.path() + "/data").toUtf8()); }
    void TearDown() override
    {
        // The window is destroyed while XDG_DATA_HOME still points into the temporary folder. The
        // variable is unset only after that.
        w.reset();
        qunsetenv("XDG_DATA_HOME");
    }
    TMainForm& start(const QByteArray& settings)
    {
        // The settings go in before the StartedForm is built, so they are in place when the form
        // is constructed.
        testsupport::WriteAll(app + "tavix.ini", "[main]\r\n" + settings);
        w = std::make_unique<StartedForm>();
        return w->main;
    }
    // a short FLAC file with the given tags
    void tagged(const QString& path, const char* artist, const char* album, const char* track, const char* title)
    {
        // A one-second sine with artist, album, track and title tags. If ffmpeg fails, the test
        // stops here.
        ASSERT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=duration=1", "-metadata",
                                              QString("artist=") + artist, "-metadata", QString("album=") + album,
                                              "-metadata", QString("track=") + track, "-metadata",
                                              QString("title=") + title, "-y", path}),
                  0);
    }
    QStringList fileLines(const QString& name)
    {
        // Strips any U+FEFF byte-order mark and splits on CRLF, so a file ending in CRLF yields a
        // last, empty element.
        return QString::fromUtf8(testsupport::ReadAll(app + "playlists/" + name)).remove(QChar(0xFEFF)).split("\r\n");
    }
};

}  // namespace

// The files are listed b, c, a. Their keys sort as ABBA-Gold-01, Queen-Jazz-01, Queen-Jazz-02, so
// the written order must be c, a, b.
TEST_F(SortWindow, StartUpRegroupKeepsGroupingOnAndWritesTheListInKeyOrder)
{
    tagged(music + "b.flac", "Queen", "Jazz", "2/13", "Fat Bottomed Girls");
    tagged(music + "c.flac", "ABBA", "Gold", "1", "Dancing Queen");
    tagged(music + "a.flac", "Queen", "Jazz", "1/13", "Mustapha");
    testsupport::WriteAll(app + "playlists/songs.m3u8",
                          ("#EXTM3U\r\n" + music + "b.flac\r\n" + music + "c.flac\r\n" + music + "a.flac\r\n").toUtf8());
    TMainForm& m = start("m3u=songs.m3u8\r\ngroup=1\r\n");
    ASSERT_EQ(m.MList.Count(), 3);
    // FormActivate runs the start-up regroup whose effects are checked below.
    m.FormActivate();

    EXPECT_TRUE(m.pmGroup.checked()) << "the start-up regroup must not turn grouping off";
    EXPECT_TRUE(m.pmGroup__.checked());
    // rows whose length is known by now also write their "#EXTINF:" line; the order is in the path lines
    const QStringList lines = fileLines("songs.m3u8");
    // #EXTINF lines appear only for rows whose length is known by then, so they are dropped before
    // comparing the order.
    QStringList order;
    for (const QString& line : lines)
        if (!line.startsWith("#EXTINF:"))
            order << line;
    EXPECT_EQ(order.mid(0, 4), QStringList({"#EXTM3U Group", music + "c.flac", music + "a.flac", music + "b.flac"}))
        << lines.join("|").toStdString();
    // Row 1 is a.flac. Its track "1/13" becomes "01" in the group key.
    EXPECT_EQ(library::SubItem(m.MList.Item(1), library::tsGroupKey), QStringLiteral("Queen-Jazz-01-Mustapha"));
}

TEST_F(SortWindow, StarKeysRateTheNextRowAndSortByRatingPutsItFirst)
{
    // The files hold only "RIFF", so their length is 0. That is the 0 in the expected
    // "#EXTINF:0,3*b".
    for (const char* n : {"a.wav", "b.wav"})
        testsupport::WriteAll(music + n, "RIFF");
    testsupport::WriteAll(app + "playlists/mine.m3u8", ("#EXTM3U\r\n" + music + "a.wav\r\n" + music + "b.wav\r\n").toUtf8());
    TMainForm& m = start("m3u=mine.m3u8\r\n");
    ASSERT_EQ(m.MList.Count(), 2);
    m.FormActivate();
    m.NextIndex = 1;
    m.MList.SetItemIndex(1);

    // NextIndex and the selection are both on row 1, so key 3 rates "b".
    QTest::keyClick(&m, Qt::Key_3);
    EXPECT_EQ(m.MList.Item(1)->Caption, QStringLiteral("b*3"));
    ASSERT_TRUE(m.SavePlaylist());
    EXPECT_TRUE(fileLines("mine.m3u8").contains("#EXTINF:0,3*b")) << fileLines("mine.m3u8").join("|").toStdString();

    // Sorting by rating shows the rated caption as "*3b". The rated row moves to row 0, and
    // NextIndex must move with it.
    m.pmSortRating.click();
    EXPECT_TRUE(m.pmSort.checked());
    EXPECT_EQ(m.MList.Item(0)->Caption, QStringLiteral("*3b")) << "the rated row sorts before the unrated one";
    EXPECT_EQ(m.NextIndex, 0) << "the next row follows its row";

    // Key 0 clears the rating. "b" sorts back to row 1 by name, and NextIndex follows it there.
    QTest::keyClick(&m, Qt::Key_0);
    EXPECT_EQ(m.MList.Item(m.NextIndex)->Caption, QStringLiteral("b"));
    EXPECT_EQ(m.MList.Item(1)->Caption, QStringLiteral("b")) << "unrated again, it sorts by its name";
}

TEST_F(SortWindow, StarKeysRateTheRowThatFindOrAShiftLetterJumpSelected)
{
    const QStringList names{"Apple", "Banana", "Itsa Bitsy", "Mango", "Zebra"};
    QByteArray text = "#EXTM3U Sort\r\n";
    for (const QString& n : names) {
        testsupport::WriteAll(music + n + ".wav", "RIFF");
        text += (music + n + ".wav\r\n").toUtf8();
    }
    testsupport::WriteAll(app + "playlists/mine.m3u8", text);
    TMainForm& m = start("m3u=mine.m3u8\r\nsort=1\r\nauto_play=0\r\n");
    ASSERT_EQ(m.MList.Count(), 5);
    m.FormActivate();
    // Reads the rating from the saved file. It takes the single digit after the comma of the
    // #EXTINF line that ends in "*name", and gives 0 when no such line exists.
    auto rated = [&](const char* name) {
        for (const QString& line : fileLines("mine.m3u8"))
            if (line.startsWith("#EXTINF:") && line.endsWith(QString("*") + name))
                return line.mid(line.indexOf(',') + 1, 1).toInt();
        return 0;
    };
    auto selected = [&m] { return m.MList.Selected() ? m.MList.Selected()->Caption : QString(); };

    // Down moves the current row away from the first one. Shift+Z then selects Zebra, which is the
    // row key 1 must rate, while Banana stays unrated.
    QTest::keyClick(&m, Qt::Key_Down);
    QTest::keyClick(&m, Qt::Key_Z, Qt::ShiftModifier);
    ASSERT_EQ(selected(), "Zebra");
    QTest::keyClick(&m, Qt::Key_1);
    ASSERT_TRUE(m.SavePlaylist());
    EXPECT_EQ(rated("Zebra"), 1) << fileLines("mine.m3u8").join("|").toStdString();
    EXPECT_EQ(rated("Banana"), 0) << "the row the Down key left is not the one the user sees selected";

    // Ctrl+F, the words typed into the find page, Enter: the found row is the one the keys rate
    QTest::keyClick(&m, Qt::Key_F, Qt::ControlModifier);
    // Lets the find page from Ctrl+F appear, so its edit box, looked up by edFind's name, is
    // visible.
    QApplication::processEvents();
    auto* find = w->options.findChild<QLineEdit*>(w->options.edFind.Name);
    ASSERT_TRUE(find && find->isVisible());
    QTest::keyClicks(find, "itsa");
    QTest::keyClick(find, Qt::Key_Return);
    ASSERT_EQ(selected(), "Itsa Bitsy");
    QTest::keyClick(&m, Qt::Key_2);
    ASSERT_TRUE(m.SavePlaylist());
    EXPECT_EQ(rated("Itsa Bitsy"), 2) << fileLines("mine.m3u8").join("|").toStdString();
    EXPECT_EQ(rated("Zebra"), 1);
}

namespace {

// org.freedesktop.FileManager1 on a private bus, recording what it is asked to show.
struct FakeFileManager : QDBusVirtualObject {
    // Holds the first argument of each ShowItems call, a list of URIs.
    QList<QStringList> shown;
    // Only ShowItems is answered. Any other member returns false and is left unhandled by this
    // object.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("ShowItems"))
            return false;
        shown << message.arguments().value(0).toStringList();
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

}  // namespace

TEST_F(SortWindow, LocateShowsTheSelectedFileInTheFileManager)
{
    // A private session bus with its socket in the temporary folder. --print-address=1 writes the
    // address on stdout, read from the first line.
    QProcess bus;
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1", "--address=unix:path=" + tmp.path() + "/bus"});
    ASSERT_TRUE(bus.waitForReadyRead(5000)) << "dbus-daemon did not start";
    const QByteArray address = bus.readLine().trimmed();
    // Points the process's session bus at the private daemon. This takes effect only if the
    // session bus has not been connected yet, which is why the skip check below exists.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    {
        // A separate named connection owns the file manager name, so the player reaches it over
        // the bus like any other client.
        QDBusConnection fm = QDBusConnection::connectToBus(QString::fromUtf8(address), "fake-file-manager");
        ASSERT_TRUE(fm.isConnected());
        FakeFileManager fake;
        ASSERT_TRUE(fm.registerVirtualObject("/org/freedesktop/FileManager1", &fake));
        ASSERT_TRUE(fm.registerService("org.freedesktop.FileManager1"));
        if (QDBusConnection::sessionBus().baseService().isEmpty()
            || !QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.FileManager1"))
            GTEST_SKIP() << "this process was already on another session bus";

        // The apostrophe, quotes, blank and # must reach the file manager percent-encoded, and
        // must decode back to the same path.
        const QString file = music + "it's a \"song\" #1.wav";
        testsupport::WriteAll(file, "RIFF");
        TMainForm& m = start("");
        w->rows({file});
        m.MList.SetItemIndex(0);
        m.pmLocate.click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fake.shown.isEmpty(); }, 5000)) << "no ShowItems call came";
        // Waits 100 ms so a duplicate call would be counted before the size check.
        QTest::qWait(100);  // a second call would have come by now
        ASSERT_EQ(fake.shown.size(), 1);
        EXPECT_EQ(fake.shown[0], QStringList({QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)}));
        EXPECT_EQ(QUrl(fake.shown[0].value(0)).toLocalFile(), file);
        // The service is released while the fake object is still alive. The connection is closed
        // only after it goes out of scope, and the daemon is killed last.
        fm.unregisterService("org.freedesktop.FileManager1");
    }
    QDBusConnection::disconnectFromBus("fake-file-manager");
    bus.kill();
    bus.waitForFinished(3000);
}

TEST_F(SortWindow, FindNextAndShiftLetterJumpsSelectRowsOfTheShownList)
{
    TMainForm& m = start("");
    m.FormActivate();
    w->rows({"/m/Apple.mp3", "/m/张学友 - 吻别.mp3", "/m/The Beatles - Help!.mp3", "/m/Zebra.mp3"});
    m.MList.SetItemIndex(0);

    // The find text names two words. Only "The Beatles - Help!", row 2, matches. A second F3 wraps
    // around to that same row.
    w->options.edFind.setText(QStringLiteral("beatles, help"));
    QTest::keyClick(&m, Qt::Key_F3);
    EXPECT_EQ(m.MList.ItemIndex(), 2);
    QTest::keyClick(&m, Qt::Key_F3);
    EXPECT_EQ(m.MList.ItemIndex(), 2) << "the only match is found again";
    EXPECT_EQ(m.MList.SelCount(), 1);

    const int expected[] = {1, 3, 1};  // 张 by its pinyin initial, then Zebra, then from the top again
    for (int row : expected) {
        QTest::keyClick(&m, Qt::Key_Z, Qt::ShiftModifier);
        EXPECT_EQ(m.MList.ItemIndex(), row);
    }
    // Shift+Q finds no caption beginning with q, so the selection stays on row 1.
    QTest::keyClick(&m, Qt::Key_Q, Qt::ShiftModifier);
    EXPECT_EQ(m.MList.ItemIndex(), 1) << "no caption begins with q: the selection stays";
}

TEST_F(SortWindow, EntryLengthsComeFromTheAudioLibraryReferencesAndNothingForAddresses)
{
    const QString flac = music + "long.flac";
    // Ten minutes of 8 kHz mono silence keeps the file small while its length is exact.
    ASSERT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "600",
                                          "-y", flac}),
              0);
    const QString mod = music + "tone.mod";
    ASSERT_EQ(testsupport::Run("/usr/bin/python3", {TAVIX_SOURCE_DIR "/tests/fixtures/make_tone_mod.py", mod}), 0);
    TMainForm& m = start("");
    EXPECT_EQ(m.GetEntryDuration("http://radio.example/stream.mp3"), 0);
    // The entry's start and end are 2500 and 5420, so its length is 5420 - 2500 = 2920.
    EXPECT_EQ(m.GetEntryDuration("/m/a.flac|2500|5420*Album"), 2920);
    EXPECT_EQ(m.GetEntryDuration(music + "missing.flac"), 0);
    // 600 s gives 6000, so lengths are counted in tenths of a second, within one tenth.
    EXPECT_NEAR(m.GetEntryDuration(flac), 6000, 1);
    EXPECT_GT(m.GetEntryDuration(mod), 0) << "tracker modules are measured by the module loader";
}
