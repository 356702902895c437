// Saves on a full file system: every ID3 and APE writer, and tagprobe, fail with the system's reason
// and leave the file byte-identical, with no temporary behind.
#include "metadata/ape_tag.h"
#include "metadata/id3v1_tag.h"
#include "metadata/id3v2_tag.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace metadata;
using testsupport::ReadAll;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

// One write unit for the filler, and the unit the audio length is a whole multiple of, so the
// audio ends exactly on a page boundary.
constexpr qint64 kPage = 4096;

// 64 KiB, a whole number of pages, so that one more byte needs a page the file system does not have.
const QByteArray kAudio = [] {
    // Four fixed leading bytes, then bytes from i * 31 + 7 cut to a char, until the size reaches
    // 16 * 4096 = 65536.
    QByteArray b("\xFF\xFB\x90\x00", 4);
    for (int i = 0; b.size() < 16 * kPage; ++i)
        b += char(i * 31 + 7);
    return b;
}();

// The 8-byte item header gets only its first byte set, to the value length, so a value must stay
// under 256 bytes; the remaining size bytes and the flags stay zero. The name and its zero
// terminator come before the value.
QByteArray ApeItem(const QByteArray& name, const QByteArray& value)
{
    QByteArray b(8, '\0');
    b[0] = char(value.size());
    return b + name + '\0' + value;
}

QByteArray ApeTagBytes()
{
    const QByteArray items = ApeItem("Title", "Old") + ApeItem("Artist", "Someone");
    // Builds a 32-byte header or footer: the preamble, four little-endian 32-bit fields (version
    // 2000, tag size = items + 32, item count 2, flags) and 8 zero bytes. Here items are 17 + 22 =
    // 39 bytes, so the size field is 71.
    const auto block = [&](quint32 flags) {
        QByteArray b = "APETAGEX";
        for (quint32 v : {2000u, quint32(items.size() + 32), 2u, flags})
            for (int i = 0; i < 4; ++i)
                b += char(v >> (8 * i));
        return b + QByteArray(8, '\0');
    };
    // Header before the items and footer after them; the flags differ only in bit 29, which the
    // header sets and the footer does not.
    return block(0xA0000000u) + items + block(0x80000000u);
}

QByteArray Id3v1Bytes()
{
    // 128 zero bytes holding "TAG" and the title "Title"; every other field is zero.
    QByteArray b(128, '\0');
    b.replace(0, 8, "TAGTitle");
    return b;
}

using SaveFunction = std::function<bool(const QString& file, QString& error)>;

// Reads the file's tag, changes it and saves it, as track information does.
template <class Tag>
SaveFunction Saving(const std::function<void(Tag&)>& change)
{
    // The read result is ignored. LastError is copied whether or not the save worked, so callers
    // check the bool before trusting the text.
    return [change](const QString& file, QString& error) {
        Tag t;
        t.ReadFromFile(file);
        change(t);
        const bool saved = t.SaveToFile(file);
        error = t.LastError;
        return saved;
    };
}

class FullDisk : public ::testing::Test {
protected:
    // mounted_ is set only after mount returns 0, so TearDown never unmounts a mount that did not
    // happen; without root the test is skipped, not failed.
    void SetUp() override
    {
        disk_ = dir_.file(QStringLiteral("disk"));
        ASSERT_TRUE(QDir().mkpath(disk_));
        QByteArray out;
        if (testsupport::Run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=200k", "tmpfs", disk_}, &out) != 0)
            GTEST_SKIP() << "a small tmpfs cannot be mounted here (root needed)";
        mounted_ = true;
    }
    void TearDown() override
    {
        if (mounted_)
            testsupport::Run(QStringLiteral("umount"), {disk_});
    }

    // The track, then the rest of the file system filled up.
    QString FullDiskWith(const QByteArray& content)
    {
        // Clears the previous case's track and filler so every case starts from an empty file
        // system.
        for (const QString& name : QDir(disk_).entryList(QDir::Files))
            QFile::remove(disk_ + u'/' + name);
        const QString track = disk_ + QStringLiteral("/track.mp3");
        EXPECT_TRUE(WriteAll(track, content));
        QFile filler(disk_ + QStringLiteral("/filler"));
        EXPECT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray page(kPage, 'f');
        // Flushing after each page pushes it to the file system, so the loop stops at the first
        // page the file system refuses and leaves no room.
        while (filler.write(page) == kPage && filler.flush()) {
        }
        filler.close();
        return track;
    }

    QStringList Files() const { return QDir(disk_).entryList(QDir::Files, QDir::Name); }

    TempDir dir_;
    QString disk_;
    bool mounted_ = false;
};

}  // namespace

TEST_F(FullDisk, EveryWriterFailsWithTheReasonAndLeavesTheFileAsItWas)
{
    // The expected text is the platform's own message for ENOSPC, so writers must pass on
    // strerror's wording.
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    struct Case {
        const char* name;
        QByteArray content;
        SaveFunction save;
    } cases[] = {
        {"APE tag", kAudio + ApeTagBytes() + Id3v1Bytes(), Saving<TAPETag>([](TAPETag& t) { t.SetValue("Title", "New title"); })},
        {"first ID3v1 block", kAudio, Saving<TID3v1>([](TID3v1& t) { t.SetTitle("New title"); })},
        {"ID3v1 with a new Lyrics3 block", kAudio.left(kAudio.size() - 128) + Id3v1Bytes(),
         Saving<TID3v1>([](TID3v1& t) { t.Lyrics = "la la la"; })},
        {"first ID3v2 tag", kAudio, Saving<TID3v2>([](TID3v2& t) { t.SetTitle("New title"); })},
    };
    // Every content is exactly 16 pages long (the third drops 128 audio bytes to make room for its
    // ID3v1 block), so each save needs at least one more page.
    for (const Case& c : cases) {
        const QString track = FullDiskWith(c.content);
        const QStringList before = Files();
        QString error;
        // Failure, the exact reason, the track unchanged byte for byte, and an identical directory
        // listing, so that no temporary is left.
        EXPECT_FALSE(c.save(track, error)) << c.name;
        EXPECT_EQ(error, noSpace) << c.name;
        EXPECT_EQ(ReadAll(track), c.content) << c.name;
        EXPECT_EQ(Files(), before) << c.name << ": a temporary was left behind";
    }

    // tagprobe says why on its error output.
    const QString track = FullDiskWith(kAudio + ApeTagBytes());
    QByteArray out;
    const QString probe = QStringLiteral(TAVIX_BINARY_DIR "/bin/tagprobe");
    // 2>&1 sends tagprobe's error output into out; $0 and $1 receive the probe and track paths as
    // single words; exit code 1 is expected.
    EXPECT_EQ(testsupport::Run(QStringLiteral("/bin/sh"), {"-c", "\"$0\" write ape \"$1\" --title New 2>&1", probe, track}, &out), 1);
    EXPECT_TRUE(out.contains(noSpace.toLocal8Bit())) << out.constData();
    EXPECT_EQ(ReadAll(track), kAudio + ApeTagBytes());
}
