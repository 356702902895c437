// The command-line tool over real files: a FLAC made by sox, its sheet, a playlist with a gone entry.
#include "support/test_support.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

using testsupport::ReadAll;

using testsupport::TempDir;
using testsupport::WriteAll;

namespace {
const QString kTool = QStringLiteral(TAVIX_BINARY_DIR "/bin/listtool");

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
    ASSERT_EQ(testsupport::Run(QStringLiteral("sox"), {"-n", "-r", "8000", "-c", "1", flac, "trim", "0", "600"}), 0);
    WriteAll(tmp.file(QStringLiteral("a.cue")),
             "PERFORMER \"Band\"\nTITLE \"Album\"\nFILE \"a.flac\" WAVE\n  TRACK 1 AUDIO\n    INDEX 01 00:00:00\n"
             "  TRACK 2 AUDIO\n    INDEX 01 04:10:50\n  TRACK 3 AUDIO\n    INDEX 01 09:02:00\n");
    QByteArray out;
    ASSERT_EQ(testsupport::Run(kTool, {"cue", tmp.file(QStringLiteral("a.cue"))}, &out), 0);
    EXPECT_EQ(outputLines(out), (QStringList{flac + "|0|2500*Album", flac + "|2500|5420*Album",
                                             flac + "|5420|6000*Album"}));

    const QString list = tmp.file(QStringLiteral("l.m3u8"));
    WriteAll(list, "#EXTM3U\n#EXTINF:600,Whole\n" + flac.toUtf8() + "\n#EXTINF:9,Gone\n/nowhere.mp3\n"
                       + flac.toUtf8() + "|0|2500*Album\n");
    ASSERT_EQ(testsupport::Run(kTool, {"load", list}, &out), 0);
    EXPECT_EQ(outputLines(out), (QStringList{"Whole\t" + flac + "\t600\t10:00", "a\t" + flac + "|0|2500*Album\t\t"}));
    EXPECT_EQ(ReadAll(list), "\xEF\xBB\xBF#EXTINF:600,Whole\r\n" + flac.toUtf8() + "\r\n" + flac.toUtf8()
                                 + "|0|2500*Album\r\n");

    QStringList many;
    for (int i = 0; i < 5; ++i) {
        WriteAll(tmp.file(QStringLiteral("t%1.mp3").arg(i)), "x");
        many << tmp.file(QStringLiteral("t%1.mp3").arg(i));
    }
    const QString five = tmp.file(QStringLiteral("five.m3u8"));
    WriteAll(five, many.join(u'\n').toUtf8());
    ASSERT_EQ(testsupport::Run(kTool, {"order", five, "sequential", "1", "7"}, &out), 0);
    EXPECT_EQ(outputLines(out), (QStringList{"0\tt0", "1\tt1", "2\tt2", "3\tt3", "4\tt4", "0\tt0", "1\tt1"}));
    QByteArray again;
    ASSERT_EQ(testsupport::Run(kTool, {"order", five, "random", "99", "10"}, &out), 0);
    ASSERT_EQ(testsupport::Run(kTool, {"order", five, "random", "99", "10"}, &again), 0);
    EXPECT_EQ(out, again) << "the same seed gives the same order";
    const QStringList rows = outputLines(out);
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(QSet<QString>(rows.begin(), rows.begin() + 5).size(), 5) << "each row once in the first round";
    EXPECT_EQ(QSet<QString>(rows.begin() + 5, rows.end()).size(), 5) << "each row once in the second round";
    EXPECT_NE(rows[4], rows[5]) << "a new round does not repeat the last track";
}
