/*
 * Checks how TOggVorbis reads stream facts and comments and how it saves edited comments back into
 * Ogg pages. Make writes a fresh file on each call with ffmpeg and vorbiscomment. Pages walks the
 * raw bytes page by page, recomputing each CRC with OggCrc and reading the sequence number, so
 * every page is judged independently of the class. Saved files are also checked with
 * vorbiscomment, mutagen, oggz-validate and an MD5 of ffmpeg's decoded audio.
 */
#include "metadata/ogg_page.h"
#include "metadata/ogg_vorbis.h"

#include "corpus_tags2_fixtures.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace metadata;
using testsupport::ReadAll;
using testsupport::TempDir;

namespace {

// One Ogg page: its start offset, the offset just past its body, its lacing values, whether the
// stored CRC matches, and its sequence number.
struct Page {
    qint64 pos = 0, end = 0;
    QByteArray lacing;
    bool crcOk = false;
    quint32 sequence = 0;
};

// from skips bytes before the first page, such as an ID3 tag. After the first "OggS" the pages are
// taken as back to back, each starting where the previous one ends.
std::vector<Page> Pages(const QByteArray& file, qint64 from = 0)
{
    std::vector<Page> pages;
    // A page header is 27 bytes long, so a shorter tail ends the walk.
    for (qint64 p = file.indexOf("OggS", from); p >= 0 && p + 27 <= file.size();) {
        Page page;
        page.pos = p;
        // Byte 26 holds the number of lacing values, which follow the header; the body length is
        // their sum, so 255, 255, 0 gives 510.
        const int n = uchar(file[p + 26]);
        page.lacing = file.mid(p + 27, n);
        qint64 body = 0;
        for (char c : page.lacing)
            body += uchar(c);
        page.end = p + 27 + n + body;
        // The CRC is computed with its own field, bytes 22 to 25, set to zero; the copy keeps the
        // file's bytes as read.
        QByteArray copy = file.mid(p, page.end - p);
        const quint32 stored = qFromLittleEndian<quint32>(copy.constData() + 22);
        std::memset(copy.data() + 22, 0, 4);
        page.crcOk = OggCrc(copy.constData(), copy.size()) == stored;
        // The sequence number is little-endian at bytes 18 to 21.
        page.sequence = qFromLittleEndian<quint32>(copy.constData() + 18);
        pages.push_back(page);
        p = page.end;
    }
    return pages;
}

// vorbiscomment -l prints one NAME=value per line, in stored order.
QString Comments(const QString& path) { return QString::fromUtf8(tags2::Tool("vorbiscomment", {"-l", path})); }

class OggVorbisTest : public ::testing::Test {
protected:
    // Each call names a new file in the shared folder (t1.ogg, t2.ogg and so on), then
    // vorbiscomment -w replaces its comments with the given ones.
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
    // "nothing" has no '=', and mood is not a known field; only MOOD=calm reaches Extras,
    // upper-cased.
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
    // The TRACKNUMBER value 3/12 keeps only the 3.
    EXPECT_EQ(ogg.GetTrack(), "3");
    EXPECT_EQ(ogg.Date, "2001");
    EXPECT_EQ(ogg.Genre, "Jazz");
    // DESCRIPTION fills Comment.
    EXPECT_EQ(ogg.Comment, "desc");
    EXPECT_EQ(ogg.Extras, "MOOD=calm");
    EXPECT_FALSE(ogg.Vendor.isEmpty());
}

// Only the second page, which holds the comment header, may change: the bytes before it, and those
// from the third page on, must equal the old file's.
TEST_F(OggVorbisTest, SaveRebuildsTheHeaderPagesOnly)
{
    const QString path = Make({"PERFORMER=Old", "ARTIST=Real", "zeta=1", "TRACKNUMBER=3/12"});
    const QByteArray before = ReadAll(path);
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.ReadFromFile(path));
    ogg.Title = QStringLiteral("Ünïcode title");
    ASSERT_TRUE(ogg.SaveToFile(path));

    EXPECT_EQ(Comments(path), QStringLiteral("PERFORMER=Old\nARTIST=Real\nzeta=1\nTRACKNUMBER=3/12\n"
                                             "TITLE=Ünïcode title\n"))
        << "only the edited field is written, behind the comments as stored";
    const QByteArray after = ReadAll(path);
    const std::vector<Page> oldPages = Pages(before), newPages = Pages(after);
    ASSERT_GE(newPages.size(), 3u);
    for (const Page& p : newPages)
        EXPECT_TRUE(p.crcOk) << "page at " << p.pos;
    EXPECT_EQ(after.left(newPages[1].pos), before.left(oldPages[1].pos)) << "first page unchanged";
    EXPECT_EQ(after.mid(newPages[2].pos), before.mid(oldPages[2].pos)) << "third page onwards unchanged";
    // -xerror makes ffmpeg fail on the first decode error while it decodes to nothing.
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
    // The title grows by 510 minus the packet's length, so the packet becomes exactly 510 bytes.
    // For example, a 120-byte packet leads to a 391-character title and 120 - 1 + 391 = 510.
    ogg.Title = QString(1 + 510 - packet, u'y');
    ASSERT_TRUE(ogg.SaveToFile(path));
    const std::vector<Page> pages = Pages(ReadAll(path));
    // A packet whose length is a multiple of 255 needs a closing 0 lacing value to mark its end.
    EXPECT_EQ(pages[1].lacing.left(3), QByteArray("\xFF\xFF\x00", 3));
    EXPECT_TRUE(pages[1].crcOk);
    TOggVorbis back;
    ASSERT_TRUE(back.ReadFromFile(path));
    EXPECT_EQ(back.Title, ogg.Title);
}

QByteArray AudioMd5(const QString& path)
{
    return tags2::Tool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-f", "md5", "-"});
}

// Comment packets that run over several pages, or come to: the header pages are laid out anew and
// the later pages renumbered, the audio untouched.
TEST_F(OggVorbisTest, CommentPacketsOverSeveralPagesAreSaved)
{
    // Base64 turns the 200000-byte picture into more than 266000 bytes, which is more than four
    // pages' worth at 65025 body bytes per page at most.
    const QByteArray jpeg = tags2::SamplePicture(200000, 'c');
    testsupport::WriteAll(dir.file("pic"), jpeg);
    const QString withPicture = Make({"TITLE=t"});
    tags2::Mutagen(withPicture, QStringLiteral(
        "from mutagen.oggvorbis import OggVorbis\nfrom mutagen.flac import Picture\nf=OggVorbis(P)\np=Picture()\n"
        "p.type=3\np.mime='image/jpeg'\np.data=open('%1','rb').read()\n"
        "f['metadata_block_picture']=[base64.b64encode(p.write()).decode()]\nf.save()").arg(dir.file("pic")));
    // The 100000-character lyrics shrink to "short", while 70000 characters exceed the 65025 body
    // bytes one page can hold.
    struct Case {
        const char* what;
        QString path;
        QString lyrics;
        bool picture;
    } cases[] = {
        {"200 KB picture", withPicture, QString(), true},
        {"long packet shrinks to one page", Make({"TITLE=t", "LYRICS=" + QString(100000, u'l')}), QStringLiteral("short"),
         false},
        {"short packet grows over several pages", Make({"TITLE=t"}), QString(70000, u'z'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray md5 = AudioMd5(c.path);
        // The folder listing before saving, to catch any temporary file left behind.
        const QStringList entries = tags2::FolderEntries(dir);
        TOggVorbis ogg;
        ASSERT_TRUE(ogg.ReadFromFile(c.path));
        EXPECT_EQ(ogg.Title, "t");
        ogg.Title = QStringLiteral("Saved title");
        ogg.Lyrics = c.lyrics;
        ASSERT_TRUE(ogg.SaveToFile(c.path));
        QByteArray report;
        EXPECT_EQ(testsupport::Run("oggz-validate", {c.path}, &report), 0) << report.toStdString();
        EXPECT_EQ(AudioMd5(c.path), md5) << "the decoded audio changed";
        EXPECT_EQ(tags2::FolderEntries(dir), entries) << "a temporary was left behind";
        const std::vector<Page> pages = Pages(ReadAll(c.path));
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_TRUE(pages[i].crcOk) << "page at " << pages[i].pos;
            // Pages are numbered from 0 with no gap, so if the header changes its page count every
            // later page must be renumbered.
            EXPECT_EQ(pages[i].sequence, i) << "pages numbered without a gap";
        }
        // Prints the title and the lyrics length; the picture case has no lyrics, so its length is
        // 0.
        EXPECT_EQ(tags2::Mutagen(c.path, "from mutagen.oggvorbis import OggVorbis\nf=OggVorbis(P)\n"
                                         "print(f['title'][0], len(f.get('lyrics', [''])[0]))"),
                  QStringLiteral("Saved title %1\n").arg(c.lyrics.size()).toUtf8());
        if (c.picture) {
            EXPECT_EQ(tags2::Mutagen(c.path, "from mutagen.oggvorbis import OggVorbis\nfrom mutagen.flac import Picture\n"
                                             "f=OggVorbis(P)\nsys.stdout.buffer.write(Picture(base64.b64decode("
                                             "f['metadata_block_picture'][0])).data)"),
                      jpeg)
                << "the picture changed";
        }
        TOggVorbis back;
        ASSERT_TRUE(back.ReadFromFile(c.path));
        EXPECT_EQ(back.Lyrics, c.lyrics);
        EXPECT_TRUE(back.Valid());
    }
}

TEST_F(OggVorbisTest, LeadingId3v2TagStaysInFront)
{
    const QString path = Make({"TITLE=t"});
    // A ten-byte ID3v2 header followed by ten zero bytes, 20 bytes in all, which is what ID3v2Size
    // must report.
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
    // The walk starts after the tag, and the rewritten comment page must carry a valid CRC.
    EXPECT_TRUE(Pages(after, 20)[1].crcOk);
}

// An Opus stream, a file holding only "OggS", and a missing path: reading and saving must both
// fail for each.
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
