/*
 * Reads and rewrites Ogg pages. ReadOggPageHeader parses one page header at a file offset,
 * TOGGStream reads whole pages one after another, and ReadOggPackets joins one stream's lacing
 * segments into packets. RewriteOggCommentPacket reads a stream's header packets, lays the new
 * comment packet and the packets after it out on new pages from the second page on, and copies the
 * rest of the file around them. When the page count changed, it renumbers the stream's later pages
 * and resets each CRC through SetOggCrc.
 */
#include "metadata/ogg_page.h"

#include "platform/file_name.h"
#include "platform/safe_file.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace metadata {

QByteArray OggPageHeader::bytes() const
{
    // The 27 fixed bytes followed by `segments` lacing bytes: with 3 segments this is 30 bytes.
    QByteArray b(reinterpret_cast<const char*>(fixed), 27);
    b.append(reinterpret_cast<const char*>(lacing), segments);
    return b;
}

// Little-endian fields at fixed offsets: granule at 6, serial at 14, sequence at 18.
qint64 OggPageHeader::granule() const { return qFromLittleEndian<qint64>(fixed + 6); }

quint32 OggPageHeader::serial() const { return qFromLittleEndian<quint32>(fixed + 14); }

quint32 OggPageHeader::sequence() const { return qFromLittleEndian<quint32>(fixed + 18); }

bool ReadOggPageHeader(QFile& file, qint64 pos, OggPageHeader& page)
{
    // Resets the page so bodySize sums from zero and a failed read leaves no old values behind.
    page = OggPageHeader();
    if (pos < 0 || !file.seek(pos) || file.read(reinterpret_cast<char*>(page.fixed), 27) != 27)
        return false;
    if (std::memcmp(page.fixed, "OggS", 4) != 0)
        return false;
    page.position = pos;
    page.segments = page.fixed[26];
    if (file.read(reinterpret_cast<char*>(page.lacing), page.segments) != page.segments)
        return false;
    // Example: lacing 255, 255, 10 gives a body of 520 bytes.
    for (int i = 0; i < page.segments; ++i)
        page.bodySize += page.lacing[i];
    return true;
}

quint32 OggCrc(const char* data, qint64 size, quint32 crc)
{
    // A table-driven, MSB-first CRC with no reflection and no final XOR, continued from crc. The
    // table is built once, on the first call.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
            t[i] = r;
        }
        return t;
    }();
    for (qint64 i = 0; i < size; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ uchar(data[i])) & 0xFF];
    return crc;
}

TOGGStream::TOGGStream(QFile* source) : Source(source), next_(source->pos())
{
    // 282 is 27 fixed bytes plus 255 lacing bytes, the largest page header. The seek back makes
    // the first ReadPage start where the stream was made.
    FirstPageHead = Source->read(282);
    Source->seek(next_);
}

bool TOGGStream::ReadPage(OggPageHeader& page, QByteArray& body)
{
    // next_ moves only after a whole page has been read, so after a failure the stream stays at
    // the page that failed.
    if (!ReadOggPageHeader(*Source, next_, page) || page.end() > Source->size())
        return false;
    body = Source->read(page.bodySize);
    if (body.size() != page.bodySize)
        return false;
    next_ = page.end();
    ++PageCount;
    return true;
}

bool ReadOggPackets(QFile& file, qint64 pos, int count, OggPackets& out)
{
    out = OggPackets();
    if (!file.seek(pos))
        return false;
    TOGGStream stream(&file);
    QByteArray current, body;
    OggPageHeader page;
    while (int(out.packets.size()) < count && stream.ReadPage(page, body)) {
        // The first page's serial picks the stream. Pages of other serials are skipped and
        // flagged.
        if (!out.pages.empty() && page.serial() != out.pages.front().serial()) {
            out.foreignPages = true;
            continue;
        }
        out.pages.push_back(page);
        // Each run of lacing values up to a packet's end is appended at once; the buffer grows by
        // doubling, so a packet over many pages is not copied again for each of them.
        qint64 at = 0, run = 0;
        // A lacing value of 255 continues the packet and any smaller one ends it. Example: 255,
        // 255, 10 is one 520-byte packet; 255, 0 is one 255-byte packet.
        for (int k = 0; k < page.segments && int(out.packets.size()) < count; ++k) {
            run += page.lacing[k];
            const bool ends = page.lacing[k] < 255;
            // A run is also flushed at the page's last segment, so a packet that goes on to the
            // next page already holds this page's bytes.
            if (ends || k == page.segments - 1) {
                if (current.capacity() < current.size() + run)
                    current.reserve(std::max<qint64>(2 * current.capacity(), current.size() + run));
                current.append(body.constData() + at, run);
                at += run;
                run = 0;
            }
            // Ends true only when the last segment read is both a packet's end and its page's
            // last, so no bytes of a later packet share that page.
            out.pageEndsWithPacket = ends && k == page.segments - 1;
            if (ends) {
                out.packets.push_back(std::move(current));
                current = QByteArray();
            }
        }
    }
    out.complete = int(out.packets.size()) == count;
    // A partly read packet is kept for the caller even though the call returns false.
    if (!out.complete && !current.isEmpty())
        out.packets.push_back(std::move(current));
    return out.complete;
}

void SetOggCrc(QByteArray& page)
{
    // The CRC is computed with its own field set to zero.
    std::memset(page.data() + 22, 0, 4);
    qToLittleEndian<quint32>(OggCrc(page.constData(), page.size()), page.data() + 22);
}

std::vector<QByteArray> PaginateOggPackets(const std::vector<QByteArray>& packets, const OggPageHeader& model,
                                           quint32 firstSequence, bool lastPage, qint64 lastGranule)
{
    constexpr int kMaxSegments = 255;
    struct Segment {
        uchar length;
        bool endsPacket;
    };
    std::vector<Segment> segments;
    QByteArray data;
    for (const QByteArray& p : packets) {
        qint64 n = p.size();
        // n bytes take n / 255 segments of 255 and one final segment of n % 255. A 510-byte packet
        // gives 255, 255, 0, where the 0 marks its end.
        for (; n >= 255; n -= 255)
            segments.push_back({255, false});
        segments.push_back({uchar(n), true});
        data += p;
    }
    std::vector<QByteArray> pages;
    qint64 at = 0;
    bool insidePacket = false;
    for (size_t first = 0; first < segments.size(); first += kMaxSegments) {
        const size_t last = std::min(segments.size(), first + kMaxSegments);
        // Takes the model's fixed bytes, such as the serial, and overwrites the flags, granule,
        // segment count, sequence and CRC.
        QByteArray page(reinterpret_cast<const char*>(model.fixed), 27);
        bool packetEnds = false;
        qint64 bodySize = 0;
        page[26] = char(last - first);
        for (size_t k = first; k < last; ++k) {
            page.append(char(segments[k].length));
            bodySize += segments[k].length;
            packetEnds = packetEnds || segments[k].endsPacket;
        }
        // A page whose first segment goes on from a packet begun on the previous page is marked
        // continued.
        quint8 flags = insidePacket ? kOggContinued : 0;
        if (lastPage && last == segments.size())
            flags |= kOggLastPage;
        page[5] = char(flags);
        // The last page gets lastGranule, a page where some packet ends gets 0, and a page where
        // none ends gets -1.
        qToLittleEndian<qint64>(last == segments.size() ? lastGranule : packetEnds ? 0 : -1, page.data() + 6);
        qToLittleEndian<quint32>(firstSequence + quint32(pages.size()), page.data() + 18);
        page += data.mid(at, bodySize);
        at += bodySize;
        insidePacket = !segments[last - 1].endsPacket;
        SetOggCrc(page);
        pages.push_back(std::move(page));
    }
    return pages;
}

bool RewriteOggCommentPacket(const QString& path, qint64 start, int headerPackets, const QByteArray& commentPacket)
{
    QFile file;
    if (!platform::OpenForReading(file, path))
        return false;
    OggPackets old;
    // Needs at least two header packets from one stream, the last one ending its page, at least
    // two pages, and a first packet that fills the first page alone. The first page is then copied
    // as it stands.
    if (headerPackets < 2 || !ReadOggPackets(file, start, headerPackets, old) || old.foreignPages
        || !old.pageEndsWithPacket || old.pages.size() < 2 || old.pages[0].bodySize != old.packets[0].size())
        return false;  // header packets sharing pages with audio or another stream: not laid out anew
    const OggPageHeader& second = old.pages[1];
    const quint32 serial = second.serial();
    // The comment replaces packet 1. Packets 2 up to headerPackets - 1 follow it unchanged.
    std::vector<QByteArray> packets{commentPacket};
    packets.insert(packets.end(), old.packets.begin() + 2, old.packets.begin() + headerPackets);
    // The last-page flag and granule come from the last old header page; the serial and the first
    // sequence come from the second page.
    const std::vector<QByteArray> pages = PaginateOggPackets(
        packets, second, second.sequence(), old.pages.back().flags() & kOggLastPage, old.pages.back().granule());
    // Example: old header pages first + 2 and new comment pages 3 give a shift of 1.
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
        // Stops at the first page that cannot be read or runs past the end of the file. Bytes from
        // pos on are copied as they stand.
        while (ReadOggPageHeader(file, pos, page) && page.end() <= file.size()) {
            QByteArray bytes = page.bytes() + file.read(page.bodySize);
            if (bytes.size() != page.headerSize() + page.bodySize)
                return false;
            if (page.serial() == serial) {
                // Only this stream's pages are renumbered. Their CRC is redone because it covers
                // the sequence field.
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

}  // namespace metadata
