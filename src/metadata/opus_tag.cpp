/*
 * Reads the comment packet of Ogg Opus files, and for TOpusTag also of Vorbis files, and writes
 * Opus comments back. LoadFromFile gathers the first two packets after any leading ID3v2 tag,
 * turns each comment into a TOpusTagFrame owned by Frames, and sets Loaded only when both the list
 * and the packets were read whole; FindFrame, FrameText and GetPicture then work on those frames.
 * ReadOpusFields and WriteOpusFields go through ReadOpusComments, which insists on OpusHead and
 * OpusTags; a write edits the parsed list and leaves laying out the headers to
 * RewriteOggCommentPacket.
 */
#include "metadata/opus_tag.h"

#include "metadata/leading_id3v2.h"
#include "metadata/ogg_page.h"
#include "metadata/tag_access.h"
#include "metadata/vorbis_comment.h"
#include "platform/file_name.h"

#include <QFile>
#include <QFileInfo>

namespace metadata {

namespace {

constexpr int kResultOk = 0, kResultNoFile = 4, kResultNotRead = 65535;
// The packets read: the identification header and the comment packet.
constexpr int kPacketsRead = 2;
// The name is looked for in this many first bytes of a comment.
constexpr int kNameSearch = 5000;
const QLatin1String kPictureName("METADATA_BLOCK_PICTURE");

constexpr int kOpusHeaderPackets = 2;  // identification and comments; the audio starts on a page of its own
constexpr int kOpusTagsSize = 8;       // "OpusTags"

struct OpusComments {
    qint64 start = 0;  // of the Ogg stream, behind a leading ID3v2 tag
    QByteArray packet;
    VorbisCommentList list;
};

bool ReadOpusComments(const QString& path, OpusComments& c)
{
    QFile f;
    if (!platform::OpenForReading(f, path))
        return false;
    c.start = LeadingId3v2Size(f);
    OggPackets packets;
    // Both packets must have ended and begin with the Opus magic; returning the parse result makes
    // a list that stops short fail reads and writes alike.
    if (!ReadOggPackets(f, c.start, kOpusHeaderPackets, packets) || !packets.packets[0].startsWith("OpusHead")
        || !packets.packets[1].startsWith("OpusTags"))
        return false;
    c.packet = packets.packets[1];
    return ParseVorbisComments(c.packet, kOpusTagsSize, c.list);
}

}  // namespace

int TOpusTag::LoadFromFile(const QString& path)
{
    Loaded = false;
    CommentKind = 0;
    CommentCount = 0;
    Frames.clear();
    IdentificationPacket.clear();
    PageCount = 0;
    QFile f;
    if (!platform::OpenForReading(f, path))
        return kResultNoFile;
    const qint64 start = LeadingId3v2Size(f);
    OggPackets packets;
    ReadOggPackets(f, start, kPacketsRead, packets);
    // Counted even when the load then fails.
    PageCount = qint64(packets.pages.size());
    if (packets.packets.size() < 2)
        return kResultNotRead;
    IdentificationPacket = packets.packets[0];
    const QByteArray& comment = packets.packets[1];
    qint64 p = 0;
    if (comment.startsWith("OpusTags")) {
        CommentKind = 2;
        p = kOpusTagsSize;
    } else if (comment.startsWith("\x03vorbis")) {
        CommentKind = 1;
        p = 7;
    } else {
        return kResultNotRead;
    }
    VorbisCommentList list;
    const bool whole = ParseVorbisComments(comment, p, list);
    CommentCount = list.storedCount;
    for (const QByteArray& c : list.comments) {
        const qsizetype eq = c.left(kNameSearch).indexOf('=');
        if (eq < 0)
            continue;
        // Frames are kept even when the load then reports 65535; FrameIndex is the position in
        // Frames, not among the stored comments, since comments without '=' are skipped.
        auto frame = std::make_unique<TOpusTagFrame>();
        // Upper-casing lets GetPicture compare exactly with kPictureName whatever case the file
        // used.
        frame->FrameName = QString::fromLatin1(c.left(eq)).toUpper();
        frame->Value = c.mid(eq + 1);
        frame->FrameKind = frame->FrameName == kPictureName ? 2 : 1;
        frame->FrameIndex = int(Frames.size());
        frame->Owner = this;
        Frames.push_back(std::move(frame));
    }
    if (!whole || !packets.complete)
        return kResultNotRead;
    Loaded = true;
    SourceFile = path;
    return kResultOk;
}

int TOpusTag::FindFrame(const QString& name) const
{
    // Case-insensitive, and the first match wins.
    for (size_t i = 0; i < Frames.size(); ++i)
        if (Frames[i]->FrameName.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString TOpusTag::FrameText(const QString& name) const
{
    const int i = FindFrame(name);
    return i < 0 ? QString() : QString::fromUtf8(Frames[size_t(i)]->Value);
}

bool TOpusTag::GetPicture(int index, QByteArray& data, TOpusVorbisCoverArtInfo& info) const
{
    info = TOpusVorbisCoverArtInfo();
    if (index < 0 || index >= int(Frames.size()) || Frames[size_t(index)]->FrameName != kPictureName)
        return false;
    // Characters outside the Base64 alphabet, such as line breaks, are skipped.
    const QByteArray block = QByteArray::fromBase64(Frames[size_t(index)]->Value);
    if (!ParseFlacPicture(block, block.size(), info))
        return false;
    // mid clamps to the block, so an offset or length past its end yields shorter or empty data
    // rather than failing.
    data = block.mid(info.DataOffset, info.DataLength);
    return true;
}

bool ReadOpusFields(const QString& path, TStreamInfo& info)
{
    OpusComments c;
    if (!ReadOpusComments(path, c))
        return false;
    info = {VorbisFieldValue(c.list, "ARTIST"), VorbisFieldValue(c.list, "TITLE"),
            VorbisFieldValue(c.list, "ALBUM"),  VorbisFieldValue(c.list, "TRACKNUMBER"),
            VorbisFieldValue(c.list, "GENRE"),  VorbisFieldValue(c.list, "DATE")};
    return true;
}

bool WriteOpusFields(const QString& path, const TStreamInfo& info)
{
    OpusComments c;
    if (!ReadOpusComments(path, c))
        return false;
    const std::pair<const char*, QString> fields[]
        = {{"ARTIST", info.Artist}, {"TITLE", info.Title}, {"ALBUM", info.Album}, {"TRACKNUMBER", info.Track}};
    bool edited = false;
    for (const auto& [name, value] : fields) {
        // The stored value is compared with the trimmed text, so a field differing only in
        // surrounding spaces stays as it is; Genre and Date are never written.
        if (VorbisFieldValue(c.list, name) == TrimText(value))
            continue;
        ReplaceVorbisField(c.list, name, value);
        edited = true;
    }
    if (!edited)
        return true;
    // The 8-byte "OpusTags" magic, the new list, then every byte after the old list's end, which
    // keeps the padding.
    const QByteArray packet = c.packet.left(kOpusTagsSize) + SerializeVorbisComments(c.list) + c.packet.mid(c.list.end);
    return RewriteOggCommentPacket(path, c.start, kOpusHeaderPackets, packet);
}

TOpusTag& GlobalOpusTag()
{
    static TOpusTag instance;
    return instance;
}

}  // namespace metadata
