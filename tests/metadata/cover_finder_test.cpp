/*
 * Checks the cover lookup functions against real files and fixed inputs. Embedded pictures written
 * by mutagen into five container types must be found, described and read back byte for byte.
 * Descriptors that point outside a file, or at a missing item, must read as empty. Folder listings
 * must keep only picture files, and folder pictures are ranked by their names against the track,
 * artist and album. Window sizes are fitted to a picture's aspect, both whole and within a split
 * window.
 */
#include "metadata/cover_finder.h"

#include "corpus_tags2_fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace metadata;
using testsupport::TempDir;

namespace {

// Each file gets the picture the way common taggers store it (mutagen), the audio made by ffmpeg.
struct EmbedCase {
    // File name for the generated audio, one per container.
    const char* name;
    // Encoder name passed to tags2::MakeAudio when the audio is made.
    const char* codec;
    const char* source;  // expected descriptor (its start when the item's place depends on the encoder)
    const char* script;  // mutagen lines; PIC holds the picture bytes
};

// Every script stores a PNG front cover (picture type 3). The WMA script packs the WM/Picture
// value by hand: a type byte, the picture length as a little-endian 32-bit number, the MIME type
// and an empty description each as NUL-terminated UTF-16LE, then the picture bytes.
const EmbedCase kEmbedCases[] = {
    {"a.mp3", "libmp3lame", "id3v2",
     "from mutagen.id3 import ID3, APIC\nt = ID3()\nt.add(APIC(encoding=3, mime='image/png', type=3, desc='c', "
     "data=PIC))\nt.save(P)"},
    {"a.flac", "flac", "flac",
     "from mutagen.flac import FLAC, Picture\nf = FLAC(P)\np = Picture()\np.type = 3\np.mime = 'image/png'\n"
     "p.data = PIC\nf.add_picture(p)\nf.save()"},
    {"a.ogg", "libvorbis", "opus_",
     "from mutagen.oggvorbis import OggVorbis\nfrom mutagen.flac import Picture\nf = OggVorbis(P)\n"
     "p = Picture()\np.type = 3\np.mime = 'image/png'\np.data = PIC\nf['title'] = 'x'\n"
     "f['metadata_block_picture'] = [base64.b64encode(p.write()).decode()]\nf.save()"},
    {"a.m4a", "aac", "mp4_",
     "from mutagen.mp4 import MP4, MP4Cover\nf = MP4(P)\nf['\\xa9nam'] = 'x'\n"
     "f['covr'] = [MP4Cover(PIC, MP4Cover.FORMAT_PNG)]\nf.save()"},
    {"a.wma", "wmav2", "wma",
     "from mutagen.asf import ASF, ASFByteArrayAttribute\nimport struct\nf = ASF(P)\n"
     "f['WM/Picture'] = [ASFByteArrayAttribute(struct.pack('<bI', 3, len(PIC)) + 'image/png\\0'.encode('utf-16-le')"
     " + '\\0'.encode('utf-16-le') + PIC)]\nf.save()"},
};

}  // namespace

TEST(CoverFinderTest, FindsAndRereadsTheEmbeddedPictureOfEachFamily)
{
    TempDir dir;
    const QByteArray picture = tags2::SamplePicture(5000, 'p');
    // The scripts read the picture from this one file, so every container gets the same bytes and
    // the same expected result.
    testsupport::WriteAll(dir.file("pic"), picture);
    for (const EmbedCase& c : kEmbedCases) {
        SCOPED_TRACE(c.name);
        const QString path = tags2::MakeAudio(dir, c.name, c.codec);
        // The prelude defines PIC before the case's own lines, which then write it into the tag.
        tags2::Mutagen(path, QStringLiteral("PIC = open('%1', 'rb').read()\n").arg(dir.file("pic")) + c.script);
        // a CUE reference stands for its file
        const CoverDescriptor d = FindEmbeddedCover(path + "|0|20*Artist - Live");
        // Only a prefix is compared because for Ogg and MP4 the descriptor carries the item's
        // place after the prefix, in the "opus_99" and "mp4_-1" forms used in the bounds test.
        EXPECT_TRUE(d.Source.startsWith(QString::fromLatin1(c.source))) << d.Source.toStdString();
        // Path is the bare file, without the reference's '|'-separated suffix.
        EXPECT_EQ(d.Path, path);
        EXPECT_EQ(ReadCoverBytes(d), picture) << "the shown cover is not the embedded picture";
        // the descriptor is read again from its own file: a file rewritten without picture shows none
        if (QString::fromLatin1(c.source).startsWith("mp4_")) {
            tags2::Mutagen(path, "from mutagen.mp4 import MP4\nf = MP4(P)\ndel f['covr']\nf.save()");
            EXPECT_TRUE(ReadCoverBytes(d).isEmpty()) << "a stale index read another item";
        }
    }
    const QString plain = tags2::MakeAudio(dir, "plain.flac", "flac");
    // A file without any picture and a URL that is not a local file both give an empty descriptor.
    EXPECT_TRUE(FindEmbeddedCover(plain).empty());
    EXPECT_TRUE(FindEmbeddedCover("http://example.org/a.mp3").empty());
}

TEST(CoverFinderTest, BoundsWhatADescriptorAsksFor)
{
    TempDir dir;
    testsupport::WriteAll(dir.file("a.wma"), QByteArray("0123456789"));
    // a WMA picture said to run past the end is cut at the end of the file
    EXPECT_EQ(ReadCoverBytes({"wma", dir.file("a.wma"), 6, 1000000}), QByteArray("6789"));
    // An offset equal to the file size leaves nothing to read.
    EXPECT_TRUE(ReadCoverBytes({"wma", dir.file("a.wma"), 10, 4}).isEmpty());
    EXPECT_TRUE(ReadCoverBytes({"wma", dir.file("a.wma"), -2, 4}).isEmpty());
    // Item-indexed sources give no bytes when the index is out of range, whether past the items
    // (99 here, in a file with no Ogg items at all) or negative.
    EXPECT_TRUE(ReadCoverBytes({"opus_99", dir.file("a.wma"), 0, 0}).isEmpty());
    EXPECT_TRUE(ReadCoverBytes({"mp4_-1", dir.file("a.wma"), 0, 0}).isEmpty());
    // A missing file reads as empty rather than failing.
    EXPECT_TRUE(ReadCoverBytes({"id3v2", dir.file("missing.mp3"), 0, 0}).isEmpty());
}

TEST(CoverFinderTest, ListsPicturesOfTheFolderOnly)
{
    TempDir dir;
    // The names include an upper-case extension, a bare name equal to an extension, a second
    // suffix after .png and a non-picture, to test how the extension is matched.
    for (const char* n : {"b.JPG", "a.png", "c.gif", "d.jpeg", "e.bmp", "notes.txt", "jpg", "x.png.bak"})
        testsupport::WriteAll(dir.file(n), "x");
    // A folder with a picture-like name must not be listed.
    QDir(dir.path()).mkdir("sub.png");
    const QString d = dir.path() + u'/';
    // Full paths come back in name order, and only these five files qualify.
    EXPECT_EQ(ListCoverImages(dir.path()), QStringList({d + "a.png", d + "b.JPG", d + "c.gif", d + "d.jpeg",
                                                        d + "e.bmp"}));
}

TEST(CoverFinderTest, RanksFolderPicturesByName)
{
    // chosen names the expected file, or is nullptr when no picture should be picked.
    struct Case {
        const char* what;
        QStringList names;
        const char* artist;
        const char* album;
        const char* chosen;
    };
    const Case cases[] = {
        {"album and artist beat front and folder", {"folder.jpg", "front.jpg", "Album Name - Artist.jpg"}, "Artist",
         "Album Name", "Album Name - Artist.jpg"},
        {"without the album, front", {"folder.jpg", "front.jpg", "Album Name - Artist.jpg"}, "Artist", "",
         "front.jpg"},
        {"a name with - never takes the cover class", {"my-cover.jpg", "folder.jpg"}, "Artist", "", "folder.jpg"},
        {"folder beats albumart large", {"albumart.jpg", "AlbumArt_Large.jpg", "Folder.PNG"}, "", "", "Folder.PNG"},
        {"albumart large beats albumart", {"albumart.jpg", "AlbumArt_Large.jpg"}, "", "", "AlbumArt_Large.jpg"},
        {"named like the track beats all", {"cover.jpg", "folder.png", "Rec - Band front.jpg", " song .png"}, "Band",
         "Rec", " song .png"},
        {"album with cover before album alone", {"Rec.jpg", "Rec cover.jpg"}, "Band", "Rec", "Rec cover.jpg"},
        {"an empty artist matches nothing", {"x.jpg"}, "", "", nullptr},
    };
    const QString folder = QStringLiteral("/m/music");
    for (const Case& c : cases) {
        QStringList paths;
        for (const QString& n : c.names)
            paths << folder + u'/' + n;
        // The result indexes paths, with -1 for no choice; the track is Song.flac in the same
        // folder as the pictures.
        const int i = RankFolderCover(paths, folder + "/Song.flac", c.artist, c.album);
        // A null chosen becomes a null QString, so a -1 result matches it.
        EXPECT_EQ(i < 0 ? QString() : c.names[i], QString::fromUtf8(c.chosen)) << c.what;
    }
    // another folder's pictures (a folder scanned for an earlier track) are skipped, case counts
    EXPECT_EQ(RankFolderCover({"/m/Music/cover.jpg", "/m/other/cover.jpg"}, "/m/music/Song.flac", "", ""), -1);
}

TEST(CoverFinderTest, FitsTheWindowToThePicture)
{
    const QSize work(1920, 1040);
    // same area, the picture's aspect
    EXPECT_EQ(FitClientToPicture({480, 270}, {400, 200}, work), QSize(509, 255));
    // A picture already at the window's aspect leaves the size unchanged, whatever the picture's
    // own size.
    EXPECT_EQ(FitClientToPicture({400, 200}, {800, 400}, work), QSize(400, 200));
    // a tall picture is bounded by the work area's height
    EXPECT_EQ(FitClientToPicture({1000, 1000}, {100, 1000}, work), QSize(104, 1040));
    // A picture of zero width has no aspect, so the window keeps its size.
    EXPECT_EQ(FitClientToPicture({480, 270}, {0, 10}, work), QSize(480, 270));

    QSize out;
    CoverShareInput in{{400, 200}, {1000, 500}};
    ASSERT_TRUE(CoverAspect(in, out));
    // Without the split settings, the result is the first size unchanged.
    EXPECT_EQ(out, QSize(400, 200));
    // the cover part of a split window gets the aspect: the picture stretched by the share
    in.doubanFm = true;
    in.split2Left = 500;
    ASSERT_TRUE(CoverAspect(in, out));
    // With split2Left at 500 of the second size's 1000 width, the expected 800 equals 400 × 1000 /
    // 500: the first width scaled by the share.
    EXPECT_EQ(out, QSize(800, 200));
    in.split2Left = 0;
    EXPECT_FALSE(CoverAspect(in, out)) << "an empty share divided by zero";
}
