#include "metadata/ogg_page.h"
#include "metadata/ogg_vorbis.h"

#include "corpus_tags2_fixtures.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace metadata;
using testsupport::ReadAll;
using testsupport::TempDir;

namespace {

struct Page {
    qint64 pos = 0, end = 0;
    QByteArray lacing;
    bool crcOk = false;
};

std::vector<Page> Pages(const QByteArray& file, qint64 from = 0)
{
    std::vector<Page> pages;
    for (qint64 p = file.indexOf("OggS", from); p >= 0 && p + 27 <= file.size();) {
        Page page;
        page.pos = p;
        const int n = uchar(file[p + 26]);
        page.lacing = file.mid(p + 27, n);
        qint64 body = 0;
        for (char c : page.lacing)
            body += uchar(c);
        page.end = p + 27 + n + body;
        QByteArray copy = file.mid(p, page.end - p);
        const quint32 stored = qFromLittleEndian<quint32>(copy.constData() + 22);
        std::memset(copy.data() + 22, 0, 4);
        page.crcOk = OggCrc(copy.constData(), copy.size()) == stored;
        pages.push_back(page);
        p = page.end;
    }
    return pages;
}

QString Comments(const QString& path) { return QString::fromUtf8(tags2::Tool("vorbiscomment", {"-l", path})); }

class OggVorbisTest : public ::testing::Test {
protected:
    QString Make(const QStringList& comments)
    {
        const QString path = tags2::MakeAudio(dir, QStringLiteral("t%1.ogg").arg(++count), "libvorbis");
        QStringList args{"-w", path};
        for (const QString& c : comments)
            args << "-t" << c;
        tags2::Tool("vorbiscomment", args);
        return path;
    }
    TempDir dir;
    int count = 0;
};

TEST_F(OggVorbisTest, ReadsStreamFactsAndKnownComments)
{
    const QString path = Make({"TITLE=Song", "PERFORMER=Perf", "TRACKNUMBER=3/12", "DATE=2001", "GENRE=Jazz",
                               "DESCRIPTION=desc", "mood=calm", "nothing"});
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.ReadFromFile(path));
    EXPECT_TRUE(ogg.Valid());
    EXPECT_EQ(ogg.SampleRate, 44100);
    EXPECT_EQ(ogg.ChannelModeID, 1);
    EXPECT_NEAR(ogg.Duration(), 1.0, 0.01);
    EXPECT_EQ(ogg.Title, "Song");
    EXPECT_EQ(ogg.Artist, "Perf") << "PERFORMER stands in for a missing ARTIST";
    EXPECT_EQ(ogg.Track, 3);
    EXPECT_EQ(ogg.GetTrack(), "3");
    EXPECT_EQ(ogg.Date, "2001");
    EXPECT_EQ(ogg.Genre, "Jazz");
    EXPECT_EQ(ogg.Comment, "desc");
    EXPECT_EQ(ogg.Extras, "MOOD=calm");
    EXPECT_FALSE(ogg.Vendor.isEmpty());
}

TEST_F(OggVorbisTest, SaveRebuildsTheSecondPageOnly)
{
    const QString path = Make({"PERFORMER=Old", "ARTIST=Real", "COMMENT=c", "DESCRIPTION=d", "zeta=1", "Alpha=2",
                               "TRACKNUMBER=3/12", "loose"});
    const QByteArray before = ReadAll(path);
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.ReadFromFile(path));
    ogg.Title = QStringLiteral("Ünïcode title");
    ASSERT_TRUE(ogg.SaveToFile(path));

    EXPECT_EQ(Comments(path), QStringLiteral("TITLE=Ünïcode title\nARTIST=Real\nTRACKNUMBER=3\nCOMMENT=c\n"
                                             "ZETA=1\nALPHA=2\n"))
        << "PERFORMER and DESCRIPTION dropped, unknown names upper-cased in their order";
    const QByteArray after = ReadAll(path);
    const std::vector<Page> oldPages = Pages(before), newPages = Pages(after);
    ASSERT_GE(newPages.size(), 3u);
    for (const Page& p : newPages)
        EXPECT_TRUE(p.crcOk) << "page at " << p.pos;
    EXPECT_EQ(after.left(newPages[1].pos), before.left(oldPages[1].pos)) << "first page unchanged";
    EXPECT_EQ(after.mid(newPages[2].pos), before.mid(oldPages[2].pos)) << "third page onwards unchanged";
    EXPECT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-xerror", "-i", path, "-f", "null", "-"}), 0);
}

TEST_F(OggVorbisTest, PacketOf510BytesGetsLacing255_255_0)
{
    const QString path = Make({});
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.ReadFromFile(path));
    ogg.Title = QStringLiteral("x");
    ASSERT_TRUE(ogg.SaveToFile(path));
    const Page second = Pages(ReadAll(path))[1];
    const int packet = uchar(second.lacing[0]);  // small: one lacing value
    ASSERT_LT(packet, 255);
    ogg.Title = QString(1 + 510 - packet, u'y');
    ASSERT_TRUE(ogg.SaveToFile(path));
    const std::vector<Page> pages = Pages(ReadAll(path));
    EXPECT_EQ(pages[1].lacing.left(3), QByteArray("\xFF\xFF\x00", 3));
    EXPECT_TRUE(pages[1].crcOk);
    TOggVorbis back;
    ASSERT_TRUE(back.ReadFromFile(path));
    EXPECT_EQ(back.Title, ogg.Title);
}

TEST_F(OggVorbisTest, RefusesPacketsItCannotRebuildAndLeavesTheFileAlone)
{
    // A comment packet spanning pages (vorbiscomment spreads a large one), and a packet that would
    // need more than 255 lacing values on the second page.
    const QString spanning = Make({"TITLE=t", "LYRICS=" + QString(100000, u'l')});
    const QString plain = Make({"TITLE=t"});
    struct Case {
        const char* what;
        QString path;
        QString lyrics;
    } cases[] = {{"packet over several pages", spanning, QStringLiteral("short")},
                 {"new packet beyond 255 lacing values", plain, QString(70000, u'z')}};
    for (const Case& c : cases) {
        const QByteArray before = ReadAll(c.path);
        TOggVorbis ogg;
        ASSERT_TRUE(ogg.ReadFromFile(c.path)) << c.what;
        EXPECT_EQ(ogg.Title, "t") << c.what;
        ogg.Lyrics = c.lyrics;
        EXPECT_FALSE(ogg.SaveToFile(c.path)) << c.what;
        EXPECT_EQ(testsupport::Run("cmp", {"-s", c.path, c.path + "~"}), 2) << "no temporary left: " << c.what;
        EXPECT_TRUE(ReadAll(c.path) == before) << "file changed: " << c.what;
    }
}

TEST_F(OggVorbisTest, LeadingId3v2TagStaysInFront)
{
    const QString path = Make({"TITLE=t"});
    QByteArray id3("ID3\x03\x00\x00\x00\x00\x00\x0A", 10);
    id3 += QByteArray(10, '\0');
    ASSERT_TRUE(testsupport::WriteAll(path, id3 + ReadAll(path)));
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.ReadFromFile(path));
    EXPECT_EQ(ogg.ID3v2Size, 20);
    ogg.Artist = QStringLiteral("A");
    ASSERT_TRUE(ogg.SaveToFile(path));
    const QByteArray after = ReadAll(path);
    EXPECT_TRUE(after.startsWith(id3));
    TOggVorbis back;
    ASSERT_TRUE(back.ReadFromFile(path));
    EXPECT_EQ(back.Artist, "A");
    EXPECT_TRUE(Pages(after, 20)[1].crcOk);
}

TEST_F(OggVorbisTest, NotVorbisReadsFalse)
{
    TempDir d;
    const QString opus = tags2::MakeAudio(d, "x.opus", "libopus");
    const QString junk = d.file("junk.ogg");
    testsupport::WriteAll(junk, "OggS");
    for (const QString& p : {opus, junk, d.file("missing.ogg")}) {
        TOggVorbis ogg;
        EXPECT_FALSE(ogg.ReadFromFile(p)) << p.toStdString();
        EXPECT_FALSE(ogg.SaveToFile(p)) << p.toStdString();
    }
}

}  // namespace
