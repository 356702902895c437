// Where the playing entry's lyrics come from, in a temporary program folder: tags, files beside the
// track and in the lyrics folder, files set aside, and the search plug-in (the test build's fake one).
#include "metadata/lyrics.h"
#include "metadata/versefind.h"
#include "support/test_support.h"
#include "fixtures/versefind_fake/versefind_fake.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Built into the test build's binary folder; withPlugin copies it into the temporary program
// folder, because LoadPlugin only looks under app/plugins/.
const QString kFakePlugin = QStringLiteral(TAVIX_BINARY_DIR "/test-plugins/versefind/Versefind.so");

// Produces two timed lines with CRLF endings, the given text first at 00:01.00, so firstLine()
// shows which source won. As tenths of a second, the way LyricTimes holds them, the two times are
// 10 and 20.
QByteArray timed(const char* text) { return QByteArray("[00:01.00]") + text + "\r\n[00:02.00]more\r\n"; }

// The window's answers, with the disk as it is; the plug-in only when copied into plugins/.
struct Env : metadata::LyricsEnvironment {
    // Declared first because members are built in declaration order, and app, music and audio are
    // made from its path.
    testsupport::TempDir tmp;
    QString app = tmp.path() + QStringLiteral("/app/");
    QString music = tmp.path() + QStringLiteral("/music/");
    QString audio = music + QStringLiteral("Song.mp3");
    QString embedded;
    QString artist = QStringLiteral("Artist"), title = QStringLiteral("Song");
    // Defaults: an ordinary non-cue track with its stream open, no cover search waiting, no
    // download, and the lyrics folder in use.
    bool cue = false, streamOpen = true, coverPending = false, download = false, dirEnabled = true;
    // The candidate number, which the loader reads and writes through Candidate() and
    // SetCandidate().
    int tag = 0;
    std::function<bool(const QString&, const QString&)> move;  // replaces the disk's move when set
    QObject receiver;
    // Every message the plug-in posts back, in arrival order; answer() waits for this vector to
    // grow.
    std::vector<std::uint32_t> answers;

    Env()
    {
        // plugins/lyrics is the folder lyricsFolder() names; mkpath also makes app/ and plugins/
        // on the way.
        QDir().mkpath(app + QStringLiteral("plugins/lyrics"));
        QDir().mkpath(music);
    }
    // Unloads the fake plug-in so that each test loads it afresh from its own temporary folder.
    ~Env() override { metadata::UnloadVersefindLibrary(); }

    QString lyricsFolder() const { return app + QStringLiteral("plugins/lyrics/"); }
    // In a void helper, a failed ASSERT_TRUE returns only from this helper, not from the test; the
    // streamed message names the path that failed.
    void put(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(testsupport::WriteAll(path, bytes)) << path.toStdString(); }
    void withPlugin()
    {
        // Without this copy LoadPlugin finds nothing. The copy also switches downloads on and
        // keeps the stream closed until answer() opens it.
        ASSERT_TRUE(QFile::copy(kFakePlugin, app + QStringLiteral("plugins/Versefind.so"))) << "the fake plug-in was not built";
        download = true;
        streamOpen = false;
    }
    // Waits for the plug-in's answer and loads again, as the window's answer handler does (the
    // stream is open by then).
    QString answer(metadata::LyricState& s)
    {
        // Set first so that the reload below runs with the stream open.
        streamOpen = true;
        // The count before waiting; only a message beyond it counts as the answer.
        const size_t n = answers.size();
        // Spins the event loop in 20 ms slices for at most 3 s, so that the posted message can be
        // delivered to receiver.
        QDeadlineTimer d(3000);
        while (answers.size() == n && !d.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_GT(answers.size(), n) << "the plug-in did not answer";
        // Cleared as the window's handler would before loading again. LoadLyrics then returns the
        // state string the tests check, such as the candidate number.
        s.LrcSearchPending = false;
        return metadata::LoadLyrics(s, *this, false);
    }

    bool LyricsWanted() override { return true; }
    QString AudioPath() override { return audio; }
    bool IsCueTrack() override { return cue; }
    QString Artist() override { return artist; }
    QString Title() override { return title; }
    bool StreamOpen() override { return streamOpen; }
    bool CoverSearchPending() override { return coverPending; }
    int Candidate() override { return tag; }
    void SetCandidate(int n) override { tag = n; }
    bool LrcDirEnabled() override { return dirEnabled; }
    QString LrcDir() override { return {}; }
    bool DownloadLrc() override { return download; }
    QString AppDir() override { return app; }
    // Loads from the copy that withPlugin makes; in tests that never call withPlugin the file is
    // absent.
    bool LoadPlugin() override { return metadata::LoadVersefindLibrary(app + QStringLiteral("plugins/Versefind.so")); }
    bool SearchLRC(const QString& a, const QString& t, const QString& folder, int candidate) override
    {
        // Each message posted to this window is appended to answers, which answer() watches.
        const VersefindPostBack* w = metadata::VersefindWindow(&receiver, [this](std::uint32_t m) { answers.push_back(m); });
        // The UTF-16 temporaries live until the end of this full expression, so each c_str() stays
        // valid for the whole call.
        metadata::Versefind.SearchLRC(w, a.toStdU16String().c_str(), t.toStdU16String().c_str(),
                                      folder.toStdU16String().c_str(), candidate);
        return true;
    }
    QString EmbeddedLyrics(const QString&) override { return embedded; }
    bool Move(const QString& from, const QString& to) override
    {
        // A test sets move to make renames fail; otherwise the base class's disk move is used.
        return move ? move(from, to) : LyricsEnvironment::Move(from, to);
    }
};

// Returns an empty string when nothing was loaded, so comparisons need no separate size check.
QString firstLine(const metadata::LyricState& s) { return s.LyricLines.isEmpty() ? QString() : s.LyricLines.first(); }

}  // namespace

// Each step deletes the previous winner, so the expected first lines trace the search order: the
// timed tag, then the file named like the audio beside it, then the same name in the lyrics
// folder, then "Artist - Song" beside the audio, then in the lyrics folder.
TEST(Lyrics, SearchOrderWithoutPlugin)
{
    Env e;
    const QString besideAudio = e.music + "Song.lrc", folderAudio = e.lyricsFolder() + "Song.lrc",
                  besideNamed = e.music + "Artist - Song.lrc", folderNamed = e.lyricsFolder() + "Artist - Song.lrc";
    // The tag holds timed lyrics only for the first step.
    e.embedded = QString::fromLatin1(timed("tag"));
    e.put(besideAudio, timed("beside"));
    e.put(folderAudio, timed("folder"));
    e.put(besideNamed, timed("named beside"));
    e.put(folderNamed, timed("named in folder"));
    const struct {
        QString removeBefore;
        const char* line;
        QString file;
    } order[] = {
        {{}, "tag", {}},
        {{}, "beside", besideAudio},
        {besideAudio, "folder", folderAudio},
        {folderAudio, "named beside", besideNamed},
        {besideNamed, "named in folder", folderNamed},
    };
    for (const auto& step : order) {
        if (!step.removeBefore.isEmpty())
            QFile::remove(step.removeBefore);
        metadata::LyricState s;
        // "0" means lyrics were loaded; the "-1" below means none were found.
        EXPECT_EQ(metadata::LoadLyrics(s, e, true), "0") << step.line;
        EXPECT_EQ(firstLine(s), step.line);
        EXPECT_EQ(s.LrcFile, step.file) << step.line;
        // Only the tag step has no file, and only that step should count as coming from the tag.
        EXPECT_EQ(s.LyricsFromTag, step.file.isEmpty());
        // Tag text without times is passed over, so every later step lands on a file.
        e.embedded = QStringLiteral("tag lyrics without any time");  // ignored from now on
    }
    // With all four files gone and the tag untimed, nothing is left to load.
    QFile::remove(folderNamed);
    metadata::LyricState s;
    EXPECT_EQ(metadata::LoadLyrics(s, e, true), "-1");
    EXPECT_FALSE(s.LyricsLoaded);
}

// File names in another letter case still match, and GBK or UTF-16LE bytes decode back to the same
// text.
TEST(Lyrics, FilesMatchWithoutCaseAndDecodeLegacyText)
{
    if (!testsupport::HaveProgram(QStringLiteral("iconv")))
        GTEST_SKIP() << "iconv is not installed";
    Env e;
    const QByteArray text = "[ti:月亮代表我的心]\r\n[00:01.00]你问我爱你有多深\r\n[00:03.50]我爱你有几分\r\n"
                            "[00:05.00]我的情也真\r\n[00:07.00]我的爱也真\r\n[00:09.00]月亮代表我的心\r\n";
    const struct {
        const char* code;
        const char* name;
    } cases[] = {{"GBK", "SONG.LRC"}, {"UTF-16LE", "Song.Lrc"}};
    for (const auto& c : cases) {
        // The same UTF-8 source file is rewritten each round and handed to iconv.
        const QString utf8 = e.tmp.file("utf8.txt");
        e.put(utf8, text);
        QByteArray bytes;
        ASSERT_EQ(testsupport::Run(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", c.code, utf8}, &bytes), 0);
        // Makes sure the conversion really changed the bytes, so the decoding path is exercised.
        ASSERT_NE(bytes, text);
        const QString path = e.music + QString::fromLatin1(c.name);
        e.put(path, bytes);
        metadata::LyricState s;
        EXPECT_EQ(metadata::LoadLyrics(s, e, true), "0") << c.code;
        EXPECT_EQ(s.LrcFile, path);
        // Times are tenths of a second: 00:03.50 gives 35 and 00:09.00 gives 90.
        EXPECT_EQ(s.LyricTimes, (std::vector<int>{10, 35, 50, 70, 90})) << c.code;
        EXPECT_EQ(firstLine(s), QStringLiteral("你问我爱你有多深")) << c.code;
        // The [ti:] header goes to LyricTags, not into the lines.
        EXPECT_EQ(s.LyricTags, QStringList{QStringLiteral("[ti:月亮代表我的心]")}) << c.code;
        // Removed so that the next case's file is the only candidate beside the audio.
        QFile::remove(path);
    }
}

TEST(Lyrics, CueTrackGoesStraightToArtistAndTitle)
{
    Env e;
    e.cue = true;
    // The audio path carries a reference after its first '|'; the folder searched is taken from
    // the part before it.
    e.audio = e.music + QStringLiteral("a.flac|0|2000*AC/DC Live");
    e.artist = QStringLiteral("AC/DC");
    e.title = QStringLiteral("Live");
    e.embedded = QString::fromLatin1(timed("tag"));
    e.put(e.music + "a.lrc", timed("whole file"));
    // The name drops the '/' of AC/DC, so this is the file the loader looks for.
    e.put(e.lyricsFolder() + "ACDC - Live.lrc", timed("the track"));
    metadata::LyricState s;
    EXPECT_EQ(metadata::LoadLyrics(s, e, true), "0");
    EXPECT_EQ(firstLine(s), "the track")
        << "a reference skips the tags and the file's own name; '/' is left out of a name";
    // A file of the same name now sits beside a.flac, and it should win over the lyrics folder.
    e.put(e.music + "ACDC - Live.lrc", timed("beside the file"));
    s = {};  // a new track: loaded lyrics would ask for a fresh download
    metadata::LoadLyrics(s, e, true);
    EXPECT_EQ(firstLine(s), "beside the file") << "the folder is the referenced file's, cut at the first '|'";
}

// A lone ".lr~" is taken back as the lyrics; a ".lr~" beside an existing ".lrc" is dropped and the
// ".lrc" kept.
TEST(Lyrics, BackupOfAFreshDownloadComesBack)
{
    Env e;
    const QString lrc = e.lyricsFolder() + "Artist - Song.lrc", backup = e.lyricsFolder() + "Artist - Song.lr~";
    e.put(backup, timed("old"));
    metadata::LyricState s;
    EXPECT_EQ(metadata::LoadLyrics(s, e, true), "0");
    EXPECT_EQ(firstLine(s), "old");
    // The backup no longer exists once it has been taken back.
    EXPECT_FALSE(QFileInfo::exists(backup));
    e.put(backup, timed("older"));
    s = {};
    metadata::LoadLyrics(s, e, true);
    EXPECT_EQ(firstLine(s), "old") << "a backup beside a present file is the stale one";
    EXPECT_FALSE(QFileInfo::exists(backup));
}

// Untimed lyrics files are moved to ".lr_" and the search continues. When that name is already
// taken, the file beside the audio is left alone and the search stops, while the lyrics folder's
// file is deleted.
TEST(Lyrics, UntimedFilesAreSetAsideWithoutLosingTheUsersOwn)
{
    Env e;
    const QString own = e.music + "Song.lrc", ownAside = e.music + "Song.lr_";
    const QString named = e.lyricsFolder() + "Artist - Song.lrc", namedAside = e.lyricsFolder() + "Artist - Song.lr_";
    e.put(own, "just words\r\n");
    e.put(named, timed("named"));
    metadata::LyricState s;
    EXPECT_EQ(metadata::LoadLyrics(s, e, true), "0");
    EXPECT_EQ(firstLine(s), "named") << "the search goes on past the file set aside";
    EXPECT_EQ(testsupport::ReadAll(ownAside), "just words\r\n");
    EXPECT_FALSE(QFileInfo::exists(own));

    // the set-aside name taken: the user's file stays where it is and the search ends
    e.put(own, "other words\r\n");
    s = {};
    // Returns "-1" even though the timed "Artist - Song.lrc" is still in the lyrics folder: the
    // blocked file ends the search before reaching it.
    EXPECT_EQ(metadata::LoadLyrics(s, e, true), "-1");
    EXPECT_EQ(testsupport::ReadAll(own), "other words\r\n");
    EXPECT_EQ(testsupport::ReadAll(ownAside), "just words\r\n");
    QFile::remove(own);

    // the lyrics folder's own "Artist - Title.lrc" is deleted when its set-aside name is taken
    e.put(named, "no times\r\n");
    e.put(namedAside, "earlier\r\n");
    // s still holds the previous call's state, in which nothing was loaded.
    EXPECT_EQ(metadata::LoadLyrics(s, e, true), "-1");
    EXPECT_FALSE(QFileInfo::exists(named));
    EXPECT_EQ(testsupport::ReadAll(namedAside), "earlier\r\n");
}

// Each case must give "-1" and leave the path as it was, rather than hang, move it or retry
// without end.
TEST(Lyrics, FilesThatCannotBeReadOrMovedEndTheSearch)
{
    Env e;
    const QString own = e.music + "Song.lrc";
    // Creates a directory at the lyrics file's path.
    ASSERT_TRUE(QDir().mkpath(own));
    metadata::LyricState s;
    EXPECT_EQ(metadata::LoadLyrics(s, e, true), "-1") << "a folder so named";
    EXPECT_TRUE(QFileInfo(own).isDir());
    QDir().rmdir(own);

    // The FIFO gets owner-only permissions and never has a writer, so a blocking open for reading
    // would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(own).constData(), 0600), 0);
    EXPECT_EQ(metadata::LoadLyrics(s, e, true), "-1") << "a FIFO must neither block nor be moved";
    EXPECT_TRUE(QFileInfo::exists(own));
    QFile::remove(own);

    e.put(own, "no times\r\n");
    // Every rename fails, so the untimed file cannot be set aside.
    e.move = [](const QString&, const QString&) { return false; };
    EXPECT_EQ(metadata::LoadLyrics(s, e, true), "-1") << "a failed rename ends the search instead of looping";
    EXPECT_EQ(testsupport::ReadAll(own), "no times\r\n");
}

TEST(Lyrics, AFileLargerThanAnyLyricsIsNeitherReadNorSetAside)
{
    Env e;
    const QString own = e.music + "Song.lrc";
    QByteArray big = timed("first");
    // Grows by timed lines until just past kMaxLrcBytes, so only the size, never the content, can
    // reject the file.
    while (big.size() <= metadata::kMaxLrcBytes)
        big += "[00:03.00]a line of a file far too large for lyrics\r\n";
    e.put(own, big);
    metadata::LyricState s;
    EXPECT_EQ(metadata::LoadLyrics(s, e, true), "-1");
    EXPECT_FALSE(s.LyricsLoaded);
    EXPECT_EQ(testsupport::ReadAll(own).size(), big.size()) << "the file must stay where the user put it";
}

// The fake plug-in logs each request to the file named by kFakeLogVariable; the expected log at
// the end lists artist, title, folder and candidate index for every call.
TEST(Lyrics, DownloadAndCandidates)
{
    Env e;
    e.withPlugin();
    const QString log = e.tmp.file("calls.log");
    qputenv(kFakeLogVariable, QFile::encodeName(log));
    // The lyrics folder without its trailing '/', as the log records it.
    const QString folder = e.lyricsFolder().chopped(1);
    metadata::LyricState s;
    // ".." means a search is pending, with LrcSearchPending set.
    EXPECT_EQ(metadata::LoadLyrics(s, e, true), "..");
    EXPECT_TRUE(s.LrcSearchPending);
    EXPECT_EQ(e.answer(s), "1") << "the plug-in's [NO:1] becomes the candidate number";
    EXPECT_EQ(firstLine(s), "candidate 0 first line");

    // the next candidate: the former file waits as ".lr~" while the download runs
    e.tag = 2;
    s.LyricsLoaded = true;
    EXPECT_EQ(metadata::LoadLyrics(s, e, true), "..");
    // The former lines are cleared while the download runs.
    EXPECT_TRUE(s.LyricLines.isEmpty());
    EXPECT_EQ(e.answer(s), "2");
    EXPECT_EQ(firstLine(s), "candidate 1 first line");

    // a first candidate without times is dropped and the second asked for as index 1
    QFile::remove(e.lyricsFolder() + "Artist - Song.lrc");
    QFile::remove(e.lyricsFolder() + "Artist - Song.lr~");
    // For this artist the first candidate has no times, as the comment above the block says.
    e.artist = QStringLiteral("untimed");
    e.tag = 0;
    e.streamOpen = false;  // a new track
    s = {};
    EXPECT_EQ(metadata::LoadLyrics(s, e, true), "..");
    // The first answer is untimed, so the state stays pending while index 1 is requested.
    EXPECT_EQ(e.answer(s), "..");
    EXPECT_EQ(e.answer(s), "2");
    EXPECT_EQ(firstLine(s), "candidate 1 first line");
    // Unset before the log is read, so that later tests do not write to it.
    qunsetenv(kFakeLogVariable);
    // Four calls in all: indexes 0 and 1 for each of the two artists.
    const QString want = QStringLiteral("LRC Artist|Song|%1|0\nLRC Artist|Song|%1|1\nLRC untimed|Song|%1|0\nLRC untimed|Song|%1|1\n").arg(folder);
    EXPECT_EQ(QString::fromUtf8(testsupport::ReadAll(log)), want);
}

// The "untimed-all" artist never gets a timed candidate, so the answer loop must reach "-1" within
// 20 rounds. After that, a pending cover search makes LoadLyrics mark the lyrics search pending
// without asking the plug-in.
TEST(Lyrics, PluginThatNeverDeliversTimesEndsAndAWaitingCoverDefers)
{
    Env e;
    e.withPlugin();
    e.artist = QStringLiteral("untimed-all");
    metadata::LyricState s;
    QString state = metadata::LoadLyrics(s, e, true);
    int rounds = 0;
    for (; state == ".." && rounds < 20; ++rounds)
        state = e.answer(s);
    EXPECT_EQ(state, "-1") << "retries must end";
    EXPECT_LT(rounds, 20);

    e.artist = QStringLiteral("Artist");
    e.coverPending = true;
    e.streamOpen = false;
    // The message count so far; if it is unchanged after the event loop runs, no request was sent.
    const size_t asked = e.answers.size();
    s = {};
    EXPECT_EQ(metadata::LoadLyrics(s, e, true), "..");
    EXPECT_TRUE(s.LrcSearchPending) << "the cover answer starts the lyrics search";
    QCoreApplication::processEvents();
    EXPECT_EQ(e.answers.size(), asked);
    // No lyrics file was downloaded either.
    EXPECT_FALSE(QFileInfo::exists(e.lyricsFolder() + "Artist - Song.lrc"));
}

// Builds short sound files with ffmpeg, writes lyrics into their tags with mutagen and metaflac,
// and reads them back through ReadEmbeddedLyrics and ParseLrcText.
TEST(Lyrics, EmbeddedInTheTagsOfRealFiles)
{
    if (!testsupport::HaveProgram("ffmpeg") || !testsupport::HaveProgram("metaflac"))
        GTEST_SKIP() << "ffmpeg or metaflac is not installed";
    testsupport::TempDir dir;
    const QString mp3 = dir.file("uslt.mp3"), ape = dir.file("ape.mp3"), flac = dir.file("a.flac");
    for (const QString& f : {mp3, ape, flac})
        ASSERT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=duration=0.2", f}), 0);
    // Under python3 -c, sys.argv[1] and sys.argv[2] are the two paths that follow, here mp3 and
    // ape; the APEv2 tag is written into the second MP3 file.
    const QString py = QStringLiteral(
        "import sys\nfrom mutagen.id3 import ID3, USLT\nfrom mutagen.apev2 import APEv2\n"
        "t = ID3(sys.argv[1]); t.add(USLT(encoding=3, lang='eng', desc='', text='[00:01.00]uslt line')); t.save()\n"
        "a = APEv2(); a['LYRICIST'] = '[00:02.00]lyricist line'; a.save(sys.argv[2])\n");
    ASSERT_EQ(testsupport::Run("/usr/bin/python3", {"-c", py, mp3, ape}), 0);
    ASSERT_EQ(testsupport::Run("metaflac", {"--set-tag=LYRICS=[00:03.00]flac line", flac}), 0);
    // Times are in tenths of a second: 00:01.00 is 10, 00:02.00 is 20 and 00:03.00 is 30.
    const struct {
        QString path;
        int time;
        const char* line;
    } cases[] = {{mp3, 10, "uslt line"}, {ape, 20, "lyricist line"}, {flac, 30, "flac line"}};
    for (const auto& c : cases) {
        const metadata::LrcText l = metadata::ParseLrcText(metadata::ReadEmbeddedLyrics(c.path));
        EXPECT_EQ(l.times, std::vector<int>{c.time}) << c.line;
        EXPECT_EQ(l.lines, QStringList{c.line});
    }
}
