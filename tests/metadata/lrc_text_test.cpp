// LRC text as lyric sites and editors write it: header tags, several time tags on one line, lines
// run together on one text line, the offset tag, untimed and broken lines.
#include "metadata/lrc_text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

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
