#include "metadata/flac_file.h"

#include "corpus_tags2_fixtures.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace metadata;
using testsupport::ReadAll;
using testsupport::TempDir;

namespace {

QByteArray Metaflac(const QStringList& args) { return tags2::Tool("metaflac", args); }

int LastFlags(const QString& path)
{
    return int(Metaflac({"--list", path}).count("is last: true"));
}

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
        tags2::Tool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "color=blue:s=16x8", "-frames:v", "1", picture});
        Metaflac({"--remove-all-tags", "--set-tag=TITLE=Title", "--set-tag=ARTIST=Artist", "--set-tag=mood=calm",
                  base});
    }
    // A copy of the base file shaped by metaflac commands.
    QString Shape(const QString& name, const std::vector<QStringList>& commands)
    {
        const QString path = dir.file(name);
        QFile::copy(base, path);
        for (QStringList c : commands)
            Metaflac(c << path);
        return path;
    }
    TempDir dir;
    QString base, picture;
};

TEST_F(FlacFileTest, ReadsStreamInfoCommentsAndPictures)
{
    const QString path = Shape("r.flac", {{"--import-picture-from=3|image/png|cover art|16x8x24|" + picture},
                                          {"--set-tag=TRACKNUMBER=3/12", "--set-tag=DATE=2001"}});
    TFLACfile flac;
    ASSERT_TRUE(flac.ReadFromFile(path));
    EXPECT_TRUE(flac.Valid());
    EXPECT_EQ(flac.SampleRate, 44100);
    EXPECT_EQ(flac.Channels, 1);
    EXPECT_EQ(flac.BitsPerSample, 16);
    EXPECT_EQ(flac.Samples, 44100);
    EXPECT_EQ(flac.Title, "Title");
    EXPECT_EQ(flac.Track, "3/12") << "the FLAC track is the text as stored";
    EXPECT_EQ(flac.Date, "2001");
    EXPECT_EQ(flac.Extras, "mood=calm") << "unknown comments keep their name as stored";
    EXPECT_FALSE(flac.Vendor.isEmpty());
    ASSERT_EQ(flac.Pictures.size(), 1u);
    QByteArray data, mime;
    quint32 type = 0;
    QString description;
    TFLACPictureSize size;
    ASSERT_TRUE(flac.GetPicture(0, data, type, mime, description, size));
    EXPECT_EQ(data, ReadAll(picture));
    EXPECT_EQ(data, Metaflac({"--export-picture-to=-", path}));
    EXPECT_EQ(type, 3u);
    EXPECT_EQ(mime, "image/png");
    EXPECT_EQ(description, "cover art");
    EXPECT_EQ(size.Width, 16u);
    EXPECT_FALSE(flac.GetPicture(1, data, type, mime, description, size));
}

TEST_F(FlacFileTest, SaveStrategies)
{
    enum SizeChange { Same, Grows, Shrinks };
    const QStringList noPadding{"--remove", "--block-type=PADDING", "--dont-use-padding"};
    const QString pictureFirst = "--import-picture-from=3|image/png||16x8x24|" + picture;
    struct Case {
        const char* what;
        std::vector<QStringList> shape;
        bool emptyVendorFirst;  // a save beforehand, so the vendor no longer shrinks the block
        std::function<void(TFLACfile&)> change;
        SizeChange size;
        QByteArray tags;  // metaflac --export-tags-to=- afterwards
    } cases[] = {
        {"same length in place", {}, true, [](TFLACfile& f) { f.Title = "Tutle"; }, Same,
         "TITLE=Tutle\nARTIST=Artist\nmood=calm\n"},
        {"growth taken from the padding", {{pictureFirst}}, false,
         [](TFLACfile& f) { f.Album = QString(300, u'a'); }, Same,
         "TITLE=Title\nARTIST=Artist\nALBUM=" + QByteArray(300, 'a') + "\nmood=calm\n"},
        {"growth past the padding rewrites", {{noPadding}, {"--add-padding=10"}, {pictureFirst}}, false,
         [](TFLACfile& f) { f.Album = QString(300, u'a'); }, Grows,
         "TITLE=Title\nARTIST=Artist\nALBUM=" + QByteArray(300, 'a') + "\nmood=calm\n"},
        {"shrink without padding adds a padding block", {noPadding}, false,
         [](TFLACfile& f) { f.Artist.clear(); }, Same, "TITLE=Title\nmood=calm\n"},
        {"shrink by 3 bytes without padding rewrites", {noPadding}, true,
         [](TFLACfile& f) { f.Title = "Ti"; }, Shrinks, "TITLE=Ti\nARTIST=Artist\nmood=calm\n"},
        {"all comments removed into the padding", {{pictureFirst}}, false,
         [](TFLACfile& f) { f.Title.clear(), f.Artist.clear(), f.Extras.clear(); }, Same, ""},
        {"all comments removed without padding", {noPadding}, false,
         [](TFLACfile& f) { f.Title.clear(), f.Artist.clear(), f.Extras.clear(); }, Same, ""},
        {"new comment block from the padding", {{"--remove", "--block-type=VORBIS_COMMENT"}}, false,
         [](TFLACfile& f) { f.Title = "New"; }, Same, "TITLE=New\n"},
        {"new comment block without padding rewrites",
         {{"--remove", "--block-type=VORBIS_COMMENT,PADDING", "--dont-use-padding"}}, false,
         [](TFLACfile& f) { f.Title = "New"; }, Grows, "TITLE=New\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Shape(QStringLiteral("s%1.flac").arg(++n), c.shape);
        TFLACfile flac;
        if (c.emptyVendorFirst) {
            ASSERT_TRUE(flac.ReadFromFile(path));
            ASSERT_TRUE(flac.SaveToFile());
            if (c.shape.size() == 1 && c.shape[0] == noPadding)
                Metaflac(QStringList(noPadding) << path);
        }
        const QByteArray before = ReadAll(path);
        ASSERT_TRUE(flac.ReadFromFile(path));
        const bool hadPicture = !flac.Pictures.empty();
        c.change(flac);
        ASSERT_TRUE(flac.SaveToFile());
        const QByteArray after = ReadAll(path);
        switch (c.size) {
        case Same: EXPECT_EQ(after.size(), before.size()); break;
        case Grows: EXPECT_GT(after.size(), before.size()); break;
        case Shrinks: EXPECT_EQ(after.size(), before.size() - 3); break;
        }
        EXPECT_EQ(testsupport::Run("flac", {"-t", "-s", path}), 0) << "flac -t fails";
        EXPECT_EQ(LastFlags(path), 1);
        EXPECT_EQ(Metaflac({"--export-tags-to=-", path}), c.tags);
        EXPECT_FALSE(QFileInfo::exists(path + "~"));
        if (hadPicture) {
            EXPECT_EQ(Metaflac({"--export-picture-to=-", path}), ReadAll(picture));
            QByteArray data, mime;
            quint32 type = 0;
            QString description;
            TFLACPictureSize size;
            // The object's own picture table follows the moved blocks.
            ASSERT_TRUE(flac.GetPicture(0, data, type, mime, description, size));
            EXPECT_EQ(data, ReadAll(picture));
        }
        TFLACfile back;
        ASSERT_TRUE(back.ReadFromFile(path));
        EXPECT_TRUE(back.Vendor.isEmpty()) << "a save empties the vendor string";
    }
}

TEST_F(FlacFileTest, GrowthWithinPaddingShrinksThePaddingByTheDifference)
{
    const QString path = Shape("g.flac", {{"--remove", "--block-type=PADDING", "--dont-use-padding"},
                                          {"--add-padding=4096"}});
    TFLACfile flac;
    ASSERT_TRUE(flac.ReadFromFile(path));
    ASSERT_TRUE(flac.SaveToFile());  // the vendor goes
    const QByteArray comment = BlockLengths(path, "4"), padding = BlockLengths(path, "1");
    ASSERT_TRUE(flac.ReadFromFile(path));
    flac.Title += QString(100, u'x');
    ASSERT_TRUE(flac.SaveToFile());
    EXPECT_EQ(BlockLengths(path, "4"), "length: " + QByteArray::number(comment.mid(8).chopped(1).toInt() + 100) + ';');
    EXPECT_EQ(BlockLengths(path, "1"), "length: " + QByteArray::number(padding.mid(8).chopped(1).toInt() - 100) + ';');
}

TEST_F(FlacFileTest, FilesItMustNotWrite)
{
    const QString tagged = Shape("id3.flac", {});
    QByteArray id3("ID3\x03\x00\x00\x00\x00\x00\x00", 10);
    ASSERT_TRUE(testsupport::WriteAll(tagged, id3 + ReadAll(tagged)));
    const QByteArray before = ReadAll(tagged);
    TFLACfile flac;
    EXPECT_FALSE(flac.ReadFromFile(tagged)) << "a FLAC file behind an ID3v2 tag";
    EXPECT_FALSE(flac.SaveToFile());
    EXPECT_EQ(ReadAll(tagged), before);
    EXPECT_FALSE(flac.ReadFromFile(dir.file("missing.flac"))) << "an unopenable file reads false";
    EXPECT_FALSE(flac.ReadFromFile(dir.path())) << "a folder reads false";
}

TEST(FlacStreamInfoTest, LongSampleCountGivesLongDuration)
{
    // STREAMINFO with 5,000,000,000 samples at 44,100 Hz, stereo, 16 bits.
    QByteArray info(34, 0);
    const quint64 samples = 5000000000ULL;
    info[10] = char(44100 >> 12);
    info[11] = char((44100 >> 4) & 0xFF);
    info[12] = char(((44100 & 0x0F) << 4) | (1 << 1) | 0);
    info[13] = char((15 << 4) | ((samples >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i)
        info[14 + i] = char((samples >> (24 - 8 * i)) & 0xFF);
    TempDir dir;
    const QString path = dir.file("long.flac");
    ASSERT_TRUE(testsupport::WriteAll(path, QByteArray("fLaC\x80\x00\x00\x22", 8) + info));
    TFLACfile flac;
    ASSERT_TRUE(flac.ReadFromFile(path));
    EXPECT_EQ(flac.Samples, qint64(samples));
    EXPECT_NEAR(flac.Duration, 113378.68, 0.01);
    EXPECT_EQ(flac.Channels, 2);
    EXPECT_EQ(flac.BitsPerSample, 16);
    // A block claiming more bytes than the file holds ends the walk with false.
    ASSERT_TRUE(testsupport::WriteAll(path, QByteArray("fLaC\x84\xFF\xFF\xFF", 8) + info));
    EXPECT_FALSE(flac.ReadFromFile(path));
}

}  // namespace
