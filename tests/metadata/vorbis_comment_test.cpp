/*
 * Checks the Vorbis comment list code in two layers: first the parse, split, field-replace and
 * serialize functions on plain byte lists, then whole-file saves through TOggVorbis and TFLACfile.
 * The file tests copy a generated base file and write a chosen raw comment list into it. They load
 * it, edit members and save. Then they read the stored list back with StoredComments, which parses
 * the Ogg comment packet or the FLAC metadata blocks directly instead of going through the tag
 * classes. The expected lists show that only edited names change, that repeated and odd names
 * survive, and that the vendor string stays.
 */
#include "metadata/vorbis_comment.h"

#include "metadata/flac_file.h"
#include "metadata/ogg_page.h"
#include "metadata/ogg_vorbis.h"

#include "corpus_tags2_fixtures.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using namespace metadata;
using testsupport::ReadAll;
using testsupport::TempDir;

namespace {

// Returns the four bytes of v in memory order; the tests use it for the 32-bit lengths and counts
// of a comment list, which are little-endian.
QByteArray Le32(quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

TEST(VorbisCommentTest, ParseStopsAtEveryLengthThatOverrunsTheData)
{
    // A well-formed list: vendor length 3 and "ven", count 2, then "A=one" (length 5) and "B=2"
    // (length 3), 27 bytes in all.
    const QByteArray good = Le32(3) + "ven" + Le32(2) + Le32(5) + "A=one" + Le32(3) + "B=2";
    // Each case gives the parse result and the number of comments the list holds afterwards:
    // comments read before a bad length are kept, so the case with a huge count but one real
    // comment ends with one.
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
        // Offset 0 starts the parse at the vendor length; StoredComments passes 7 to skip the
        // start of an Ogg comment packet.
        EXPECT_EQ(ParseVorbisComments(c.data, 0, list), c.ok) << c.what;
        // Dropping the last byte leaves "B=" short of its 3 bytes, so the parse fails after
        // keeping "A=one"; a length past the data fails without reading beyond it.
        EXPECT_EQ(list.comments.size(), c.comments) << c.what;
    }
}

TEST(VorbisCommentTest, AnEditedFieldReplacesEveryCommentOfItsNameAndNothingElse)
{
    // Names differ in case (genre and GENRE), one holds a byte outside the field-name range, and
    // "loose" has no '=' at all.
    const std::vector<QByteArray> stored{"genre=Rock", "NOTE=x", QByteArray("bad\xC4name=1"), "GENRE=Blues",
                                         "loose", "TITLE=t"};
    // Names match without regard to case. The first match is rewritten in place with the
    // upper-case name and the trimmed value, and later matches are removed. An empty value removes
    // every match, and an unknown name is appended, UTF-8 encoded. Entries of other names, with
    // bad names or without '=', keep their bytes and their place.
    struct Case {
        const char* what;
        const char* name;
        QString value;
        std::vector<QByteArray> expected;
    } cases[] = {
        {"replaced at the first one's place", "GENRE", QStringLiteral(" Jazz "),
         {"GENRE=Jazz", "NOTE=x", QByteArray("bad\xC4name=1"), "loose", "TITLE=t"}},
        {"emptied: none left", "GENRE", QString(), {"NOTE=x", QByteArray("bad\xC4name=1"), "loose", "TITLE=t"}},
        {"new: at the end", "ALBUM", QStringLiteral("Ä"),
         {"genre=Rock", "NOTE=x", QByteArray("bad\xC4name=1"), "GENRE=Blues", "loose", "TITLE=t",
          QStringLiteral("ALBUM=Ä").toUtf8()}},
    };
    for (const Case& c : cases) {
        VorbisCommentList list;
        list.vendor = "v";
        list.comments = stored;
        ReplaceVorbisField(list, c.name, c.value);
        EXPECT_EQ(list.comments, c.expected) << c.what;
        VorbisCommentList back;
        // Serializing and parsing again must give the same comments and vendor, so the edited list
        // is also a valid encoding.
        ASSERT_TRUE(ParseVorbisComments(SerializeVorbisComments(list), 0, back)) << c.what;
        EXPECT_EQ(back.comments, c.expected) << c.what;
        EXPECT_EQ(back.vendor, "v") << c.what;
    }
}

TEST(VorbisCommentTest, SplitTrimsAndUpperCasesOnlyTheName)
{
    // The whole string is trimmed first, then split at the first '=': the name "tItle" becomes
    // "TITLE", and the value keeps its leading space and its later '='.
    const VorbisCommentField f = SplitVorbisComment("  tItle= a=b \t");
    EXPECT_TRUE(f.hasEquals);
    EXPECT_EQ(f.name, "TITLE");
    EXPECT_EQ(f.value, " a=b");
    EXPECT_FALSE(SplitVorbisComment("plain").hasEquals);
}

// The comment list as stored in the file, read straight from its packet or block; and how many
// VORBIS_COMMENT blocks a FLAC file holds.
VorbisCommentList StoredComments(const QString& path, int* blocks = nullptr)
{
    VorbisCommentList list;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return list;
    // The first four bytes decide the container: "OggS" starts an Ogg page, anything else is taken
    // as FLAC, whose block headers then begin at offset 4.
    const QByteArray head = f.read(4);
    if (head == "OggS") {
        OggPackets packets;
        // Reads the first two packets from offset 0; the second is the comment header, whose first
        // 7 bytes are the packet type and the "vorbis" signature, hence the offset given to the
        // parse.
        if (ReadOggPackets(f, 0, 2, packets)) {
            EXPECT_TRUE(ParseVorbisComments(packets.packets[1], 7, list));
        }
        return list;
    }
    const QByteArray all = head + f.readAll();
    int found = 0;
    // The loop needs a whole 4-byte header; a size running past the data gives a shorter mid() and
    // a failing parse rather than a read outside the array.
    for (qint64 p = 4; p + 4 <= all.size();) {
        const uchar type = uchar(all[p]);
        // Each block header is one type byte, whose top bit marks the last block, and a 24-bit
        // big-endian length: bytes 81 00 01 2C give type 1, last, size 300, so p moves on by 304
        // and the loop stops.
        const qint64 size = (qint64(uchar(all[p + 1])) << 16) | (uchar(all[p + 2]) << 8) | uchar(all[p + 3]);
        // Only the first comment block is parsed, but found counts every one, so a caller can
        // check that the writer left exactly one.
        if ((type & 0x7F) == TFLACfile::VorbisComment && found++ == 0) {
            EXPECT_TRUE(ParseVorbisComments(all.mid(p + 4, size), 0, list));
        }
        p += 4 + size;
        if (type & 0x80)
            break;
    }
    if (blocks)
        *blocks = found;
    return list;
}

// The same edits through the Ogg Vorbis and the FLAC writer: only the fields the user edited change.
TEST(XiphCommentSaveTest, OnlyEditedFieldsChangeAndEveryOtherCommentStaysAsStored)
{
    // Member pointers to the same field in both tag classes let one case drive the Ogg and the
    // FLAC writer alike.
    struct Edit {
        QString TOggVorbis::*ogg;
        QString TFLACfile::*flac;
        QString value;
    };
    // The explicit length keeps the bytes after the embedded NUL, so the stored comment carries
    // the TITLE= text inside its value; the expected list keeps that entry whole beside a single
    // real TITLE.
    const QByteArray injected("NOTE=x\0TITLE=Injected", 22);
    // A cleared field removes its comment. A lower-case or unusual name is kept byte for byte
    // unless it matches the edited field without case. Repeated names are collapsed only for the
    // field that was edited.
    struct Case {
        const char* what;
        QList<QByteArray> stored;
        std::vector<Edit> edits;
        std::vector<QByteArray> expected;
        QString title;  // as read back
    } cases[] = {
        {"a NUL inside a value injects nothing", {injected, "TITLE=Old"},
         {{&TOggVorbis::Title, &TFLACfile::Title, "Saved Title"}}, {injected, "TITLE=Saved Title"}, "Saved Title"},
        {"repeated fields keep every value", {"GENRE=Rock", "TITLE=Old", "GENRE=Blues"},
         {{&TOggVorbis::Title, &TFLACfile::Title, "New"}}, {"GENRE=Rock", "TITLE=New", "GENRE=Blues"}, "New"},
        {"an edited repeated field replaces its values", {"GENRE=Rock", "TITLE=t", "genre=Blues"},
         {{&TOggVorbis::Genre, &TFLACfile::Genre, "Jazz"}}, {"GENRE=Jazz", "TITLE=t"}, "t"},
        {"names outside the field-name range and in lower case stay verbatim",
         {QByteArray("mood~1=a"), "Alpha=2", QByteArray("\xC4RTIST=x"), "title=old", "TRACKNUMBER=3/12"},
         {{&TOggVorbis::Title, &TFLACfile::Title, "new"}},
         {QByteArray("mood~1=a"), "Alpha=2", QByteArray("\xC4RTIST=x"), "TITLE=new", "TRACKNUMBER=3/12"}, "new"},
        {"a cleared field leaves no comment", {"TITLE=t", "ARTIST=a"},
         {{&TOggVorbis::Title, &TFLACfile::Title, ""}, {&TOggVorbis::Artist, &TFLACfile::Artist, "b"}},
         {"ARTIST=b"}, ""},
    };
    TempDir dir;
    const QString oggBase = tags2::MakeAudio(dir, "base.ogg", "libvorbis");
    const QString flacBase = tags2::MakeAudio(dir, "base.flac", "flac");
    // n numbers each working copy, so every case and container gets its own file.
    int n = 0;
    for (const Case& c : cases) {
        for (const QString& base : {oggBase, flacBase}) {
            const bool ogg = base.endsWith(".ogg");
            SCOPED_TRACE(std::string(c.what) + (ogg ? " (Ogg)" : " (FLAC)"));
            const QString path = dir.file(QStringLiteral("c%1.%2").arg(++n).arg(ogg ? "ogg" : "flac"));
            QFile::copy(base, path);
            // Writes the raw list and vendor into the copy, so the tag classes start from exactly
            // these bytes.
            tags2::SetXiphComments(dir, path, c.stored, QStringLiteral("Vendor 1.0"));
            // Removed before the folder is listed, so the final comparison sees only what the save
            // itself leaves.
            QFile::remove(dir.file("comments.hex"));
            // A snapshot of the folder: any temporary the save does not remove shows up against it
            // at the end.
            const QStringList entries = tags2::FolderEntries(dir);
            TOggVorbis oggTag;
            TFLACfile flacTag;
            if (ogg) {
                ASSERT_TRUE(oggTag.ReadFromFile(path));
                for (const Edit& e : c.edits)
                    oggTag.*e.ogg = e.value;
                ASSERT_TRUE(oggTag.SaveToFile(path));
                ASSERT_TRUE(oggTag.ReadFromFile(path));
                EXPECT_EQ(oggTag.Title, c.title) << "what was written reads back";
                // An exit code of 0 from oggz-validate, and from flac -t below, shows the file
                // still decodes after the rewrite.
                EXPECT_EQ(testsupport::Run("oggz-validate", {path}), 0) << "oggz-validate finds a damaged page";
            } else {
                ASSERT_TRUE(flacTag.ReadFromFile(path));
                for (const Edit& e : c.edits)
                    flacTag.*e.flac = e.value;
                // The FLAC writer saves to the file it read; the Ogg writer is given the path.
                ASSERT_TRUE(flacTag.SaveToFile());
                ASSERT_TRUE(flacTag.ReadFromFile(path));
                EXPECT_EQ(flacTag.Title, c.title) << "what was written reads back";
                EXPECT_EQ(testsupport::Run("flac", {"-t", "-s", path}), 0) << "flac -t fails";
            }
            // Read raw rather than through the tag classes, so the order, case and bytes of every
            // comment are compared.
            const VorbisCommentList stored = StoredComments(path);
            EXPECT_EQ(stored.comments, c.expected);
            EXPECT_EQ(stored.vendor, "Vendor 1.0") << "the vendor string is kept";
            EXPECT_EQ(tags2::FolderEntries(dir), entries) << "a temporary was left behind";
        }
    }
}

// Ogg Vorbis reads ARTIST and COMMENT with PERFORMER and DESCRIPTION standing in: an edit replaces
// the comment the field was read from, and leaves the other name alone when it was not used.
TEST(XiphCommentSaveTest, OggFallbackNamesGoOnlyWithTheFieldReadFromThem)
{
    // In these cases an edit replaces whichever name the field was read from. A field read from
    // its own name leaves the other name alone. An unedited field writes nothing, so a new ALBUM
    // is appended after untouched entries and TRACKNUMBER keeps its 3/12.
    struct Case {
        const char* what;
        QList<QByteArray> stored;
        std::function<void(TOggVorbis&)> edit;
        std::vector<QByteArray> expected;
    } cases[] = {
        {"artist read from PERFORMER", {"PERFORMER=P", "TITLE=t"}, [](TOggVorbis& o) { o.Artist = "A"; },
         {"ARTIST=A", "TITLE=t"}},
        {"artist beside PERFORMER", {"ARTIST=R", "PERFORMER=P"}, [](TOggVorbis& o) { o.Artist = "A"; },
         {"ARTIST=A", "PERFORMER=P"}},
        {"comment read from DESCRIPTION, cleared", {"DESCRIPTION=d", "TITLE=t"}, [](TOggVorbis& o) { o.Comment.clear(); },
         {"TITLE=t"}},
        {"untouched fields stay: PERFORMER, DESCRIPTION, TRACKNUMBER 3/12",
         {"PERFORMER=P", "DESCRIPTION=d", "TRACKNUMBER=3/12"}, [](TOggVorbis& o) { o.Album = "B"; },
         {"PERFORMER=P", "DESCRIPTION=d", "TRACKNUMBER=3/12", "ALBUM=B"}},
        {"an edited track number", {"TRACKNUMBER=3/12"}, [](TOggVorbis& o) { o.SetTrack("4"); }, {"TRACKNUMBER=4"}},
    };
    TempDir dir;
    const QString base = tags2::MakeAudio(dir, "base.ogg", "libvorbis");
    int n = 0;
    for (const Case& c : cases) {
        const QString path = dir.file(QStringLiteral("f%1.ogg").arg(++n));
        QFile::copy(base, path);
        // No vendor is given here; only the comment entries are checked.
        tags2::SetXiphComments(dir, path, c.stored);
        TOggVorbis ogg;
        ASSERT_TRUE(ogg.ReadFromFile(path)) << c.what;
        // Each case's lambda makes one edit; SetTrack("4") replaces the whole 3/12 value.
        c.edit(ogg);
        ASSERT_TRUE(ogg.SaveToFile(path)) << c.what;
        EXPECT_EQ(StoredComments(path).comments, c.expected) << c.what;
    }
}

}  // namespace
