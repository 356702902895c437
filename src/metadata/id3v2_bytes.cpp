/*
 * Converts the byte forms found inside ID3v2 tags. It undoes unsynchronisation, turns frame text
 * of each encoding into QString, finds text terminators, writes UTF-16LE with a mark, splits
 * values that carry a description, and guesses whether 2.4 frame sizes are plain or synchsafe.
 * SplitDescribed builds on FindTerminator and DecodeEncoded, and DecodeEncoded uses DecodeUtf16
 * for the wide encodings. No function keeps state between calls.
 */
#include "metadata/id3v2_bytes.h"

#include "platform/codepage.h"

namespace metadata::id3v2 {

QByteArray RemoveUnsync(const char* data, qsizetype size)
{
    QByteArray out;
    out.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        out += data[i];
        // Only the zero right after an FF is skipped; the FF itself was already copied. For
        // example, FF 00 00 gives FF 00, because the second zero does not follow an FF.
        if (uchar(data[i]) == 0xFF && i + 1 < size && data[i + 1] == 0)
            ++i;
    }
    return out;
}

static QString DecodeUtf16(const char* p, qsizetype n, bool bigEndian)
{
    QString s;
    s.reserve(n / 2);
    // The test i + 1 < n drops an odd last byte. Decoding stops at the first zero unit, so nothing
    // after a terminator is kept.
    for (qsizetype i = 0; i + 1 < n; i += 2) {
        // Bytes 41 00 read little-endian give 0x0041 'A'; read big-endian they give 0x4100.
        const char16_t c = bigEndian ? char16_t((uchar(p[i]) << 8) | uchar(p[i + 1]))
                                     : char16_t((uchar(p[i + 1]) << 8) | uchar(p[i]));
        if (c == 0)
            break;
        s += QChar(c);
    }
    return s;
}

QString DecodeEncoded(const char* data, qsizetype size, int encoding)
{
    if (size <= 0)
        return {};
    switch (encoding) {
    case 1: {
        // The byte-order mark decides; a text without one is taken as little-endian.
        if (size >= 2 && uchar(data[0]) == 0xFE && uchar(data[1]) == 0xFF)
            return DecodeUtf16(data + 2, size - 2, true);
        if (size >= 2 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xFE)
            return DecodeUtf16(data + 2, size - 2, false);
        return DecodeUtf16(data, size, false);
    }
    case 2:
        // Encoding 2 never looks for a mark, so a leading FE FF decodes as the character U+FEFF.
        return DecodeUtf16(data, size, true);
    default: {
        qsizetype n = 0;
        // The text ends at the first zero byte, so the terminator and everything after it are
        // dropped before decoding.
        while (n < size && data[n] != 0)
            ++n;
        const QByteArray bytes = QByteArray::fromRawData(data, n);
        // Encoding 3 is taken as UTF-8 without any check. Encoding 0, or any other number that
        // reaches this branch, is read as UTF-8 only when its bytes are valid UTF-8; otherwise the
        // legacy code page decodes them.
        if (encoding == 3 || platform::IsValidUtf8(bytes))
            return QString::fromUtf8(data, n);
        return platform::DecodeAnsi(QByteArray(data, n));
    }
    }
}

qsizetype FindTerminator(const QByteArray& data, qsizetype from, int encoding)
{
    if (encoding == 1 || encoding == 2) {
        // The search steps in pairs from `from`, so a zero pair that straddles an odd offset (the
        // high byte of one unit and the low byte of the next) is not taken for the terminator.
        for (qsizetype i = from; i + 1 < data.size(); i += 2)
            if (data[i] == 0 && data[i + 1] == 0)
                return i;
        return -1;
    }
    return data.indexOf('\0', from);
}

QByteArray Utf16WithBom(const QString& text)
{
    QByteArray b;
    b.reserve(2 + text.size() * 2);
    b += char(0xFF);
    b += char(0xFE);
    for (QChar c : text) {
        // The low byte comes first, so 'A' (0x0041) becomes 41 00.
        b += char(c.unicode() & 0xFF);
        b += char(c.unicode() >> 8);
    }
    return b;
}

DescribedText SplitDescribed(const QByteArray& value, int encoding, bool hasLanguage)
{
    DescribedText d;
    // The language takes up to three bytes. A value shorter than that is all language, and the
    // search starts at its end.
    const qsizetype from = hasLanguage ? std::min<qsizetype>(3, value.size()) : 0;
    d.language = value.left(from);
    const bool wide = encoding == 1 || encoding == 2;
    const qsizetype term = FindTerminator(value, from, encoding);
    if (term >= 0) {
        d.description = DecodeEncoded(value.constData() + from, term - from, encoding);
        // In encoding 0, "eng" followed by the description "x" puts the terminator at 4 and the
        // text at 5.
        d.textStart = term + (wide ? 2 : 1);
    } else {
        d.textStart = from + (wide ? 1 : 0);  // no terminator: only the separator's length less one goes
    }
    // The clamp makes a terminator at the very end give an empty text, not an offset past the
    // value.
    d.textStart = std::min(d.textStart, value.size());
    return d;
}

bool IsMachineDescription(const QString& description)
{
    return description.startsWith(QLatin1String("iTun"), Qt::CaseInsensitive);
}

}  // namespace metadata::id3v2

namespace metadata::id3v2 {

bool LooksLikeFrameId(const char* p)
{
    // This reads four bytes, so the caller must make sure four are available. Only uppercase ASCII
    // letters and digits pass.
    for (int i = 0; i < 4; ++i)
        if (!((p[i] >= 'A' && p[i] <= 'Z') || (p[i] >= '0' && p[i] <= '9')))
            return false;
    return true;
}

bool UsesPlainFrameSizes(const QByteArray& body, qsizetype start)
{
    const qint64 n = body.size();
    auto walk = [&](bool plain, qint64& overrun) {
        qint64 pos = start;
        int found = 0;
        overrun = 0;
        // The walk needs more than ten bytes left, so every ten-byte header it reads lies inside
        // the body.
        while (pos < n - 10) {
            const char* p = body.constData() + pos;
            bool empty = true;
            for (int i = 0; i < 10 && empty; ++i)
                empty = p[i] == 0;
            // An all-zero header is padding, so the walk ends here with an overrun of zero.
            if (empty)
                return found;
            const qint64 size = plain ? BigEndian32(p + 4) : Synchsafe(p + 4);
            // A frame is counted only when its identifier looks valid, but the walk steps past it
            // either way.
            if (LooksLikeFrameId(p))
                ++found;
            pos += 10 + size;
        }
        // The overrun is negative when the walk stopped short of the end, and zero or positive
        // when the last size reached or passed the end.
        overrun = pos - n;
        return found;
    };
    qint64 safeOver = 0, plainOver = 0;
    const int asSafe = walk(false, safeOver);
    const int asPlain = walk(true, plainOver);
    // Suppose the synchsafe walk finds 3 frames and runs 40 bytes past the end, while the plain
    // walk finds 3 and lands exactly at the end: plain wins. Any other tie keeps synchsafe.
    return asPlain > asSafe || (asPlain == asSafe && safeOver >= 1 && plainOver <= 1);
}

}  // namespace metadata::id3v2
