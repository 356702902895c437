/*
 * Gives the tag readers and writers file access through a POSIX descriptor, text helpers and the
 * ID3v1 genre names. TagFile opens only regular files, reads and writes at explicit offsets
 * bounded by the size recorded at open, and Close resets descriptor and size together. RewriteTail
 * builds a replacement file through platform::SafeRewrite from the first bytes of an open TagFile
 * and a new tail. TAudio owns one ID3v1, ID3v2 and APE reader and runs all three on a path.
 */
#include "metadata/tag_access.h"

#include "metadata/ape_tag.h"
#include "metadata/id3v1_tag.h"
#include "metadata/id3v2_tag.h"
#include "platform/codepage.h"
#include "platform/file_name.h"
#include "platform/safe_file.h"

#include <QByteArrayList>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace metadata {

namespace {
const char* const kGenres[kGenreCount] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop",
    "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game",
    "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative",
    "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial",
    "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40",
    "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave",
    "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical",
    "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob",
    "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progessive Rock",
    "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic",
    "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
    "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad",
    "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella", "Euro-House",
    "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie", "BritPop",
    "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover",
    "Contemporary Christian", "Christian Rock", "Merengue", "Salsa", "Trash Metal", "Anime", "JPop",
    "Synthpop"};
}  // namespace

QString GenreName(int genreId)
{
    // The array index is the genre id; ids outside 0 to kGenreCount - 1 give an empty string.
    if (genreId < 0 || genreId >= kGenreCount)
        return {};
    return QString::fromLatin1(kGenres[genreId]);
}

TagFile::~TagFile() { Close(); }

static int OpenFd(const QString& path, int flags, qint64& size)
{
    const QByteArray name = platform::FileNameBytes(path);
    int fd;
    do {
        // Non-blocking so that a FIFO named like a track cannot stall the reader; refused below.
        fd = ::open(name.constData(), flags | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    // The checks run on the opened descriptor, so they describe the very file returned; a
    // directory, device or FIFO is closed and refused, and a read-write open also fails for a file
    // without write bits.
    struct stat st {};
    // a read-only file stays unchanged even for root, whom open lets write it
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || ((flags & O_ACCMODE) != O_RDONLY && platform::WithoutWriteBits(st))) {
        ::close(fd);
        return -1;
    }
    // This size bounds every later ReadAt and Truncate.
    size = st.st_size;
    return fd;
}

bool TagFile::OpenRead(const QString& path)
{
    Close();
    fd_ = OpenFd(path, O_RDONLY, size_);
    return fd_ >= 0;
}

bool TagFile::OpenReadWrite(const QString& path)
{
    Close();
    fd_ = OpenFd(path, O_RDWR, size_);
    return fd_ >= 0;
}

void TagFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

bool TagFile::ReadAt(qint64 offset, qint64 count, QByteArray& out) const
{
    out.clear();
    // Checking offset > size_ and count > size_ - offset separately never forms offset + count, so
    // it cannot overflow; size 100, offset 90, count 20 fails.
    if (fd_ < 0 || offset < 0 || count < 0 || offset > size_ || count > size_ - offset)
        return false;
    out.resize(count);
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, out.data() + done, size_t(count - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes before count means the file ended short of the recorded size; out is cleared
        // so a caller never sees a partial buffer.
        if (n <= 0) {
            out.clear();
            return false;
        }
        done += n;
    }
    return true;
}

bool TagFile::WriteAt(qint64 offset, const QByteArray& data)
{
    if (fd_ < 0 || offset < 0)
        return false;
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(fd_, data.constData() + done, size_t(data.size() - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    // Writing past the end grows size_, so later ReadAt calls can reach the new bytes.
    size_ = std::max(size_, offset + done);
    return true;
}

bool TagFile::Truncate(qint64 size)
{
    // Only shrinking is allowed: a size above size_ is refused.
    if (fd_ < 0 || size < 0 || size > size_)
        return false;
    if (::ftruncate(fd_, size) != 0)
        return false;
    size_ = size;
    return true;
}

bool TagFile::Sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

QString SystemErrorText()
{
    // errno is copied first because the calls below may change it; zero falls back to the text for
    // EIO.
    const int error = errno;
    return QString::fromLocal8Bit(std::strerror(error ? error : EIO));
}

bool RewriteTail(const QString& path, const TagFile& file, qint64 keep, const QByteArray& tail, QString& errorText)
{
    platform::SafeRewrite rewrite(path);
    if (rewrite.open() && rewrite.copyFrom(file.fd(), 0, keep) && rewrite.write(tail) && rewrite.commit())
        return true;
    // Taken before abort so the text reports the failing step, not the cleanup.
    errorText = SystemErrorText();
    rewrite.abort();
    return false;
}

std::vector<QString> DecodeTagTexts(const std::vector<QByteArray>& texts)
{
    // All texts are tested together so one choice, UTF-8 or a single detected code page, decodes
    // every text of the tag alike.
    const QByteArray sample = QByteArrayList(texts.begin(), texts.end()).join('\n');
    const bool utf8 = platform::IsValidUtf8(sample);
    const QByteArray codePage = utf8 ? QByteArray() : platform::DetectCodePage(sample);
    std::vector<QString> out;
    for (const QByteArray& t : texts)
        out.push_back(utf8 ? QString::fromUtf8(t) : platform::DecodeCodePage(t, codePage));
    return out;
}

QByteArray TrimBytes(const QByteArray& text)
{
    qsizetype b = 0, e = text.size();
    // Control bytes and space are trimmed; bytes from 0x80 up stay, so UTF-8 sequences at the ends
    // survive.
    while (b < e && uchar(text[b]) < 0x21)
        ++b;
    while (e > b && uchar(text[e - 1]) < 0x21)
        --e;
    return text.mid(b, e - b);
}

QString TrimText(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

QByteArray CutAtZero(const QByteArray& bytes)
{
    const qsizetype z = bytes.indexOf('\0');
    return z < 0 ? bytes : bytes.left(z);
}

TAudio::TAudio() : ID3v1(std::make_unique<TID3v1>()), ID3v2(std::make_unique<TID3v2>()), APE(std::make_unique<TAPETag>())
{
}

TAudio::~TAudio() = default;

bool TAudio::ReadFromFile(const QString& path)
{
    ID3v2->ReadFromFile(path);
    ID3v1->ReadFromFile(path);
    APE->ReadFromFile(path);
    // True whatever the three readers report.
    return true;
}

// Built at static initialisation, creating its three readers then.
TAudio GlobalAudio;

}  // namespace metadata
