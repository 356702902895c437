/*
 * Checks the Ogg comment reader and writer against real files built by ffmpeg, mutagen and
 * vorbiscomment. Each test makes an Opus or Vorbis file in a temporary folder and has an outside
 * tool add comments or a Base64 FLAC picture block. It then loads the file with TOpusTag and
 * compares frame text and decoded pictures. Other cases check the result codes LoadFromFile gives
 * for foreign or truncated input, and the last test writes with WriteOpusFields and has mutagen,
 * ffmpeg and ReadOpusFields confirm tags, picture and decoded sound.
 */
#include "metadata/opus_tag.h"

#include "corpus_tags2_fixtures.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace metadata;
using testsupport::ReadAll;
using testsupport::TempDir;

namespace {

// A FLAC picture block in Base64, wrapped every 76 characters; the data length can claim more.
QByteArray PictureBlock(const QByteArray& data, quint32 claimed)
{
    // Every numeric field of the block is a 32-bit big-endian integer, as in a FLAC picture block.
    auto be = [](quint32 v) {
        QByteArray b(4, 0);
        qToBigEndian<quint32>(v, b.data());
        return b;
    };
    // Field order: picture type 3, MIME length and text, description length and text, width 640,
    // height 480, depth 24, colour count 0, then the data length. The fixed parts take 8 × 4 + 10
    // + 5 = 47 bytes before the data, and claimed need not equal data.size().
    const QByteArray block = be(3) + be(10) + "image/jpeg" + be(5) + "front" + be(640) + be(480) + be(24) + be(0) +
                             be(claimed) + data;
    QByteArray b64 = block.toBase64(), wrapped;
    // Lines of at most 76 Base64 characters, each closed by CRLF. For example, 100 bytes of data
    // make a 147-byte block and 196 characters, so three lines.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        wrapped += b64.mid(i, 76) + "\r\n";
    return wrapped;
}

TEST(OpusTagTest, CommentsAndPictureAgreeWithMutagen)
{
    TempDir dir;
    const QString path = tags2::MakeAudio(dir, "t.opus", "libopus");
    const QByteArray jpeg = tags2::SamplePicture(5000, 'o');
    testsupport::WriteAll(dir.file("pic.b64"), PictureBlock(jpeg, jpeg.size()));
    tags2::Mutagen(path, QStringLiteral("from mutagen.oggopus import OggOpus\nf=OggOpus(P)\n"
                                        "f['artist']='Ärtist'\nf['title']='T'\nf['tracknumber']='5'\n"
                                        "f['metadata_block_picture']=open('%1').read()\nf.save()")
                             .arg(dir.file("pic.b64")));
    // An ID3v2 tag in front is skipped.
    QByteArray id3("ID3\x03\x00\x00\x00\x00\x00\x05", 10);
    // The header's last size byte says 5, so the tag is these 10 header bytes plus five zero
    // bytes, 15 in all, before the first OggS.
    id3 += QByteArray(5, 0);
    // The tag goes in front of the whole file mutagen saved, so the Ogg pages no longer start at
    // offset 0.
    testsupport::WriteAll(path, id3 + ReadAll(path));

    TOpusTag tag;
    ASSERT_EQ(tag.LoadFromFile(path), 0);
    // This file expects 2 for an Opus comment header; the Vorbis test below expects 1.
    EXPECT_EQ(tag.CommentKind, 2);
    EXPECT_EQ(tag.FrameText("ARTIST"), QStringLiteral("Ärtist"));
    // The names are queried in upper and lower case, so FrameText must match regardless of case.
    EXPECT_EQ(tag.FrameText("tracknumber"), "5");
    const int index = tag.FindFrame("METADATA_BLOCK_PICTURE");
    ASSERT_GE(index, 0) << "the lower-case name is found";
    EXPECT_EQ(tag.Frames[size_t(index)]->FrameKind, 2);
    QByteArray data;
    TOpusVorbisCoverArtInfo info;
    // The picture data must come back byte for byte, and DataLength must equal the length claimed
    // in the block.
    ASSERT_TRUE(tag.GetPicture(index, data, info));
    EXPECT_EQ(data, jpeg);
    EXPECT_EQ(info.PictureType, 3u);
    EXPECT_EQ(info.Width, 640u);
    EXPECT_EQ(info.MIME, "image/jpeg");
    EXPECT_EQ(info.DataLength, quint32(jpeg.size()));
    // TITLE has a valid index here, so the false result comes from the frame holding text rather
    // than from a bad index.
    EXPECT_FALSE(tag.GetPicture(tag.FindFrame("TITLE"), data, info)) << "only picture frames decode";
}

TEST(OpusTagTest, VorbisPacketOverThreePagesAndBrokenPictures)
{
    TempDir dir;
    const QString path = tags2::MakeAudio(dir, "t.ogg", "libvorbis");
    // The block claims 101 bytes of data but carries 100, so the decoder runs one byte short at
    // its end.
    const QByteArray block = PictureBlock(QByteArray(100, 'x'), 101);  // one byte short
    testsupport::WriteAll(dir.file("pic.b64"), block);
    // An Ogg page holds at most 255 segments of 255 bytes, 65025 bytes. So 150000 bytes of lyrics
    // need three pages, and with the identification page first the file has at least four.
    testsupport::WriteAll(dir.file("comments"), "TITLE=first\nLYRICS=" + QByteArray(150000, 'l') + "\nALBUM=last\n");
    tags2::Tool("vorbiscomment", {"-w", path, "-c", dir.file("comments")});
    tags2::Mutagen(path, QStringLiteral("from mutagen.oggvorbis import OggVorbis\nf=OggVorbis(P)\n"
                                        "f['METADATA_BLOCK_PICTURE']=open('%1').read()\nf.save()")
                             .arg(dir.file("pic.b64")));
    TOpusTag tag;
    ASSERT_EQ(tag.LoadFromFile(path), 0);
    EXPECT_EQ(tag.CommentKind, 1);
    EXPECT_GE(tag.PageCount, 4) << "the comment packet spans several pages";
    // TITLE before the long value and ALBUM after it check that fields on both sides of the page
    // breaks are read.
    EXPECT_EQ(tag.FrameText("TITLE"), "first");
    EXPECT_EQ(tag.FrameText("LYRICS").size(), 150000);
    EXPECT_EQ(tag.FrameText("ALBUM"), "last");
    QByteArray data;
    TOpusVorbisCoverArtInfo info;
    EXPECT_FALSE(tag.GetPicture(tag.FindFrame("METADATA_BLOCK_PICTURE"), data, info))
        << "a decoded block shorter than its data length";
}

TEST(OpusTagTest, FilesWithoutCommentPackets)
{
    TempDir dir;
    const QString ogg = tags2::MakeAudio(dir, "t.ogg", "libvorbis");
    const QByteArray whole = ReadAll(ogg);
    // Each case pairs a byte image and a label for messages with the expected LoadFromFile result.
    // 65535 is expected for every input that yields no comment packet.
    struct Case {
        const char* what;
        QByteArray bytes;
        int result;
    } cases[] = {
        {"not Ogg", "RIFF....WAVE", 65535},
        {"ID3v2 tag then not Ogg", QByteArray("ID3\x03\0\0\0\0\0\x02", 10) + "xxOggS", 65535},
        {"first page only", whole.left(whole.indexOf("OggS", 4)), 65535},
        {"cut inside the comment packet", whole.left(whole.indexOf("\x03vorbis") + 20), 65535},
    };
    for (const Case& c : cases) {
        const QString path = dir.file("x.opus");
        // Every case overwrites the same path, and a fresh TOpusTag per case keeps Loaded from
        // carrying over.
        testsupport::WriteAll(path, c.bytes);
        TOpusTag tag;
        EXPECT_EQ(tag.LoadFromFile(path), c.result) << c.what;
        EXPECT_FALSE(tag.Loaded) << c.what;
    }
    TOpusTag tag;
    // A file that cannot be opened gives 4, apart from the 65535 of unreadable content.
    EXPECT_EQ(tag.LoadFromFile(dir.file("missing.opus")), 4);
}

// An edit of an Opus file whose comment packet, with a large picture, runs over several pages, and
// which has no album comment yet: the pages are laid out anew and the later ones renumbered, so
// mutagen and ffmpeg read the file; the picture and the sound stay as they were.
TEST(OpusTagTest, WrittenFieldsReadBackAndTheRestStays)
{
    TempDir dir;
    const QString path = tags2::MakeAudio(dir, "w.opus", "libopus", {"-metadata", "artist=AC/DC"});
    const QByteArray jpeg = tags2::SamplePicture(150000, 'w');
    testsupport::WriteAll(dir.file("pic.b64"), PictureBlock(jpeg, jpeg.size()));
    tags2::Mutagen(path,
                   QStringLiteral("from mutagen.oggopus import OggOpus\nf=OggOpus(P)\n"
                                  "f['metadata_block_picture']=open('%1').read()\nf.save()")
                       .arg(dir.file("pic.b64")));
    // ffmpeg's md5 output hashes the decoded samples of the audio stream, so the sum changes only
    // if the sound does, whatever happens to the pages.
    const auto decoded = [&path] {
        return tags2::Tool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-f", "md5", "-"});
    };
    const QByteArray sound = decoded();
    // The first four values come back below as artist, title, album and tracknumber. The text
    // keeps /, :, ? and < > as given.
    ASSERT_TRUE(WriteOpusFields(path, {"AC/DC", "What?", "Live: 1999 <Remaster>", "7", "", ""}));
    EXPECT_EQ(QString::fromUtf8(tags2::Mutagen(path,
                                               "f = mutagen.File(P)\nprint('|'.join(f.get(k, [''])[0] for k in "
                                               "('artist', 'title', 'album', 'tracknumber')))"))
                  .trimmed(),
              "AC/DC|What?|Live: 1999 <Remaster>|7");
    EXPECT_EQ(decoded(), sound);
    TOpusTag tag;
    // Reloading after the rewrite shows that the relaid and renumbered pages still parse.
    ASSERT_EQ(tag.LoadFromFile(path), 0);
    QByteArray data;
    TOpusVorbisCoverArtInfo info;
    ASSERT_TRUE(tag.GetPicture(tag.FindFrame("METADATA_BLOCK_PICTURE"), data, info));
    EXPECT_EQ(data, jpeg);
    TStreamInfo read;
    ASSERT_TRUE(ReadOpusFields(path, read));
    EXPECT_EQ(read.Album, "Live: 1999 <Remaster>");
}

}  // namespace
