#include "metadata/lyrics_state.h"

#include <gtest/gtest.h>

#include <optional>

using namespace metadata;

namespace {

LyricsFileStamp stamp(const char* path, qint64 size) { return {QString::fromLatin1(path), size, {}}; }

LrcRead linesOf(const char* line)
{
    LrcRead r;
    r.result = LrcRead::Parsed;
    r.lrc.times = {10};
    r.lrc.lines = {QString::fromLatin1(line)};
    return r;
}

}  // namespace

// A large file is read off the window's thread once per file state; the next load takes its lines,
// once, and only for the file as it stood when the reading began.
TEST(LyricState, ReadOffTheWindowThreadIsBegunOnceAndTakenOnceForTheSameFile)
{
    const LyricsFileStamp a = stamp("/l/a.lrc", 70000), aChanged = stamp("/l/a.lrc", 70001), b = stamp("/l/b.lrc", 80000);
    LyricState s;

    EXPECT_TRUE(s.BeginLyricsRead(a));
    EXPECT_FALSE(s.BeginLyricsRead(a)) << "a second load while it is read starts no second reading";
    EXPECT_FALSE(s.TakeLyricsRead(a)) << "nothing to take before the reading ends";

    // another file's reading begins meanwhile: the first one's end leaves it running
    EXPECT_TRUE(s.BeginLyricsRead(b));
    s.EndLyricsRead(a, linesOf("first"));
    EXPECT_FALSE(s.BeginLyricsRead(b));
    EXPECT_FALSE(s.TakeLyricsRead(b));

    EXPECT_FALSE(s.TakeLyricsRead(aChanged)) << "a file changed since is not given the old lines";
    const std::optional<LrcRead> got = s.TakeLyricsRead(a);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->result, LrcRead::Parsed);
    EXPECT_EQ(got->lrc.lines, QStringList{QStringLiteral("first")});
    EXPECT_FALSE(s.TakeLyricsRead(a)) << "taken once";

    s.EndLyricsRead(b, linesOf("second"));
    EXPECT_TRUE(s.BeginLyricsRead(b)) << "ended: a later change of the file is read again";
}
