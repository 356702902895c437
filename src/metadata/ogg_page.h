#pragma once
// Ogg pages (RFC 3533): the 27-byte header, its lacing table and the page checksum.
#include <QByteArray>
#include <QFile>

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
};

// Reads the page header at pos; false when there is no "OggS" there or the header is cut off.
bool ReadOggPageHeader(QFile& file, qint64 pos, OggPageHeader& page);

// The Ogg CRC-32: polynomial 04C11DB7, initial value 0, no reflection, no final inversion.
quint32 OggCrc(const char* data, qint64 size, quint32 crc = 0);

// Size of a leading ID3v2 tag (header + body, + 10 with a footer); 0 when none or when it would
// reach past the file.
qint64 LeadingId3v2Size(QFile& file);

}  // namespace metadata
