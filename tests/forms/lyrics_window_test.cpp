// The window's lyrics: a changed offset saved on stop, and downloads through the test build's search
// plug-in that wait for the cover search and the reverse, with the plug-in kept while an answer is due.
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "metadata/versefind.h"
#include "support/test_support.h"
#include "fixtures/versefind_fake/versefind_fake.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Path of the fake search plug-in built with the tests; the download tests copy it to the app's
// plugins folder, and a failed copy means it was not built.
const QString kFakePlugin = QStringLiteral(TAVIX_BINARY_DIR "/test-plugins/versefind/Versefind.so");

// The test fixture; tmp, music and app come from the AppFolders base, and p is remade for each
// test in SetUp.
struct LyricsWindow : ::testing::Test, AppFolders {
    std::unique_ptr<StartedForm> p;
    // The file where the fake plug-in logs one line per call; calls() reads it back.
    QString log = tmp.path() + "/calls.log";

    void SetUp() override
    {
        // The variable is set before the form is made, so anything the form loads from then on
        // sees the log path.
        qputenv(kFakeLogVariable, QFile::encodeName(log));
        p = std::make_unique<StartedForm>();
        p->main.show();  // lyrics are read for a window that shows
    }
    void TearDown() override
    {
        // The form goes first, then the search library is unloaded, then the variable is cleared.
        p.reset();
        metadata::UnloadVersefindLibrary();
        qunsetenv(kFakeLogVariable);
    }
    QString tone(const QString& name)
    {
        const QString f = music + name;
        // A 20-second, 8 kHz mono 440 Hz sine written by sox into the music folder; returns the
        // full path.
        testsupport::Run("sox", {"-n", "-r", "8000", "-c", "1", f, "synth", "20", "sine", "440"});
        return f;
    }
    void play(const QString& file)
    {
        // Puts the single file in the list, presses Play and waits until the stream opens; the
        // form's messages are shown if it did not.
        p->rows({file});
        p->main.pmPlayClick(&p->main.pmPlay);
        WaitForOpen(p->main);
        ASSERT_TRUE(p->main.StreamOpen) << p->messages.join('\n').toStdString();
    }
    bool waitFor(const std::function<bool()>& done)
    {
        // Pumps events in 20 ms slices for up to 3000 ms; done() is asked once more at the end, so
        // a condition met right at the deadline still passes.
        QDeadlineTimer d(3000);
        while (!done() && !d.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    QStringList calls() const
    {
        QStringList out;
        // Only the first space-separated word of each non-empty line is kept, so a line "COVER x"
        // yields "COVER".
        for (const QString& line : QString::fromUtf8(testsupport::ReadAll(log)).split('\n', Qt::SkipEmptyParts))
            out << line.section(' ', 0, 0);
        return out;
    }
};

}  // namespace

TEST_F(LyricsWindow, ChangedOffsetIsSavedOnStopWhenTheUserSaysYes)
{
    const QString song = tone("song.wav");
    const QString lrc = music + "song.lrc";
    testsupport::WriteAll(lrc, "[ti:song]\r\n[00:01.00][00:05.00]Hi\r\n");
    play(song);
    ASSERT_TRUE(p->main.LyricsLoaded);
    QStringList asked;
    // The message box is replaced by a handler that records "caption: text" and answers Yes; the
    // old handler is put back right after Stop.
    const platform::MessageHandler old = platform::SetMessageHandler([&](const QString& text, const QString& caption, int) {
        asked << caption + ": " + text;
        return int(platform::IDYES);
    });
    // An offset of -2 is written to the file below as [offset:-200].
    p->main.LyricOffset = -2;
    p->main.pmStopClick(&p->main.pmStop);
    platform::SetMessageHandler(old);
    EXPECT_EQ(asked, QStringList{"Infomation: The lyrics have been modified, save it now?"});
    // Saved with a UTF-8 byte order mark; the line with two time tags becomes one line per time,
    // each with one decimal.
    EXPECT_EQ(testsupport::ReadAll(lrc), QByteArray("\xEF\xBB\xBF[ti:song]\r\n[offset:-200]\r\n[00:01.0]Hi\r\n[00:05.0]Hi\r\n"));
}

TEST_F(LyricsWindow, DownloadsWaitForEachOtherAndThePluginStaysWhileAnAnswerIsDue)
{
    ASSERT_TRUE(QDir().mkpath(app + "plugins"));
    ASSERT_TRUE(QFile::copy(kFakePlugin, app + "plugins/Versefind.so")) << "the fake plug-in was not built";
    p->main.Options.downloadLyrics = true;
    p->main.CoverSearchPending = true;  // a cover search runs: the lyrics download waits for its answer
    play(tone("Artist - Song.wav"));
    EXPECT_TRUE(p->main.LrcSearchPending);
    // The plug-in has not been called while the cover answer is awaited; the " .." caption shows
    // the waiting lyrics search.
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(p->main.pmSelLrc.Caption, p->main.pmSelLrc.Hint + " ..");

    p->main.WMCoverSearchDone();
    ASSERT_TRUE(waitFor([&] { return p->main.LyricsLoaded; })) << "the cover answer starts the lyrics search";
    EXPECT_EQ(p->main.LyricLines.first(), "candidate 0 first line");
    // Candidate 0 is named 1 in the caption.
    EXPECT_EQ(p->main.pmSelLrc.Caption, p->main.pmSelLrc.Hint + " 1");

    // "Select LRC" asks for the next candidate; a cover search asked for meanwhile follows its answer
    p->main.pmSelLrcClick(&p->main.pmSelLrc);
    ASSERT_TRUE(p->main.LrcSearchPending);
    p->main.CoverSearchPending = true;
    // Unloading while the second lyrics search is pending must keep the library.
    p->main.UnloadVersefind();
    EXPECT_TRUE(metadata::Versefind.loaded()) << "freed under a search, its answer would run freed code";
    ASSERT_TRUE(waitFor([&] { return !p->main.CoverSearchPending && p->main.LyricsLoaded; }));
    EXPECT_EQ(p->main.LyricLines.first(), "candidate 1 first line");
    // Two lyrics searches, then the cover search that waited for the second answer.
    EXPECT_EQ(calls(), (QStringList{"LRC", "LRC", "COVER"}));
    p->main.UnloadVersefind();
    EXPECT_FALSE(metadata::Versefind.loaded()) << "nothing awaited: freed at close";
}

TEST_F(LyricsWindow, TurningDownloadsOnFetchesTheMissingLyrics)
{
    ASSERT_TRUE(QDir().mkpath(app + "plugins"));
    ASSERT_TRUE(QFile::copy(kFakePlugin, app + "plugins/Versefind.so")) << "the fake plug-in was not built";
    p->main.UiLang = platform::UiLanguage::SimplifiedChinese;
    play(tone("Artist - Song.wav"));
    // Downloads are off, so playing makes no call and the caption carries no candidate number.
    EXPECT_EQ(p->main.pmSelLrc.Caption, p->main.pmSelLrc.Hint) << "downloads are off: no candidate to name";
    EXPECT_TRUE(calls().isEmpty());
    p->main.Options.downloadLyrics = true;
    // Cleared so that the check below proves LrcOptionChanged marks the settings changed.
    p->main.SettingsChanged = false;
    p->main.LrcOptionChanged();
    EXPECT_TRUE(p->main.SettingsChanged);
    ASSERT_TRUE(waitFor([&] { return p->main.LyricsLoaded; }));
    EXPECT_EQ(calls(), QStringList{"LRC"});
    // Candidate 0 is shown as "01" after the hint.
    EXPECT_EQ(p->main.r2_sellrc.Caption, p->main.pmLrc.Hint + "01") << "the Chinese sidebar shows two digits";
}
