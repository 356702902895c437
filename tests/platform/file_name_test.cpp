// File names as bytes: names that are not UTF-8 keep every byte through a QString and back, names
// that are read as Qt reads them, and a drop's %-escaped address names the same bytes.
#include "platform/file_name.h"
#include "platform/folder_list.h"
#include "support/test_support.h"

#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace platform;

TEST(FileName, BytesThatAreNotUtf8ComeBackUnchanged)
{
    const QByteArray cases[] = {
        "plain.wav",
        "\xE6\xB5\x8B\xE8\xAF\x95.wav",  // UTF-8 Chinese
        "bad\xFF\xFEname.wav",           // no UTF-8 at all
        "\xB2\xE2\xCA\xD4.wav",          // GBK
        "\xC0\xAF.wav",                  // an overlong "/"
        "\xED\xB2\x80.wav",              // an encoded surrogate
        "cut\xE6\xB5",                   // a sequence cut at the end
        "\xF0\x9F\x92\x80.wav",          // U+1F480: its low surrogate lies among the kept bytes' range
        "\xF4\x90\x80\x80",              // past U+10FFFF
    };
    for (const QByteArray& bytes : cases) {
        const QString name = FileNameFromBytes(bytes);
        EXPECT_EQ(FileNameBytes(name), bytes) << bytes.toHex().constData();
        const bool utf8 = QString::fromUtf8(bytes).toUtf8() == bytes;
        EXPECT_EQ(HasKeptBytes(name), !utf8) << bytes.toHex().constData();
        if (utf8) {
            EXPECT_EQ(name, QString::fromUtf8(bytes)) << "a UTF-8 name reads as Qt reads it";
        }
    }
}

TEST(FileName, ADroppedAddressAndAFolderListingNameTheFileByItsBytes)
{
    testsupport::TempDir dir;
    const QByteArray raw = "bad\xFF\xFEname.wav";
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + raw;
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    const QString fromUrl = LocalFileOf(QUrl::fromEncoded("file://" + path.toPercentEncoding("/")));
    EXPECT_EQ(FileNameBytes(fromUrl), path);
    EXPECT_TRUE(IsRegularFile(fromUrl));
    EXPECT_EQ(LocalFileOf(QUrl::fromLocalFile(QStringLiteral("/tmp/a b.wav"))), QStringLiteral("/tmp/a b.wav"));

    const QStringList names = ListFolder(dir.path(), {QStringLiteral("*.WAV")});
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(FileNameBytes(names.first()), raw);
    EXPECT_TRUE(IsRegularFile(dir.path() + u'/' + names.first()));
}
