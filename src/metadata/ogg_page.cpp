#include "metadata/ogg_page.h"

#include <array>
#include <cstring>

namespace metadata {

QByteArray OggPageHeader::bytes() const
{
    QByteArray b(reinterpret_cast<const char*>(fixed), 27);
    b.append(reinterpret_cast<const char*>(lacing), segments);
    return b;
}

bool ReadOggPageHeader(QFile& file, qint64 pos, OggPageHeader& page)
{
    page = OggPageHeader();
    if (pos < 0 || !file.seek(pos) || file.read(reinterpret_cast<char*>(page.fixed), 27) != 27)
        return false;
    if (std::memcmp(page.fixed, "OggS", 4) != 0)
        return false;
    page.position = pos;
    page.segments = page.fixed[26];
    if (file.read(reinterpret_cast<char*>(page.lacing), page.segments) != page.segments)
        return false;
    for (int i = 0; i < page.segments; ++i)
        page.bodySize += page.lacing[i];
    return true;
}

quint32 OggCrc(const char* data, qint64 size, quint32 crc)
{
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

qint64 LeadingId3v2Size(QFile& file)
{
    uchar h[10];
    if (!file.seek(0) || file.read(reinterpret_cast<char*>(h), 10) != 10 || std::memcmp(h, "ID3", 3) != 0)
        return 0;
    qint64 size = (qint64(h[6] & 0x7F) << 21) | (qint64(h[7] & 0x7F) << 14) | (qint64(h[8] & 0x7F) << 7) |
                  qint64(h[9] & 0x7F);
    size += 10;
    if (h[5] & 0x10)
        size += 10;
    return size > file.size() ? 0 : size;
}

}  // namespace metadata
