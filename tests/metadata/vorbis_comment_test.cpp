#include "metadata/vorbis_comment.h"

#include <gtest/gtest.h>

using namespace metadata;

namespace {

QByteArray Le32(quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

TEST(VorbisCommentTest, ParseStopsAtEveryLengthThatOverrunsTheData)
{
    const QByteArray good = Le32(3) + "ven" + Le32(2) + Le32(5) + "A=one" + Le32(3) + "B=2";
    struct Case {
        const char* what;
        QByteArray data;
        bool ok;
        size_t comments;
    } cases[] = {
        {"whole list", good, true, 2},
        {"cut in the last comment", good.left(good.size() - 1), false, 1},
        {"vendor length beyond the data", Le32(0xFFFFFFF0) + "ven", false, 0},
        {"comment count far beyond the data", Le32(0) + Le32(0xFFFFFFFF) + Le32(1) + "x", false, 1},
        {"comment length beyond the data", Le32(0) + Le32(1) + Le32(0x7FFFFFFF) + "x", false, 0},
        {"empty", QByteArray(), false, 0},
    };
    for (const Case& c : cases) {
        VorbisCommentList list;
        EXPECT_EQ(ParseVorbisComments(c.data, 0, list), c.ok) << c.what;
        EXPECT_EQ(list.comments.size(), c.comments) << c.what;
    }
}

TEST(VorbisCommentTest, BuildWritesNonEmptyKnownValuesThenExtrasWithEquals)
{
    const std::vector<std::pair<QByteArray, QString>> known{
        {"TITLE", QStringLiteral(" Hé ")}, {"ARTIST", QString()}, {"ALBUM", QStringLiteral("   ")}};
    QString extras;
    AppendExtra(extras, QStringLiteral("MOOD=calm"));
    AppendExtra(extras, QStringLiteral("no equals"));
    AppendExtra(extras, QStringLiteral("x=ü"));
    const QByteArray body = BuildVorbisComments("vend", known, extras);
    VorbisCommentList list;
    ASSERT_TRUE(ParseVorbisComments(body, 0, list));
    EXPECT_EQ(list.end, body.size()) << "no framing byte or padding behind the comments";
    EXPECT_EQ(list.vendor, "vend");
    ASSERT_EQ(list.comments.size(), 3u);
    EXPECT_EQ(list.comments[0], QStringLiteral("TITLE=Hé").toUtf8()) << "value trimmed, UTF-8";
    EXPECT_EQ(list.comments[1], "MOOD=calm");
    EXPECT_EQ(list.comments[2], QStringLiteral("x=ü").toUtf8());
}

TEST(VorbisCommentTest, SplitTrimsAndUpperCasesOnlyTheName)
{
    const VorbisCommentField f = SplitVorbisComment("  tItle= a=b \t");
    EXPECT_TRUE(f.hasEquals);
    EXPECT_EQ(f.name, "TITLE");
    EXPECT_EQ(f.value, " a=b");
    EXPECT_FALSE(SplitVorbisComment("plain").hasEquals);
}

}  // namespace
