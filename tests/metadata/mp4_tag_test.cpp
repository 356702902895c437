/*
 * Checks how TMP4Tag reads MP4 atoms, the Key=value list that MP4TextItems builds from them, and
 * the edits WriteMP4Fields makes. Files come from ffmpeg and mutagen through the tags2 fixtures,
 * or are assembled by hand from Atom and LargeAtom to reach damaged or unusual layouts. Parsed
 * atoms are compared with what mutagen wrote and with the file's own bytes, and loads are checked
 * through result codes and item counts. Edits are read back with mutagen, while an MD5 of ffmpeg's
 * decoded audio shows the sound stayed the same.
 */
#include "metadata/mp4_tag.h"

#include "corpus_tags2_fixtures.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace metadata;
using testsupport::ReadAll;
using testsupport::TempDir;

namespace {

// Builds a plain atom: a 4-byte big-endian size that counts the 8-byte header, then the 4-byte
// identifier, then the content. For example, Atom("data", utf8Type + "Memo") has 12 bytes of
// content and a size of 20.
QByteArray Atom(const char* id, const QByteArray& content)
{
    QByteArray a(4, 0);
    qToBigEndian<quint32>(quint32(content.size() + 8), a.data());
    // QByteArray(id, 4) copies exactly four raw bytes, so an identifier such as "\xA9nam" keeps
    // its single high byte.
    return a + QByteArray(id, 4) + content;
}

TEST(Mp4TagTest, ItemsAndCoversAgreeWithMutagen)
{
    TempDir dir;
    const QString path = tags2::MakeAudio(dir, "t.m4a", "aac");
    // The PNG gets a PNG signature in front, so the two pictures differ in both type and bytes.
    const QByteArray jpeg = tags2::SamplePicture(1500, 'j'), png = "\x89PNG" + tags2::SamplePicture(700, 'p');
    testsupport::WriteAll(dir.file("j"), jpeg);
    testsupport::WriteAll(dir.file("p"), png);
    // f.clear() removes what ffmpeg wrote, so the file holds exactly the nine items set here, the
    // number Count() must report.
    tags2::Mutagen(path, QStringLiteral(
        "from mutagen.mp4 import MP4, MP4Cover, MP4FreeForm\nf=MP4(P)\nf.clear()\n"
        "f['\\xa9nam']='Tïtle'\nf['\\xa9ART']='Artist'\nf['\\xa9alb']='Album'\nf['\\xa9day']='2004'\n"
        "f['\\xa9gen']='Jazz'\nf['trkn']=[(3,12)]\nf['aART']='Various'\n"
        "f['covr']=[MP4Cover(open('%1','rb').read(), MP4Cover.FORMAT_JPEG), MP4Cover(open('%2','rb').read(), MP4Cover.FORMAT_PNG)]\n"
        "f['----:com.apple.iTunes:MOOD']=[MP4FreeForm(b'calm')]\nf.save()").arg(dir.file("j"), dir.file("p")));
    TMP4Tag tag;
    ASSERT_EQ(tag.LoadFromFile(path), 0);
    EXPECT_TRUE(tag.Loaded);
    EXPECT_EQ(tag.Count(), 9);
    const TMP4Atom* cover = nullptr;
    const TMP4Atom* freeform = nullptr;
    // covr is found through SameAtomID, the freeform item by its literal "----" identifier.
    for (const auto& a : tag.Atoms) {
        if (SameAtomID(a->AtomID, QStringLiteral("covr")))
            cover = a.get();
        if (a->AtomID == "----")
            freeform = a.get();
    }
    ASSERT_TRUE(cover);
    ASSERT_EQ(cover->DataAtoms.size(), 2u);
    EXPECT_EQ(cover->DataAtoms[0]->Payload, jpeg) << "the first picture of the cover item";
    // The JPEG picture is expected with data type 13 and the PNG with 14.
    EXPECT_EQ(cover->DataAtoms[0]->DataType, 13u);
    EXPECT_EQ(cover->DataAtoms[1]->DataType, 14u);
    // PayloadPosition is an offset into the file, and the bytes found there must be the picture
    // itself.
    EXPECT_EQ(ReadAll(path).mid(cover->DataAtoms[0]->PayloadPosition, jpeg.size()), jpeg);
    ASSERT_TRUE(freeform);
    // The freeform mean and name atoms carry four leading bytes before their text, hence mid(4).
    EXPECT_EQ(freeform->MeanAtom.Content.mid(4), "com.apple.iTunes");
    EXPECT_EQ(freeform->NameAtom.Content.mid(4), "MOOD");
    EXPECT_EQ(freeform->DataAtoms[0]->Payload, "calm");
    // A raw 0xA9 byte in an identifier matches the character U+00A9 in its string form.
    EXPECT_TRUE(SameAtomID(QByteArray("\xA9nam"), QStringLiteral("\u00A9nam")));

    // A freeform item appears under its name, and trkn (3, 12) appears as 3/12.
    const QStringList items = MP4TextItems(tag);
    for (const char* expected : {"Title=Tïtle", "Artist=Artist", "Album=Album", "Date=2004", "Genre=Jazz",
                                 "Track=3/12", "AlbumArtist=Various", "MOOD=calm"})
        EXPECT_TRUE(items.contains(QString::fromUtf8(expected))) << expected;
}

// An atom with a 64-bit size: size field 1, the whole length in the 8 bytes behind the identifier.
QByteArray LargeAtom(const char* id, const QByteArray& content)
{
    QByteArray a = QByteArray("\0\0\0\x01", 4) + QByteArray(id, 4) + QByteArray(8, 0);
    // For example, 300 bytes of content give 316 in the 8-byte size field at offset 8.
    qToBigEndian<quint64>(quint64(content.size() + 16), a.data() + 8);
    return a + content;
}

// Hand-built files, damaged or using 64-bit sizes, each paired with the code LoadFromFile returns
// and the number of items kept: 0 on success, 1 without user data, 9 for an empty file or one not
// starting with ftyp.
TEST(Mp4TagTest, ResultCodesAndDamagedFiles)
{
    TempDir dir;
    const QByteArray ftyp = Atom("ftyp", "M4A \0\0\0\0");
    // Eight bytes placed in front of each data atom's payload in the cases below.
    const QByteArray utf8Type("\0\0\0\x01\0\0\0\0", 8);
    const QByteArray title = Atom("\xA9nam", Atom("data", utf8Type + "Memo"));
    // The list with a zero-size second item still yields 2 items, and the data atom claiming more
    // than the file still yields 1; both loads return 0.
    struct Case {
        const char* what;
        QByteArray bytes;
        int result;
        int items;
    } cases[] = {
        {"not starting with ftyp", Atom("moov", QByteArray(8, 0)), 9, 0},
        {"no udta or meta", ftyp + Atom("moov", Atom("mvhd", QByteArray(100, 0))), 1, 0},
        {"atom of declared size 4 inside moov", ftyp + Atom("moov", QByteArray("\0\0\0\x04udta", 8) + QByteArray(50, 1)), 1, 0},
        {"item list whose second item has size 0",
         ftyp + Atom("moov", Atom("udta", Atom("meta", QByteArray(4, 0) +
                                                   Atom("ilst", Atom("\xA9nam", Atom("data", QByteArray(8, 0) + "x")) +
                                                                    QByteArray(16, 0))))),
         0, 2},
        {"data atom claiming more than the file", ftyp + Atom("moov", Atom("udta", Atom("meta", QByteArray(4, 0) +
            Atom("ilst", QByteArray("\0\0\0\x20\xA9nam\x7F\0\0\0data", 16) + QByteArray(8, 0))))), 0, 1},
        {"empty file", QByteArray(), 9, 0},
        {"64-bit sized media data before the movie (voice memos)",
         ftyp + LargeAtom("mdat", QByteArray(300, 7)) +
             Atom("moov", Atom("udta", Atom("meta", QByteArray(4, 0) + Atom("ilst", title)))),
         0, 1},
        {"64-bit sized item list and data atom",
         ftyp + Atom("moov", Atom("udta", Atom("meta", QByteArray(4, 0) +
                                                   LargeAtom("ilst", Atom("\xA9nam", LargeAtom("data", utf8Type + "Memo")) +
                                                                         title)))),
         0, 2},
    };
    // Every case overwrites the same path, which a fresh TMP4Tag then reads.
    for (const Case& c : cases) {
        const QString path = dir.file("x.m4a");
        testsupport::WriteAll(path, c.bytes);
        TMP4Tag tag;
        EXPECT_EQ(tag.LoadFromFile(path), c.result) << c.what;
        EXPECT_EQ(tag.Count(), c.items) << c.what;
        // The text check runs only where a "Memo" title was written and items were kept, which
        // means the two 64-bit cases.
        if (c.result == 0 && c.items > 0 && c.bytes.contains("Memo")) {
            EXPECT_TRUE(MP4TextItems(tag).contains("Title=Memo")) << c.what;
        }
    }
    TMP4Tag tag;
    // A file that does not exist gives 4.
    EXPECT_EQ(tag.LoadFromFile(dir.file("missing.m4a")), 4);
}

// The gnre payload is the two bytes 0 and 9; 9 less one gives 8, the entry the test expects to
// read as Jazz.
TEST(Mp4TagTest, NumericGenreGivesTheGenreName)
{
    TempDir dir;
    const QString path = dir.file("g.m4a");
    testsupport::WriteAll(path, Atom("ftyp", "M4A \0\0\0\0") +
                                    Atom("moov", Atom("udta", Atom("meta", QByteArray(4, 0) +
                                        Atom("ilst", Atom("gnre", Atom("data", QByteArray(8, 0) + QByteArray("\0\x09", 2))))))));
    TMP4Tag tag;
    ASSERT_EQ(tag.LoadFromFile(path), 0);
    EXPECT_EQ(MP4TextItems(tag), QStringList{"Genre=Jazz"}) << "stored as the genre number plus one";
}

// An edit written where the item list sits before the sound (its growth moves the sound's chunk
// offsets), behind it, and where the file has no item list at all: mutagen reads every item, the
// items not edited stay, and ffmpeg decodes the same sound.
TEST(Mp4TagTest, WrittenFieldsReadBackAndTheSoundStays)
{
    TempDir dir;
    const struct Case {
        const char* what;
        QStringList options;
    } cases[] = {
        {"item list before the sound", {"-movflags", "+faststart"}},
        {"item list behind the sound", {}},
        {"no item list", {"-movflags", "+faststart"}},  // its "udta" made a "free" below
    };
    // An MD5 of the decoded audio stream, so a changed sample or a wrong chunk offset shows up as
    // a different hash.
    const auto decoded = [](const QString& path) {
        return tags2::Tool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-f", "md5", "-"});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // genre=Jazz gives the file an item the edit does not touch, and that item must survive.
        const QString path = tags2::MakeAudio(dir, "w.m4a", "aac", QStringList{"-metadata", "genre=Jazz"} << c.options);
        const bool bare = QByteArray(c.what) == "no item list";
        // The test first checks that "udta" occurs exactly once, then renames it "free" so the
        // file has no user data and no item list; genre is then expected to be empty.
        if (bare) {
            QByteArray bytes = ReadAll(path);
            ASSERT_EQ(bytes.count("udta"), 1);
            testsupport::WriteAll(path, bytes.replace("udta", "free"));
        }
        const QByteArray sound = decoded(path);
        // The first four fields become artist, title, album and track, as the read-back shows; the
        // quotes, '/', ':' and '<>' must come back unchanged.
        ASSERT_TRUE(WriteMP4Fields(path, {"AC/DC", "\"Heroes\"", "Live: 1999 <Remaster>", "3/12", "", ""}));
        const QByteArray read = tags2::Mutagen(path,
                                               "f = mutagen.File(P)\n"
                                               "print('|'.join(str(f.get(k, [''])[0]) for k in "
                                               "('\\xa9ART', '\\xa9nam', '\\xa9alb', 'trkn', '\\xa9gen')))");
        const QString genre = bare ? "" : "Jazz";
        // mutagen prints trkn as the tuple (3, 12).
        EXPECT_EQ(QString::fromUtf8(read).trimmed(), "AC/DC|\"Heroes\"|Live: 1999 <Remaster>|(3, 12)|" + genre);
        EXPECT_EQ(decoded(path), sound);
        ASSERT_TRUE(WriteMP4Fields(path, {"", "\"Heroes\"", "Live", "3/12", "", ""}));
        EXPECT_EQ(tags2::Mutagen(path, "print('\\xa9ART' in mutagen.File(P))").trimmed(), "False")
            << "an emptied field leaves no item";
        EXPECT_EQ(decoded(path), sound);
    }
    const QString path = tags2::MakeAudio(dir, "t.m4a", "aac");
    const QByteArray before = ReadAll(path);
    // A failed write must leave the file byte for byte as it was.
    EXPECT_FALSE(WriteMP4Fields(path, {"A", "T", "L", "side B", "", ""})) << "a track that is no number";
    EXPECT_EQ(ReadAll(path), before);
}

}  // namespace
