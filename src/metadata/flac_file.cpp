#include "metadata/flac_file.h"

#include "metadata/tag_access.h"
#include "metadata/vorbis_comment.h"
#include "platform/codepage.h"
#include "platform/safe_file.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace metadata {

namespace {

const char* const kNames[] = {"TITLE", "ARTIST", "ALBUM", "TRACKNUMBER", "DATE", "GENRE", "COMMENT"};
constexpr quint32 kMaxBody = 0xFFFFFF;

quint32 Be32(const QByteArray& d, qint64 at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(d.constData()) + at);
}

QByteArray BlockHeader(quint8 kind, bool last, quint32 bodySize)
{
    QByteArray h(4, 0);
    h[0] = char(kind | (last ? 0x80 : 0));
    h[1] = char(bodySize >> 16);
    h[2] = char(bodySize >> 8);
    h[3] = char(bodySize);
    return h;
}

bool WriteAt(QFile& f, qint64 pos, const QByteArray& bytes)
{
    return f.seek(pos) && f.write(bytes) == bytes.size();
}

bool ZeroAt(QFile& f, qint64 pos, qint64 count)
{
    const QByteArray zeros(qMin<qint64>(count, 1 << 16), 0);
    while (count > 0) {
        const qint64 n = qMin<qint64>(count, zeros.size());
        if (!WriteAt(f, pos, zeros.left(n)))
            return false;
        pos += n;
        count -= n;
    }
    return true;
}

// Moves count bytes from `from` to `to` inside the file; the ranges may overlap.
bool MoveBytes(QFile& f, qint64 from, qint64 to, qint64 count)
{
    constexpr qint64 kChunk = 1 << 16;
    if (from == to || count <= 0)
        return true;
    for (qint64 done = 0; done < count;) {
        const qint64 n = qMin(kChunk, count - done);
        // Towards the end the last chunk goes first, so nothing is overwritten before it moved.
        const qint64 off = to > from ? count - done - n : done;
        if (!f.seek(from + off))
            return false;
        const QByteArray chunk = f.read(n);
        if (chunk.size() != n || !WriteAt(f, to + off, chunk))
            return false;
        done += n;
    }
    return true;
}

bool OpenForWrite(QFile& f)
{
    // Attributes have no equivalent here; the file must exist.
    return f.exists() && f.open(QIODevice::ReadWrite);
}

}  // namespace

bool TFLACfile::ReadFromFile(const QString& pathIn)
{
    const QString path = pathIn;  // may be our own FileName, which the reset clears
    Reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TFLACfile r;
    r.FileSize = file.size();
    if (file.read(4) != "fLaC")
        return false;
    qint64 pos = 4;
    for (bool last = false; !last;) {
        uchar h[4];
        if (!file.seek(pos) || file.read(reinterpret_cast<char*>(h), 4) != 4)
            return false;
        last = h[0] & 0x80;
        const quint8 kind = h[0] & 0x7F;
        const quint32 bodySize = (quint32(h[1]) << 16) | (quint32(h[2]) << 8) | h[3];
        if (bodySize > quint64(r.FileSize - pos - 4))
            return false;
        const int index = int(r.Blocks.size());
        r.Blocks.push_back({kind, pos, bodySize + 4});
        if (kind == StreamInfo || kind == VorbisComment || kind == Picture) {
            const QByteArray body = file.read(bodySize);
            if (body.size() != qint64(bodySize))
                return false;
            const uchar* b = reinterpret_cast<const uchar*>(body.constData());
            if (kind == StreamInfo && bodySize >= 34) {
                r.SampleRate = qint32((quint32(b[10]) << 12) | (quint32(b[11]) << 4) | (b[12] >> 4));
                r.Channels = ((b[12] >> 1) & 7) + 1;
                r.BitsPerSample = (((b[12] & 1) << 4) | (b[13] >> 4)) + 1;
                r.Samples = (qint64(b[13] & 0x0F) << 32) | qFromBigEndian<quint32>(b + 14);
                r.Duration = r.Samples > 0 && r.SampleRate > 0 ? double(r.Samples) / r.SampleRate : 0;
            } else if (kind == VorbisComment) {
                VorbisCommentList list;
                ParseVorbisComments(body, 0, list);
                std::vector<QByteArray> all{list.vendor};
                all.insert(all.end(), list.comments.begin(), list.comments.end());
                QString* fields[] = {&r.Title, &r.Artist, &r.Album, &r.Track, &r.Date, &r.Genre, &r.Comment};
                for (const QByteArray& raw : all) {
                    const VorbisCommentField f = SplitVorbisComment(raw);
                    if (!f.hasEquals) {
                        if (r.Vendor.isEmpty())
                            r.Vendor = platform::DecodeAnsi(f.trimmed);
                        continue;
                    }
                    bool known = false;
                    for (int k = 0; k < 7 && !known; ++k) {
                        if (f.name == kNames[k]) {
                            *fields[k] = QString::fromUtf8(TrimBytes(f.value));
                            known = true;
                        }
                    }
                    if (!known)
                        AppendExtra(r.Extras, QString::fromUtf8(f.trimmed));
                }
            } else if (kind == Picture) {
                TPictureTag pic;
                pic.BlockIndex = index;
                qint64 p = 0;
                auto take32 = [&](quint32& v) {
                    if (bodySize - p < 4)
                        return false;
                    v = Be32(body, p);
                    p += 4;
                    return true;
                };
                quint32 len = 0;
                bool ok = take32(pic.PictureType) && take32(len) && len <= bodySize - p;
                if (ok) {
                    pic.MIME = body.mid(p, len);
                    p += len;
                    ok = take32(len) && len <= bodySize - p;
                }
                if (ok) {
                    pic.Description = QString::fromUtf8(TrimBytes(body.mid(p, len)));
                    p += len;
                    ok = take32(pic.Width) && take32(pic.Height) && take32(pic.ColorDepth) && take32(pic.Colors) &&
                         take32(pic.DataLength) && pic.DataLength <= bodySize - p;
                }
                if (ok) {
                    pic.DataPosition = pos + 4 + p;
                    r.Pictures.push_back(pic);
                }
            }
        }
        pos += 4 + qint64(bodySize);
    }
    r.FileName = path;
    *this = r;
    return true;
}

bool TFLACfile::Valid() const
{
    return Channels >= 1 && SampleRate >= 1 && Duration > 0.1 && BitsPerSample >= 4;
}

bool TFLACfile::GetPicture(int index, QByteArray& data, quint32& type, QByteArray& mime, QString& description,
                           TFLACPictureSize& size) const
{
    if (!Valid() || index < 0 || index >= int(Pictures.size()))
        return false;
    const TPictureTag& pic = Pictures[size_t(index)];
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(pic.DataPosition))
        return false;
    data = file.read(pic.DataLength);
    if (data.size() != qint64(pic.DataLength))
        return false;
    type = pic.PictureType;
    mime = pic.MIME;
    description = pic.Description;
    size = {pic.Width, pic.Height, pic.ColorDepth, pic.Colors};
    return true;
}

bool TFLACfile::SaveToFile()
{
    if (FileName.isEmpty())
        return false;
    const QString fields[] = {Title, Artist, Album, Track, Date, Genre, Comment};
    std::vector<std::pair<QByteArray, QString>> known;
    for (int k = 0; k < 7; ++k)
        known.emplace_back(kNames[k], fields[k]);
    const QByteArray body = BuildVorbisComments(QByteArray(), known, Extras);
    if (quint64(body.size()) > kMaxBody)
        return false;
    const quint32 newSize = quint32(body.size()) + 4;

    int ci = -1;
    for (size_t i = 0; i < Blocks.size() && ci < 0; ++i)
        if (Blocks[i].Kind == VorbisComment)
            ci = int(i);

    if (body.size() == 8) {
        if (ci < 0)
            return true;
        const quint32 removed = Blocks[size_t(ci)].Size;
        if (!RemoveBlock(ci))
            return false;
        for (TPictureTag& p : Pictures) {
            if (p.BlockIndex > ci) {
                --p.BlockIndex;
                p.DataPosition -= removed;
            }
        }
        return true;
    }
    if (ci < 0) {
        if (AddBlock(newSize))
            return WriteInPlace(int(Blocks.size()) - 2, body);
        const qint64 at = Blocks.front().Position + Blocks.front().Size;
        const bool only = Blocks.size() == 1;
        return RewriteFile(at, at, only, only, body) && ReadFromFile(FileName);
    }
    const TBlockEntry block = Blocks[size_t(ci)];
    if (block.Size == newSize)
        return WriteInPlace(ci, body);
    if (ResizeBlock(ci, newSize)) {
        for (TPictureTag& p : Pictures)
            if (p.BlockIndex > ci)
                p.DataPosition += qint64(newSize) - qint64(block.Size);
        return WriteInPlace(ci, body);
    }
    const bool last = ci == int(Blocks.size()) - 1;
    return RewriteFile(block.Position, block.Position + block.Size, last, false, body) && ReadFromFile(FileName);
}

bool TFLACfile::WriteInPlace(int block, const QByteArray& body)
{
    QFile f(FileName);
    return OpenForWrite(f) && WriteAt(f, Blocks[size_t(block)].Position + 4, body) && f.flush();
}

bool TFLACfile::AddBlock(quint32 newSize)
{
    if (Blocks.empty())
        return false;
    const TBlockEntry pad = Blocks.back();
    if (pad.Kind != Padding || pad.Size < newSize + 6)
        return false;
    QFile f(FileName);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const TBlockEntry added{VorbisComment, pad.Position, newSize};
    const TBlockEntry rest{Padding, pad.Position + newSize, pad.Size - newSize};
    if (!WriteAt(f, added.Position, BlockHeader(VorbisComment, false, newSize - 4)) ||
        !WriteAt(f, rest.Position, BlockHeader(Padding, true, rest.Size - 4)) || !f.flush())
        return false;
    Blocks.back() = added;
    Blocks.push_back(rest);
    return true;
}

bool TFLACfile::RemoveBlock(int i)
{
    QFile f(FileName);
    if (!OpenForWrite(f))
        return false;
    const quint32 e = Blocks[size_t(i)].Size;
    const TBlockEntry lastBlock = Blocks.back();
    const qint64 metaEnd = lastBlock.Position + lastBlock.Size;
    const qint64 from = Blocks[size_t(i)].Position + e;
    if (!MoveBytes(f, from, Blocks[size_t(i)].Position, metaEnd - from))
        return false;
    Blocks.erase(Blocks.begin() + i);
    for (size_t k = size_t(i); k < Blocks.size(); ++k)
        Blocks[k].Position -= e;
    const bool removedLast = i == int(Blocks.size());
    if (lastBlock.Kind == Padding && !removedLast) {
        TBlockEntry& pad = Blocks.back();
        pad.Size += e;
        // The bytes left behind at the end become part of the padding: zero them.
        if (!WriteAt(f, pad.Position, BlockHeader(Padding, true, pad.Size - 4)) || !ZeroAt(f, metaEnd - e, e))
            return false;
    } else {
        const TBlockEntry pad{Padding, metaEnd - e, e};
        if (!WriteAt(f, pad.Position, BlockHeader(Padding, true, e - 4)) || !ZeroAt(f, pad.Position + 4, e - 4))
            return false;
        if (!Blocks.empty() && !WriteAt(f, Blocks.back().Position, QByteArray(1, char(Blocks.back().Kind))))
            return false;
        Blocks.push_back(pad);
    }
    return f.flush();
}

bool TFLACfile::ResizeBlock(int i, quint32 newSize)
{
    if (i < 0 || i >= int(Blocks.size()))
        return false;
    const quint32 o = Blocks[size_t(i)].Size;
    const TBlockEntry lastBlock = Blocks.back();
    const bool padLast = lastBlock.Kind == Padding && i != int(Blocks.size()) - 1;
    if (o < newSize && !padLast)
        return false;
    if (qint64(o) + lastBlock.Size - 6 < qint64(newSize))
        return false;
    if (o > newSize && o - newSize < 6 && !padLast)
        return false;
    QFile f(FileName);
    if (!OpenForWrite(f))
        return false;
    const qint64 next = Blocks[size_t(i)].Position + o;
    const qint64 metaEnd = lastBlock.Position + lastBlock.Size;
    if (newSize > o) {
        const quint32 g = newSize - o;
        if (!MoveBytes(f, next, next + g, lastBlock.Position - next))
            return false;
        for (size_t k = size_t(i) + 1; k < Blocks.size(); ++k)
            Blocks[k].Position += g;
        Blocks.back().Size -= g;
        Blocks[size_t(i)].Size = newSize;
        return WriteAt(f, Blocks[size_t(i)].Position, BlockHeader(Blocks[size_t(i)].Kind, false, newSize - 4)) &&
               WriteAt(f, Blocks.back().Position, BlockHeader(Padding, true, Blocks.back().Size - 4)) && f.flush();
    }
    const quint32 d = o - newSize;
    if (!MoveBytes(f, next, next - d, metaEnd - next))
        return false;
    for (size_t k = size_t(i) + 1; k < Blocks.size(); ++k)
        Blocks[k].Position -= d;
    Blocks[size_t(i)].Size = newSize;
    if (!WriteAt(f, Blocks[size_t(i)].Position, BlockHeader(Blocks[size_t(i)].Kind, false, newSize - 4)))
        return false;
    if (padLast) {
        TBlockEntry& pad = Blocks.back();
        pad.Size += d;
        if (!WriteAt(f, pad.Position, BlockHeader(Padding, true, pad.Size - 4)) || !ZeroAt(f, metaEnd - d, d))
            return false;
    } else {
        const TBlockEntry pad{Padding, metaEnd - d, d};
        if (!WriteAt(f, pad.Position, BlockHeader(Padding, true, d - 4)) || !ZeroAt(f, pad.Position + 4, d - 4) ||
            !WriteAt(f, Blocks.back().Position, QByteArray(1, char(Blocks.back().Kind))))
            return false;
        Blocks.push_back(pad);
    }
    return f.flush();
}

bool TFLACfile::RewriteFile(qint64 start, qint64 end, bool last, bool clearFirstLast, const QByteArray& body)
{
    QFile f(FileName);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    platform::SafeRewrite rw(FileName);
    if (!rw.open())
        return false;
    if (clearFirstLast) {
        // The first block stops being the last one: its flag is cleared in the copy.
        if (!rw.copyFrom(f.handle(), 0, 4) || !f.seek(4))
            return false;
        const QByteArray type = f.read(1);
        if (type.size() != 1 || !rw.write(QByteArray(1, char(type[0] & 0x7F))) ||
            !rw.copyFrom(f.handle(), 5, start - 5))
            return false;
    } else if (!rw.copyFrom(f.handle(), 0, start)) {
        return false;
    }
    return rw.write(BlockHeader(VorbisComment, last, quint32(body.size()))) && rw.write(body) &&
           rw.copyFrom(f.handle(), end, -1) && rw.commit();
}

TFLACfile& GlobalFLACfile()
{
    static TFLACfile instance;
    return instance;
}

}  // namespace metadata
