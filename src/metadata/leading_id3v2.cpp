/*
 * Gives the byte length of an ID3v2 tag at the file's start, or 0.
 */
#include "metadata/leading_id3v2.h"

#include <cstring>

namespace metadata {

qint64 LeadingId3v2Size(QFile& file)
{
    uchar h[10];
    if (!file.seek(0) || file.read(reinterpret_cast<char*>(h), 10) != 10 || std::memcmp(h, "ID3", 3) != 0)
        return 0;
    // Synchsafe size: seven bits per byte, so 00 00 02 01 gives 257.
    qint64 size = (qint64(h[6] & 0x7F) << 21) | (qint64(h[7] & 0x7F) << 14) | (qint64(h[8] & 0x7F) << 7) |
                  qint64(h[9] & 0x7F);
    size += 10;
    if (h[5] & 0x10)
        size += 10;
    return size > file.size() ? 0 : size;
}

}  // namespace metadata
