/*
 * Reads and writes the metadata blocks of a FLAC file. ReadFromFile walks the block chain into a
 * local object and copies it into *this only when the whole walk succeeds. Along the way it
 * decodes STREAMINFO, merges every VORBIS_COMMENT block, keeps the CUESHEET body and notes where
 * each picture's data lies. SaveToFile reads the file again, applies only the fields that differ
 * from read_, and then either overwrites one region of equal length (PlanInPlace) or rebuilds the
 * file through Rewrite; afterwards it reads the file again. GetPicture reopens FileName and reads
 * from the recorded DataPosition.
 */
#include "metadata/flac_file.h"

#include "metadata/flac_cuesheet.h"
#include "metadata/leading_id3v2.h"
#include "metadata/tag_access.h"
#include "platform/codepage.h"
#include "platform/file_name.h"
#include "platform/safe_file.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace metadata {

namespace {

// The order must match the fields array in ReadFromFile and the array built by FieldValues.
const char* const kNames[TFLACfile::kFieldCount] = {"TITLE", "ARTIST", "ALBUM", "TRACKNUMBER",
                                                    "DATE",  "GENRE",  "COMMENT"};
constexpr quint32 kMaxBody = 0xFFFFFF;  // the 24-bit block size
constexpr qint64 kBlockHeaderSize = 4;
constexpr qint64 kMarkerSize = 4;       // "fLaC"
constexpr qint64 kEmptyBodySize = 8;    // no vendor and no comment: no block at all
// The least padding a save leaves or adds beside a changed comment block; a smaller remainder
// makes the file longer or shorter instead.
constexpr qint64 kMinPadding = 6;
// A picture's fields are read from this much of its block first; its data is not read.
constexpr qint64 kPictureHead = 4096;

QByteArray BlockHeader(quint8 kind, bool last, qint64 bodySize)
{
    QByteArray h(kBlockHeaderSize, 0);
    // The top bit marks the last block, and the body size follows as 24 bits, big-endian.
    h[0] = char(kind | (last ? 0x80 : 0));
    h[1] = char(bodySize >> 16);
    h[2] = char(bodySize >> 8);
    h[3] = char(bodySize);
    return h;
}

QByteArray PaddingBlock(bool last, qint64 size)
{
    // size counts the header: a size of 10 gives a 4-byte header and 6 zero bytes.
    return BlockHeader(TFLACfile::Padding, last, size - kBlockHeaderSize) + QByteArray(size - kBlockHeaderSize, 0);
}

// The bytes that replace the comment block (or, without one, the last block when it is PADDING)
// together with a PADDING block right behind it, so that nothing else in the file moves. Empty
// when the new comment block does not fit that region.
struct InPlaceWrite {
    qint64 offset = -1;
    QByteArray bytes;
};

InPlaceWrite PlanInPlace(const TBlockTable& blocks, const QByteArray& body)
{
    // The end of the last block is where the audio begins.
    const qint64 metaEnd = blocks.back().Position + blocks.back().Size;
    qint64 start = 0, end = 0;
    int c = -1;
    // Only the first comment block is used; SaveToFile sends files with more than one to Rewrite.
    for (size_t i = 0; i < blocks.size() && c < 0; ++i)
        if (blocks[i].Kind == TFLACfile::VorbisComment)
            c = int(i);
    if (c >= 0) {
        start = blocks[size_t(c)].Position;
        end = start + blocks[size_t(c)].Size;
        // A padding block right behind the comment block is joined to the region it may reuse.
        if (size_t(c) + 1 < blocks.size() && blocks[size_t(c) + 1].Kind == TFLACfile::Padding)
            end += blocks[size_t(c) + 1].Size;
    } else if (blocks.back().Kind == TFLACfile::Padding) {
        start = blocks.back().Position;
        end = metaEnd;
    } else {
        return {};
    }
    // When the region ends the metadata, its final block must carry the last-block flag.
    const bool atEnd = end == metaEnd;
    const qint64 newSize = body.isEmpty() ? 0 : body.size() + kBlockHeaderSize;
    const qint64 rest = end - start - newSize;
    // A remainder of 1 to 5 bytes is refused: in a region of 200 bytes, a new block of 196 leaves
    // 4. A remainder whose padding body would exceed 24 bits is also refused.
    if (rest < 0 || (rest > 0 && rest < kMinPadding) || rest - kBlockHeaderSize > kMaxBody)
        return {};
    InPlaceWrite w;
    w.offset = start;
    if (newSize > 0)
        w.bytes = BlockHeader(TFLACfile::VorbisComment, atEnd && rest == 0, body.size()) + body;
    if (rest > 0)
        w.bytes += PaddingBlock(atEnd, rest);
    return w;
}

}  // namespace

bool TFLACfile::ReadFromFile(const QString& pathIn)
{
    const QString path = pathIn;  // may be our own FileName, which the reset clears
    Reset();
    QFile file;
    if (!platform::OpenForReading(file, path))
        return false;
    // The result is built in r and assigned only at the end, so a failed read leaves this object
    // reset.
    TFLACfile r;
    r.FileSize = file.size();
    r.ID3v2Size = LeadingId3v2Size(file);
    // The marker is looked for right behind any leading ID3v2 tag.
    if (!file.seek(r.ID3v2Size) || file.read(kMarkerSize) != "fLaC")
        return false;
    qint64 pos = r.ID3v2Size + kMarkerSize;
    bool haveComments = false;
    QByteArray cueBlock;
    for (bool last = false; !last;) {
        uchar h[kBlockHeaderSize];
        if (!file.seek(pos) || file.read(reinterpret_cast<char*>(h), kBlockHeaderSize) != kBlockHeaderSize)
            return false;
        last = h[0] & 0x80;
        const quint8 kind = h[0] & 0x7F;
        const quint32 bodySize = (quint32(h[1]) << 16) | (quint32(h[2]) << 8) | h[3];
        // A body that runs past the end of the file stops the read with false.
        if (bodySize > quint64(r.FileSize - pos - kBlockHeaderSize))
            return false;
        const int index = int(r.Blocks.size());
        r.Blocks.push_back({kind, pos, quint32(bodySize + kBlockHeaderSize)});
        if (kind == StreamInfo || kind == VorbisComment) {
            const QByteArray body = file.read(bodySize);
            if (body.size() != qint64(bodySize))
                return false;
            const uchar* b = reinterpret_cast<const uchar*>(body.constData());
            // STREAMINFO packs a 20-bit sample rate, 3 bits of channels minus one, 5 bits of bits
            // per sample minus one, and a 36-bit sample count.
            if (kind == StreamInfo && bodySize >= 34) {
                r.SampleRate = qint32((quint32(b[10]) << 12) | (quint32(b[11]) << 4) | (b[12] >> 4));
                r.Channels = ((b[12] >> 1) & 7) + 1;
                r.BitsPerSample = (((b[12] & 1) << 4) | (b[13] >> 4)) + 1;
                r.Samples = (qint64(b[13] & 0x0F) << 32) | qFromBigEndian<quint32>(b + 14);
                r.Duration = r.Samples > 0 && r.SampleRate > 0 ? double(r.Samples) / r.SampleRate : 0;
            } else if (kind == VorbisComment) {
                VorbisCommentList list;
                ParseVorbisComments(body, 0, list);
                // The vendor comes from the first block only, while the comments of every block
                // are appended in order.
                if (!haveComments)
                    r.comments_.vendor = list.vendor;
                r.comments_.comments.insert(r.comments_.comments.end(), list.comments.begin(), list.comments.end());
                haveComments = true;
            }
        } else if (kind == CueSheetBlock) {
            cueBlock = file.read(bodySize);
        } else if (kind == Picture) {
            TPictureTag pic;
            // Most picture heads fit in 4096 bytes. When parsing fails and more remains, for
            // example with a very long MIME type or description, the whole body is read and parsed
            // again.
            QByteArray head = file.read(qMin<qint64>(bodySize, kPictureHead));
            bool ok = ParseFlacPicture(head, bodySize, pic);
            if (!ok && head.size() < qint64(bodySize)) {
                head += file.read(bodySize - head.size());
                ok = ParseFlacPicture(head, bodySize, pic);
            }
            if (ok) {
                pic.BlockIndex = index;
                // DataOffset is relative to the body, so the absolute position adds the block's
                // offset and header.
                pic.DataPosition = pos + kBlockHeaderSize + pic.DataOffset;
                r.Pictures.push_back(pic);
            }
        }
        pos += kBlockHeaderSize + qint64(bodySize);
    }
    // The vendor goes through the same loop. The first entry without '=' becomes Vendor, decoded
    // as ANSI.
    std::vector<QByteArray> all{r.comments_.vendor};
    all.insert(all.end(), r.comments_.comments.begin(), r.comments_.comments.end());
    QString* fields[kFieldCount] = {&r.Title, &r.Artist, &r.Album, &r.Track, &r.Date, &r.Genre, &r.Comment};
    for (const QByteArray& raw : all) {
        const VorbisCommentField f = SplitVorbisComment(raw);
        if (!f.hasEquals) {
            if (r.Vendor.isEmpty())
                r.Vendor = platform::DecodeAnsi(f.trimmed);
            continue;
        }
        bool known = false;
        for (int k = 0; k < kFieldCount && !known; ++k) {
            // Every comment is checked, so a later comment with the same name overwrites an
            // earlier value.
            if (f.name == kNames[k]) {
                *fields[k] = QString::fromUtf8(TrimBytes(f.value));
                known = true;
            }
        }
        if (!known)
            AppendExtra(r.Extras, QString::fromUtf8(f.trimmed));
    }
    r.CueSheet = VorbisFieldValue(r.comments_, "CUESHEET");
    r.CueSheetTracks = CueSheetFromBlock(cueBlock, r.SampleRate, QFileInfo(path).fileName());
    r.FileName = path;
    // SaveToFile compares against this snapshot to tell which fields were edited.
    r.read_ = r.FieldValues();
    *this = r;
    return true;
}

std::array<QString, TFLACfile::kFieldCount> TFLACfile::FieldValues() const
{
    return {TrimText(Title), TrimText(Artist), TrimText(Album),  TrimText(Track),
            TrimText(Date),  TrimText(Genre),  TrimText(Comment)};
}

bool TFLACfile::Valid() const
{
    // A file with no usable STREAMINFO fails here, and GetPicture then refuses its pictures.
    return Channels >= 1 && SampleRate >= 1 && Duration > 0.1 && BitsPerSample >= 4;
}

bool TFLACfile::GetPicture(int index, QByteArray& data, TFlacPicture& picture) const
{
    if (!Valid() || index < 0 || index >= int(Pictures.size()))
        return false;
    const TPictureTag& pic = Pictures[size_t(index)];
    QFile file;
    if (!platform::OpenForReading(file, FileName) || !file.seek(pic.DataPosition))
        return false;
    data = file.read(pic.DataLength);
    // A short read, such as from a file that has shrunk since it was read, returns false.
    if (data.size() != qint64(pic.DataLength))
        return false;
    picture = pic;
    return true;
}

bool TFLACfile::SaveToFile()
{
    if (FileName.isEmpty())
        return false;
    // The file as it is now; only the fields changed since our read are written into it.
    TFLACfile now;
    // Reading the file again keeps comments that changed on disk since our read, except those in
    // edited fields.
    if (!now.ReadFromFile(FileName))
        return false;
    VorbisCommentList list = now.comments_;
    const std::array<QString, kFieldCount> values = FieldValues();
    bool edited = false;
    for (int k = 0; k < kFieldCount; ++k) {
        if (values[size_t(k)] != read_[size_t(k)]) {
            ReplaceVorbisField(list, kNames[k], values[size_t(k)]);
            edited = true;
        }
    }
    int commentBlocks = 0;
    for (const TBlockEntry& b : now.Blocks)
        commentBlocks += b.Kind == VorbisComment;
    // Nothing is written unless a field changed or several comment blocks must be merged into one.
    if (!edited && commentBlocks <= 1)
        return true;
    QByteArray body = SerializeVorbisComments(list);
    // An 8-byte body holds no vendor and no comments, so it is cleared and the block is dropped.
    if (body.size() == kEmptyBodySize)
        body.clear();
    if (quint64(body.size()) > kMaxBody)
        return false;
    // With no comment block to remove and none to write, the file stays as it is.
    if (body.isEmpty() && commentBlocks == 0)
        return true;

    // Several comment blocks always go through Rewrite, which merges them.
    const InPlaceWrite w = commentBlocks <= 1 ? PlanInPlace(now.Blocks, body) : InPlaceWrite();
    bool written = false;
    if (w.offset >= 0) {
        // One write over a region whose length stays: every other byte of the file keeps its place.
        TagFile f;
        written = f.OpenReadWrite(FileName) && f.WriteAt(w.offset, w.bytes) && f.Sync();
    } else {
        written = now.Rewrite(body);
    }
    if (!written)
        return false;
    // The reread refreshes Blocks, Pictures and read_ to the new layout. The save has already
    // succeeded, so its result is not checked.
    ReadFromFile(now.FileName);
    return true;
}

bool TFLACfile::Rewrite(const QByteArray& body) const
{
    // The new block chain: the comment block in the first one's place (behind the first block when
    // there was none), further comment blocks gone, every other block copied.
    struct NewBlock {
        quint8 kind;
        qint64 from;       // where the body lies in the old file; -1 for the comment and padding
        qint64 bodySize;
    };
    std::vector<NewBlock> chain;
    const bool hadComments = std::any_of(Blocks.begin(), Blocks.end(),
                                         [](const TBlockEntry& b) { return b.Kind == VorbisComment; });
    // An empty body starts as placed, so no comment block is emitted at all.
    bool placed = body.isEmpty();
    for (size_t i = 0; i < Blocks.size(); ++i) {
        const TBlockEntry& b = Blocks[i];
        if (b.Kind == VorbisComment) {
            if (!placed)
                chain.push_back({VorbisComment, -1, body.size()});
            placed = true;
            continue;
        }
        // The old padding bodies are not copied; padding is written again as zeros.
        chain.push_back({b.Kind, b.Kind == Padding ? -1 : b.Position + kBlockHeaderSize, b.Size - kBlockHeaderSize});
        // Without any comment block, the new one goes right behind the first block.
        if (i == 0 && !hadComments && !placed) {
            chain.push_back({VorbisComment, -1, body.size()});
            placed = true;
        }
    }
    // The padding takes up the difference where it can, so the audio keeps its place.
    const qint64 metaStart = ID3v2Size + kMarkerSize;
    const qint64 metaEnd = Blocks.back().Position + Blocks.back().Size;
    qint64 newMeta = 0;
    for (const NewBlock& b : chain)
        newMeta += kBlockHeaderSize + b.bodySize;
    const qint64 diff = newMeta - (metaEnd - metaStart);
    NewBlock* pad = nullptr;
    // The last padding block in the chain is the one that absorbs the difference.
    for (NewBlock& b : chain)
        if (b.kind == Padding)
            pad = &b;
    // When the metadata grows by 100 bytes and the padding block is 1028 bytes, it shrinks to 928,
    // since at least 6 bytes are left. When nothing fits, the audio moves.
    if (diff > 0 && pad && kBlockHeaderSize + pad->bodySize - diff >= kMinPadding)
        pad->bodySize -= diff;
    else if (diff < 0 && pad && pad->bodySize - diff <= kMaxBody)
        pad->bodySize -= diff;
    else if (diff < 0 && !pad && -diff >= kMinPadding)
        chain.push_back({Padding, -1, -diff - kBlockHeaderSize});

    QFile old;
    if (!platform::OpenForReading(old, FileName))
        return false;
    platform::SafeRewrite rw(FileName);
    // Everything before the block chain, the ID3v2 tag and the marker, is copied unchanged.
    if (!rw.open() || !rw.copyFrom(old.handle(), 0, metaStart))
        return false;
    for (size_t i = 0; i < chain.size(); ++i) {
        const NewBlock& b = chain[i];
        const bool last = i + 1 == chain.size();
        if (b.kind == Padding) {
            if (!rw.write(PaddingBlock(last, kBlockHeaderSize + b.bodySize)))
                return false;
        } else if (!rw.write(BlockHeader(b.kind, last, b.bodySize)) ||
                   !(b.from >= 0 ? rw.copyFrom(old.handle(), b.from, b.bodySize) : rw.write(body))) {
            return false;
        }
    }
    // The audio is copied from the old end of the metadata, and commit then puts the new file in
    // place.
    return rw.copyFrom(old.handle(), metaEnd, -1) && rw.commit();
}

TFLACfile& GlobalFLACfile()
{
    // A function-local static, built on first call and shared by every caller.
    static TFLACfile instance;
    return instance;
}

}  // namespace metadata
