// The command-line tool over real files: a FLAC made by sox, its sheet, a playlist with a missing entry.
#include "support/test_support.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

using testsupport::ReadAll;

using testsupport::TempDir;
using testsupport::WriteAll;

namespace {
// The tool's path is built at compile time from TAVIX_BINARY_DIR.
const QString kTool = QStringLiteral(TAVIX_BINARY_DIR "/bin/listtool");

// Splitting drops empty pieces, so a trailing newline does not add an empty line.
QStringList outputLines(const QByteArray& out)
{
    return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
}
}  // namespace

TEST(ListTool, CueLoadAndOrderOverRealFiles)
{
    ASSERT_TRUE(QFile::exists(kTool)) << "listtool is built with the library tests";
    ASSERT_TRUE(testsupport::HaveProgram(QStringLiteral("sox")));
    TempDir tmp;
    const QString flac = tmp.file(QStringLiteral("a.flac"));
    // sox writes 600 seconds of silence from its null input, mono at 8 kHz.
    ASSERT_EQ(testsupport::Run(QStringLiteral("sox"), {"-n", "-r", "8000", "-c", "1", flac, "trim", "0", "600"}), 0);
    WriteAll(tmp.file(QStringLiteral("a.cue")),
             "PERFORMER \"Band\"\nTITLE \"Album\"\nFILE \"a.flac\" WAVE\n  TRACK 1 AUDIO\n    INDEX 01 00:00:00\n"
             "  TRACK 2 AUDIO\n    INDEX 01 04:10:50\n  TRACK 3 AUDIO\n    INDEX 01 09:02:00\n");
    QByteArray out;
    ASSERT_EQ(testsupport::Run(kTool, {"cue", tmp.file(QStringLiteral("a.cue"))}, &out), 0);
    // Each track runs from its INDEX 01 to the next track's. The last ends at the file's length,
    // 600 s given as 6000. The sheet's TITLE follows "*".
    EXPECT_EQ(outputLines(out),
              (QStringList{flac + "|00:00:00|04:10:50*Album", flac + "|04:10:50|09:02:00*Album",
                           flac + "|09:02:00|6000*Album"}));

    // a list written before bounds held frames loads as it stands
    const QString list = tmp.file(QStringLiteral("l.m3u8"));
    // Three entries: one with a length of 600, one with 9 whose file does not exist, and a CUE
    // reference with bounds.
    WriteAll(list, "#EXTM3U\n#EXTINF:600,Whole\n" + flac.toUtf8() + "\n#EXTINF:9,Gone\n/nowhere.mp3\n"
                       + flac.toUtf8() + "|0|2500*Album\n");
    ASSERT_EQ(testsupport::Run(kTool, {"load", list}, &out), 0);
    // The columns are caption, location, stored length and shown time. 600 shows as 10:00 and 9 as
    // 0:09. The CUE entry takes its caption from the file's base name and has empty length fields.
    EXPECT_EQ(outputLines(out), (QStringList{"Whole\t" + flac + "\t600\t10:00", "Gone\t/nowhere.mp3\t9\t0:09",
                                             "a\t" + flac + "|0|2500*Album\t\t"}));
    EXPECT_EQ(ReadAll(list), "#EXTM3U\n#EXTINF:600,Whole\n" + flac.toUtf8() + "\n#EXTINF:9,Gone\n/nowhere.mp3\n"
                                 + flac.toUtf8() + "|0|2500*Album\n")
        << "an entry whose file is missing stays: nothing to write back";

    // Five one-byte files, listed one path per line without an #EXTM3U header.
    QStringList many;
    for (int i = 0; i < 5; ++i) {
        WriteAll(tmp.file(QStringLiteral("t%1.mp3").arg(i)), "x");
        many << tmp.file(QStringLiteral("t%1.mp3").arg(i));
    }
    const QString five = tmp.file(QStringLiteral("five.m3u8"));
    WriteAll(five, many.join(u'\n').toUtf8());
    // Seven steps in sequential mode wrap after t4 back to t0.
    ASSERT_EQ(testsupport::Run(kTool, {"order", five, "sequential", "1", "7"}, &out), 0);
    EXPECT_EQ(outputLines(out), (QStringList{"0\tt0", "1\tt1", "2\tt2", "3\tt3", "4\tt4", "0\tt0", "1\tt1"}));
    QByteArray again;
    // Two runs with seed 99 must print identical bytes.
    ASSERT_EQ(testsupport::Run(kTool, {"order", five, "random", "99", "10"}, &out), 0);
    ASSERT_EQ(testsupport::Run(kTool, {"order", five, "random", "99", "10"}, &again), 0);
    EXPECT_EQ(out, again) << "the same seed gives the same order";
    const QStringList rows = outputLines(out);
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(QSet<QString>(rows.begin(), rows.begin() + 5).size(), 5) << "each row once in the first round";
    EXPECT_EQ(QSet<QString>(rows.begin() + 5, rows.end()).size(), 5) << "each row once in the second round";
    // The fifth and sixth rows straddle the round boundary and must differ.
    EXPECT_NE(rows[4], rows[5]) << "a new round does not repeat the last track";
}

TEST(ListTool, ListsAndSheetsAsOtherProgramsWriteThem)
{
    ASSERT_TRUE(QFile::exists(kTool)) << "listtool is built with the library tests";
    ASSERT_TRUE(testsupport::HaveProgram(QStringLiteral("sox")));
    TempDir tmp;
    // The list lives in lists/ and refers to the audio in disc/ through "..".
    QDir().mkpath(tmp.file(QStringLiteral("disc")));
    QDir().mkpath(tmp.file(QStringLiteral("lists")));
    // Runs sox to write a silent file of the given length, in seconds, under tmp, and returns its
    // exit code.
    const auto tone = [&](const QString& name, const char* seconds) {
        return testsupport::Run(QStringLiteral("sox"), {"-n", "-r", "8000", "-c", "1", tmp.file(name), "trim", "0", seconds});
    };
    ASSERT_EQ(tone(QStringLiteral("disc/01.flac"), "30"), 0);
    ASSERT_EQ(tone(QStringLiteral("disc/02.flac"), "20"), 0);
    ASSERT_EQ(tone(QStringLiteral("disc/Album.flac"), "60"), 0);
    ASSERT_EQ(tone(QStringLiteral("disc/Caf\u00e9.flac"), "5"), 0);
    // 2352 zero bytes, the size of one raw CD sector, serve as a data track's file.
    WriteAll(tmp.file(QStringLiteral("disc/data.bin")), QByteArray(2352, '\0'));

    // relative entries, Windows separators, and a line in a legacy code page among UTF-8 ones
    const QString list = tmp.file(QStringLiteral("lists/mix.m3u"));
    // CRLF line ends, a backslash path, and one entry not in UTF-8. All four entries must resolve
    // to the files written above.
    const QByteArray text = "#EXTM3U\r\n#EXTINF:30,One\r\n..\\disc\\01.flac\r\n../disc/02.flac\r\n"
                            "../disc/Caf\xE9.flac\r\n../disc/Album.flac\r\n";
    WriteAll(list, text);
    QByteArray out;
    ASSERT_EQ(testsupport::Run(kTool, {"load", list}, &out), 0);
    const QString disc = tmp.file(QStringLiteral("disc/"));
    // Only the entry with #EXTINF gets a length. The others take their caption from the file's
    // base name and leave both length fields empty.
    EXPECT_EQ(outputLines(out), (QStringList{"One\t" + disc + "01.flac\t30\t0:30", "02\t" + disc + "02.flac\t\t",
                                             QString::fromUtf8("Café\t") + disc + QString::fromUtf8("Café.flac\t\t"),
                                             "Album\t" + disc + "Album.flac\t\t"}));
    EXPECT_EQ(ReadAll(list), text) << "nothing was missing: the list is left as it was";

    struct Case { const char* what; const char* sheet; QStringList refs; };
    // Each sheet refers to .wav files, but only .flac files exist, so the expected references show
    // the .flac file found in their place.
    const Case cases[] = {
        {"the gap kept at the end of the previous file",
         "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:28:00\n"
         "FILE \"02.wav\" WAVE\n    INDEX 01 00:00:00\n",
         {disc + "01.flac|00:00:00|300", disc + "02.flac|00:00:00|200"}},
        {"an INDEX 02 after INDEX 01 00:00:00",
         "FILE \"Album.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n    INDEX 02 00:04:70\n"
         "  TRACK 02 AUDIO\n    INDEX 01 00:40:00\n",
         {disc + "Album.flac|00:00:00|00:40:00", disc + "Album.flac|00:40:00|600"}},
        {"a data track first",
         "FILE \"data.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
         "FILE \"Album.flac\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n",
         {disc + "Album.flac|00:00:00|600"}},
        {"a sheet written for the file before it was re-encoded",
         "TITLE \"Album\"\nFILE \"Album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
         {disc + "Album.flac|00:00:00|600*Album"}},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same sheet inside disc/, so its FILE names resolve against
        // that folder.
        const QString sheet = disc + QStringLiteral("sheet.cue");
        WriteAll(sheet, c.sheet);
        ASSERT_EQ(testsupport::Run(kTool, {"cue", sheet}, &out), 0) << c.what;
        EXPECT_EQ(outputLines(out), c.refs) << c.what;
    }
}
