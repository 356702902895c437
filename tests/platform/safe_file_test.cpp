// Saves that never lose the file: leftovers of killed saves, failures half-way, a full disk.
#include "platform/safe_file.h"
#include "support/full_disk.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

using namespace platform;
using testsupport::ReadAll;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

QStringList Names(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Gives a file the modification time of an hour ago (or ahead), as a save killed before this process
// started (or one another process is making now) would have left it.
void SetAge(const QString& path, int seconds)
{
    timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

}  // namespace

TEST(SafeFile, LeftoversOfKilledSavesNeverStopASave)
{
    TempDir t;
    const QString ini = t.file("tavix.ini");
    ASSERT_TRUE(WriteAll(ini, "old"));
    QStringList kept;
    // names other programs (and older saves) use are not ours to remove: a "name~" may be a backup
    for (int i = 0; i < 100; ++i) {
        const QString name = i == 0 ? QStringLiteral("tavix.ini~") : QStringLiteral("tavix.ini.~%1~").arg(i);
        ASSERT_TRUE(WriteAll(t.file(name), "user's backup"));
        kept << name;
    }
    QStringList stale;
    for (int i = 0; i < 100; ++i) {
        const QString name = QStringLiteral("tavix.ini.~tavix-stale%1~").arg(i, 7, 10, QChar(u'0'));
        ASSERT_TRUE(IsSafeRewriteTemporaryName(name)) << name.toStdString();
        ASSERT_TRUE(WriteAll(t.file(name), "half a save"));
        SetAge(t.file(name), 3600);
        stale << name;
    }
    // a save still running elsewhere holds a lock on its temporary; a newer one is not stale yet;
    // another file's temporaries are left to that file's saves
    const QString running = QStringLiteral("tavix.ini.~tavix-running0000~"),
                  newer = QStringLiteral("tavix.ini.~tavix-newer000000~"),
                  other = QStringLiteral("other.ini.~tavix-other000000~");
    for (const QString& name : {running, newer, other}) {
        ASSERT_TRUE(WriteAll(t.file(name), "x"));
        SetAge(t.file(name), name == newer ? -3600 : 3600);
        kept << name;
    }
    const int lock = ::open(QFile::encodeName(t.file(running)).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    QString reason;
    ASSERT_TRUE(WriteFileAtomic(ini, "new", &reason)) << reason.toStdString();
    ::close(lock);
    EXPECT_EQ(ReadAll(ini), QByteArray("new"));
    kept << QStringLiteral("tavix.ini");
    kept.sort();
    EXPECT_EQ(Names(t.path()), kept) << "stale temporaries of this player's saves are removed, nothing else";
}

TEST(SafeFile, FailedSaveLeavesTheFileByteIdenticalAndNoTemporary)
{
    testsupport::SmallFileSystem small;
    TempDir t;
    const QByteArray original("original bytes\0with a zero", 26);
    struct Case {
        const char* what;
        bool needsSmallFs;
        std::function<bool(SafeRewrite&)> steps;
        const char* reason;
    } cases[] = {
        {"a source shorter than its reader counted", false,
         [&](SafeRewrite& rw) {
             const int fd = ::open(QFile::encodeName(rw.targetPath()).constData(), O_RDONLY | O_CLOEXEC);
             const bool ok = rw.write("head") && rw.copyFrom(fd, 0, original.size() + 10);
             ::close(fd);
             return ok && rw.commit();
         },
         "Input/output error"},
        {"an unreadable source", false, [](SafeRewrite& rw) { return rw.copyFrom(-1, 0, -1) && rw.commit(); },
         "Bad file descriptor"},
        {"commit after a failed write", false,
         [](SafeRewrite& rw) {
             (void)rw.copyFrom(-1, 0, 4);
             return rw.write("more") || rw.commit();
         },
         "Bad file descriptor"},
        {"a full disk", true,
         [](SafeRewrite& rw) { return rw.write(QByteArray(300 * 1024, 'n')) && rw.commit(); },
         "No space left on device"},
    };
    for (const Case& c : cases) {
        if (c.needsSmallFs && !small.available()) {
            std::printf("skipped \"%s\": mounting a small tmpfs was refused\n", c.what);
            continue;
        }
        const QString file = c.needsSmallFs ? small.file("song.ogg") : t.file("song.ogg");
        ASSERT_TRUE(WriteAll(file, original)) << c.what;
        if (c.needsSmallFs) {
            ASSERT_TRUE(small.fill());
        }
        SafeRewrite rw(file);
        ASSERT_TRUE(rw.open()) << c.what;
        EXPECT_FALSE(c.steps(rw)) << c.what << ": a failed save was reported as saved";
        EXPECT_EQ(rw.errorText(), QString::fromUtf8(c.reason)) << c.what;
        EXPECT_EQ(LastWriteErrorText(), QString::fromUtf8(c.reason)) << c.what;
        rw.abort();
        EXPECT_EQ(ReadAll(file), original) << c.what << ": the old file was damaged";
        const QStringList left = c.needsSmallFs ? small.names() : Names(t.path());
        EXPECT_EQ(left, QStringList{"song.ogg"}) << c.what << ": a temporary was left behind";
    }
    if (small.available()) {
        // WriteFileAtomic passes the same reason on
        QString reason;
        EXPECT_FALSE(WriteFileAtomic(small.file("song.ogg"), QByteArray(300 * 1024, 'n'), &reason));
        EXPECT_EQ(reason, QStringLiteral("No space left on device"));
    }
}

// A file without write permission is refused whoever saves (root's own checks would let the rename
// through): it keeps its bytes and mode, and the reason is the permission.
TEST(SafeFile, AReadOnlyFileIsNeverReplaced)
{
    TempDir t;
    const QString file = t.file("mine.m3u8");
    ASSERT_TRUE(WriteAll(file, "stored"));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    QString reason;
    EXPECT_FALSE(WriteFileAtomic(file, "new", &reason));
    EXPECT_EQ(reason, QStringLiteral("Permission denied"));
    EXPECT_EQ(ReadAll(file), QByteArray("stored"));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(Names(t.path()), QStringList{"mine.m3u8"}) << "a temporary was left behind";
}

TEST(SafeFile, EachSaveHasItsOwnTemporaryAndKeepsMode)
{
    TempDir t;
    // a name as long as the file system allows still leaves room for the temporary's marker
    const QString longName = t.file(QString(201, u'a') + QString::fromUtf8("ü").repeated(25) + ".mp3");
    ASSERT_EQ(QFile::encodeName(QFileInfo(longName).fileName()).size(), NAME_MAX);
    ASSERT_TRUE(WriteAll(longName, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(longName).constData(), 0600), 0);
    SafeRewrite a(longName), b(longName);
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(b.open());
    EXPECT_NE(a.tempPath(), b.tempPath());
    for (const SafeRewrite* rw : {&a, &b}) {
        EXPECT_EQ(QFileInfo(rw->tempPath()).absolutePath(), t.path());
        EXPECT_TRUE(IsSafeRewriteTemporaryName(QFileInfo(rw->tempPath()).fileName())) << rw->tempPath().toStdString();
    }
    b.abort();
    ASSERT_TRUE(a.write("new") && a.commit()) << a.errorText().toStdString();
    EXPECT_EQ(ReadAll(longName), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(longName).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Names(t.path()).size(), 1);
}

namespace {

// The trash record of a trashed file: its "Path=" value decoded, empty when there is none.
QString TrashedFrom(const QString& info)
{
    const QByteArray text = testsupport::ReadAll(info);
    const qsizetype at = text.indexOf("\nPath=");
    if (at < 0 || !text.startsWith("[Trash Info]\n") || !text.contains("\nDeletionDate="))
        return {};
    const QByteArray value = text.mid(at + 6, text.indexOf('\n', at + 1) - at - 6);
    return QFile::decodeName(QByteArray::fromPercentEncoding(value));
}

}  // namespace

TEST(Trash, TheRecordComesFirstEscapedAndNamesAreNeverReused)
{
    TempDir t;
    qputenv("XDG_DATA_HOME", t.file("data").toUtf8());
    const QString odd = t.file("a%41 b#1.mp3");
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(testsupport::WriteAll(odd, QByteArray::number(round)));
        QString why;
        ASSERT_TRUE(MoveToTrash(odd, &why)) << why.toStdString();
        EXPECT_FALSE(QFile::exists(odd));
    }
    const QString trash = t.file("data/Trash/");
    EXPECT_EQ(TrashedFrom(trash + "info/a%41 b#1.mp3.trashinfo"), odd);
    EXPECT_EQ(TrashedFrom(trash + "info/a%41 b#1.2.mp3.trashinfo"), odd);
    EXPECT_EQ(testsupport::ReadAll(trash + "files/a%41 b#1.mp3"), "1");
    EXPECT_EQ(testsupport::ReadAll(trash + "files/a%41 b#1.2.mp3"), "2") << "a second file of the name replaces nothing";
    qunsetenv("XDG_DATA_HOME");
}

TEST(Trash, AFullDiskLeavesTheFileWhereItWasAndAnotherFileSystemHasItsOwnTrash)
{
    testsupport::SmallFileSystem fs;
    if (!fs.available())
        GTEST_SKIP() << "mounting a small file system needs root";
    TempDir home;
    const QString song = fs.file("song.mp3");
    ASSERT_TRUE(testsupport::WriteAll(song, "audio"));

    // the home trash lies on another file system: the file goes to the trash at the top of its own
    qputenv("XDG_DATA_HOME", home.file("data").toUtf8());
    const QString uidTrash = fs.file(".Trash-" + QString::number(::getuid()) + "/");
    ASSERT_TRUE(MoveToTrash(song));
    EXPECT_EQ(TrashedFrom(uidTrash + "info/song.mp3.trashinfo"), song);
    EXPECT_EQ(testsupport::ReadAll(uidTrash + "files/song.mp3"), "audio");
    EXPECT_FALSE(QDir(home.file("data/Trash")).exists()) << "nothing crosses file systems";

    // no room left for the record: the file stays, and so does nothing else
    ASSERT_TRUE(testsupport::WriteAll(song, "again"));
    ASSERT_TRUE(fs.fill());
    QString why;
    EXPECT_FALSE(MoveToTrash(song, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(testsupport::ReadAll(song), "again");
    EXPECT_FALSE(QFile::exists(uidTrash + "info/song.2.mp3.trashinfo")) << "no record without its file";
    EXPECT_FALSE(QFile::exists(uidTrash + "files/song.2.mp3"));
    qunsetenv("XDG_DATA_HOME");
}
