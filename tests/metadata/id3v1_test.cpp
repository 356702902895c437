/*
 * Tests the ID3v1 reader and writer together with the Lyrics3 v2 block that can sit in front of
 * the ID3v1 block. Hand-built 128-byte blocks and Lyrics3 blocks are written behind fake audio in
 * a TempDir, and the tests check what TID3v1 reads, what SaveToFile writes and what RemoveFromFile
 * cuts. The cases cover version, track and genre from the block's last bytes; long texts that
 * survive only through Lyrics3 fields; repeated saves; damaged Lyrics3 footers; code-page choice
 * across a tag's texts; tiny and missing files; and an APE footer whose bytes look like an ID3v1
 * marker.
 */
#include "metadata/ape_tag.h"
#include "metadata/id3v1_tag.h"
#include "platform/codepage.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using metadata::DecodeTagTexts;
using metadata::TID3v1;
using testsupport::ReadAll;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

// 1000 filler bytes and a readable marker, so a test can check that no save or remove cut into the
// audio.
const QByteArray kAudio = QByteArray(1000, '\x55') + "AUDIO-END";

// Fixed offsets: title at 3 (30 bytes), artist 33, album 63, year 93 (4 bytes), comment 97. Bytes
// 125..127 come from the caller and decide version, track and genre.
QByteArray Id3v1Block(const QByteArray& title, const QByteArray& tail3 /* bytes 125..127 */)
{
    QByteArray b(128, '\0');
    b.replace(0, 3, "TAG");
    b.replace(3, title.size(), title);
    b.replace(33, 6, "Artist");
    b.replace(63, 5, "Album");
    b.replace(93, 4, "1999");
    b.replace(97, 12, "Comment text");
    b.replace(125, 3, tail3);
    return b;
}

// Each field is a three-letter id, a five-digit zero-padded length and the value. The six-digit
// size counts from "LYRICSBEGIN" through the last field; for example, LYR "old" gives 11 + 3 + 5 +
// 3 = 22, so the block ends "000022LYRICS200".
QByteArray Lyrics3Block(const QList<std::pair<QByteArray, QByteArray>>& fields)
{
    QByteArray b = "LYRICSBEGIN";
    for (const auto& [id, v] : fields)
        b += id + QByteArray::number(v.size()).rightJustified(5, '0') + v;
    return b + QByteArray::number(b.size()).rightJustified(6, '0') + "LYRICS200";
}

}  // namespace

TEST(ID3v1, VersionTrackAndGenreFromTheBlock)
{
    // The expected values show that version 2 requires byte 126 to be neither zero nor a space.
    // Byte 126 is then the track: 5, or 'A' = 65. Otherwise the version is 1 with track 0. Genre
    // bytes 0xFF and 148 give an empty genre.
    struct Case {
        QByteArray tail;
        int version, track;
        QString genre, comment;
    } cases[] = {
        {QByteArray("\0\x05\x11", 3), 2, 5, "Rock", "Comment text"},
        {QByteArray(" A\x00", 3), 2, 65, "Blues", "Comment text"},
        {QByteArray("  \x93", 3), 1, 0, "Synthpop", "Comment text"},  // two spaces: a 30-byte comment
        {QByteArray("\0\0\xFF", 3), 1, 0, "", "Comment text"},
        {QByteArray("\0\0\x94", 3), 1, 0, "", "Comment text"},  // 148 is past the table
    };
    TempDir dir;
    for (const Case& c : cases) {
        const QString f = dir.file("a.mp3");
        ASSERT_TRUE(WriteAll(f, kAudio + Id3v1Block("Title", c.tail)));
        TID3v1 t;
        ASSERT_TRUE(t.ReadFromFile(f));
        EXPECT_TRUE(t.Exists);
        EXPECT_EQ(t.VersionID, c.version) << c.tail.toHex().constData();
        EXPECT_EQ(t.Track, c.track);
        EXPECT_EQ(t.GetGenre(), c.genre);
        EXPECT_EQ(t.GetComment(), c.comment.toLatin1());
        EXPECT_EQ(t.GetTitle(), "Title");
        EXPECT_EQ(t.Year, "1999");
    }
    // Spot-checks the genre table at its first entry and three inner ones; the expected strings
    // are exactly the table's text.
    EXPECT_EQ(metadata::GenreName(0), "Blues");
    EXPECT_EQ(metadata::GenreName(67), "Psychadelic");
    EXPECT_EQ(metadata::GenreName(92), "Progessive Rock");
    EXPECT_EQ(metadata::GenreName(144), "Trash Metal");
}

TEST(ID3v1, TextEndsAtItsFirstZeroByte)
{
    TempDir dir;
    const QString f = dir.file("a.mp3");
    // Bytes after the first zero in a field are dropped even when they are printable.
    ASSERT_TRUE(WriteAll(f, kAudio + Id3v1Block(QByteArray("Name\0junk", 9), QByteArray(3, '\0'))));
    TID3v1 t;
    ASSERT_TRUE(t.ReadFromFile(f));
    EXPECT_EQ(t.GetTitle(), "Name");
}

// With lyrics, the full 31-character title also goes into the Lyrics3 block and reads back whole.
// Without lyrics, no Lyrics3 block is written and only 30 characters survive.
TEST(ID3v1, LongTextsGoToLyrics3OnlyWithLyricsAuthorOrImage)
{
    const QByteArray title31 = "0123456789012345678901234567890";
    struct Case {
        QByteArray lyrics;
        bool lyrics3;
        QByteArray titleBack;
    } cases[] = {
        {"", false, title31.left(30)},  // no Lyrics3 block: the block keeps 30 characters
        {"la la", true, title31},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const QString f = dir.file("a.mp3");
        ASSERT_TRUE(WriteAll(f, kAudio));
        TID3v1 t;
        t.SetTitle(title31);
        // TitleLong holds the untruncated text only when it is longer than 30 characters, as the
        // final check with exactly 30 shows.
        EXPECT_EQ(t.TitleLong, title31);
        // Leading and trailing whitespace, tab included, is trimmed before writing, so "Artist"
        // reads back.
        t.SetArtist("  Artist\t");
        t.Lyrics = c.lyrics;
        ASSERT_TRUE(t.SaveToFile(f));
        const QByteArray bytes = ReadAll(f);
        EXPECT_TRUE(bytes.startsWith(kAudio));
        // The title field starts 125 bytes from the end: 128 back is "TAG", plus 3.
        EXPECT_EQ(bytes.mid(bytes.size() - 125, 30), title31.left(30));
        EXPECT_EQ(bytes.contains("LYRICSBEGIN"), c.lyrics3);
        TID3v1 back;
        ASSERT_TRUE(back.ReadFromFile(f));
        EXPECT_EQ(back.GetTitle(), c.titleBack);
        EXPECT_EQ(back.GetArtist(), "Artist");
        EXPECT_EQ(back.Lyrics3Exists, c.lyrics3);
    }
    TID3v1 t;
    t.SetTitle(title31.left(30));
    EXPECT_TRUE(t.TitleLong.isEmpty());
}

TEST(ID3v1, Lyrics3FieldsReplaceTheShortTexts)
{
    TempDir dir;
    const QByteArray block = Lyrics3Block({{"IND", "11"},
                                           {"ETT", "A title longer than thirty characters"},
                                           {"EAR", "Artist"},
                                           {"AUT", " Writer "},
                                           {"LYR", "one\rtwo\r\nthree\nfour"},
                                           {"IMG", "cover.jpg||"}});
    struct Case {
        const char* name;
        QByteArray tail;
        bool id3v1;
    } cases[] = {{"with ID3v1", Id3v1Block("Short", QByteArray(3, '\0')), true}, {"without ID3v1", "", false}};
    for (const Case& c : cases) {
        const QString f = dir.file("a.mp3");
        ASSERT_TRUE(WriteAll(f, kAudio + block + c.tail));
        TID3v1 t;
        ASSERT_TRUE(t.ReadFromFile(f)) << c.name;
        EXPECT_EQ(t.Exists, c.id3v1);
        EXPECT_TRUE(t.Lyrics3Exists) << c.name;
        // Lyrics3Size excludes the 15-byte trailer (six-digit size plus "LYRICS200"), so it equals
        // the size the block records.
        EXPECT_EQ(t.Lyrics3Size, block.size() - 15);
        // The Lyrics3 fields override the ID3v1 texts, and they are read even when the file has no
        // ID3v1 block at all.
        EXPECT_EQ(t.GetTitle(), "A title longer than thirty characters");
        EXPECT_EQ(t.GetArtist(), "Artist");
        EXPECT_EQ(t.Author, "Writer");
        EXPECT_EQ(t.Image, "cover.jpg||");
        EXPECT_EQ(t.Lyrics, "one\r\ntwo\r\nthree\nfour");  // bare CR made CR LF, lone LF kept
    }
}

TEST(ID3v1, SavingTwiceKeepsOneOfEachBlock)
{
    TempDir dir;
    const QString f = dir.file("a.mp3");
    // The starting file already has one Lyrics3 block and one ID3v1 block.
    ASSERT_TRUE(WriteAll(f, kAudio + Lyrics3Block({{"LYR", "old"}}) + Id3v1Block("Old", QByteArray(3, '\0'))));
    qint64 firstSize = 0;
    for (int round = 0; round < 2; ++round) {
        TID3v1 t;
        ASSERT_TRUE(t.ReadFromFile(f));
        t.SetTitle("New title");
        t.Lyrics = "new lyrics";
        t.SetTrack(7);
        ASSERT_TRUE(t.SaveToFile(f));
        const QByteArray bytes = ReadAll(f);
        EXPECT_TRUE(bytes.startsWith(kAudio));
        // Each save must replace both blocks rather than append new ones, so each marker occurs
        // once and the size matches the first round.
        EXPECT_EQ(bytes.count("LYRICSBEGIN"), 1);
        EXPECT_EQ(bytes.count("TAG"), 1);
        EXPECT_EQ(bytes.mid(bytes.size() - 128, 3), "TAG");
        if (round == 0)
            firstSize = bytes.size();
        EXPECT_EQ(bytes.size(), firstSize);
    }
    TID3v1 t;
    ASSERT_TRUE(t.ReadFromFile(f));
    EXPECT_EQ(t.GetTitle(), "New title");
    EXPECT_EQ(t.Lyrics, "new lyrics");
    EXPECT_EQ(t.GetTrack(), "7");
    // Setting a track makes the written block version 2.
    EXPECT_EQ(t.VersionID, 2);
}

TEST(ID3v1, DamagedLyrics3FooterNeverCutsAudio)
{
    // Footers whose size points outside the file or not at "LYRICSBEGIN", and a field longer than
    // its block: none may count as a block, and a remove cuts the ID3v1 block only.
    const QByteArray fields = "LYRICSBEGININD0000210LYR99999abc";
    const QByteArray bad[] = {
        "999999LYRICS200",
        "000020LYRICS200",
        fields + QByteArray::number(fields.size()).rightJustified(6, '0') + "LYRICS200",
    };
    TempDir dir;
    for (const QByteArray& b : bad) {
        const QString f = dir.file("a.mp3");
        const QByteArray body = kAudio + b;
        ASSERT_TRUE(WriteAll(f, body + Id3v1Block("T", QByteArray(3, '\0'))));
        TID3v1 t;
        ASSERT_TRUE(t.ReadFromFile(f));
        EXPECT_TRUE(t.Lyrics.isEmpty());
        ASSERT_TRUE(t.RemoveFromFile(f));
        // The block whose last field overruns gives no lyrics, yet RemoveFromFile takes it away
        // along with the ID3v1 block. The two unlocatable footers remain as part of the audio.
        if (b.startsWith("LYRICSBEGIN"))
            EXPECT_EQ(ReadAll(f), kAudio);  // a real block whose last field is cut short
        else
            EXPECT_EQ(ReadAll(f), body);
    }
}

TEST(ID3v1, TextsOfOneTagDecodeAlike)
{
    // A short Cyrillic title alone could be any code page; the tag's lyrics tell which.
    platform::SetUiLanguage(platform::UiLanguage::English);
    TempDir dir;
    const QString f = dir.file("a.mp3");
    const QByteArray lyrics = "\xC3\xF0\xF3\xEF\xEF\xE0 \xEA\xF0\xEE\xE2\xE8 \xED\xE0 \xF0\xF3\xEA\xE0\xE2\xE5, \xEC\xEE\xE9 \xEF\xEE\xF0\xFF\xE4\xEA\xEE\xE2\xFB\xE9 \xED\xEE\xEC\xE5\xF0";
    const QByteArray block = "LYRICSBEGININD0000210LYR" + QByteArray::number(lyrics.size()).rightJustified(5, '0') + lyrics;
    ASSERT_TRUE(WriteAll(f, kAudio + block + QByteArray::number(block.size()).rightJustified(6, '0') + "LYRICS200" +
                                Id3v1Block("\xC3\xF0\xF3\xEF\xEF\xE0 \xEA\xF0\xEE\xE2\xE8", QByteArray(3, '\0'))));
    TID3v1 t;
    ASSERT_TRUE(t.ReadFromFile(f));
    // The language is English, so the interface code page settles nothing here. DecodeTagTexts
    // weighs all the texts together and returns them in the same order, so index 0 is the title.
    const std::vector<QString> texts = DecodeTagTexts({t.GetTitle(), t.Lyrics});
    EXPECT_EQ(texts[0], QString::fromUtf8("Группа крови"));
    // Valid UTF-8 in the first text is read as UTF-8 even beside plain ASCII.
    EXPECT_EQ(DecodeTagTexts({"Caf\xC3\xA9", "plain"})[0], QString::fromUtf8("Café"));
}

TEST(ID3v1, ShortAndMissingFiles)
{
    TempDir dir;
    // None of these sizes holds a "TAG" block, including 128 bytes of 'x'. Exists is false and a
    // save appends exactly 128 bytes.
    for (int size : {0, 10, 127, 128}) {
        const QString f = dir.file("s.mp3");
        ASSERT_TRUE(WriteAll(f, QByteArray(size, 'x')));
        TID3v1 t;
        EXPECT_TRUE(t.ReadFromFile(f)) << size;
        EXPECT_FALSE(t.Exists);
        t.SetTitle("T");
        ASSERT_TRUE(t.SaveToFile(f));
        EXPECT_EQ(ReadAll(f).size(), size + 128);
    }
    TID3v1 t;
    // A missing file makes both the read and the save fail.
    EXPECT_FALSE(t.ReadFromFile(dir.file("missing.mp3")));
    EXPECT_FALSE(t.SaveToFile(dir.file("missing.mp3")));
}

TEST(ID3v1, AnApeFooterEndingTheFileIsNeverTakenForTheBlock)
{
    // An APE value whose bytes 128 from the end of the file read "TAG": the file has no ID3v1 block,
    // and a save adds one behind the APE tag instead of writing over it.
    const QByteArray value = "TAG" + QByteArray(93, 'x');
    // The first header byte 0x60 = 96 is the value length (3 + 93). The item is 8 + 5 + 1 + 96 =
    // 110 bytes.
    const QByteArray item = QByteArray("\x60\0\0\0\0\0\0\0", 8) + "Title" + '\0' + value;
    QByteArray footer = "APETAGEX";
    footer += QByteArray("\xd0\x07\0\0", 4);                                    // version 2000
    footer += QByteArray(1, char(item.size() + 32)) + QByteArray(3, '\0');        // size with the footer
    footer += QByteArray("\x01\0\0\0", 4) + QByteArray(12, '\0');                 // one item, no header
    const QByteArray before = kAudio + item + footer;
    // The value starts 96 + 32 = 128 bytes before the end (the value followed by the 32-byte
    // footer), so its "TAG" sits exactly where an ID3v1 block would begin.
    ASSERT_EQ(before.mid(before.size() - 128, 3), "TAG");
    TempDir dir;
    const QString f = dir.file("a.mp3");
    ASSERT_TRUE(WriteAll(f, before));
    TID3v1 t;
    ASSERT_TRUE(t.ReadFromFile(f));
    EXPECT_FALSE(t.Exists);
    t.SetTitle("New");
    ASSERT_TRUE(t.SaveToFile(f));
    const QByteArray after = ReadAll(f);
    // The original bytes stay a prefix and the file grows by exactly 128, so nothing was
    // overwritten.
    EXPECT_EQ(after.left(before.size()), before);
    EXPECT_EQ(after.size(), before.size() + 128);
    TID3v1 back;
    ASSERT_TRUE(back.ReadFromFile(f));
    EXPECT_EQ(back.GetTitle(), "New");
    metadata::TAPETag ape;
    ASSERT_TRUE(ape.ReadFromFile(f));
    // The APE tag is still found and intact with the new ID3v1 block behind it.
    EXPECT_EQ(ape.GetValue("Title"), QString::fromLatin1(value));
}
