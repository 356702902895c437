/*
 * Reads the fixed fields of a FLAC PICTURE block from its first bytes, which need not include the
 * picture data. bodySize is the whole block body, so DataLength can be checked even when head is
 * cut short, and DataOffset tells the caller where the data begins in the body.
 */
#include "metadata/flac_picture.h"

#include "metadata/tag_access.h"

#include <QtEndian>

namespace metadata {

bool ParseFlacPicture(const QByteArray& head, qint64 bodySize, TFlacPicture& out)
{
    out = TFlacPicture();
    qint64 p = 0;
    auto take32 = [&](quint32& v) {
        if (head.size() - p < 4)
            return false;
        v = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(head.constData()) + p);
        p += 4;
        return true;
    };
    auto takeBytes = [&](QByteArray& bytes) {
        quint32 length = 0;
        // A length longer than what remains of head fails, which lets the caller retry with the
        // whole body.
        if (!take32(length) || length > quint64(head.size() - p))
            return false;
        bytes = head.mid(p, length);
        p += length;
        return true;
    };
    QByteArray description;
    // DataLength must fit in what the block holds after the fields, so a damaged length is
    // refused.
    if (!take32(out.PictureType) || !takeBytes(out.MIME) || !takeBytes(description) || !take32(out.Width) ||
        !take32(out.Height) || !take32(out.ColorDepth) || !take32(out.Colors) || !take32(out.DataLength) ||
        out.DataLength > quint64(qMax<qint64>(0, bodySize - p)))
        return false;
    out.Description = QString::fromUtf8(TrimBytes(description));
    out.DataOffset = p;
    return true;
}

}  // namespace metadata
