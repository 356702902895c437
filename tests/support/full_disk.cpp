/*
 * Mounts a small tmpfs in a fresh temporary folder so tests can see writes fail for lack of space.
 * The constructor makes the folder and tries the mount, and the destructor unmounts and removes
 * it. A test checks available() first, then calls fill() so that the next write fails. names()
 * lists what the test wrote, leaving out the filler.
 */
#include "support/full_disk.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {
const QString kFiller = QStringLiteral(".filler");
}

SmallFileSystem::SmallFileSystem()
{
    // mkdtemp replaces the XXXXXX in place, so tmpl then holds the real folder path.
    QByteArray tmpl = QFile::encodeName(QDir::tempPath() + QStringLiteral("/tavix-fs-XXXXXX"));
    // On failure path_ stays empty, so the destructor does nothing.
    if (!::mkdtemp(tmpl.data()))
        return;
    path_ = QFile::decodeName(tmpl);
    // With kSizeKiB at 200 this gives "size=200k".
    const QByteArray options = "size=" + QByteArray::number(qlonglong(kSizeKiB)) + "k";
    // Without root the mount fails: mounted_ stays false, but the folder still exists.
    mounted_ = ::mount("tmpfs", tmpl.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    if (path_.isEmpty())
        return;
    if (mounted_)
        ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    ::rmdir(QFile::encodeName(path_).constData());
}

bool SmallFileSystem::fill()
{
    // O_APPEND lets a second fill() add to the same filler.
    const int fd = ::open(QFile::encodeName(file(kFiller)).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::vector<char> block(4096, 'f');
    // whole pages first, then single bytes for what a partial page still holds
    for (size_t size : {block.size(), size_t(1)})
        while (::write(fd, block.data(), size) > 0) {
        }
    ::close(fd);
    return true;
}

QStringList SmallFileSystem::names() const
{
    QStringList all = QDir(path_).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    all.removeAll(kFiller);
    return all;
}

}  // namespace testsupport
