/*
 * Checks the WMA tag reader and writer against mutagen's view of the same ASF file. Make encodes a
 * short wmav2 file with ffmpeg carrying five tags, then lets a mutagen script add pictures, lyrics
 * or odd attributes. Value prints the stored values of one attribute, so a test can compare them
 * before and after a write. The tests read with ReadWMATags and TWMAFile, edit the tag data and
 * write with WriteWMATags. They then check that only the edited attributes changed, that ffmpeg
 * still decodes the file and that no backup is left.
 */
#include "metadata/asf_header.h"
#include "metadata/wma_file.h"

#include "corpus_tags2_fixtures.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace metadata;
using testsupport::ReadAll;
using testsupport::TempDir;

namespace {

// A WM/Picture value: type, data length, MIME type and description (UTF-16, terminated), data.
const char* const kPictureScript = R"(
from mutagen.asf import ASF, ASFByteArrayAttribute, ASFDWordAttribute, ASFQWordAttribute
import struct
def pic(data, kind=3, mime='image/jpeg', desc='front'):
    return ASFByteArrayAttribute(struct.pack('<bI', kind, len(data)) + (mime + '\0').encode('utf-16-le')
                                 + (desc + '\0').encode('utf-16-le') + data)
f = ASF(P)
)";

class WmaFileTest : public ::testing::Test {
protected:
    // The ffmpeg tags give every file a title, author, album, track and genre; the extra lines run
    // after the pic() helper and before f.save(), so they can call pic().
    QString Make(const QString& name, const QString& mutagenLines)
    {
        const QString path = tags2::MakeAudio(
            dir, name, "wmav2",
            {"-metadata", "title=Song", "-metadata", "artist=Band", "-metadata", "album=Record", "-metadata",
             "track=4", "-metadata", "genre=Jazz"});
        if (!mutagenLines.isEmpty())
            tags2::Mutagen(path, QString::fromLatin1(kPictureScript) + mutagenLines + "\nf.save()\n");
        return path;
    }
    QByteArray Value(const QString& path, const QString& key)
    {
        // Prints a Python repr of the attribute's values, byte arrays as bytes, or none when it is
        // missing; key is a Python literal with its quotes, and 'title' and 'Title' are separate
        // keys.
        return tags2::Mutagen(path, QStringLiteral("from mutagen.asf import ASF\nv=ASF(P).get(%1)\n"
                                                   "sys.stdout.write(repr([bytes(x.value) if isinstance(x.value,bytes) "
                                                   "else x.value for x in v]) if v else 'none')")
                                        .arg(key));
    }
    TempDir dir;
};

TEST_F(WmaFileTest, ReadsAttributesAsMutagenDoes)
{
    const QByteArray picture = tags2::SamplePicture(3000, 'a');
    testsupport::WriteAll(dir.file("pic"), picture);
    const QString path = Make("r.wma", QStringLiteral("f['WM/Picture'] = [pic(open(%1,'rb').read())]\n"
                                                      "f['WM/Lyrics'] = 'la la'\nf['WM/AlbumArtist'] = 'Various'\nf['WM/Year'] = '2001'")
                                           .arg("'" + dir.file("pic") + "'"));
    TTagsData tags;
    ASSERT_TRUE(ReadWMATags(path, tags));
    // mutagen prints the last value of each attribute joined with '|', and print adds the newline
    // that is appended to the editor's string below.
    const QByteArray expected = tags2::Mutagen(
        path, "from mutagen.asf import ASF\nf=ASF(P)\nprint('|'.join(str(f[k][-1]) for k in "
              "['Author','Title','WM/AlbumTitle','WM/TrackNumber','WM/Genre','WM/Year','WM/Lyrics','WM/AlbumArtist']))");
    const QString mine = QStringList{tags.Author, tags.Title,  tags.AlbumTitle, tags.TrackNumber,
                                     tags.Genre,  tags.Year,   tags.Lyrics,     tags.AlbumArtist}
                             .join(u'|');
    EXPECT_EQ(mine + "\n", QString::fromUtf8(expected));
    EXPECT_EQ(tags.Duration, 1u);

    TWMAFile wma;
    ASSERT_TRUE(wma.ReadFromFile(path));
    EXPECT_TRUE(wma.Exists);
    // PicturePosition and PictureSize point at the image bytes inside the file, past the
    // WM/Picture header, so the slice equals the sample picture exactly.
    ASSERT_EQ(wma.PictureSize, picture.size());
    EXPECT_EQ(ReadAll(path).mid(wma.PicturePosition, wma.PictureSize), picture);
}

TEST_F(WmaFileTest, TitleChangeKeepsPicturesAndLyricsByteForByte)
{
    testsupport::WriteAll(dir.file("pic"), tags2::SamplePicture(2000, 'p'));
    // Lyrics beyond 64 KB live in the metadata library object.
    const QString path = Make("w.wma", QStringLiteral("f['WM/Picture'] = [pic(open(%1,'rb').read()), pic(b'second')]\n"
                                                      "f['WM/Lyrics'] = 'ly' * 40000\nf['WM/Comment'] = 'c'")
                                           .arg("'" + dir.file("pic") + "'"));
    // Snapshots taken before the write; the comparisons after it are byte for byte and cover both
    // pictures and the whole lyrics.
    const QByteArray pictures = Value(path, "'WM/Picture'"), lyrics = Value(path, "'WM/Lyrics'");
    TTagsData tags;
    ASSERT_TRUE(ReadWMATags(path, tags));
    // 'ly' repeated 40,000 times gives 80,000 characters.
    EXPECT_EQ(tags.Lyrics.size(), 80000);
    tags.Title = QStringLiteral("Ünïcode title");
    ASSERT_TRUE(WriteWMATags(path, tags));

    EXPECT_EQ(Value(path, "'WM/Picture'"), pictures);
    EXPECT_EQ(Value(path, "'WM/Lyrics'"), lyrics);
    EXPECT_EQ(Value(path, "'WM/Comment'"), "['c']");
    EXPECT_EQ(QString::fromUtf8(Value(path, "'Title'")), QStringLiteral("['Ünïcode title']"));
    EXPECT_EQ(Value(path, "'title'"), "['Song']") << "ffmpeg's own lower-case title is another attribute";
    // -xerror makes ffmpeg fail at the first decoding error, so 0 means the whole audio stream
    // still decodes after the rewrite.
    EXPECT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-xerror", "-i", path, "-map", "0:a", "-f", "null", "-"}), 0);
    TWMAFile wma;
    ASSERT_TRUE(wma.ReadFromFile(path));
    // The second picture is six bytes, so 2000 shows that the first one is measured.
    EXPECT_EQ(wma.PictureSize, 2000) << "the first of two pictures counts";
    // A backup named with a trailing ~ must not remain.
    EXPECT_FALSE(QFileInfo::exists(path + "~"));
}

TEST_F(WmaFileTest, AnEditReplacesEveryValueOfItsNameAndAnEmptyValueDeletes)
{
    // Two album titles, a track number stored as a DWORD, a Duration QWORD and a picture under a
    // lower-case name test how names and types are read.
    const QString path =
        Make("d.wma", "f['WM/AlbumTitle'] = ['one', 'two']\nf['WM/TrackNumber'] = [ASFDWordAttribute(7)]\n"
                      "f['WM/Lyrics'] = 'old'\nf['Duration'] = [ASFQWordAttribute(2400000000)]\n"
                      "f['wm/picture'] = [pic(b'tiny')]");
    TTagsData tags;
    ASSERT_TRUE(ReadWMATags(path, tags));
    EXPECT_EQ(tags.TrackNumber, "7") << "a track number stored as a number";
    EXPECT_EQ(tags.AlbumTitle, "two") << "a later attribute of the same name replaces an earlier one";
    // Duration counts 100-nanosecond units: 2,400,000,000 / 10,000,000 gives 240 seconds.
    EXPECT_EQ(tags.Duration, 240u);
    TWMAFile wma;
    ASSERT_TRUE(wma.ReadFromFile(path));
    EXPECT_EQ(wma.PictureSize, 4) << "wm/picture counts as well";

    tags.AlbumTitle = QStringLiteral("Album");
    // A cleared field deletes the attribute rather than storing an empty value, as the "none"
    // below shows.
    tags.Lyrics.clear();
    tags.TrackNumber = QStringLiteral("8");
    ASSERT_TRUE(WriteWMATags(path, tags));
    EXPECT_EQ(Value(path, "'WM/AlbumTitle'"), "['Album']");
    EXPECT_EQ(Value(path, "'WM/Lyrics'"), "none");
    // The new track number is written as a string, not as the DWORD it was read from.
    EXPECT_EQ(Value(path, "'WM/TrackNumber'"), "['8']");
    TTagsData back;
    ASSERT_TRUE(ReadWMATags(path, back));
    // Fields left as read keep their values after the rewrite.
    EXPECT_EQ(back.Title, "Song");
    EXPECT_EQ(back.Author, "Band");
}

TEST_F(WmaFileTest, AttributesTheUserDidNotEditStayAsStored)
{
    // Several composers, and names that match the written ones only without case: taggers write
    // "TITLE" beside "Title" into the extended content.
    const QString path = Make("m.wma", "f['WM/Composer'] = ['Bach', 'Busoni']\nf['TITLE'] = 'Upper'\n"
                                       "f['AUTHOR'] = 'Upper band'\nf['WM/Genre'] = ['Jazz', 'Blues']");
    // Each key's values are printed before and after the write, so values and types must match
    // exactly.
    const QStringList keys{"'WM/Composer'", "'TITLE'", "'AUTHOR'", "'WM/Genre'"};
    QByteArrayList before;
    for (const QString& k : keys)
        before << Value(path, k);
    TTagsData tags;
    ASSERT_TRUE(ReadWMATags(path, tags));
    EXPECT_EQ(tags.Title, "Song") << "the exactly named attribute reads before a case variant";
    EXPECT_EQ(tags.Author, "Band");
    tags.Title = QStringLiteral("New title");
    tags.Author = QStringLiteral("New band");
    // Only Title and Author change; the case variants TITLE and AUTHOR and the multi-valued
    // Composer and Genre must come through as they were.
    ASSERT_TRUE(WriteWMATags(path, tags));
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(Value(path, keys[i]), before[i]) << keys[i].toStdString() << " changed by an edit of another field";
    EXPECT_EQ(Value(path, "'Title'"), "['New title']");
    EXPECT_EQ(Value(path, "'Author'"), "['New band']");
    TTagsData back;
    ASSERT_TRUE(ReadWMATags(path, back));
    EXPECT_EQ(back.Title, "New title") << "what was written reads back";
    EXPECT_EQ(back.Author, "New band");

    // A write that changes nothing leaves the file as it is.
    const QByteArray bytes = ReadAll(path);
    ASSERT_TRUE(WriteWMATags(path, back));
    EXPECT_TRUE(ReadAll(path) == bytes);
}

TEST_F(WmaFileTest, AttributesAreAddedToAFileWithoutThem)
{
    const QString path = dir.file("bare.wma");
    // -map_metadata -1 drops every input tag, so the writer has to create each attribute itself.
    ASSERT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=duration=1", "-c:a", "wmav2",
                                          "-fflags", "+bitexact", "-map_metadata", "-1", path}),
              0);
    TTagsData tags;
    ASSERT_TRUE(ReadWMATags(path, tags));
    tags.Title = QStringLiteral("T");
    tags.Author = QStringLiteral("A");
    tags.AlbumTitle = QStringLiteral("B");
    // 40,000 UTF-16 characters take 80,000 bytes, past 64 KB, like the lyrics in the earlier test.
    tags.Lyrics = QString(40000, u'x');
    ASSERT_TRUE(WriteWMATags(path, tags));
    // mutagen prints the three values and the lyrics length separated by spaces.
    EXPECT_EQ(tags2::Mutagen(path, "from mutagen.asf import ASF\nf=ASF(P)\n"
                                   "print(f['Title'][0], f['Author'][0], f['WM/AlbumTitle'][0], len(str(f['WM/Lyrics'][0])))"),
              "T A B 40000\n");
    EXPECT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-xerror", "-i", path, "-map", "0:a", "-f", "null", "-"}), 0);
}

TEST_F(WmaFileTest, FilesThatAreNotAsf)
{
    const QString path = dir.file("x.wma");
    // 100 bytes of 'x' carry no ASF header.
    testsupport::WriteAll(path, QByteArray(100, 'x'));
    TTagsData tags;
    tags.Title = QStringLiteral("stale");
    EXPECT_TRUE(ReadWMATags(path, tags)) << "a file the editor cannot open reads as empty";
    EXPECT_TRUE(tags.Title.isEmpty());
    tags.Title = QStringLiteral("T");
    EXPECT_FALSE(WriteWMATags(path, tags)) << "a write that cannot happen is a failure";
    // The failed write leaves the file untouched.
    EXPECT_EQ(ReadAll(path), QByteArray(100, 'x'));
    TWMAFile wma;
    EXPECT_FALSE(wma.ReadFromFile(path));
    EXPECT_FALSE(wma.Exists);
    // -1 marks that no picture was found.
    EXPECT_EQ(wma.PicturePosition, -1);
}

}  // namespace
