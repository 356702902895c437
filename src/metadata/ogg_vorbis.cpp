#include "metadata/ogg_vorbis.h"

#include "metadata/leading_id3v2.h"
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

// The comment names the reader knows.
enum Known { kTitle, kArtist, kAlbum, kTrackNumber, kDate, kGenre, kComment, kPerformer, kDescription,
             kComposer, kLyrics, kUrl, kCopyright, kKnownCount };
const char* const kNames[kKnownCount] = {"TITLE", "ARTIST", "ALBUM", "TRACKNUMBER", "DATE", "GENRE", "COMMENT",
                                         "PERFORMER", "DESCRIPTION", "COMPOSER", "LYRICS", "URL", "COPYRIGHT"};

// The fields a save writes, in the writer's order, with the name each is read from first and the
// name it falls back on.
struct Field {
    const char* name;
    const char* fallback;
};
constexpr Field kFields[TOggVorbis::kFieldCount] = {
    {"TITLE", nullptr},   {"ARTIST", "PERFORMER"},  {"ALBUM", nullptr},  {"TRACKNUMBER", nullptr},
    {"DATE", nullptr},    {"GENRE", nullptr},       {"COMMENT", "DESCRIPTION"}, {"COMPOSER", nullptr},
    {"LYRICS", nullptr},  {"URL", nullptr},         {"COPYRIGHT", nullptr}};

// Packets of a Vorbis stream: identification, comment, setup.
enum Packet { kIdentification, kCommentPacket, kSetup, kHeaderPackets };
constexpr int kIdentificationSize = 30;
constexpr int kCommentIdSize = 7;

// The work record of one read or save.
struct FileInfo {
    OggPageHeader first;
    QByteArray identification;  // 30 bytes
    QByteArray commentPacket;   // as gathered across pages; empty without a comment header
    VorbisCommentList list;
    bool listWhole = false;     // the comment list could be read to its end
    QString vendor;
    std::array<QString, kKnownCount> values;
    QString extras;
    qint64 fileSize = 0;
    quint32 samples = 0;
    qint64 id3v2Size = 0;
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
    OggPackets packets;
    ReadOggPackets(file, info.id3v2Size, kCommentPacket + 1, packets);
    if (packets.packets.empty())
        return false;
    info.identification = packets.packets[kIdentification].left(kIdentificationSize);
    if (info.identification.size() != kIdentificationSize || !info.identification.startsWith("\x01vorbis"))
        return false;
    info.samples = LastGranule(file, info.fileSize);
    if (packets.packets.size() <= kCommentPacket || !packets.packets[kCommentPacket].startsWith("\x03vorbis"))
        return true;  // no comment header: true with empty texts
    info.commentPacket = packets.packets[kCommentPacket];
    info.listWhole = ParseVorbisComments(info.commentPacket, kCommentIdSize, info.list);
    TakeComment(info.list.vendor, info);
    for (const QByteArray& c : info.list.comments)
        if (!c.isEmpty())
            TakeComment(c, info);
    return true;
}

// Rewrites the file with the header packets after the identification laid out on new pages; the
// later pages of the stream are renumbered when the number of header pages changed.
bool RewriteHeaderPages(const QString& path, qint64 start, const QByteArray& commentPacket)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    OggPackets old;
    if (!ReadOggPackets(file, start, kHeaderPackets, old) || old.foreignPages || !old.pageEndsWithPacket ||
        old.pages.size() < 2 || old.pages[0].bodySize != old.packets[kIdentification].size())
        return false;  // header packets sharing pages with audio or another stream: not laid out anew
    const OggPageHeader& second = old.pages[1];
    const quint32 serial = second.serial();
    const std::vector<QByteArray> pages =
        PaginateOggPackets({commentPacket, old.packets[kSetup]}, second, second.sequence(),
                           old.pages.back().flags() & kOggLastPage, old.pages.back().granule());
    const qint64 shift = qint64(pages.size()) - qint64(old.pages.size() - 1);

    platform::SafeRewrite rw(path);
    if (!rw.open() || !rw.copyFrom(file.handle(), 0, second.position))
        return false;
    for (const QByteArray& page : pages)
        if (!rw.write(page))
            return false;
    qint64 pos = old.pages.back().end();
    if (shift != 0) {
        // Renumbers the stream's later pages, page by page, until one cannot be read.
        constexpr qint64 kFlushSize = 1 << 20;
        QByteArray out;
        OggPageHeader page;
        while (ReadOggPageHeader(file, pos, page) && page.end() <= file.size()) {
            QByteArray bytes = page.bytes() + file.read(page.bodySize);
            if (bytes.size() != page.headerSize() + page.bodySize)
                return false;
            if (page.serial() == serial) {
                qToLittleEndian<quint32>(quint32(page.sequence() + shift), bytes.data() + 18);
                SetOggCrc(bytes);
            }
            out += bytes;
            pos = page.end();
            if (out.size() >= kFlushSize) {
                if (!rw.write(out))
                    return false;
                out.clear();
            }
        }
        if (!rw.write(out))
            return false;
    }
    return rw.copyFrom(file.handle(), pos, -1) && rw.commit();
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
    read_ = FieldValues();
    return true;
}

std::array<QString, TOggVorbis::kFieldCount> TOggVorbis::FieldValues() const
{
    return {TrimText(Title), TrimText(Artist),  TrimText(Album),  GetTrack(),        TrimText(Date),
            TrimText(Genre), TrimText(Comment), TrimText(Composer), TrimText(Lyrics), TrimText(URL),
            TrimText(Copyright)};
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
    if (!ReadInfo(path, info) || info.commentPacket.isEmpty() || !info.listWhole)
        return false;
    const std::array<QString, kFieldCount> values = FieldValues();
    bool edited = false;
    for (int i = 0; i < kFieldCount; ++i) {
        if (values[size_t(i)] == read_[size_t(i)])
            continue;
        edited = true;
        const Field& f = kFields[i];
        // A field read from its fallback name replaces that comment too.
        if (f.fallback && VorbisFieldValue(info.list, f.name).isEmpty())
            ReplaceVorbisField(info.list, f.name, values[size_t(i)], {f.fallback});
        else
            ReplaceVorbisField(info.list, f.name, values[size_t(i)]);
    }
    if (!edited)
        return true;
    // Whatever followed the comment list inside the packet (its framing bit) stays.
    const QByteArray packet = info.commentPacket.left(kCommentIdSize) + SerializeVorbisComments(info.list) +
                              info.commentPacket.mid(info.list.end);
    if (!RewriteHeaderPages(path, info.id3v2Size, packet))
        return false;
    read_ = values;
    return true;
}

TOggVorbis& GlobalOggVorbis()
{
    static TOggVorbis instance;
    return instance;
}

}  // namespace metadata
