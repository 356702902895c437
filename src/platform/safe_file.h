#pragma once
// Writing user files without ever losing them: exclusive temporaries beside the real file, fsync,
// rename over the original; moves that never replace an existing target.
#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace platform {

// A piece of a file name built from tags, captions or typed text: "/" and NUL become "_";
// an empty result, "." and ".." are refused (empty string returned).
QString SafeFileNamePart(const QString& text);

// A file without any write permission bit is read-only for every writer: root too, whom the
// system's own checks let through.
bool WithoutWriteBits(const struct stat& st);
// The file exists and this user may not change it: it has no write bit, or no permission for them.
bool IsReadOnlyFile(const QString& path);

// The path with symbolic links resolved, so a rewrite replaces the link's target, not the link.
QString ResolvedPath(const QString& path);

// Removes the temporaries of path that saves killed before this process started left behind (never a
// file of another name, such as an editor's "name~").
void RemoveLeftoverTemporaries(const QString& path);

// Rewrites one file through a temporary beside it. The original stays untouched until commit().
// Each save makes its own temporary with an unpredictable name of the form
// "<name>.~tavix-<random>~"; every failure path removes it, and open() first removes such
// temporaries of the same file that a killed save left behind, so leftovers never stop a save.
class SafeRewrite {
public:
    explicit SafeRewrite(const QString& path);
    ~SafeRewrite();
    SafeRewrite(const SafeRewrite&) = delete;
    SafeRewrite& operator=(const SafeRewrite&) = delete;

    // Creates the temporary with O_EXCL|O_NOFOLLOW and the original's mode. An original this user
    // may not write is refused (EACCES): the folder's permission alone would let the rename replace it.
    bool open();
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& data) { return write(data.constData(), data.size()); }
    // Copies size bytes of fd from offset (size -1: to the end).
    bool copyFrom(int fd, qint64 offset, qint64 size);
    // fsync, then rename over the original; false leaves the original as it was.
    bool commit();
    // As commit, but the target must not exist yet: an existing one is kept and false returned.
    bool commitNew();
    void abort();

    int fd() const { return fd_; }
    const QString& targetPath() const { return target_; }
    const QString& tempPath() const { return temp_; }
    // Why the last step failed ("No space left on device"), empty while nothing failed.
    const QString& errorText() const { return error_; }

private:
    bool fail(int err);
    bool finish(bool replace);

    QString target_;
    QString temp_;
    QString error_;
    int fd_ = -1;
    bool failed_ = false;
};

// The reason of the last failed SafeRewrite on this thread, for writers that only return a bool.
QString LastWriteErrorText();

// True for a name this module gives its temporaries (a file name, not a path).
bool IsSafeRewriteTemporaryName(const QString& fileName);

// Replaces the whole file atomically with data. errorText, when given, receives a reason on failure.
bool WriteFileAtomic(const QString& path, const QByteArray& data, QString* errorText = nullptr);
// As WriteFileAtomic for a file that must not exist yet: an existing one is kept and false returned.
bool WriteNewFile(const QString& path, const QByteArray& data, QString* errorText = nullptr);

// Renames without replacing an existing target (false when the target exists or the move fails).
// Falls back to copy-then-delete across file systems, still without replacing.
bool MoveNoReplace(const QString& from, const QString& to);

// Moves the file into the desktop's trash, where file managers list it (the home trash, or the trash
// at the top of the file's own file system), with the record that lets it be put back. False when
// it could not (errorText, when given, says why); the file then stays where it was.
bool MoveToTrash(const QString& path, QString* errorText = nullptr);

}  // namespace platform
