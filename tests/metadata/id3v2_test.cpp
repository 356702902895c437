/*
 * Tests TID3v2, the field-level reader and writer, and TID3v2Tag/TID3v2Frame, the frame-level
 * reader, against ID3v2.2, 2.3 and 2.4 tags built byte by byte. Helpers build frames in each
 * version's header layout, whole tags with a synchsafe size and padding, and text in the four
 * encodings. Each test writes a tag in front of kAudio in a TempDir, then reads it or saves and
 * rereads it. The read tests cover field mapping, value rules, code-page choice, extended headers
 * and bad sizes. The write tests cover where the tag goes and how frames are carried, replaced or
 * dropped in 2.3 form. The frame tests cover pictures, result codes and text decoding.
 */
#include "metadata/id3v2_frames.h"
#include "metadata/id3v2_tag.h"
#include "platform/codepage.h"
#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace metadata;
using testsupport::ReadAll;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

// Four leading bytes, 3000 filler bytes and a marker. The tests compare everything after the tag
// with this to prove that saves leave the audio untouched.
const QByteArray kAudio = QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(3000, '\x5A') + "AUDIO-END";

QByteArray Bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int c : v)
        b += char(c);
    return b;
}

// Seven bits per byte, most significant first, so no byte reaches 0x80 and values up to 2^28 - 1
// fit. Example: 200 = 1 * 128 + 72 gives 00 00 01 48.
QByteArray Synchsafe(quint32 v)
{
    return Bytes({int((v >> 21) & 0x7F), int((v >> 14) & 0x7F), int((v >> 7) & 0x7F), int(v & 0x7F)});
}
// The low n bytes of v, most significant first; higher bytes are dropped. Example: BE(300, 4) = 00
// 00 01 2C.
QByteArray BE(quint32 v, int n)
{
    QByteArray b;
    for (int i = n - 1; i >= 0; --i)
        b += char(v >> (8 * i));
    return b;
}

QByteArray Frame(int version, const QByteArray& id, const QByteArray& data, quint8 formatFlags = 0)
{
    if (version == 2)
        return id + BE(quint32(data.size()), 3) + data;
    return id + (version == 4 ? Synchsafe(quint32(data.size())) : BE(quint32(data.size()), 4)) + char(0) +
           char(formatFlags) + data;
}

// The 10-byte header is "ID3", the major version, revision 0, flags, and a synchsafe size covering
// frames plus padding but not the header. No footer is added even when flag 0x10 is set; callers
// append it.
QByteArray Tag(int version, const QByteArray& frames, int padding = 0, quint8 flags = 0)
{
    return "ID3" + Bytes({version, 0, flags}) + Synchsafe(quint32(frames.size() + padding)) + frames +
           QByteArray(padding, '\0');
}

// Text in one of the four encodings, with the encoding byte in front.
QByteArray Encoded(int encoding, const QString& text)
{
    QByteArray b(1, char(encoding));
    // 0 is Latin-1; 1 is UTF-16 with a little-endian mark; 2 is big-endian UTF-16 with no mark;
    // anything else is UTF-8. No terminator is added, and Encoded(enc, "").left(1) yields just the
    // encoding byte.
    switch (encoding) {
    case 0: b += text.toLatin1(); break;
    case 1: b += "\xFF\xFE"; for (QChar c : text) { b += char(c.unicode() & 0xFF); b += char(c.unicode() >> 8); } break;
    case 2: for (QChar c : text) { b += char(c.unicode() >> 8); b += char(c.unicode() & 0xFF); } break;
    default: b += text.toUtf8();
    }
    return b;
}

// Reusing a name overwrites the earlier file, which lets the loops here share one path.
QString File(const TempDir& dir, const QByteArray& content, const char* name = "a.mp3")
{
    const QString f = dir.file(QString::fromLatin1(name));
    EXPECT_TRUE(WriteAll(f, content));
    return f;
}

}  // namespace

TEST(ID3v2Read, EveryKnownFrameInEveryVersionAndEncoding)
{
    struct Id {
        const char* v3;
        const char* v2;
        // A pointer to member lets one table drive both building each frame and checking its
        // field.
        QString TID3v2::*field;
    };
    const Id ids[] = {
        {"TIT2", "TT2", &TID3v2::Title},       {"TPE1", "TP1", &TID3v2::Artist},    {"TALB", "TAL", &TID3v2::Album},
        {"TRCK", "TRK", &TID3v2::TrackString}, {"TYER", "TYE", &TID3v2::Year},      {"TCON", "TCO", &TID3v2::Genre},
        {"TCOM", "TCM", &TID3v2::Composer},    {"TENC", "TEN", &TID3v2::Encoder},   {"TCOP", "TCR", &TID3v2::Copyright},
        {"TLAN", "TLA", &TID3v2::Language},    {"TOPE", "TOA", &TID3v2::OriginalArtist}, {"TSIZ", "TSI", &TID3v2::SizeText},
    };
    TempDir dir;
    for (int version : {2, 3, 4}) {
        for (int enc : {0, 1, 2, 3}) {
            // Latin-1 text can only carry ASCII here: title, artist and album of encoding 0 are OEM text.
            const QString sample = enc == 0 ? QStringLiteral("Plain") : QString::fromUtf8("Ünïcode 中");
            QByteArray frames;
            for (const Id& id : ids)
                frames += Frame(version, version == 2 ? id.v2 : id.v3, Encoded(enc, id.field == &TID3v2::TrackString ? QStringLiteral("3/12") : sample + u' ' + QLatin1String(id.v3)));
            const QByteArray lang = "eng";
            // The separator after a description is one zero byte, or two for the UTF-16 encodings.
            const QByteArray sep = (enc == 1 || enc == 2) ? QByteArray(2, '\0') : QByteArray(1, '\0');
            // A UTF-16 description whose bytes hold a zero pair at an odd offset: "A" then U+0100.
            const QByteArray desc = enc == 1 ? QByteArray("\xFF\xFE\x41\x00\x00\x01", 6)
                                  : enc == 2 ? QByteArray("\x00\x41\x01\x00", 4) : QByteArray("d");
            // Layout: encoding byte, three-letter language, description, separator, then the text
            // with its encoding byte cut off by mid(1). With encoding 1 the text keeps its own
            // byte-order mark.
            frames += Frame(version, version == 2 ? "COM" : "COMM", Encoded(enc, "").left(1) + lang + desc + sep + Encoded(enc, sample + " comment").mid(1));
            frames += Frame(version, version == 2 ? "ULT" : "USLT", Encoded(enc, "").left(1) + lang + desc + sep + Encoded(enc, sample + "\r\nline 2").mid(1));
            // The URL is raw Latin-1 bytes whatever the encoding byte says.
            frames += Frame(version, version == 2 ? "WXX" : "WXXX", Encoded(enc, "").left(1) + desc + sep + "http://x.example/");
            // 64 bytes of padding follow the frames.
            const QString f = File(dir, Tag(version, frames, 64) + kAudio);
            TID3v2 t;
            ASSERT_TRUE(t.ReadFromFile(f));
            ASSERT_TRUE(t.Exists);
            EXPECT_EQ(t.VersionID, version);
            for (const Id& id : ids) {
                const QString want = id.field == &TID3v2::TrackString ? QStringLiteral("3/12") : sample + u' ' + QLatin1String(id.v3);
                EXPECT_EQ(t.*id.field, want) << "v2." << version << " enc " << enc << " " << id.v3;
            }
            // The number before the slash in "3/12" becomes Track.
            EXPECT_EQ(t.Track, 3);
            EXPECT_EQ(t.Comment, sample + " comment") << "v2." << version << " enc " << enc;
            EXPECT_EQ(t.Lyrics, sample + "\r\nline 2") << "v2." << version << " enc " << enc;
            EXPECT_EQ(t.Link, "http://x.example/") << "v2." << version << " enc " << enc;
        }
    }
}

TEST(ID3v2Read, ValueRules)
{
    // The rules shown by the expected values are these. "(17)" alone gives an empty genre, while
    // text after the parentheses is kept. TDRC yields its first four characters unless TYER is
    // present. TIT1 and TOPE stand in for a missing TIT2 or TPE1. In 2.4 only the first of several
    // zero-separated values shows. A grouped frame (flag 0x40) has its leading group byte skipped.
    struct Case {
        int version;
        const char* name;
        QByteArray frames;
        QString TID3v2::*field;
        QString want;
    } cases[] = {
        {3, "numeric genre only", Frame(3, "TCON", Encoded(0, "(17)")), &TID3v2::Genre, ""},
        {3, "numeric genre and text", Frame(3, "TCON", Encoded(0, "(17)Rock")), &TID3v2::Genre, "Rock"},
        {4, "year from TDRC", Frame(4, "TDRC", Encoded(3, "2009-05-01")), &TID3v2::Year, "2009"},
        {4, "TYER wins over TDRC", Frame(4, "TDRC", Encoded(3, "2009")) + Frame(4, "TYER", Encoded(3, "1999")), &TID3v2::Year, "1999"},
        {3, "later COMM wins", Frame(3, "COMM", Encoded(0, "engd").append('\0').append("first")) + Frame(3, "COMM", Encoded(0, "engd").append('\0').append("second")), &TID3v2::Comment, "second"},
        {3, "title falls back to TIT1", Frame(3, "TIT1", Encoded(1, "Group")), &TID3v2::Title, "Group"},
        {3, "artist falls back to TOPE", Frame(3, "TOPE", Encoded(0, "Orig")), &TID3v2::Artist, "Orig"},
        {3, "Latin-1 text keeps its last letter", Frame(3, "TCOM", Encoded(0, "Bach")), &TID3v2::Composer, "Bach"},
        {3, "terminated Latin-1 text", Frame(3, "TCOM", Encoded(0, "Bach").append('\0')), &TID3v2::Composer, "Bach"},
        {3, "UTF-16 big-endian mark", Frame(3, "TALB", QByteArray("\x01\xFE\xFF\x00\x41\x00\x42", 7)), &TID3v2::Album, "AB"},
        {4, "2.4 multiple values: the first", Frame(4, "TPE1", Encoded(3, "One").append('\0').append("Two")), &TID3v2::Artist, "One"},
        {3, "a user's comment before a machine's",
         Frame(3, "COMM", Encoded(0, "eng").append('\0').append("mine")) + Frame(3, "COMM", Encoded(0, "engiTunNORM").append('\0').append(" 000001F4")),
         &TID3v2::Comment, "mine"},
        {3, "a comment without description before a later described one",
         Frame(3, "COMM", Encoded(1, "").left(1) + "deu" + QByteArray("\xFF\xFE\0\0", 4) + Encoded(1, "Kommentar").mid(1)) +
             Frame(3, "COMM", Encoded(0, "engnote").append('\0').append("described")),
         &TID3v2::Comment, "Kommentar"},
        {3, "a described comment when there is no other",
         Frame(3, "COMM", Encoded(0, "engnote").append('\0').append("described")), &TID3v2::Comment, "described"},
        {3, "machine comments never", Frame(3, "COMM", Encoded(0, "engiTunSMPB").append('\0').append(" 00000000 00000210")),
         &TID3v2::Comment, ""},
        {3, "lyrics without description first",
         Frame(3, "USLT", Encoded(0, "eng").append('\0').append("sung")) + Frame(3, "USLT", Encoded(0, "engSYLT").append('\0').append("other")),
         &TID3v2::Lyrics, "sung"},
        {4, "grouped 2.4 frame", Frame(4, "TALB", QByteArray("\x07") + Encoded(3, "Grouped"), 0x40), &TID3v2::Album, "Grouped"},
    };
    TempDir dir;
    // Among COMM frames, the later of two equally described ones wins, an undescribed one beats a
    // described one, a described one serves when it is alone, and machine-named ones never show.
    // USLT prefers the undescribed frame. Every tag here has 10 bytes of padding.
    for (const Case& c : cases) {
        const QString f = File(dir, Tag(c.version, c.frames, 10) + kAudio);
        TID3v2 t;
        ASSERT_TRUE(t.ReadFromFile(f));
        EXPECT_EQ(t.*c.field, c.want) << c.name;
    }
}

TEST(ID3v2Read, Encoding0TextTakesOneCodePagePerTag)
{
    // Encoding-0 bytes are decoded with one code page chosen from all of the tag's encoding-0
    // texts together. Valid UTF-8 is taken as UTF-8. Lyrics are decoded on their own and lose a
    // trailing line break. The interface language steers the choice for short texts.
    struct Case {
        const char* name;
        platform::UiLanguage language;
        QByteArray frames;
        QString TID3v2::*field;
        QString want;
    } cases[] = {
        // Once read through the OEM code page ("Kⁿnstler") unless an unrelated UTF-16 frame was there.
        {"legacy title alone", platform::UiLanguage::English, Frame(3, "TIT2", Encoded(0, "").append("K\xFCnstler")),
         &TID3v2::Title, QString::fromUtf8("Künstler")},
        {"legacy title beside a UTF-16 frame", platform::UiLanguage::English,
         Frame(3, "TIT2", Encoded(0, "").append("K\xFCnstler")) + Frame(3, "TIT1", Encoded(1, "Gruppe")), &TID3v2::Title,
         QString::fromUtf8("Künstler")},
        {"legacy text decides for the tag's other texts", platform::UiLanguage::English,
         Frame(3, "TPE1", Encoded(0, "").append("Caf\xE9")) + Frame(3, "TALB", Encoded(0, "").append("Ann\xE9" "e")), &TID3v2::Album,
         QString::fromUtf8("Année")},
        {"UTF-8 in encoding 0", platform::UiLanguage::English,
         Frame(3, "TPE1", Encoded(0, "").append("Caf\xC3\xA9")) + Frame(3, "TALB", Encoded(0, "Plain")), &TID3v2::Artist,
         QString::fromUtf8("Café")},
        {"lyrics lines stay apart from the other texts", platform::UiLanguage::English,
         Frame(3, "TIT2", Encoded(0, "").append("\xC4")) + Frame(3, "USLT", Encoded(0, "eng").append('\0').append("Zeile 1\r\nZeile \xFC\n")) +
             Frame(3, "TALB", Encoded(0, "").append("\xD6")),
         &TID3v2::Lyrics, QString::fromUtf8("Zeile 1\r\nZeile ü")},
        {"a code page told by the tag's texts together", platform::UiLanguage::English,
         Frame(3, "TIT2", Encoded(0, "").append("\xC3\xF0\xF3\xEF\xEF\xE0 \xEA\xF0\xEE\xE2\xE8 \xED\xE0 \xF0\xF3\xEA\xE0\xE2\xE5")) + Frame(3, "TPE1", Encoded(0, "").append("\xCA\xE8\xED\xEE")) +
             Frame(3, "TALB", Encoded(0, "").append("\xC7\xE2\xE5\xE7\xE4\xE0 \xEF\xEE \xE8\xEC\xE5\xED\xE8 \xD1\xEE\xEB\xED\xF6\xE5")),
         &TID3v2::Artist, QString::fromUtf8("Кино")},
        {"the interface language's code page", platform::UiLanguage::SimplifiedChinese,
         Frame(3, "TIT2", Encoded(0, "").append("\xD6\xD0\xCE\xC4")) + Frame(3, "TPE1", Encoded(0, "abc")), &TID3v2::Title,
         QString::fromUtf8("中文")},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // The UI language is process-wide, so each case sets it and the test puts English back at
        // the end for the tests that follow.
        platform::SetUiLanguage(c.language);
        TID3v2 t;
        ASSERT_TRUE(t.ReadFromFile(File(dir, Tag(3, c.frames, 10) + kAudio)));
        EXPECT_EQ(t.*c.field, c.want) << c.name;
    }
    platform::SetUiLanguage(platform::UiLanguage::English);
}

TEST(ID3v2Read, FrameLayoutAndHeaders)
{
    TempDir dir;
    // A 200-byte 2.4 frame (its size needs the synchsafe form) and a frame behind it.
    QByteArray frames = Frame(4, "TXXX", QByteArray(200, 'x')) + Frame(4, "TIT2", Encoded(3, "Behind"));
    TID3v2 t;
    // The 200-byte TXXX size is above 127, so its synchsafe form differs from the plain one;
    // reading it wrongly would miss TIT2.
    ASSERT_TRUE(t.ReadFromFile(File(dir, Tag(4, frames) + kAudio)));
    EXPECT_EQ(t.Title, "Behind");

    // Extended headers are skipped, not read as the end of the frames.
    const QByteArray ext3 = BE(6, 4) + QByteArray(6, '\0');
    // 2.3 extended header: a plain 4-byte size of 6 that does not count itself, then 6 bytes. Tag
    // flag 0x40 announces it.
    ASSERT_TRUE(t.ReadFromFile(File(dir, Tag(3, ext3 + Frame(3, "TIT2", Encoded(0, "Ext3")), 0, 0x40) + kAudio)));
    EXPECT_EQ(t.Title, "Ext3");
    // 2.4 extended header: a synchsafe size of 6 that counts itself, a flag-byte count of 1 and
    // one zero flag byte, 6 bytes in all.
    const QByteArray ext4 = Synchsafe(6) + Bytes({1, 0});
    ASSERT_TRUE(t.ReadFromFile(File(dir, Tag(4, ext4 + Frame(4, "TIT2", Encoded(3, "Ext4")), 0, 0x40) + kAudio)));
    EXPECT_EQ(t.Title, "Ext4");

    // Writers that set the extended-header flag without a header, or wrote 2.4 sizes as plain numbers.
    ASSERT_TRUE(t.ReadFromFile(File(dir, Tag(4, Frame(4, "TIT2", Encoded(3, "NoExt")), 10, 0x40) + kAudio)));
    // With flag 0x40 set but no extended header, the TIT2 frame sits where the header would be and
    // must still be read.
    EXPECT_EQ(t.Title, "NoExt");
    // 00 00 01 2C means 300 read plainly but 1 * 128 + 44 = 172 read as synchsafe, which would
    // land in the middle of the data. The reader must notice the plain form to find TALB.
    const QByteArray plain = "TXXX" + BE(300, 4) + QByteArray(2, '\0') + QByteArray(300, 'p');
    for (const QByteArray& file : {Tag(4, plain + Frame(4, "TALB", Encoded(3, "Plain sizes")), 30) + kAudio}) {
        ASSERT_TRUE(t.ReadFromFile(File(dir, file)));
        EXPECT_EQ(t.Album, "Plain sizes");
        TID3v2Tag frames;
        // TID3v2Tag returns 0 on success, and it sees both frames as well.
        EXPECT_EQ(frames.ReadFromFile(File(dir, file)), 0);
        EXPECT_EQ(frames.Frames.size(), 2u);
    }

    // No tag, a short file, a size past the file.
    ASSERT_TRUE(t.ReadFromFile(File(dir, "TAG" + kAudio)));
    EXPECT_FALSE(t.Exists);
    // Four bytes cannot hold the 10-byte header, so the read fails.
    EXPECT_FALSE(t.ReadFromFile(File(dir, "ID3\x03")));
    QByteArray lying = Tag(3, Frame(3, "TIT2", Encoded(0, "x")));
    // Bytes 6..9 are the tag size. Claiming 1 MiB in a short file still sets Exists, but Size
    // reads 0 and no field is filled.
    lying.replace(6, 4, Synchsafe(1 << 20));
    ASSERT_TRUE(t.ReadFromFile(File(dir, lying)));
    EXPECT_TRUE(t.Exists);
    EXPECT_EQ(t.Size, 0);
    EXPECT_TRUE(t.Title.isEmpty());
    // A frame that claims more than the tag ends the walk.
    ASSERT_TRUE(t.ReadFromFile(File(dir, Tag(3, Frame(3, "TIT2", Encoded(0, "ok")) + "TALB" + BE(0x7FFFFFFF, 4) + "\0\0x") + kAudio)));
    EXPECT_EQ(t.Title, "ok");
    EXPECT_TRUE(t.Album.isEmpty());
}

namespace {

struct SaveResult {
    QByteArray bytes;
    qint64 tagSize = 0;
};

// Rereads after saving to get Size, the whole tag length including its header, so
// bytes.mid(tagSize) is exactly the audio.
SaveResult SaveWith(const TempDir& dir, const QByteArray& content, const std::function<void(TID3v2&)>& change)
{
    const QString f = File(dir, content);
    TID3v2 t;
    EXPECT_TRUE(t.ReadFromFile(f));
    change(t);
    EXPECT_TRUE(t.SaveToFile(f));
    SaveResult r;
    r.bytes = ReadAll(f);
    TID3v2 back;
    back.ReadFromFile(f);
    r.tagSize = back.Size;
    return r;
}

}  // namespace

TEST(ID3v2Write, SizesInPlaceAndThroughTheTemporary)
{
    TempDir dir;
    // The same four fields are set in every save, so the frames differ only by title.
    const auto setTitle = [](const QString& title) {
        return [title](TID3v2& t) { t.SetTitle(title); t.SetArtist(" Artist "); t.SetAlbum("Album"); t.SetTrack("7"); };
    };
    const QString longTitle(3000, u'L');  // 6,000+ bytes of UTF-16
    // A wantSize of -1 expects no fixed size, only more than 6000 bytes. Old tags: 10 + 12 + 2026
    // = 2048 is reused; 8000 shrinks to 4096; 10 + 12 + 20 = 42 grows to 4096. The 2.4 case is 10
    // + 12 + 1000 + a 10-byte footer = 1032 and is kept in place.
    struct Case {
        const char* name;
        QByteArray oldTag;
        QString title;
        qint64 wantSize;
    } cases[] = {
        {"no tag: a standard tag in front", "", "T", 4096},
        {"2048-byte tag: in place", Tag(3, Frame(3, "TIT2", Encoded(0, "x")), 2048 - 10 - 12), "T", 2048},
        {"8000-byte tag: shrunk to the standard size", Tag(3, Frame(3, "TIT2", Encoded(0, "x")), 8000 - 10 - 12), "T", 4096},
        {"small tag that no longer fits", Tag(3, Frame(3, "TIT2", Encoded(0, "x")), 20), "T", 4096},
        {"frames beyond the standard size", Tag(3, Frame(3, "TIT2", Encoded(0, "x")), 100), longTitle, -1},
        {"2.4 tag with footer: in place", Tag(4, Frame(4, "TIT2", Encoded(3, "x")), 1000, 0x10) + "3DI" + QByteArray(7, '\0'), "T", 1032},
    };
    for (const Case& c : cases) {
        const SaveResult r = SaveWith(dir, c.oldTag + kAudio, setTitle(c.title));
        if (c.wantSize > 0)
            EXPECT_EQ(r.tagSize, c.wantSize) << c.name;
        else
            EXPECT_GT(r.tagSize, 6000) << c.name;
        EXPECT_EQ(r.bytes.mid(r.tagSize), kAudio) << c.name;  // the audio after the tag is byte-identical
        // Byte 3 is the major version; every save writes 2.3.
        EXPECT_EQ(r.bytes.at(3), 3) << c.name;
        TID3v2 back;
        ASSERT_TRUE(back.ReadFromFile(File(dir, r.bytes, "check.mp3")));
        EXPECT_EQ(back.Title, c.title) << c.name;
        EXPECT_EQ(back.Artist, "Artist");
        EXPECT_EQ(back.TrackString, "7");
        // No temporary named with a trailing '~' remains after any save.
        EXPECT_FALSE(QFile::exists(dir.file("a.mp3~"))) << c.name;
    }
    // The 2048-byte case: frames need 10 + 3 * 11 + the UTF-16 values; the rest is padding.
    const SaveResult r = SaveWith(dir, Tag(3, "", 2038) + kAudio, setTitle("T"));
    // Each 2.3 text frame is a 10-byte header plus the encoding byte (11), plus UTF-16 text with a
    // 2-byte mark: "T" is 4 bytes, the trimmed "Artist" 14, "Album" 12, "7" 4. The frames end at
    // 88 and every byte from there to 2048 must be zero.
    const qint64 frames = 10 + (11 + 4) + (11 + 14) + (11 + 12) + (11 + 4);
    EXPECT_EQ(r.bytes.mid(frames, 2048 - frames), QByteArray(2048 - frames, '\0'));
}

TEST(ID3v2Write, TdrcYearGoesBackAsTyer)
{
    TempDir dir;
    const QByteArray numericGenre = Frame(3, "TCON", Encoded(0, "(17)"));
    // No field is changed, yet the 2.4 tag is still rewritten as 2.3.
    const SaveResult r = SaveWith(dir, Tag(4, Frame(4, "TDRC", Encoded(3, "2009-05-01")) + Frame(4, "TCON", Encoded(0, "(17)")), 50) + kAudio,
                                  [](TID3v2&) {});
    EXPECT_TRUE(r.bytes.left(r.tagSize).contains("TYER"));
    EXPECT_FALSE(r.bytes.left(r.tagSize).contains("TDRC"));
    EXPECT_TRUE(r.bytes.left(r.tagSize).contains(numericGenre));  // read as empty, but not dropped
    TID3v2 back;
    back.ReadFromFile(File(dir, r.bytes, "b.mp3"));
    // TYER "2009" is the year part of TDRC's date.
    EXPECT_EQ(back.Year, "2009");
}

TEST(ID3v2Write, FramesItDoesNotWriteAreCarriedOver)
{
    TempDir dir;
    // A 5000-byte picture body that must be carried unchanged.
    const QByteArray picture = QByteArray("\x00image/jpeg\x00\x03\x00", 14) + QByteArray(5000, '\xD8');
    const QByteArray popm = QByteArray("a@b\0\xC8\0\0\0\x03", 9);
    // 2.3: carried byte for byte, flags included.
    {
        const QByteArray apic = Frame(3, "APIC", picture);
        const QByteArray pop = Frame(3, "POPM", popm);
        const QByteArray tit1 = Frame(3, "TIT1", Encoded(0, "Group"));
        const SaveResult r = SaveWith(dir, Tag(3, Frame(3, "TIT2", Encoded(0, "Old")) + apic + pop + tit1, 100) + kAudio,
                                      [](TID3v2& t) { t.SetTitle("New"); });
        const QByteArray tag = r.bytes.left(r.tagSize);
        EXPECT_TRUE(tag.contains(apic));
        EXPECT_TRUE(tag.contains(pop));
        EXPECT_TRUE(tag.contains(tit1));
        EXPECT_EQ(tag.count("TIT2"), 1);
        EXPECT_EQ(r.bytes.mid(r.tagSize), kAudio);
    }
    // 2.4: per-frame unsynchronisation and the data-length indicator are undone for 2.3.
    {
        // The only difference is the zero inserted between FF and E0.
        const QByteArray unsynced = QByteArray("\x00image/png\x00\x03\x00\xFF\x00\xE0\x01", 15);
        const QByteArray plain = QByteArray("\x00image/png\x00\x03\x00\xFF\xE0\x01", 14);
        // Format flags 0x03 mark per-frame unsynchronisation and a data-length indicator. The
        // indicator is the synchsafe plain length placed in front of the data.
        const QByteArray apic = Frame(4, "APIC", Synchsafe(quint32(plain.size())) + unsynced, 0x03);
        const SaveResult r = SaveWith(dir, Tag(4, apic + Frame(4, "TIT3", Encoded(0, "Sub")), 10) + kAudio,
                                      [](TID3v2& t) { t.SetTitle("New"); });
        const QByteArray tag = r.bytes.left(r.tagSize);
        // The 2.3 copy holds the plain bytes, with no length prefix and clear flags.
        EXPECT_TRUE(tag.contains(Frame(3, "APIC", plain)));
        EXPECT_TRUE(tag.contains(Frame(3, "TIT3", Encoded(0, "Sub"))));
    }
    // 2.2: identifiers and the picture frame take their 2.3 form.
    {
        // 2.2 PIC has a three-character format, "JPG", where 2.3 APIC has a zero-terminated MIME
        // type. The expected APIC shows "JPG" turned into "image/jpeg".
        const QByteArray pic = QByteArray("\x00JPG\x03\x00", 6) + QByteArray(100, '\xD8');
        // Neither frame feeds a TID3v2 field, yet both must survive under their 2.3 ids TSOP and
        // TCMP.
        const QByteArray sortAndCompilation = Frame(2, "TSP", Encoded(0, "Band, The")) + Frame(2, "TCP", Encoded(0, "1"));
        const SaveResult r = SaveWith(dir, Tag(2, Frame(2, "TT2", Encoded(0, "Old")) + Frame(2, "PIC", pic) + Frame(2, "TP2", Encoded(0, "Band")) + sortAndCompilation, 10) + kAudio,
                                      [](TID3v2& t) { t.SetTitle("New"); });
        const QByteArray tag = r.bytes.left(r.tagSize);
        EXPECT_TRUE(tag.contains(Frame(3, "TSOP", Encoded(0, "Band, The"))));
        EXPECT_TRUE(tag.contains(Frame(3, "TCMP", Encoded(0, "1"))));
        EXPECT_TRUE(tag.contains(Frame(3, "APIC", QByteArray("\x00image/jpeg\x00\x03\x00", 14) + QByteArray(100, '\xD8'))));
        EXPECT_TRUE(tag.contains(Frame(3, "TPE2", Encoded(0, "Band"))));
    }
}

TEST(ID3v2Write, ChangedFieldsReplaceTheirFramesAndEmptiedOnesLoseThem)
{
    TempDir dir;
    const QByteArray tpe1 = Frame(3, "TPE1", Encoded(0, "Artist"));
    const QByteArray userComment = Frame(3, "COMM", Encoded(0, "eng").append('\0').append("old comment"));
    const QByteArray german = Frame(3, "COMM", Encoded(0, "deu").append('\0').append("Deutsch"));
    const QByteArray otherComments = Frame(3, "COMM", Encoded(0, "engiTunNORM").append('\0').append(" 000001F4")) +
                                     Frame(3, "COMM", Encoded(0, "engnote").append('\0').append("described"));
    const QByteArray lyrics = Frame(3, "USLT", Encoded(0, "fra").append('\0').append("paroles"));
    const QByteArray old = Tag(3, Frame(3, "TIT2", Encoded(0, "Title")) + Frame(3, "TRCK", Encoded(0, "3/9")) + tpe1 +
                                      german + userComment + otherComments + lyrics, 200) + kAudio;
    // Emptied fields lose their frames entirely, and only the frame Comment was read from is
    // replaced.
    const SaveResult r = SaveWith(dir, old, [](TID3v2& t) {
        t.SetTitle("");
        t.SetTrack("");
        t.Comment = "new comment";
    });
    const QByteArray tag = r.bytes.left(r.tagSize);
    EXPECT_FALSE(tag.contains("TIT2"));
    EXPECT_FALSE(tag.contains("TRCK"));
    EXPECT_TRUE(tag.contains(tpe1));  // unchanged: kept byte for byte
    // Of the two undescribed comments, the later English one supplied Comment, so it alone goes.
    // The German, machine and described comments stay.
    EXPECT_FALSE(tag.contains(userComment));
    EXPECT_TRUE(tag.contains(german));
    EXPECT_TRUE(tag.contains(otherComments));
    EXPECT_TRUE(tag.contains(lyrics));
    // The written comment's empty description carries its byte-order mark like every UTF-16 text.
    EXPECT_TRUE(tag.contains(Frame(3, "COMM", QByteArray("\x01" "eng\xFF\xFE\0\0", 8) + Encoded(1, "new comment").mid(1))));
    TID3v2 back;
    ASSERT_TRUE(back.ReadFromFile(File(dir, r.bytes, "b.mp3")));
    EXPECT_TRUE(back.Title.isEmpty());
    EXPECT_TRUE(back.TrackString.isEmpty());
    EXPECT_EQ(back.Artist, "Artist");
    EXPECT_EQ(back.Comment, "new comment");
    EXPECT_EQ(back.Lyrics, "paroles");

    // A comment read from another language's frame is that frame: an edit replaces it.
    const SaveResult again = SaveWith(dir, r.bytes, [](TID3v2& t) { t.Lyrics = "chanté"; });
    // The French USLT frame that supplied Lyrics is replaced, and the comment written by the
    // previous save survives.
    EXPECT_FALSE(again.bytes.left(again.tagSize).contains(lyrics));
    back.ReadFromFile(File(dir, again.bytes, "c.mp3"));
    EXPECT_EQ(back.Lyrics, QString::fromUtf8("chanté"));
    EXPECT_EQ(back.Comment, "new comment");
}

TEST(ID3v2Write, CarriedFramesTakeTheir23Form)
{
    TempDir dir;
    const QByteArray picture = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(300, '\x11');
    const QByteArray priv = QByteArray("owner\0\x01\x02", 8);
    const QByteArray chapter = QByteArray("ch0\0", 4) + QByteArray(16, '\x01');
    // A 2.4 tag mixing UTF-8 and Latin-1 texts, multi-value frames, 2.4-only date, people and seek
    // frames, and a chapter with its own subframes.
    const QByteArray old = Tag(4,
                               Frame(4, "TIT2", Encoded(3, "Tïtle")) + Frame(4, "TDRC", Encoded(3, "2011-09-27T13:45")) +
                                   Frame(4, "TCON", Encoded(0, "Soundtrack").append('\0').append("OST")) +
                                   Frame(4, "TCOM", Encoded(3, "Bäch").append('\0').append("Händel").append('\0')) +
                                   Frame(4, "TSOP", Encoded(3, "Sort")) + Frame(4, "TSOA", Encoded(0, "Sort")) +
                                   Frame(4, "TDRL", Encoded(0, "2012")) + Frame(4, "TDOR", Encoded(0, "1999-01-02")) +
                                   Frame(4, "TIPL", Encoded(0, "producer").append('\0').append("P")) +
                                   Frame(4, "COMM", Encoded(3, "").left(1) + "eng" + "iTunSMPB" + '\0' + " 00000000") +
                                   Frame(4, "USLT", Encoded(2, "").left(1) + "eng" + QByteArray(2, '\0') + Encoded(2, "Lä").mid(1)) +
                                   Frame(4, "APIC", Encoded(3, "").left(1) + "image/jpeg" + '\0' + '\x03' + "Cövër" + '\0' + picture) +
                                   Frame(4, "GRP1", Encoded(3, "Grüppe")) + Frame(4, "PRIV", priv) + Frame(4, "RVA2", "x\0\x01", 0) + Frame(4, "SEEK", QByteArray(4, '\0')) +
                                   Frame(4, "CHAP", chapter + Frame(4, "TIT2", Encoded(3, "Kapitel ü")) + Frame(4, "TSOT", Encoded(0, "K"))),
                               100) + kAudio;
    const SaveResult r = SaveWith(dir, old, [](TID3v2& t) { t.SetArtist("Artist"); });
    const QByteArray tag = r.bytes.left(r.tagSize);
    // Encoding byte 1 followed by a mark and little-endian text: the form a save gives texts that
    // arrived as UTF-8.
    const auto utf16 = [](const char* text) { return QByteArray(1, '\x01') + Encoded(1, QString::fromUtf8(text)).mid(1); };
    // TDRC "2011-09-27T13:45" splits into TYER 2011, TDAT 2709 (day then month) and TIME 1345,
    // while TDOR keeps only its year as TORY. Zero-separated values are joined with '/', and TIPL
    // becomes IPLS, keeping its zero-separated pairs.
    struct Want {
        const char* name;
        QByteArray frame;
    } wants[] = {
        {"UTF-8 text as UTF-16", Frame(3, "TIT2", utf16("Tïtle"))},
        {"TDRC year", Frame(3, "TYER", Encoded(0, "2011"))},
        {"TDRC day and month", Frame(3, "TDAT", Encoded(0, "2709"))},
        {"TDRC time", Frame(3, "TIME", Encoded(0, "1345"))},
        {"TDOR year", Frame(3, "TORY", Encoded(0, "1999"))},
        {"Latin-1 values joined", Frame(3, "TCON", Encoded(0, "Soundtrack/OST"))},
        {"UTF-8 values joined", Frame(3, "TCOM", utf16("Bäch/Händel"))},
        {"people list", Frame(3, "IPLS", Encoded(0, "producer").append('\0').append("P").append('\0'))},
        {"machine comment kept", Frame(3, "COMM", QByteArray("\x01" "eng", 4) + Encoded(1, "iTunSMPB").mid(1) + QByteArray(2, '\0') + Encoded(1, " 00000000").mid(1))},
        {"lyrics with a marked empty description", Frame(3, "USLT", QByteArray("\x01" "eng\xFF\xFE\0\0", 8) + Encoded(1, "Lä").mid(1))},
        {"picture bytes kept", Frame(3, "APIC", QByteArray("\x01" "image/jpeg\0\x03", 13) + Encoded(1, "Cövër").mid(1) + QByteArray(2, '\0') + picture)},
        {"other text frames too", Frame(3, "GRP1", utf16("Grüppe"))},
        {"other frames as they are", Frame(3, "PRIV", priv)},
        {"a chapter's own frames", Frame(3, "CHAP", chapter + Frame(3, "TIT2", utf16("Kapitel ü")) + Frame(3, "TSOT", Encoded(0, "K")))},
        {"2.4-only text frames under their own names", Frame(3, "TSOP", utf16("Sort"))},
        {"2.4-only Latin-1 text as it was", Frame(3, "TSOA", Encoded(0, "Sort"))},
        {"release time", Frame(3, "TDRL", Encoded(0, "2012"))},
        {"volume adjustment", Frame(3, "RVA2", "x\0\x01")},
    };
    for (const Want& w : wants)
        EXPECT_TRUE(tag.contains(w.frame)) << w.name;
    // These 2.4 ids must not appear in the 2.3 tag.
    for (const char* gone : {"TDRC", "TDOR", "TIPL", "SEEK"})
        EXPECT_FALSE(tag.contains(gone)) << gone;
    TID3v2 back;
    ASSERT_TRUE(back.ReadFromFile(File(dir, r.bytes, "b.mp3")));
    EXPECT_EQ(back.Title, QString::fromUtf8("Tïtle"));

    // Chapters nested thousands deep are carried without taking each level apart.
    QByteArray nested = Frame(4, "TIT2", Encoded(0, "deep"));
    // Each pass wraps the previous frame in a CHAP, adding a 10-byte header and 20 chapter bytes,
    // so 5000 levels add 150,000 bytes.
    for (int i = 0; i < 5000; ++i)
        nested = Frame(4, "CHAP", chapter + nested);
    const SaveResult deep = SaveWith(dir, Tag(4, nested) + kAudio, [](TID3v2& t) { t.SetTitle("Top"); });
    EXPECT_EQ(deep.bytes.mid(deep.tagSize), kAudio);
    // These checks read back the first save of this test: TDRC's year, the joined genre and the
    // big-endian UTF-16 lyrics.
    EXPECT_EQ(back.Year, "2011");
    EXPECT_EQ(back.Genre, "Soundtrack/OST");
    EXPECT_EQ(back.Lyrics, QString::fromUtf8("Lä"));
}

TEST(ID3v2Write, AnUnchangedFieldReadsAsShownAfterThe23Form)
{
    // 2.4 shows a text frame's first value; a frame whose first value is empty is passed over for
    // the fallback frame. Joined plainly in 2.3 its other values would read instead, over the one shown.
    TempDir dir;
    // TIT2's first value is empty, so Title shows TIT1's "Group". TIT2's further values "Hidden"
    // and "More" are not shown.
    const QByteArray old = Tag(4, Frame(4, "TIT2", Encoded(3, "").append('\0').append("Hidden").append('\0').append("More")) +
                                      Frame(4, "TIT1", Encoded(3, "Group")) +
                                      Frame(4, "TCON", Encoded(0, "Soundtrack").append('\0').append("OST"))) +
                           kAudio;
    // Whether the title is left alone or set to the shown value again, the saved tag must read
    // back "Group".
    for (const bool sameTitleSet : {false, true}) {
        const SaveResult r = SaveWith(dir, old, [&](TID3v2& t) {
            EXPECT_EQ(t.Title, "Group");
            t.SetArtist("Artist");
            if (sameTitleSet)
                t.SetTitle("Group");
        });
        TID3v2 back;
        ASSERT_TRUE(back.ReadFromFile(File(dir, r.bytes, "b.mp3")));
        EXPECT_EQ(back.Title, "Group") << sameTitleSet;
        EXPECT_EQ(back.Genre, "Soundtrack/OST") << "a shown first value keeps the others joined on";
        // The UTF-16 text "Hidden/More" must still be in the saved tag, even though Title reads
        // "Group".
        EXPECT_TRUE(r.bytes.left(r.tagSize).contains(Encoded(1, "Hidden/More").mid(1))) << "the values not shown are kept";
        EXPECT_EQ(r.bytes.mid(r.tagSize), kAudio);
    }
}

TEST(ID3v2Write, RewriteGoesThroughAnExclusiveTemporary)
{
    TempDir dir;
    const QString real = File(dir, kAudio, "real.mp3");
    const QString link = dir.file("link.mp3");
    ASSERT_TRUE(QFile::link(real, link));
    // Somebody's own file named like the temporary stays as it is.
    ASSERT_TRUE(WriteAll(real + u'~', "keep me"));
    TID3v2 t;
    t.SetTitle("Via link");
    ASSERT_TRUE(t.SaveToFile(link));
    // The save rewrites the link's target, not the link: the path stays a symlink, and real.mp3
    // now holds a 4096-byte tag before the audio.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(real).mid(4096), kAudio);
    // A file already named like the temporary is neither reused nor removed.
    EXPECT_EQ(ReadAll(real + u'~'), "keep me");
    EXPECT_FALSE(t.SaveToFile(dir.file("missing.mp3")));
}

namespace {

// Bytes that look like a JPEG and hold FF 00 and FF E0 pairs, as real pictures do.
QByteArray FakeJpeg()
{
    // A JFIF-like start, 300 bytes in which every seventh is FF followed by 00, and an end marker,
    // so unsynchronisation has pairs to work on.
    QByteArray b("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11);
    for (int i = 0; i < 300; ++i)
        b += char(i % 7 == 0 ? 0xFF : i % 7 == 1 ? 0x00 : i);
    return b + QByteArray("\xFF\xD9", 2);
}

// Inserts a zero after each FF that ends the data or is followed by a byte of E0 or above or by a
// zero; for example FF E0 becomes FF 00 E0.
QByteArray Unsync(const QByteArray& b)
{
    QByteArray out;
    for (qsizetype i = 0; i < b.size(); ++i) {
        out += b[i];
        if (uchar(b[i]) == 0xFF && (i + 1 == b.size() || uchar(b[i + 1]) >= 0xE0 || b[i + 1] == 0))
            out += '\0';
    }
    return out;
}

// Encoding byte, "image/jpeg" with its terminator, type byte 3, then the caller's description
// (which must carry its own terminator) and the picture bytes.
QByteArray Apic(const QByteArray& description, const QByteArray& picture, int encoding = 0)
{
    return QByteArray(1, char(encoding)) + "image/jpeg" + '\0' + char(3) + description + picture;
}

}  // namespace

TEST(ID3v2Frames, PicturesThroughUnsynchronisationAndHeaders)
{
    TempDir dir;
    const QByteArray jpeg = FakeJpeg();
    struct Case {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"2.3 plain", Tag(3, Frame(3, "APIC", Apic(QByteArray("\0", 1), jpeg)), 50) + kAudio},
        {"2.3 tag-wide unsynchronisation",
         Tag(3, Unsync(Frame(3, "APIC", Apic(QByteArray("\0", 1), jpeg))), 50, 0x80) + kAudio},
        {"2.4 extended header, footer, unsynchronised frame",
         [&] {
             // Tag flags 0x50 set the extended-header and footer bits, and frame flag 0x02 marks
             // the frame as unsynchronised. The footer is "3DI" followed by header bytes 3..9.
             const QByteArray ext = Synchsafe(6) + Bytes({1, 0});
             const QByteArray frame = Frame(4, "APIC", Unsync(Apic(QByteArray("\0", 1), jpeg)), 0x02);
             QByteArray t = Tag(4, ext + frame, 0, 0x50);
             return t + "3DI" + t.mid(3, 7) + kAudio;
         }()},
        {"2.2 PIC", Tag(2, Frame(2, "PIC", QByteArray("\0JPG\x03\0", 6) + jpeg), 20) + kAudio},
    };
    for (const Case& c : cases) {
        TID3v2Tag tag;
        EXPECT_EQ(tag.ReadFromFile(File(dir, c.file)), 0) << c.name;
        EXPECT_TRUE(tag.Exists);
        QByteArray stream;
        QString mime;
        // "*" takes the first picture whatever its description.
        tag.GetPicture(stream, QStringLiteral("*"), mime);
        EXPECT_EQ(stream, jpeg) << c.name;
        // 2.2 reports its three-character format as the MIME type.
        EXPECT_EQ(mime, QByteArray(c.name).startsWith("2.2") ? "JPG" : "image/jpeg") << c.name;
    }
}

TEST(ID3v2Frames, PictureLocationIsWhereItsBytesAre)
{
    TempDir dir;
    const QByteArray jpeg = FakeJpeg();
    // The first APIC has an empty description, so the zero byte ends it and "x" is its picture.
    // The second uses UTF-16 and flag 0x01, with a synchsafe length prefix in front of its body.
    const QByteArray file = Tag(4, Frame(4, "TIT2", Encoded(3, "t")) + Frame(4, "APIC", Apic("", QByteArray(1, '\0') + "x")) +
                                       Frame(4, "APIC", Synchsafe(quint32(jpeg.size() + 14)) + Apic(Encoded(1, "Cover").mid(1) + QByteArray(2, '\0'), jpeg, 1), 0x01),
                                   100) + kAudio;
    TID3v2Tag tag;
    ASSERT_EQ(tag.ReadFromFile(File(dir, file)), 0);
    qint64 offset = 0, size = 0;
    ASSERT_TRUE(tag.GetPictureLocation(QStringLiteral("Cover"), offset, size));
    // The offset is into the whole file and points at the raw picture bytes, past the frame
    // header, the length prefix and the description.
    EXPECT_EQ(offset, file.indexOf(jpeg));
    EXPECT_EQ(size, jpeg.size());
    // Frames are numbered from 0 in file order: TIT2 is 0, the empty-description APIC 1 and
    // "Cover" 2. Matching by description is case-sensitive.
    EXPECT_EQ(tag.FindPictureFrame(QStringLiteral("Cover")), 2);
    EXPECT_EQ(tag.FindPictureFrame(QStringLiteral("*")), 1);  // the first, although its description is empty
    EXPECT_EQ(tag.FindPictureFrame(QStringLiteral("cover")), -1);
}

TEST(ID3v2Frames, ResultCodesAndFrameRules)
{
    TempDir dir;
    // From the case names: 0 means read, 6 a size past the file or the tag, 9 no tag, 10 an
    // unsupported version, 11 a compressed 2.2 tag. A zero byte where an id should be counts as
    // padding and ends the frames, while a compressed frame is kept and the walk goes on.
    struct Case {
        const char* name;
        QByteArray file;
        int code;
        size_t frames;
    } cases[] = {
        {"no tag", "TAG" + kAudio, 9, 0},
        {"version 5", Tag(5, "", 10) + kAudio, 10, 0},
        {"compressed 2.2", Tag(2, Frame(2, "TT2", Encoded(0, "x")), 0, 0x40) + kAudio, 11, 0},
        {"padding ends the frames", Tag(3, Frame(3, "TIT2", Encoded(0, "a")) + QByteArray(20, '\0') + Frame(3, "TALB", Encoded(0, "b"))), 0, 1},
        {"compressed frame kept, later frames read",
         Tag(3, Frame(3, "APIC", QByteArray("\0\0\0\x10xxxxxxxx", 12), 0x80) + Frame(3, "TIT2", Encoded(0, "a")), 10) + kAudio, 0, 2},
        {"tag larger than the file", Tag(3, Frame(3, "TIT2", Encoded(0, "a")), 5000).left(200), 6, 1},
        {"frame past the tag", Tag(3, Frame(3, "TIT2", Encoded(0, "a")) + "TALB" + BE(1 << 30, 4) + "\0\0"), 6, 1},
        {"short file", "ID3\x03", 6, 0},
    };
    for (const Case& c : cases) {
        TID3v2Tag tag;
        EXPECT_EQ(tag.ReadFromFile(File(dir, c.file)), c.code) << c.name;
        EXPECT_EQ(tag.Frames.size(), c.frames) << c.name;
        QByteArray stream;
        QString mime;
        tag.GetPicture(stream, QStringLiteral("*"), mime);
        // No case yields picture bytes, the compressed APIC included.
        EXPECT_TRUE(stream.isEmpty()) << c.name;
    }
    TID3v2Tag tag;
    EXPECT_EQ(tag.ReadFromFile(dir.file("missing.mp3")), 3);
    // kPictureFrameRow and FrameDescription rows map table rows to the ids of each version.
    EXPECT_EQ(tag.GetFrameID(kPictureFrameRow), "APIC");
    EXPECT_EQ(FrameDescription(5).ID24, QByteArray("TDRC"));
    EXPECT_EQ(FrameDescription(90).ID22, QByteArray("TSI"));
}

TEST(ID3v2Frames, DecodeTextInEachEncoding)
{
    // Encoding 2 is big-endian with no mark, and encoding 1 follows whichever mark leads. UTF-8
    // text loses surrounding spaces and newlines. Encoding 0 and unknown encodings read the byte
    // E9 as é.
    struct Case {
        QByteArray data;
        int encoding;
        QString want;
    } cases[] = {
        {QByteArray("\x00\x41\x00\x42", 4), 2, "AB"},
        {QByteArray("\xFF\xFE\x41\x00\x42\x00", 6), 1, "AB"},
        {QByteArray("\xFE\xFF\x00\x41\x00\x42", 6), 1, "AB"},
        {QByteArray("\xFF\xFE\x41\x00\x42\x00\x43", 7), 1, "AB"},  // a stray last byte is ignored
        {QByteArray("  \xC3\xA4 \n"), 3, QString::fromUtf8("ä")},
        {QByteArray("caf\xE9"), 0, QString::fromUtf8("café")},
        {QByteArray("caf\xE9"), 9, QString::fromUtf8("café")},  // unknown encodings mean 0
    };
    for (const Case& c : cases) {
        TID3v2Frame f("TXXX", 4);
        f.Data = c.data;
        QString text;
        f.DecodeText(0, 1000, text, c.encoding);
        EXPECT_EQ(text, c.want) << c.data.toHex().constData();
    }
    TID3v2Frame greek("TIT2", 3);
    greek.Data = QByteArray("\xE1\xE2");
    // With UseCodePage set, encoding-0 bytes go through the chosen code page row instead of the
    // default choice.
    greek.UseCodePage = true;
    greek.CodePage = CodePageRow(1);
    QString text;
    greek.DecodeText(0, 1, text, 0);
    EXPECT_EQ(text, QString::fromUtf8("αβ"));
    // An id holding a character such as '!' is replaced by "XXXX".
    EXPECT_EQ(TID3v2Frame("bad!", 3).FrameID, "XXXX");
}
