#include "metadata/id3v1_tag.h"

#include <cerrno>
#include <fcntl.h>

namespace metadata {

namespace {
constexpr qint64 kLyrics3MaxValue = 99999;  // five decimal digits
constexpr qsizetype kIndicatorFlags = 2;     // lyrics present, time stamps present

// A run of ASCII digits as a number; -1 when anything else is in it.
qint64 DecimalField(const char* p, int n)
{
    qint64 v = 0;
    if (n <= 0)
        return -1;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

void SetWithLong(QByteArray& shortField, QByteArray& longField, const QByteArray& text)
{
    shortField = TrimBytes(text);
    if (shortField.size() >= 31)
        longField = shortField;
    else
        longField.clear();
}

QByteArray Digits(qint64 value, int width) { return QByteArray::number(value).rightJustified(width, '0'); }
}  // namespace

bool FindTrailingBlocks(const TagFile& file, TrailingBlocks& blocks)
{
    blocks = TrailingBlocks();
    const qint64 size = file.Size();
    QByteArray buf;
    // An APE footer that ends the file is the last block whatever the bytes 128 from the end say
    // ("TAG" inside an APE value): taking them for an ID3v1 block would overwrite the APE tag.
    if (size >= kApeFooterSize) {
        if (!file.ReadAt(size - kApeFooterSize, kApeFooterSize, buf))
            return false;
        if (buf.startsWith("APETAGEX"))
            return true;
    }
    if (size >= kID3v1BlockSize) {
        if (!file.ReadAt(size - kID3v1BlockSize, 3, buf))
            return false;
        blocks.id3v1 = buf == "TAG";
    }
    const qint64 end = size - (blocks.id3v1 ? kID3v1BlockSize : 0);  // where the Lyrics3 footer ends
    if (end < kLyrics3FooterSize)
        return true;
    if (!file.ReadAt(end - kLyrics3FooterSize, kLyrics3FooterSize, buf))
        return false;
    if (!buf.endsWith("LYRICS200"))
        return true;
    const qint64 stored = DecimalField(buf.constData(), 6);
    // The block must at least hold "LYRICSBEGIN" and lie inside the file.
    if (stored < 11 || stored > end - kLyrics3FooterSize)
        return true;
    if (!file.ReadAt(end - kLyrics3FooterSize - stored, 11, buf))
        return false;
    if (buf == "LYRICSBEGIN") {
        blocks.lyrics3 = true;
        blocks.lyrics3Size = stored;
    }
    return true;
}

void TID3v1::ResetData()
{
    Exists = false;
    VersionID = 1;
    Title.clear();
    Artist.clear();
    Album.clear();
    Year.clear();
    Comment.clear();
    Track = 0;
    GenreID = 255;
    Lyrics3Exists = false;
    Lyrics3Size = 0;
    TitleLong.clear();
    ArtistLong.clear();
    AlbumLong.clear();
    CommentLong.clear();
    Image.clear();
    Author.clear();
    Lyrics.clear();
    Indicator.clear();
}

void TID3v1::SetTitle(const QByteArray& text) { SetWithLong(Title, TitleLong, text); }
void TID3v1::SetArtist(const QByteArray& text) { SetWithLong(Artist, ArtistLong, text); }
void TID3v1::SetAlbum(const QByteArray& text) { SetWithLong(Album, AlbumLong, text); }
void TID3v1::SetComment(const QByteArray& text) { SetWithLong(Comment, CommentLong, text); }
void TID3v1::SetYear(const QByteArray& text) { Year = TrimBytes(text).left(4); }

bool TID3v1::ReadFromFile(const QString& path)
{
    ResetData();
    TagFile file;
    if (!file.OpenRead(path))
        return false;
    TrailingBlocks blocks;
    if (!FindTrailingBlocks(file, blocks))
        return false;
    Exists = blocks.id3v1;
    Lyrics3Exists = blocks.lyrics3;
    Lyrics3Size = blocks.lyrics3Size;

    if (Exists) {
        QByteArray b;
        if (!file.ReadAt(file.Size() - kID3v1BlockSize, kID3v1BlockSize, b))
            return false;
        const char* p = b.constData();
        if ((p[125] == 0 && p[126] != 0) || (p[125] == ' ' && p[126] != ' '))
            VersionID = 2;
        // A text ends at its first zero byte: what some taggers leave behind it is not text.
        SetTitle(CutAtZero(b.mid(3, 30)));
        SetArtist(CutAtZero(b.mid(33, 30)));
        SetAlbum(CutAtZero(b.mid(63, 30)));
        SetYear(CutAtZero(b.mid(93, 4)));
        SetComment(CutAtZero(b.mid(97, VersionID == 2 ? 28 : 30)));
        if (VersionID == 2)
            Track = quint8(p[126]);
        GenreID = quint8(p[127]);
    }
    if (Lyrics3Exists) {
        const qint64 begin = file.Size() - (Exists ? kID3v1BlockSize : 0) - kLyrics3FooterSize - Lyrics3Size;
        if (!ReadLyrics3Fields(file, begin))
            return false;
    }
    return true;
}

bool TID3v1::ReadLyrics3Fields(const TagFile& file, qint64 begin)
{
    QByteArray block;
    if (!file.ReadAt(begin, Lyrics3Size, block))
        return false;
    qint64 pos = 11;
    const qint64 end = block.size();
    while (end - pos >= 8) {
        const QByteArray id = block.mid(pos, 3);
        const qint64 len = DecimalField(block.constData() + pos + 3, 5);
        if (len < 0 || len > end - pos - 8)
            break;
        const QByteArray value = block.mid(pos + 8, len);
        pos += 8 + len;
        if (id == "IND") {
            Indicator = value;
        } else if (id == "LYR") {
            QByteArray l = TrimBytes(value);
            l.replace("\r", "\r\n");
            l.replace("\r\n\n", "\r\n");
            Lyrics = l;
        } else if (id == "INF") {
            SetComment(TrimBytes(value));
        } else if (id == "AUT") {
            Author = TrimBytes(value);
        } else if (id == "EAL") {
            SetAlbum(TrimBytes(value));
        } else if (id == "EAR") {
            SetArtist(TrimBytes(value));
        } else if (id == "ETT") {
            SetTitle(TrimBytes(value));
        } else if (id == "IMG") {
            Image = value;
        } else {
            break;
        }
    }
    return true;
}

bool TID3v1::OpenForSave(const QString& path, TagFile& file, TrailingBlocks& blocks)
{
    LastError.clear();
    if (file.OpenRead(path) && FindTrailingBlocks(file, blocks))
        return true;
    LastError = SystemErrorText();
    return false;
}

bool TID3v1::RemoveFromFile(const QString& path)
{
    TagFile file;
    TrailingBlocks blocks;
    if (!OpenForSave(path, file, blocks))
        return false;
    file.Close();
    Exists = blocks.id3v1;
    Lyrics3Exists = blocks.lyrics3;
    Lyrics3Size = blocks.lyrics3Size;
    if (!Exists && !Lyrics3Exists)
        return true;
    // Both blocks were recognised by their signatures just above, so this never cuts into audio.
    if (!file.OpenReadWrite(path) || !file.Truncate(file.Size() - blocks.Length())) {
        LastError = SystemErrorText();
        return false;
    }
    Exists = Lyrics3Exists = false;
    return true;
}

QByteArray TID3v1::Lyrics3Block() const
{
    const bool anyLong = !TitleLong.isEmpty() || !ArtistLong.isEmpty() || !AlbumLong.isEmpty() || !CommentLong.isEmpty();
    const bool wanted = (!Lyrics.isEmpty() || !Author.isEmpty() || !Image.isEmpty()) &&
                        (!Lyrics.isEmpty() || !Author.isEmpty() || anyLong);
    if (!wanted)
        return {};
    QByteArray block = "LYRICSBEGIN";
    // The lyrics-present flag follows the lyrics; the time-stamp flag and any later flags stay as read.
    QByteArray flags = Indicator.size() >= kIndicatorFlags ? Indicator : QByteArray("00");
    flags[0] = Lyrics.isEmpty() ? '0' : '1';
    block += "IND" + Digits(flags.size(), 5) + flags;
    const std::pair<const char*, const QByteArray*> fields[] = {
        {"EAL", &AlbumLong}, {"EAR", &ArtistLong}, {"ETT", &TitleLong}, {"INF", &CommentLong},
        {"AUT", &Author},    {"LYR", &Lyrics},     {"IMG", &Image}};
    for (const auto& [id, value] : fields) {
        if (TrimBytes(*value).isEmpty())
            continue;
        // A value must fit its five-digit length; longer lyrics are cut rather than corrupt the block.
        const QByteArray v = value->left(kLyrics3MaxValue);
        block += id;
        block += Digits(v.size(), 5);
        block += v;
    }
    // Seven fields of at most 99,999 bytes always fit the six-digit size.
    return block + Digits(block.size(), 6) + "LYRICS200";
}

QByteArray TID3v1::ID3v1Block() const
{
    QByteArray tag(kID3v1BlockSize, '\0');
    auto put = [&tag](int at, const QByteArray& v, int max) {
        const QByteArray s = v.left(max);
        std::copy(s.begin(), s.end(), tag.begin() + at);
    };
    put(0, "TAG", 3);
    put(3, TrimBytes(GetTitle()), 30);
    put(33, TrimBytes(GetArtist()), 30);
    put(63, TrimBytes(GetAlbum()), 30);
    put(93, Year, 4);
    put(97, TrimBytes(GetComment()), 30);
    if (Track != 0) {
        tag[125] = 0;
        tag[126] = char(Track);
    }
    tag[127] = char(GenreID);
    return tag;
}

namespace {

// The 128-byte block alone changes: written over the old one (no block to allocate), or behind the
// file's end into space reserved first, so that a full disk fails the save before a byte is written.
// unsupported: the file system cannot reserve space.
bool WriteBlockInPlace(const QString& path, qint64 size, bool replace, const QByteArray& block, bool& unsupported)
{
    unsupported = false;
    TagFile rw;
    if (!rw.OpenReadWrite(path))
        return false;
    const qint64 at = replace ? size - kID3v1BlockSize : size;
    if (!replace && ::fallocate(rw.fd(), FALLOC_FL_KEEP_SIZE, at, block.size()) != 0) {
        unsupported = errno == EOPNOTSUPP;
        return false;
    }
    if (rw.WriteAt(at, block))
        return true;
    const int error = errno;
    if (!replace)
        rw.Truncate(size);
    errno = error;
    return false;
}

}  // namespace

bool TID3v1::SaveToFile(const QString& path)
{
    TagFile file;
    TrailingBlocks blocks;
    if (!OpenForSave(path, file, blocks))
        return false;
    const QByteArray lyrics3 = Lyrics3Block();
    const QByteArray tag = ID3v1Block();
    bool saved = false;
    if (!blocks.lyrics3 && lyrics3.isEmpty()) {
        bool unsupported = false;
        saved = WriteBlockInPlace(path, file.Size(), blocks.id3v1, tag, unsupported);
        if (!saved && !unsupported) {
            LastError = SystemErrorText();
            return false;
        }
    }
    if (!saved && !RewriteTail(path, file, file.Size() - blocks.Length(), lyrics3 + tag, LastError))
        return false;
    Exists = true;
    Lyrics3Exists = !lyrics3.isEmpty();
    Lyrics3Size = Lyrics3Exists ? lyrics3.size() - kLyrics3FooterSize : 0;
    return true;
}

}  // namespace metadata
