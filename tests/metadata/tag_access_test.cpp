/*
 * Tests the low-level tag classes: the seek and write rules of the in-memory TAnsiStringStream,
 * and reading ID3v2, APE and ID3v1 tags from one hand-built file through the shared GlobalAudio
 * object. They also check that FIFOs, folders and read-only files are refused. GlobalAudio keeps
 * its state between calls, so a second read of a file without tags checks that everything the
 * first read found is cleared.
 */
#include "metadata/ansi_string_stream.h"
#include "metadata/ape_tag.h"
#include "metadata/id3v1_tag.h"
#include "metadata/id3v2_tag.h"
#include "metadata/tag_access.h"
#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace metadata;
using testsupport::TempDir;
using testsupport::WriteAll;

TEST(TagAccess, AnsiStringStreamKeepsTheWriterRules)
{
    TAnsiStringStream s;
    s.Write(QByteArray("abcdef"));
    s.Seek(2, 0);
    s.Write(QByteArray("X"));  // what lay behind is dropped
    EXPECT_EQ(s.DataString(), "abX");
    EXPECT_EQ(s.Seek(1, 2), 2);  // from the end, counted backwards
    // Seeks clamp at both ends: -10 from the current position gives 0, and 99 from the start gives
    // the size, 3.
    EXPECT_EQ(s.Seek(-10, 1), 0);
    EXPECT_EQ(s.Seek(99, 0), 3);
    char buf[8];
    s.Seek(1, 0);
    // From position 1 of three bytes only two remain, so the read returns 2 though the buffer
    // holds 8.
    EXPECT_EQ(s.Read(buf, 8), 2);
    s.SetSize(1);
    // Shrinking the stream below the current position pulls the position back to the new size.
    EXPECT_EQ(s.Position(), 1);
}

TEST(TagAccess, AudioReadsAllThreeTagsAndResetsBetweenFiles)
{
    TempDir dir;
    // ID3v2.3 header of size 0x15 = 21: one TIT2 frame of 10 header bytes plus 11 data bytes,
    // which are an encoding byte, V2 title and two NULs.
    QByteArray id3v2 = QByteArray("ID3\x03\x00\x00\x00\x00\x00\x15", 10) + "TIT2" + QByteArray("\0\0\0\x0B\0\0\0", 7) +
                       QByteArray("V2 title\0\0", 10);
    QByteArray ape;
    {
        // APE item: value length 5 and flags 0, both little-endian, then the key Title, its NUL
        // and the five-byte value, 19 bytes in all.
        const QByteArray item = QByteArray("\x05\0\0\0\0\0\0\0", 8) + "Title" + '\0' + "Apeti";
        auto block = [&](quint32 flags) {
            QByteArray b = "APETAGEX";
            b += QByteArray("\xD0\x07\0\0", 4);
            // The tag size counts the item and the 32-byte footer, 32 + 19 = 51, which fits in the
            // low byte.
            b += char(32 + item.size());
            b += QByteArray(3, '\0');
            b += QByteArray("\x01\0\0\0", 4);
            // Only the top byte of the little-endian flags is set. 0xA0 marks the header of a tag
            // that has one, and 0x80 marks the footer of such a tag.
            b += QByteArray("\0\0\0", 3) + char(flags >> 24);
            return b + QByteArray(8, '\0');
        };
        ape = block(0xA0000000) + item + block(0x80000000);
    }
    QByteArray v1(128, '\0');
    // The ID3v1 title field starts at byte 3, so TAGv1 gives the title v1.
    v1.replace(0, 5, "TAGv1");
    const QString f = dir.file("all.mp3");
    // 500 filler bytes separate the ID3v2 tag at the start from the APE and ID3v1 tags at the end.
    ASSERT_TRUE(WriteAll(f, id3v2 + QByteArray(500, '\x11') + ape + v1));
    ASSERT_TRUE(GlobalAudio.ReadFromFile(f));
    EXPECT_TRUE(GlobalAudio.ID3v2->Exists);
    EXPECT_EQ(GlobalAudio.ID3v2->Title, "V2 title");
    EXPECT_TRUE(GlobalAudio.ID3v1->Exists);
    EXPECT_EQ(GlobalAudio.ID3v1->GetTitle(), "v1");
    EXPECT_TRUE(GlobalAudio.APE->Exists);
    EXPECT_EQ(GlobalAudio.APE->GetValue("TITLE"), "Apeti");

    const QString plain = dir.file("plain.mp3");
    ASSERT_TRUE(WriteAll(plain, QByteArray(300, '\x22')));
    EXPECT_TRUE(GlobalAudio.ReadFromFile(plain));
    EXPECT_FALSE(GlobalAudio.ID3v2->Exists);
    EXPECT_FALSE(GlobalAudio.ID3v1->Exists);
    EXPECT_FALSE(GlobalAudio.APE->Exists);
    EXPECT_TRUE(GlobalAudio.ID3v2->Title.isEmpty());
    EXPECT_TRUE(GlobalAudio.APE->Fields.empty());
    // A missing file still returns true.
    EXPECT_TRUE(GlobalAudio.ReadFromFile(dir.file("missing.mp3")));
}

TEST(TagAccess, FoldersAndPipesAreRefusedWithoutBlocking)
{
    TempDir dir;
    const QString fifo = dir.file("pipe.mp3");
    // Opening a FIFO for reading blocks until a writer appears, so this test finishes only if each
    // reader refuses it first.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, dir.path()}) {
        TID3v1 v1;
        EXPECT_FALSE(v1.ReadFromFile(path));
        TID3v2 v2;
        EXPECT_FALSE(v2.ReadFromFile(path));
        TAPETag ape;
        EXPECT_FALSE(ape.ReadFromFile(path));
        // A title is set so that SaveToFile has something to write before it refuses the path.
        v2.SetTitle("x");
        EXPECT_FALSE(v2.SaveToFile(path));
    }
}

// A file without write permission keeps its tags whoever runs the player: written in place or
// through a rewrite, root included.
TEST(TagAccess, AReadOnlyFileIsNotWritten)
{
    TempDir dir;
    const QString file = dir.file("song.mp3");
    const QByteArray original = QByteArray(4096, '\0');
    ASSERT_TRUE(testsupport::WriteAll(file, original));
    // 0444 removes every write bit and keeps reading allowed, which the OpenRead check confirms.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    TagFile f;
    EXPECT_TRUE(f.OpenRead(file));
    EXPECT_FALSE(f.OpenReadWrite(file));
    TID3v1 v1;
    v1.SetTitle("x");
    EXPECT_FALSE(v1.SaveToFile(file));
    TID3v2 v2;
    v2.SetTitle("x");
    EXPECT_FALSE(v2.SaveToFile(file));
    EXPECT_EQ(testsupport::ReadAll(file), original);
}
