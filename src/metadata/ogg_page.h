#pragma once
// Ogg pages (RFC 3533): the 27-byte header, its lacing table and the page checksum.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

namespace metadata {

struct OggPageHeader {
    uchar fixed[27] = {};
    uchar lacing[255] = {};
    int segments = 0;      // number of lacing values
    qint64 position = 0;   // offset of "OggS" in the file
    qint64 bodySize = 0;   // sum of the lacing values

    qint64 headerSize() const { return 27 + segments; }
    qint64 end() const { return position + headerSize() + bodySize; }
    QByteArray bytes() const;  // header and lacing table as stored
    quint8 flags() const { return fixed[5]; }
    qint64 granule() const;
    quint32 serial() const;
    quint32 sequence() const;
};

// Header type flags.
inline constexpr quint8 kOggContinued = 0x01, kOggFirstPage = 0x02, kOggLastPage = 0x04;

// Reads the page header at pos; false when there is no "OggS" there or the header is cut off.
bool ReadOggPageHeader(QFile& file, qint64 pos, OggPageHeader& page);

// The Ogg CRC-32: polynomial 04C11DB7, initial value 0, no reflection, no final inversion.
quint32 OggCrc(const char* data, qint64 size, quint32 crc = 0);

// Reads Ogg pages one after another from the source's position when it was created.
class TOGGStream {
public:
    explicit TOGGStream(QFile* source);
    QFile* Source = nullptr;
    QByteArray FirstPageHead;  // up to 282 bytes: the first page header and its segment table
    qint64 PageCount = 0;
    // The next whole page; false at the end of the file or where no page starts.
    bool ReadPage(OggPageHeader& page, QByteArray& body);

private:
    qint64 next_ = 0;
};

// Packets of one logical stream gathered across pages (pages of other streams are passed over).
struct OggPackets {
    std::vector<QByteArray> packets;    // the complete ones; an unfinished last one when complete is false
    std::vector<OggPageHeader> pages;   // the stream's pages that were read
    bool complete = false;              // the packets asked for all ended
    bool foreignPages = false;          // a page of another stream lay among them
    bool pageEndsWithPacket = false;    // the last page ends where the last packet ends
};

// Reads the pages from pos (the first one sets the stream) until count packets have ended.
// Every length is bounded by the file; false when the pages run out first.
bool ReadOggPackets(QFile& file, qint64 pos, int count, OggPackets& out);

// Lays packets out on pages of the model page's stream, up to 255 lacing values each, numbered
// from firstSequence: granule 0 where a packet ends and -1 elsewhere, the continued flag where a
// page begins inside a packet, the end-of-stream flag on the last page when lastPage is set. The
// page that ends the last packet takes lastGranule: the granule the replaced pages ended with.
std::vector<QByteArray> PaginateOggPackets(const std::vector<QByteArray>& packets, const OggPageHeader& model,
                                           quint32 firstSequence, bool lastPage, qint64 lastGranule);

// Stores a whole page's checksum in its bytes 22-25.
void SetOggCrc(QByteArray& page);

// Rewrites the file safely with the second of its headerPackets header packets (the comment
// packet) replaced and the header packets after the first laid out on new pages; the stream's later
// pages are renumbered when the number of header pages changed. False leaves the file as it was,
// also where the headers share pages with audio or another stream.
bool RewriteOggCommentPacket(const QString& path, qint64 start, int headerPackets, const QByteArray& commentPacket);

}  // namespace metadata
