#pragma once
// What every tag class shares: the ID3v1 genre table, the file access they all use, the trimming
// rules, and TAudio, the three tags a file of the MP3 family may carry.
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace metadata {

class TID3v1;
class TID3v2;
class TAPETag;

inline constexpr int kGenreCount = 148;
// The genre name of an ID3v1 genre byte; empty for 148 and above.
QString GenreName(int genreId);

// One open tag file. Readers and writers report every error through their Boolean result, so no
// call here throws; every read is bounded by the bytes the file really has.
class TagFile {
public:
    TagFile() = default;
    ~TagFile();
    TagFile(const TagFile&) = delete;
    TagFile& operator=(const TagFile&) = delete;

    bool OpenRead(const QString& path);
    bool OpenReadWrite(const QString& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    qint64 Size() const { return size_; }

    // Exactly count bytes at offset into out; false (out empty) when the file has fewer.
    bool ReadAt(qint64 offset, qint64 count, QByteArray& out) const;
    bool WriteAt(qint64 offset, const QByteArray& data);
    bool Append(const QByteArray& data) { return WriteAt(size_, data); }
    bool Truncate(qint64 size);
    bool Sync();

private:
    int fd_ = -1;
    qint64 size_ = 0;
};

// The system's text for the last failed file operation (errno), as writers report why a save failed.
QString SystemErrorText();

// Replaces the file by its first `keep` bytes followed by `tail`, through a temporary beside it, so
// that any failure leaves the file as it was; errorText then says why.
bool RewriteTail(const QString& path, const TagFile& file, qint64 keep, const QByteArray& tail, QString& errorText);

// The 8-bit texts of one tag (ID3v1, ID3v2 encoding 0), decoded alike whatever else the tag holds:
// UTF-8 when all of them are, else the one code page detected over all of them together.
std::vector<QString> DecodeTagTexts(const std::vector<QByteArray>& texts);

// Bytes below 0x21 removed at both ends (the 8-bit tag texts).
QByteArray TrimBytes(const QByteArray& text);
// Characters up to the space removed at both ends.
QString TrimText(const QString& text);
// The bytes before the first zero byte.
QByteArray CutAtZero(const QByteArray& bytes);

// The tags of a file of the MP3 family: ID3v2 at the start, APE and ID3v1 (with Lyrics3) at the end.
class TAudio {
public:
    TAudio();
    ~TAudio();
    TAudio(const TAudio&) = delete;
    TAudio& operator=(const TAudio&) = delete;

    // Reads ID3v2, then ID3v1 with Lyrics3, then APE; always true: callers test each Exists.
    bool ReadFromFile(const QString& path);

    std::unique_ptr<TID3v1> ID3v1;
    std::unique_ptr<TID3v2> ID3v2;
    std::unique_ptr<TAPETag> APE;
};

// Shared by every caller on the main thread; read its members right after a ReadFromFile.
extern TAudio GlobalAudio;

}  // namespace metadata
