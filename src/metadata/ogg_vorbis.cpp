/*
 * Reads the stream facts and comments of an Ogg Vorbis file into TOggVorbis and writes edited
 * fields back. ReadInfo skips a leading ID3v2 tag, gathers the stream's first two packets, checks
 * the identification header and sorts each comment through TakeComment into known values, the
 * vendor or extras. ReadFromFile copies that record into the public fields and keeps FieldValues()
 * in read_. SaveToFile reads the file again, compares the current fields with read_, replaces only
 * changed comments and hands the rebuilt packet to RewriteOggCommentPacket.
 */
#include "metadata/ogg_vorbis.h"

#include "metadata/leading_id3v2.h"
#include "metadata/ogg_page.h"
#include "metadata/tag_access.h"
#include "metadata/vorbis_comment.h"
#include "platform/codepage.h"
#include "platform/file_name.h"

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
// Indexed by Known, so the two lists must keep the same order.
const char* const kNames[kKnownCount] = {"TITLE", "ARTIST", "ALBUM", "TRACKNUMBER", "DATE", "GENRE", "COMMENT",
                                         "PERFORMER", "DESCRIPTION", "COMPOSER", "LYRICS", "URL", "COPYRIGHT"};

// The fields a save writes, in the writer's order, with the name each is read from first and the
// name it falls back on.
struct Field {
    const char* name;
    const char* fallback;
};
// SaveToFile pairs these entries by index with FieldValues(), so both must keep the same order;
// the fallbacks mirror ReadFromFile, which takes PERFORMER when ARTIST is empty and DESCRIPTION
// when COMMENT is.
constexpr Field kFields[TOggVorbis::kFieldCount] = {
    {"TITLE", nullptr},   {"ARTIST", "PERFORMER"},  {"ALBUM", nullptr},  {"TRACKNUMBER", nullptr},
    {"DATE", nullptr},    {"GENRE", nullptr},       {"COMMENT", "DESCRIPTION"}, {"COMPOSER", nullptr},
    {"LYRICS", nullptr},  {"URL", nullptr},         {"COPYRIGHT", nullptr}};

// Packets of a Vorbis stream: identification, comment, setup.
enum Packet { kIdentification, kCommentPacket, kSetup, kHeaderPackets };
// 30 bytes is the size of a Vorbis identification header; 7 covers the type byte 0x03 and "vorbis"
// that begin the comment packet, so the comment list is parsed from offset 7.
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

// Parses the trimmed part before the first slash: "7/12" gives 7 and " 3 " gives 3, while "abc" or
// "70000" (above 65535) give 0, which GetTrack shows as empty.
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
    // Example: a 1,000,000-byte file gives top 999,980 and bottom 1,000,000 - 10 - 5001 - 244,559
    // = 750,430; files under about 250 kB are scanned from byte 0.
    const qint64 bottom = std::max<qint64>(0, size - 10 - 5001 - 49 * 4991);
    if (!file.seek(bottom))
        return 0;
    const QByteArray buf = file.read(top + 14 - bottom);
    // Reading 14 bytes past top keeps each candidate's granule bytes 6 to 13 inside buf; starting
    // at buf.size() - 14 guards a short read, and the first "OggS" found from the end wins.
    for (qint64 p = std::min<qint64>(top, buf.size() - 14) ; p >= 0; --p) {
        if (std::memcmp(buf.constData() + p, "OggS", 4) == 0)
            return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(buf.constData()) + p + 6);
    }
    return 0;
}

// A field without '=' fills the vendor only while it is still empty; a known name stores its
// trimmed UTF-8 value, a repeated name keeps the last one, and any other name joins extras as
// NAME=value.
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
    QFile file;
    if (!platform::OpenForReading(file, path))
        return false;
    info.fileSize = file.size();
    info.id3v2Size = LeadingId3v2Size(file);
    if (!ReadOggPageHeader(file, info.id3v2Size, info.first))
        return false;
    OggPackets packets;
    // The result is not checked: whatever packets were gathered are used, so a file cut off inside
    // the comment packet still gives the identification facts.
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
    // The header stores the nominal bitrate in bits per second; 128000 becomes 128 kbit/s here.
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
    // Bytes per second over 125 is kbit/s: 1,000,000 bytes in 62.5 seconds is 16,000 bytes/s,
    // giving 128.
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
    // The file is read again so the list holds what is stored now; a file without a comment
    // header, or whose list did not parse to its end, is refused.
    if (!ReadInfo(path, info) || info.commentPacket.isEmpty() || !info.listWhole)
        return false;
    const std::array<QString, kFieldCount> values = FieldValues();
    bool edited = false;
    for (int i = 0; i < kFieldCount; ++i) {
        // Without a prior read, read_ holds empty strings, so every non-empty field counts as
        // edited.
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
    if (!RewriteOggCommentPacket(path, info.id3v2Size, kHeaderPackets, packet))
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
