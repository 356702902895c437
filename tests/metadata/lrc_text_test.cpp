// LRC text as lyric sites and editors write it: header tags, several time tags on one line, lines
// run together on one text line, the offset tag, untimed and broken lines.
#include "metadata/lrc_text.h"
#include "platform/codepage.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// "mm:ss.t" in tenths, -1 otherwise (the form the player's CUE times use)
int tenths(const QString& t)
{
    bool okM = false, okS = false;
    const int m = t.mid(0, 2).toInt(&okM), s = t.mid(3, 2).toInt(&okS);
    if (!okM || !okS)
        return -1;
    return m * 600 + s * 10 + (t.size() >= 7 && t[6].isDigit() ? t[6].digitValue() : 0);
}

}  // namespace

TEST(LrcText, TimedLinesTagsAndOffset)
{
    const metadata::LrcText l = metadata::ParseLrcText(QStringLiteral(
        "[ti:Song]\r\n[ar:Someone]\r\n[offset:+1500]\r\n"
        "[00:05.00][00:01.00]Hi\r\n"
        "[00:03.20]   spaced\n"
        "[00:09.00]one[00:10.00]two\n"
        "plain text\n\n"
        "[00:07.00]\n"  // a time tag alone is no timed line
        "[]broken\n"
        "[xx:yy]dropped\n"
        "[00:05.00]apple\n"), tenths);
    const std::vector<int> times{10, 32, 50, 50, 90, 100};
    const QStringList lines{"Hi", "spaced", "apple", "Hi", "one", "two"};
    EXPECT_EQ(l.times, times) << "one entry per time tag, ordered by time";
    EXPECT_EQ(l.lines, lines) << "equal times ordered by their text without case; blanks after ']' dropped";
    EXPECT_EQ(l.offset, 15) << "+1500 ms is 15 tenths";
    EXPECT_EQ(l.tags, QStringList({"[ti:Song]", "[ar:Someone]", "[00:07.00]"})) << "header lines kept, offset left out";
}

TEST(LrcText, OffsetThatIsNoNumberAndTextWithoutLines)
{
    const metadata::LrcText l = metadata::ParseLrcText(QStringLiteral("[offset:abc]\nno lyrics here\n"), tenths);
    EXPECT_EQ(l.offset, 0);
    EXPECT_TRUE(l.times.empty());
    EXPECT_TRUE(l.lines.isEmpty());
    EXPECT_EQ(metadata::ParseLrcText(QStringLiteral("[offset:-250]"), tenths).offset, -2) << "truncated toward zero";
}

TEST(LrcText, TimeReader)
{
    const struct {
        const char* text;
        int tenths;
    } cases[] = {
        {"00:12.34", 123},    // the tenths digit is the one after the point
        {"01:23.4", 834},     {"1:05", 650},          {"00:07:80", 78},  // ":" before the fraction, as some write
        {"100:00.0", 60000}, // a long mix: three minute digits
        {"1234:56.7", 740967}, {" 00:01.00 ", 10},
        {"ar:x", -1},         {"", -1},               {":12.3", -1},      {"00:", -1},
        {"00:12,3", -1},      {"00:12.3x", -1},       {"-1:00.0", -1},
        {"99999999:00.0", -1},  // beyond 32-bit tenths
    };
    for (const auto& c : cases)
        EXPECT_EQ(metadata::LrcTimeToTenths(QString::fromLatin1(c.text)), c.tenths) << c.text;
}

TEST(LrcText, WriterByteForByte)
{
    metadata::LrcText l = metadata::ParseLrcText(QStringLiteral(
        "[ti:Song]\r\n[ar:Ann]\r\n[offset:-200]\r\n[00:01.00][00:05.00]Hi\r\n[61:00.0]Late\r\n[100:00.0]Very late\r\n"));
    ASSERT_EQ(l.offset, -2);
    ASSERT_EQ(l.times.size(), 4u) << "[100:00.0] must read back, or a long mix loses its last lines";
    l.lines << QStringLiteral("untimed tail");
    const QByteArray want = QByteArray("\xEF\xBB\xBF")
                            + "[ti:Song]\r\n[ar:Ann]\r\n[offset:-200]\r\n[00:01.0]Hi\r\n[00:05.0]Hi\r\n"
                              "[61:00.0]Late\r\n[100:00.0]Very late\r\nuntimed tail\r\n";
    EXPECT_EQ(metadata::LrcFileBytes(l), want);
    l.offset = 0;
    l.lines.removeLast();
    EXPECT_FALSE(metadata::LrcFileBytes(l).contains("offset")) << "no offset line for offset 0";
    // what was written reads back to the same entries
    const metadata::LrcText again = metadata::ParseLrcText(platform::DecodeText(metadata::LrcFileBytes(l)));
    EXPECT_EQ(again.times, l.times);
    EXPECT_EQ(again.lines, l.lines);
    EXPECT_EQ(again.tags, l.tags);
}

TEST(LrcText, CandidateTag)
{
    EXPECT_EQ(metadata::ParseLrcText(QStringLiteral("[NO:3]\n[00:01.0]a")).savedCandidate, 3);
    EXPECT_EQ(metadata::ParseLrcText(QStringLiteral("[no:x]\n[00:01.0]a")).savedCandidate, 1) << "no number counts as 1";
    EXPECT_FALSE(metadata::ParseLrcText(QStringLiteral("[ti:NO]\n")).savedCandidate.has_value());
    EXPECT_EQ(metadata::ParseLrcText(QStringLiteral("[NO:3]\n")).tags, QStringList{"[NO:3]"}) << "kept for saving";
}

// Lyrics saved after the user moved their offset read back as the same timed lines: none becomes a
// header tag and loses its time.
TEST(LrcText, SavedLyricsReadBackAsTheSameLines)
{
    const char* texts[] = {
        "[ti:Song]\r\n[00:01.00][00:05.00]Hi\r\n[00:03.0]there\r\n",
        "[00:01.00][\r\n[00:02.00]after an empty one\r\n",  // an entry without text
        "[00:01.00][]x\r\n",                                 // "[]" ends the tags: an entry without text
        "[00:01.00]a][b\r\n[00:02.00]]x\r\n",
        "[ar:open tag\r\n[NO:3]\r\n[00:04.00]line\r\n",
    };
    for (const char* t : texts) {
        metadata::LrcText l = metadata::ParseLrcText(QString::fromUtf8(t));
        ASSERT_FALSE(l.times.empty()) << t;
        l.offset = -5;
        const metadata::LrcText again = metadata::ParseLrcText(platform::DecodeText(metadata::LrcFileBytes(l)));
        EXPECT_EQ(again.times, l.times) << t;
        EXPECT_EQ(again.lines, l.lines) << t;
        EXPECT_EQ(again.tags, l.tags) << t;
        EXPECT_EQ(again.offset, l.offset) << t;
    }
}

// Many time tags on one line give one entry each, all with the line's text; a text larger than any
// lyrics file gives nothing.
TEST(LrcText, ManyTimeTagsOnALineAndTheSizeLimit)
{
    constexpr int kTags = 50'000;
    QString line;
    for (int i = 0; i < kTags; ++i)
        line += QStringLiteral("[%1:%2.0]").arg(i / 600 % 100, 2, 10, QLatin1Char('0')).arg(i / 10 % 60, 2, 10, QLatin1Char('0'));
    const metadata::LrcText l = metadata::ParseLrcText(line + QStringLiteral("  words"));
    ASSERT_EQ(l.times.size(), size_t(kTags));
    EXPECT_EQ(l.lines.count(QStringLiteral("words")), kTags);
    EXPECT_TRUE(std::is_sorted(l.times.begin(), l.times.end()));

    QString huge = QStringLiteral("[00:01.00]x\r\n");
    huge += QString(metadata::kMaxLrcBytes, u'a');
    EXPECT_TRUE(metadata::ParseLrcText(huge).times.empty()) << "no lyrics file is that large";
}
