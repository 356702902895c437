/*
 * Tests APE tag handling by building tag bytes by hand and writing them into temporary files. It
 * checks name lookup without case, how reading trims and limits values, and how saving keeps
 * trailing ID3v1 and Lyrics3 blocks. It also checks that unchanged items are written back byte for
 * byte and that a footer with a damaged size makes the save fail without touching the file. Every
 * file starts with kAudio, so an overwrite of audio bytes shows up as a failed prefix check.
 */
#include "metadata/ape_tag.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using metadata::TAPETag;
using testsupport::ReadAll;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

const QByteArray kAudio = QByteArray(2000, '\x33') + "AUDIO-END";

// Little-endian: 0x12345678 becomes the bytes 78 56 34 12.
QByteArray Le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

// The size field counts only the value, not the name or its NUL.
QByteArray Item(const QByteArray& name, const QByteArray& value, quint32 flags = 0)
{
    return Le32(quint32(value.size())) + Le32(flags) + name + '\0' + value;
}

// An APE tag of the given version: v1 has only a footer, v2 a header too.
QByteArray ApeTag(int version, const QList<QByteArray>& items, qint64 sizeOverride = -1)
{
    QByteArray body;
    for (const QByteArray& i : items)
        body += i;
    // The size counts the items plus the 32-byte footer, not the header. One Item("Title", "x") is
    // 4+4+5+1+1 = 15 bytes, so the size is 47. sizeOverride writes any other number so the footer
    // can be damaged.
    const quint32 size = sizeOverride >= 0 ? quint32(sizeOverride) : quint32(body.size() + 32);
    auto block = [&](quint32 flags) {
        // Each block is 32 bytes: the 8-byte preamble, version, size, item count, flags and 8 zero
        // bytes.
        return "APETAGEX" + Le32(version) + Le32(size) + Le32(quint32(items.size())) + Le32(flags) + QByteArray(8, '\0');
    };
    if (version == 1000)
        return body + block(0);
    // The header's flags carry one bit that the footer's lack, which tells the two blocks apart.
    return block(0xA0000000) + body + block(0x80000000);
}

QByteArray Id3v1()
{
    QByteArray b(128, '\0');
    b.replace(0, 6, "TAGv1t");
    return b;
}

QByteArray Lyrics3()
{
    const QByteArray b = "LYRICSBEGININD0000200ETT00035A title of more than thirty letters";
    // The content is 64 bytes, so "000064LYRICS200" follows it as its six-digit size and end
    // marker.
    return b + QByteArray::number(b.size()).rightJustified(6, '0') + "LYRICS200";
}

}  // namespace

// Lookup matches whole names only, so "CUESHEE" finds nothing. Setting an existing name keeps its
// stored spelling. An empty value removes an item or adds nothing. A new name is appended as
// written.
TEST(APE, NamesCompareLettersWithoutCase)
{
    TAPETag t;
    t.Fields = {{"CUESHEET", "cue", "cue", 0}, {"Title", "x", "x", 0}};
    EXPECT_EQ(t.GetValue("cuesheet"), "cue");
    EXPECT_EQ(t.GetValue("Cuesheet"), "cue");
    EXPECT_TRUE(t.GetValue("CUESHEE").isEmpty());
    t.SetValue("cuesheet", "new");
    EXPECT_EQ(t.Fields[0].Name, "CUESHEET");
    EXPECT_EQ(t.Fields[0].Value, "new");
    t.SetValue("Missing", "");
    EXPECT_EQ(t.Fields.size(), 2u);
    t.SetValue("TITLE", "");
    ASSERT_EQ(t.Fields.size(), 1u);
    t.SetValue("Album", "B");
    EXPECT_EQ(t.Fields.back().Name, "Album");
}

// The title loses its blanks and CR/LF, and the 20000-byte value is cut to 16384. Reading still
// goes on after it, so Artist is found.
TEST(APE, ReadsItemsTrimmedAndBounded)
{
    TempDir dir;
    const QByteArray big(20000, 'v');
    const QString f = dir.file("a.ape");
    ASSERT_TRUE(WriteAll(f, kAudio + ApeTag(2000, {Item("Title", "  spaced\r\n"), Item("Big", big),
                                                   Item("Artist", "After"), Item("Cover Art (Front)", "x.jpg\0\xFF\xD8", 2)})));
    TAPETag t;
    ASSERT_TRUE(t.ReadFromFile(f));
    EXPECT_TRUE(t.Exists);
    EXPECT_EQ(t.Version, 2000);
    ASSERT_EQ(t.Fields.size(), 4u);
    EXPECT_EQ(t.GetValue("title"), "spaced");
    EXPECT_EQ(t.GetValue("Big").size(), 16384);
    EXPECT_EQ(t.GetValue("Artist"), "After");

    // Item counts and sizes beyond the tag end the reading instead of reaching past it.
    const QByteArray lying = ApeTag(2000, {Le32(0x7FFFFFF0) + Le32(0) + "Name" + '\0' + "v"});
    ASSERT_TRUE(WriteAll(f, kAudio + lying));
    ASSERT_TRUE(t.ReadFromFile(f));
    EXPECT_TRUE(t.Fields.empty());
}

// Each layout is saved twice, the second time on the file the first save produced. Every save must
// keep kAudio and the tail, leave exactly one header and one footer, and give the same size, so a
// re-save replaces the tag instead of stacking one more.
TEST(APE, SaveKeepsTrailingBlocksAndWritesOneTag)
{
    // Layouts found in the wild: an APE tag alone, before ID3v1, before Lyrics3 and ID3v1, and
    // none yet in front of an ID3v1 block.
    struct Case {
        const char* name;
        QByteArray tag, tail;
    } cases[] = {
        {"ape", ApeTag(2000, {Item("Title", "Old")}), ""},
        {"ape+id3v1", ApeTag(2000, {Item("Title", "Old")}), Id3v1()},
        {"ape+lyrics3+id3v1", ApeTag(2000, {Item("Title", "Old")}), Lyrics3() + Id3v1()},
        {"v1 ape+id3v1", ApeTag(1000, {Item("Title", "Old")}), Id3v1()},
        {"id3v1 only", "", Id3v1()},
        {"none", "", ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const QString f = dir.file("a.mp3");
        ASSERT_TRUE(WriteAll(f, kAudio + c.tag + c.tail));
        qint64 firstSize = 0;
        for (int round = 0; round < 2; ++round) {
            TAPETag t;
            t.ReadFromFile(f);
            // In the second round a tag exists even for layouts that began without one.
            EXPECT_EQ(t.Exists, !c.tag.isEmpty() || round > 0) << c.name;
            if (round == 0 && !c.tag.isEmpty()) {
                EXPECT_EQ(t.GetValue("Title"), "Old") << c.name;
            }
            t.SetValue("Title", "New title");
            t.SetValue("Artist", QString::fromUtf8("Ärtist").toUtf8());
            ASSERT_TRUE(t.SaveToFile(f)) << c.name;
            const QByteArray bytes = ReadAll(f);
            EXPECT_TRUE(bytes.startsWith(kAudio)) << c.name;
            EXPECT_TRUE(bytes.endsWith(c.tail)) << c.name;
            EXPECT_EQ(bytes.count("APETAGEX"), 2) << c.name;  // one header, one footer
            if (round == 0)
                firstSize = bytes.size();
            EXPECT_EQ(bytes.size(), firstSize) << c.name;
        }
        TAPETag t;
        ASSERT_TRUE(t.ReadFromFile(f));
        // Version 1000 input and untagged files are all written as version 2000.
        EXPECT_EQ(t.Version, 2000);
        EXPECT_EQ(t.GetValue("TITLE"), "New title") << c.name;
        EXPECT_EQ(QString::fromUtf8(t.GetValue("artist")), QString::fromUtf8("Ärtist"));
    }
}

// The cover is binary and over 30000 bytes with a trailing blank. The lyrics are longer than the
// 16384 limit and carry blanks and CR/LF. The untouched cover must still be saved whole, even
// though reading cuts it. Lyrics is removed and set again, so it comes back as a third field.
TEST(APE, UnchangedItemsGoBackVerbatim)
{
    TempDir dir;
    const QByteArray cover = QByteArray("front.jpg\0", 10) + QByteArray(30000, '\xD8') + " ";
    const QByteArray longText = "  " + QByteArray(18000, 'L') + "\r\n";
    const QString f = dir.file("a.mp3");
    ASSERT_TRUE(WriteAll(f, kAudio + ApeTag(2000, {Item("Cover Art (Front)", cover, 2), Item("Lyrics", longText),
                                                   Item("Title", "Old")})));
    TAPETag t;
    ASSERT_TRUE(t.ReadFromFile(f));
    t.SetValue("Title", "New");
    t.SetValue("Lyrics", "");
    t.SetValue("Lyrics", longText);
    ASSERT_TRUE(t.SaveToFile(f));
    const QByteArray bytes = ReadAll(f);
    EXPECT_TRUE(bytes.contains(Item("Cover Art (Front)", cover, 2)));
    EXPECT_TRUE(bytes.contains(Item("Lyrics", longText)));
    TAPETag back;
    ASSERT_TRUE(back.ReadFromFile(f));
    EXPECT_EQ(back.Fields.size(), 3u);
    EXPECT_EQ(back.GetValue("Title"), "New");
}

// Sizes of 0, 31 (smaller than a footer), 1000000 (more than the file) and 0xFFFFFFFF still let
// the read report a tag. Yet each save must fail and leave every byte as it was.
TEST(APE, DamagedFooterIsNeverUsedToCut)
{
    TempDir dir;
    const QByteArray tag = ApeTag(2000, {Item("Title", "x")});
    for (qint64 size : {qint64(0), qint64(31), qint64(1000000), qint64(0xFFFFFFFF)}) {
        const QString f = dir.file("a.mp3");
        const QByteArray content = kAudio + ApeTag(2000, {Item("Title", "x")}, size) + Id3v1();
        ASSERT_TRUE(WriteAll(f, content));
        TAPETag t;
        ASSERT_TRUE(t.ReadFromFile(f));
        EXPECT_TRUE(t.Exists);
        t.SetValue("Title", "y");
        EXPECT_FALSE(t.SaveToFile(f)) << size;
        EXPECT_EQ(ReadAll(f), content) << size;
    }
    TAPETag t;
    // A missing file or a 3-byte file makes the read fail.
    EXPECT_FALSE(t.ReadFromFile(dir.file("missing")));
    ASSERT_TRUE(WriteAll(dir.file("tiny"), "abc"));
    EXPECT_FALSE(t.ReadFromFile(dir.file("tiny")));
}
