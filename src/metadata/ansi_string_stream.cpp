/*
 * Treats a byte array and a position as a stream. Reads copy bytes out up to the end, writes copy
 * bytes in at the position, and every seek is clamped to the data; WriteString writes the text's
 * EncodeAnsi bytes.
 */
#include "metadata/ansi_string_stream.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstring>

namespace metadata {

qint64 TAnsiStringStream::Read(void* buffer, qint64 count)
{
    const qint64 n = std::max<qint64>(0, std::min(count, Size() - position_));
    if (n > 0)
        std::memcpy(buffer, data_.constData() + position_, size_t(n));
    position_ += n;
    return n;
}

qint64 TAnsiStringStream::Write(const void* buffer, qint64 count)
{
    if (count < 0)
        return 0;
    data_.resize(position_ + count);
    if (count > 0)
        std::memcpy(data_.data() + position_, buffer, size_t(count));
    position_ += count;
    return count;
}

qint64 TAnsiStringStream::Seek(qint64 offset, int origin)
{
    qint64 p = position_;
    switch (origin) {
    case 0: p = offset; break;
    case 1: p = position_ + offset; break;
    // Origin 2 counts back from the end: on 10 bytes, offset 3 gives 7. Any position is clamped to
    // 0..Size(), so offset 20 from origin 0 gives 10.
    case 2: p = Size() - offset; break;
    default: break;
    }
    position_ = std::clamp<qint64>(p, 0, Size());
    return position_;
}

void TAnsiStringStream::SetSize(qint64 size)
{
    data_.resize(std::max<qint64>(0, size));
    if (position_ > Size())
        position_ = Size();
}

void TAnsiStringStream::WriteString(const QString& text) { Write(platform::EncodeAnsi(text)); }

}  // namespace metadata
