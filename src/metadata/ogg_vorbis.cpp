#include "metadata/ogg_vorbis.h"

#include "metadata/ogg_page.h"
#include "metadata/tag_access.h"
#include "metadata/vorbis_comment.h"
#include "platform/codepage.h"
#include "platform/safe_file.h"

#include <QFile>
#include <QtEndian>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace metadata {

namespace {

// The comment names the reader knows, in the writer's order.
enum Known { kTitle, kArtist, kAlbum, kTrackNumber, kDate, kGenre, kComment, kPerformer, kDescription,
             kComposer, kLyrics, kUrl, kCopyright, kKnownCount };
const char* const kNames[kKnownCount] = {"TITLE", "ARTIST", "ALBUM", "TRACKNUMBER", "DATE", "GENRE", "COMMENT",
                                         "PERFORMER", "DESCRIPTION", "COMPOSER", "LYRICS", "URL", "COPYRIGHT"};

// The work record of one read or save.
struct FileInfo {
    OggPageHeader first, second;
    QByteArray identification;  // 30 bytes
    QByteArray commentId;       // 7 bytes
    QString vendor;
    std::array<QString, kKnownCount> values;
    QString extras;
    qint64 fileSize = 0;
    quint32 samples = 0;
    qint64 id3v2Size = 0;
    qint64 secondPagePos = 0;
    qint64 tagEndPos = -1;      // -1: the comment packet does not end inside the second page
    int packetSegments = 0;     // lacing values of the comment packet in the second page
};

quint16 TrackNumber(const QString& text)
{
    const qsizetype slash = text.indexOf(u'/');
    bool ok = false;
    const uint n = (slash >= 0 ? text.left(slash) : text).trimmed().toUInt(&ok);
    return ok && n <= 0xFFFF ? quint16(n) : 0;
}

quint32 LastGranule(QFile& file, qint64 size)
{
    // The last page is searched in at most 50 windows of 5,001 bytes that end 10 bytes before the
    // end and step back by 4,991 bytes: that is one backward scan over this range.
    const qint64 top = size - 20;
    if (top < 0)
        return 0;
    const qint64 bottom = std::max<qint64>(0, size - 10 - 5001 - 49 * 4991);
    if (!file.seek(bottom))
        return 0;
    const QByteArray buf = file.read(top + 14 - bottom);
    for (qint64 p = std::min<qint64>(top, buf.size() - 14) ; p >= 0; --p) {
        if (std::memcmp(buf.constData() + p, "OggS", 4) == 0)
            return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(buf.constData()) + p + 6);
    }
    return 0;
}

void TakeComment(const QByteArray& raw, FileInfo& info)
{
    const VorbisCommentField f = SplitVorbisComment(raw);
    if (!f.hasEquals) {
        if (info.vendor.isEmpty())
            info.vendor = platform::DecodeAnsi(f.trimmed);
        return;
    }
    const QString value = TrimText(QString::fromUtf8(TrimBytes(f.value)));
    for (int k = 0; k < kKnownCount; ++k) {
        if (f.name == kNames[k]) {
            info.values[k] = value;
            return;
        }
    }
    AppendExtra(info.extras, QString::fromUtf8(f.name) + u'=' + value);
}

bool ReadInfo(const QString& path, FileInfo& info)
{
    info = FileInfo();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    info.fileSize = file.size();
    info.id3v2Size = LeadingId3v2Size(file);
    if (!ReadOggPageHeader(file, info.id3v2Size, info.first))
        return false;
    info.identification = file.read(30);
    if (info.identification.size() != 30 || !info.identification.startsWith("\x01vorbis"))
        return false;
    // The second page starts where the first one ends (for Vorbis, right behind the 30 bytes).
    info.secondPagePos = info.first.end();
    info.samples = LastGranule(file, info.fileSize);
    if (!ReadOggPageHeader(file, info.secondPagePos, info.second))
        return true;  // no comment header: true with empty texts
    // Gather the comment packet; it may run on over further pages.
    QByteArray packet;
    const OggPageHeader* page = &info.second;
    OggPageHeader next;
    bool ended = false;
    bool inSecondPage = true;
    while (!ended) {
        qint64 take = 0;
        int k = 0;
        for (; k < page->segments; ++k) {
            take += page->lacing[k];
            if (page->lacing[k] < 255) {
                ended = true;
                ++k;
                break;
            }
        }
        if (inSecondPage)
            info.packetSegments = ended ? k : -1;
        if (!file.seek(page->position + page->headerSize()))
            break;
        const QByteArray part = file.read(take);
        packet += part;
        if (part.size() != take || ended)
            break;
        const qint64 nextPos = page->end();
        if (!ReadOggPageHeader(file, nextPos, next))
            break;
        page = &next;
        inSecondPage = false;
    }
    if (!packet.startsWith("\x03vorbis"))
        return true;
    info.commentId = packet.left(7);
    VorbisCommentList list;
    const bool whole = ParseVorbisComments(packet, 7, list);
    TakeComment(list.vendor, info);
    for (const QByteArray& c : list.comments)
        if (!c.isEmpty())
            TakeComment(c, info);
    const qint64 bodyStart = info.secondPagePos + info.second.headerSize();
    if (whole && info.packetSegments > 0 && list.end <= info.second.bodySize)
        info.tagEndPos = bodyStart + list.end;
    return true;
}

}  // namespace

void TOggVorbis::Reset()
{
    *this = TOggVorbis();
}

bool TOggVorbis::ReadFromFile(const QString& path)
{
    Reset();
    FileInfo info;
    if (!ReadInfo(path, info))
        return false;
    const uchar* id = reinterpret_cast<const uchar*>(info.identification.constData());
    FileSize = info.fileSize;
    ChannelModeID = id[11];
    SampleRate = qFromLittleEndian<qint32>(id + 12);
    BitRateNominal = quint16(qFromLittleEndian<qint32>(id + 20) / 1000);
    Samples = info.samples;
    ID3v2Size = info.id3v2Size;
    Vendor = info.vendor;
    Title = info.values[kTitle];
    Artist = info.values[kArtist].isEmpty() ? info.values[kPerformer] : info.values[kArtist];
    Album = info.values[kAlbum];
    Track = TrackNumber(info.values[kTrackNumber]);
    Date = info.values[kDate];
    Genre = info.values[kGenre];
    Comment = info.values[kComment].isEmpty() ? info.values[kDescription] : info.values[kComment];
    Composer = info.values[kComposer];
    Lyrics = info.values[kLyrics];
    URL = info.values[kUrl];
    Copyright = info.values[kCopyright];
    Extras = info.extras;
    return true;
}

double TOggVorbis::Duration() const
{
    if (Samples > 0 && SampleRate > 0)
        return double(Samples) / SampleRate;
    if (BitRateNominal > 0 && ChannelModeID > 0)
        return double(FileSize - ID3v2Size) / BitRateNominal / ChannelModeID / 125.0 * 2;
    return 0;
}

int TOggVorbis::BitRate() const
{
    const double d = Duration();
    return d > 0 ? int(std::nearbyint(double(FileSize - ID3v2Size) / d / 125.0)) : 0;
}

bool TOggVorbis::Valid() const
{
    return (ChannelModeID == 1 || ChannelModeID == 2 || ChannelModeID == 6) && SampleRate >= 1 &&
           Duration() > 0.1 && quint16(BitRate()) != 0;
}

QString TOggVorbis::GetTrack() const { return Track ? QString::number(Track) : QString(); }

void TOggVorbis::SetTrack(const QString& text) { Track = TrackNumber(text); }

bool TOggVorbis::SaveToFile(const QString& path)
{
    FileInfo info;
    if (!ReadInfo(path, info) || info.commentId.isEmpty() || info.tagEndPos < 0)
        return false;
    info.values[kTitle] = Title;
    info.values[kArtist] = Artist;
    info.values[kAlbum] = Album;
    info.values[kTrackNumber] = GetTrack();
    info.values[kDate] = Date;
    info.values[kGenre] = Genre;
    info.values[kComment] = Comment;
    info.values[kPerformer].clear();
    info.values[kDescription].clear();
    info.values[kComposer] = Composer;
    info.values[kLyrics] = Lyrics;
    info.values[kUrl] = URL;
    info.values[kCopyright] = Copyright;
    std::vector<std::pair<QByteArray, QString>> known;
    for (int k = 0; k < kKnownCount; ++k)
        known.emplace_back(kNames[k], info.values[k]);
    const QByteArray data = info.commentId + BuildVorbisComments(platform::EncodeAnsi(info.vendor), known, Extras);

    // New lacing: the comment packet's values are replaced; what follows it on the page stays.
    const OggPageHeader& old = info.second;
    const qint64 bodyStart = info.secondPagePos + old.headerSize();
    qint64 oldPacket = 0;
    for (int k = 0; k < info.packetSegments; ++k)
        oldPacket += old.lacing[k];
    const qint64 newPacket = oldPacket + (data.size() - (info.tagEndPos - bodyStart));
    const qint64 segments = old.segments - info.packetSegments + newPacket / 255 + 1;
    if (segments > 255)
        return false;
    OggPageHeader page = old;
    page.segments = int(segments);
    int n = 0;
    for (qint64 i = 0; i < newPacket / 255; ++i)
        page.lacing[n++] = 255;
    page.lacing[n++] = uchar(newPacket % 255);
    for (int k = info.packetSegments; k < old.segments; ++k)
        page.lacing[n++] = old.lacing[k];
    page.fixed[26] = uchar(segments);
    std::memset(page.fixed + 22, 0, 4);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The page body: the new comment data, then the rest of the old page body.
    if (!file.seek(info.tagEndPos))
        return false;
    const qint64 restOfPage = old.end() - info.tagEndPos;
    const QByteArray rest = file.read(restOfPage);
    if (rest.size() != restOfPage)
        return false;
    QByteArray header = page.bytes();
    quint32 crc = OggCrc(header.constData(), header.size());
    crc = OggCrc(data.constData(), data.size(), crc);
    crc = OggCrc(rest.constData(), rest.size(), crc);
    qToLittleEndian<quint32>(crc, header.data() + 22);

    platform::SafeRewrite rw(path);
    return rw.open() && rw.copyFrom(file.handle(), 0, info.secondPagePos) && rw.write(header) && rw.write(data) &&
           rw.copyFrom(file.handle(), info.tagEndPos, -1) && rw.commit();
}

TOggVorbis& GlobalOggVorbis()
{
    static TOggVorbis instance;
    return instance;
}

}  // namespace metadata
