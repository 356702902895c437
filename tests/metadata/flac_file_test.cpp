/*
 * Tests the FLAC metadata reader and writer, using metaflac and flac as independent tools. Each
 * file is shaped by metaflac commands, read into TFLACfile, changed and saved. It is then checked
 * with metaflac's listing, tag export and picture export, and with flac -t. Saves are checked for
 * how they write (in place, keeping the inode, or by replacing the file), for file size, for a
 * single last-block flag and for leftover temporaries. Hand-built files cover a second comment
 * block, a leading ID3v2 tag and a STREAMINFO whose sample count needs more than 32 bits.
 */
#include "metadata/flac_file.h"

#include "corpus_tags2_fixtures.h"

#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>

using namespace metadata;
using testsupport::ReadAll;
using testsupport::TempDir;

namespace {

QByteArray Metaflac(const QStringList& args) { return tags2::Tool("metaflac", args); }

// A valid file has exactly one block flagged last, so the save tests expect 1 here.
int LastFlags(const QString& path)
{
    return int(Metaflac({"--list", path}).count("is last: true"));
}

// Collects one "length: N;" entry per block whose header line, indented by two spaces in
// metaflac's listing, names the given type number. The length sits two lines below the type line,
// and the loop bound keeps lines[i + 2] inside the list.
QByteArray BlockLengths(const QString& path, const char* type)
{
    QByteArray out;
    const QList<QByteArray> lines = Metaflac({"--list", path}).split('\n');
    for (int i = 0; i + 2 < lines.size(); ++i)
        if (lines[i].contains(QByteArray("type: ") + type) && lines[i].startsWith("  type"))
            out += lines[i + 2].trimmed() + ';';
    return out;
}

class FlacFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = tags2::MakeAudio(dir, "base.flac", "flac");
        picture = dir.file("pic.png");
        // A 16×8 PNG made by ffmpeg from a solid colour; it is both the picture for metaflac
        // imports and the expected bytes.
        tags2::Tool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "color=blue:s=16x8", "-frames:v", "1", picture});
        // Removing all tags first leaves exactly these three comments in this order. The
        // lower-case mood name checks that names are kept as stored.
        Metaflac({"--remove-all-tags", "--set-tag=TITLE=Title", "--set-tag=ARTIST=Artist", "--set-tag=mood=calm",
                  base});
    }
    // A copy of the base file shaped by metaflac commands.
    QString Shape(const QString& name, const std::vector<QStringList>& commands)
    {
        const QString path = dir.file(name);
        QFile::copy(base, path);
        // Each command is copied because appending the path changes it, which the const vector's
        // elements would not allow.
        for (QStringList c : commands)
            Metaflac(c << path);
        return path;
    }
    TempDir dir;
    QString base, picture;
};

TEST_F(FlacFileTest, ReadsStreamInfoCommentsAndPictures)
{
    // metaflac's picture spec is type|MIME|description|dimensions|file; type 3 is the front cover,
    // and the dimensions match the 16×8 PNG.
    const QString path = Shape("r.flac", {{"--import-picture-from=3|image/png|cover art|16x8x24|" + picture},
                                          {"--set-tag=TRACKNUMBER=3/12", "--set-tag=DATE=2001"}});
    TFLACfile flac;
    ASSERT_TRUE(flac.ReadFromFile(path));
    EXPECT_TRUE(flac.Valid());
    EXPECT_EQ(flac.SampleRate, 44100);
    EXPECT_EQ(flac.Channels, 1);
    EXPECT_EQ(flac.BitsPerSample, 16);
    // 44,100 samples at 44,100 Hz is one second of audio.
    EXPECT_EQ(flac.Samples, 44100);
    EXPECT_EQ(flac.Title, "Title");
    EXPECT_EQ(flac.Track, "3/12") << "the FLAC track is the text as stored";
    EXPECT_EQ(flac.Date, "2001");
    EXPECT_EQ(flac.Extras, "mood=calm") << "unknown comments keep their name as stored";
    EXPECT_FALSE(flac.Vendor.isEmpty());
    ASSERT_EQ(flac.Pictures.size(), 1u);
    QByteArray data;
    TFlacPicture pic;
    ASSERT_TRUE(flac.GetPicture(0, data, pic));
    EXPECT_EQ(data, ReadAll(picture));
    // The picture bytes are checked against both the source PNG and metaflac's own export.
    EXPECT_EQ(data, Metaflac({"--export-picture-to=-", path}));
    EXPECT_EQ(pic.PictureType, 3u);
    EXPECT_EQ(pic.MIME, "image/png");
    EXPECT_EQ(pic.Description, "cover art");
    EXPECT_EQ(pic.Width, 16u);
    EXPECT_EQ(pic.Height, 8u);
    // Only one picture exists, so index 1 fails.
    EXPECT_FALSE(flac.GetPicture(1, data, pic));
}

// Returns the inode number, or -1 when stat fails. An in-place write keeps the number; a
// replacement gives the path a new one.
qint64 Inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
}

// Where nothing else in the file has to move, the comment block (with a PADDING block right behind
// it) is overwritten in place; any save that moves other bytes replaces the file through a
// temporary, so a crash leaves the old file or the new one.
TEST_F(FlacFileTest, SaveStrategies)
{
    // Sizes are compared with the file before the save. Shrinks means exactly 3 bytes less, the
    // difference between Title and Ti.
    enum SizeChange { Same, Grows, Shrinks };
    // InPlace expects the inode unchanged; Rewritten expects a new one.
    enum Write { InPlace, Rewritten };
    // Removes every PADDING block without letting metaflac add padding in their place.
    const QStringList noPadding{"--remove", "--block-type=PADDING", "--dont-use-padding"};
    // The picture import the case names rely on to put a picture block ahead of the padding.
    const QString pictureFirst = "--import-picture-from=3|image/png||16x8x24|" + picture;
    // Removing ARTIST=Artist frees 17 bytes (a 4-byte length plus 13 characters). That is room for
    // a 4-byte PADDING header plus 13 bytes, so the file can stay the same size. Shortening Title
    // to Ti frees only 3 bytes, too few for any padding header, so that file is expected to be
    // rewritten 3 bytes shorter. Growth of 300 bytes fits the base padding, as the second case
    // expects, but not the 10 bytes from --add-padding=10.
    struct Case {
        const char* what;
        std::vector<QStringList> shape;
        std::function<void(TFLACfile&)> change;
        SizeChange size;
        Write write;
        QByteArray tags;  // metaflac --export-tags-to=- afterwards
    } cases[] = {
        {"same length", {}, [](TFLACfile& f) { f.Title = "Tutle"; }, Same, InPlace,
         "TITLE=Tutle\nARTIST=Artist\nmood=calm\n"},
        {"growth into the padding right behind", {}, [](TFLACfile& f) { f.Album = QString(300, u'a'); }, Same,
         InPlace, "TITLE=Title\nARTIST=Artist\nmood=calm\nALBUM=" + QByteArray(300, 'a') + "\n"},
        {"growth with a picture before the padding", {{pictureFirst}},
         [](TFLACfile& f) { f.Album = QString(300, u'a'); }, Same, Rewritten,
         "TITLE=Title\nARTIST=Artist\nmood=calm\nALBUM=" + QByteArray(300, 'a') + "\n"},
        {"growth past the padding", {{noPadding}, {"--add-padding=10"}, {pictureFirst}},
         [](TFLACfile& f) { f.Album = QString(300, u'a'); }, Grows, Rewritten,
         "TITLE=Title\nARTIST=Artist\nmood=calm\nALBUM=" + QByteArray(300, 'a') + "\n"},
        {"shrink of the last block leaves padding in its place", {noPadding},
         [](TFLACfile& f) { f.Artist.clear(); }, Same, InPlace, "TITLE=Title\nmood=calm\n"},
        {"shrink by 3 bytes without padding", {noPadding}, [](TFLACfile& f) { f.Title = "Ti"; }, Shrinks,
         Rewritten, "TITLE=Ti\nARTIST=Artist\nmood=calm\n"},
        {"shrink with a picture behind leaves padding in its place", {{pictureFirst}},
         [](TFLACfile& f) { f.Artist.clear(); }, Same, InPlace,
         "TITLE=Title\nmood=calm\n"},
        {"new comment block in the last padding", {{"--remove", "--block-type=VORBIS_COMMENT"}},
         [](TFLACfile& f) { f.Title = "New"; }, Same, InPlace, "TITLE=New\n"},
        {"new comment block without padding",
         {{"--remove", "--block-type=VORBIS_COMMENT,PADDING", "--dont-use-padding"}},
         [](TFLACfile& f) { f.Title = "New"; }, Grows, Rewritten, "TITLE=New\n"},
    };
    // The counter gives each case its own copy of the base file.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Shape(QStringLiteral("s%1.flac").arg(++n), c.shape);
        const QByteArray before = ReadAll(path);
        const qint64 inode = Inode(path);
        // The folder listing from before the save is compared afterwards to catch a leftover
        // temporary.
        const QStringList entries = tags2::FolderEntries(dir);
        TFLACfile flac;
        ASSERT_TRUE(flac.ReadFromFile(path));
        // The vendor string is taken before the change so its survival can be checked after the
        // save.
        const QString vendor = flac.Vendor;
        const bool hadPicture = !flac.Pictures.empty();
        c.change(flac);
        ASSERT_TRUE(flac.SaveToFile());
        const QByteArray after = ReadAll(path);
        switch (c.size) {
        case Same: EXPECT_EQ(after.size(), before.size()); break;
        case Grows: EXPECT_GT(after.size(), before.size()); break;
        case Shrinks: EXPECT_EQ(after.size(), before.size() - 3); break;
        }
        EXPECT_EQ(Inode(path) == inode, c.write == InPlace) << "written in place or replaced as expected";
        // flac -t decodes the whole stream, so a save that moved or damaged audio frames fails
        // here.
        EXPECT_EQ(testsupport::Run("flac", {"-t", "-s", path}), 0) << "flac -t fails";
        EXPECT_EQ(LastFlags(path), 1);
        EXPECT_EQ(Metaflac({"--export-tags-to=-", path}), c.tags);
        EXPECT_EQ(tags2::FolderEntries(dir), entries) << "a temporary was left behind";
        if (hadPicture) {
            // metaflac's export shows that the picture block survived in the file itself.
            EXPECT_EQ(Metaflac({"--export-picture-to=-", path}), ReadAll(picture));
            QByteArray data;
            TFlacPicture pic;
            // The object's own picture table follows the moved blocks.
            ASSERT_TRUE(flac.GetPicture(0, data, pic));
            EXPECT_EQ(data, ReadAll(picture));
        }
        TFLACfile back;
        ASSERT_TRUE(back.ReadFromFile(path));
        // The comparison is skipped when the file had no vendor string to keep.
        if (!vendor.isEmpty()) {
            EXPECT_EQ(back.Vendor, vendor) << "a save keeps the vendor string";
        }
    }
}

TEST_F(FlacFileTest, GrowthWithinPaddingShrinksThePaddingByTheDifference)
{
    const QString path = Shape("g.flac", {{"--remove", "--block-type=PADDING", "--dont-use-padding"},
                                          {"--add-padding=4096"}});
    // Types 4 and 1 are VORBIS_COMMENT and PADDING in FLAC's block numbering; each result looks
    // like "length: 4096;".
    const QByteArray comment = BlockLengths(path, "4"), padding = BlockLengths(path, "1");
    TFLACfile flac;
    ASSERT_TRUE(flac.ReadFromFile(path));
    // 100 ASCII characters add exactly 100 bytes to the comment block.
    flac.Title += QString(100, u'x');
    ASSERT_TRUE(flac.SaveToFile());
    // mid(8) drops "length: " and chopped(1) drops the ';', so "length: 4096;" becomes 4096. The
    // comment length must rise by 100 and the padding length fall by 100.
    EXPECT_EQ(BlockLengths(path, "4"), "length: " + QByteArray::number(comment.mid(8).chopped(1).toInt() + 100) + ';');
    EXPECT_EQ(BlockLengths(path, "1"), "length: " + QByteArray::number(padding.mid(8).chopped(1).toInt() - 100) + ';');
}

TEST_F(FlacFileTest, TwoCommentBlocksReadAndWriteAsOne)
{
    // A second VORBIS_COMMENT block behind the first, as some taggers leave them.
    const QString path = Shape("two.flac", {});
    const QByteArray file = ReadAll(path);
    // A header for type 4, VORBIS_COMMENT, not flagged last; its length goes into the low byte
    // below.
    QByteArray second = QByteArray("\x04\0\0\0", 4);
    // The body follows the Vorbis comment layout with little-endian counts: a 1-byte vendor "v",
    // an entry count of two, then each entry prefixed by its length (11 and 7).
    const QByteArray body = QByteArray("\x01\0\0\0v\x02\0\0\0", 9) + QByteArray("\x0B\0\0\0TITLE=Later", 15) +
                            QByteArray("\x07\0\0\0EXTRA=2", 11);
    // 9 + 15 + 11 = 35 bytes, small enough for the single low length byte.
    second[3] = char(body.size());
    // The 4-byte fLaC marker, the 4-byte STREAMINFO header and its 34-byte body. Inserting at 42
    // puts the new block right after STREAMINFO.
    const qint64 afterStreamInfo = 4 + 4 + 34;
    ASSERT_TRUE(testsupport::WriteAll(path, file.left(afterStreamInfo) + second + body + file.mid(afterStreamInfo)));
    // flac -t must accept the hand-built file before the reader is judged on it.
    ASSERT_EQ(testsupport::Run("flac", {"-t", "-s", path}), 0);
    TFLACfile flac;
    ASSERT_TRUE(flac.ReadFromFile(path));
    flac.Title = QStringLiteral("Saved");
    ASSERT_TRUE(flac.SaveToFile());
    EXPECT_EQ(BlockLengths(path, "4").count(';'), 1) << "one comment block is left";
    // A single TITLE is left, holding the edited value, while the second block's EXTRA and the
    // first block's mood both survive the merge.
    EXPECT_EQ(Metaflac({"--show-tag=TITLE", "--show-tag=EXTRA", "--show-tag=mood", path}),
              "TITLE=Saved\nEXTRA=2\nmood=calm\n");
    TFLACfile back;
    ASSERT_TRUE(back.ReadFromFile(path));
    EXPECT_EQ(back.Title, "Saved") << "what was written reads back";
    EXPECT_EQ(testsupport::Run("flac", {"-t", "-s", path}), 0);
}

TEST_F(FlacFileTest, LeadingId3v2TagIsSkippedAndKept)
{
    const QString tagged = Shape("id3.flac", {});
    // An ID3v2.3 header whose size field gives a 10-byte body, supplied by the ten zero bytes
    // added next.
    QByteArray id3("ID3\x03\x00\x00\x00\x00\x00\x0A", 10);
    id3 += QByteArray(10, '\0');
    ASSERT_TRUE(testsupport::WriteAll(tagged, id3 + ReadAll(tagged)));
    TFLACfile flac;
    ASSERT_TRUE(flac.ReadFromFile(tagged)) << "a FLAC file behind an ID3v2 tag";
    EXPECT_EQ(flac.Title, "Title");
    EXPECT_TRUE(flac.Valid());
    flac.Title = QStringLiteral("Longer title than before");
    ASSERT_TRUE(flac.SaveToFile());
    const QByteArray after = ReadAll(tagged);
    // The prefix must come through unchanged, and what follows it must be a plain FLAC that
    // metaflac and flac accept on their own.
    EXPECT_TRUE(after.startsWith(id3));
    testsupport::WriteAll(dir.file("plain.flac"), after.mid(id3.size()));
    EXPECT_EQ(Metaflac({"--show-tag=TITLE", dir.file("plain.flac")}), "TITLE=Longer title than before\n");
    EXPECT_EQ(testsupport::Run("flac", {"-t", "-s", dir.file("plain.flac")}), 0);

    EXPECT_FALSE(flac.ReadFromFile(dir.file("missing.flac"))) << "an unopenable file reads false";
    // A save after a failed read is expected to fail as well.
    EXPECT_FALSE(flac.SaveToFile());
    EXPECT_FALSE(flac.ReadFromFile(dir.path())) << "a folder reads false";
}

TEST(FlacStreamInfoTest, LongSampleCountGivesLongDuration)
{
    // STREAMINFO with 5,000,000,000 samples at 44,100 Hz, stereo, 16 bits.
    QByteArray info(34, 0);
    const quint64 samples = 5000000000ULL;
    // STREAMINFO packs the 20-bit sample rate over bytes 10 to 12. Then come 3 bits of channels
    // minus one (1 gives stereo) and 5 bits of bits per sample minus one, split across bytes 12
    // and 13 (15 gives 16). The 36-bit sample count runs from the low nibble of byte 13 through
    // byte 17.
    info[10] = char(44100 >> 12);
    info[11] = char((44100 >> 4) & 0xFF);
    info[12] = char(((44100 & 0x0F) << 4) | (1 << 1) | 0);
    // 5,000,000,000 exceeds 2^32 (4,294,967,296), so its top bits land in this nibble. A reader
    // keeping only the low 32 bits would get a wrong count.
    info[13] = char((15 << 4) | ((samples >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i)
        info[14 + i] = char((samples >> (24 - 8 * i)) & 0xFF);
    TempDir dir;
    const QString path = dir.file("long.flac");
    // The header byte 0x80 marks STREAMINFO (type 0) as the last block, and 0x22 gives its length,
    // 34.
    ASSERT_TRUE(testsupport::WriteAll(path, QByteArray("fLaC\x80\x00\x00\x22", 8) + info));
    TFLACfile flac;
    ASSERT_TRUE(flac.ReadFromFile(path));
    EXPECT_EQ(flac.Samples, qint64(samples));
    // 5,000,000,000 / 44,100 ≈ 113,378.68 seconds.
    EXPECT_NEAR(flac.Duration, 113378.68, 0.01);
    EXPECT_EQ(flac.Channels, 2);
    EXPECT_EQ(flac.BitsPerSample, 16);
    // A block claiming more bytes than the file holds ends the walk with false.
    ASSERT_TRUE(testsupport::WriteAll(path, QByteArray("fLaC\x84\xFF\xFF\xFF", 8) + info));
    EXPECT_FALSE(flac.ReadFromFile(path));
}

}  // namespace
