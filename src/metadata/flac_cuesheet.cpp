/*
 * Turns the body of a FLAC CUESHEET block into CUE sheet text. The fixed header is skipped, and
 * then each track record and its index records are read in turn, each after a check that enough
 * bytes remain. Index offsets are added to the track offset and converted from samples to minutes,
 * seconds and 1/75 s frames. Any shortfall yields an empty string, so a partial sheet is never
 * returned.
 */
#include "metadata/flac_cuesheet.h"

#include <QtEndian>

namespace metadata {

namespace {

// The block's fixed parts (the FLAC format's CUESHEET layout).
constexpr qint64 kCatalogSize = 128;
constexpr qint64 kLeadInSize = 8;
constexpr qint64 kFlagsAndReservedSize = 1 + 258;
// 128 + 8 + 259 + 1 makes a 396-byte header whose last byte is the track count.
constexpr qint64 kHeadSize = kCatalogSize + kLeadInSize + kFlagsAndReservedSize + 1;  // + track count
constexpr qint64 kTrackHeadSize = 8 + 1 + 12 + 1 + 13 + 1;  // offset, number, ISRC, flags, reserved, index count
constexpr qint64 kIndexSize = 8 + 1 + 3;                    // offset, number, reserved
constexpr quint8 kNonAudioBit = 0x80;
constexpr int kLeadOutCd = 170, kLeadOutOther = 255;
constexpr quint64 kFramesPerSecond = 75;

QString TwoDigits(quint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Unsigned throughout: offsets of a damaged block wrap instead of overflowing.
QString CueTime(quint64 samples, qint32 rate)
{
    const quint64 r = quint64(rate);
    // Splitting whole seconds from the remainder avoids multiplying every sample by 75. At 44100
    // Hz, 66150 samples give 75 + 22050*75/44100 = 75 + 37 = 112 frames, written as 00:01:37.
    const quint64 frames = samples / r * kFramesPerSecond + samples % r * kFramesPerSecond / r;
    const quint64 seconds = frames / kFramesPerSecond;
    // Minutes are not capped; TwoDigits only pads to at least two digits.
    return TwoDigits(seconds / 60) + u':' + TwoDigits(seconds % 60) + u':' + TwoDigits(frames % kFramesPerSecond);
}

}  // namespace

QString CueSheetFromBlock(const QByteArray& body, qint32 sampleRate, const QString& fileName)
{
    if (sampleRate <= 0 || body.size() < kHeadSize)
        return {};
    const auto* b = reinterpret_cast<const uchar*>(body.constData());
    const qint64 size = body.size();
    const int tracks = b[kHeadSize - 1];
    QString text = QStringLiteral("FILE \"%1\" WAVE\n").arg(fileName);
    int written = 0;
    qint64 at = kHeadSize;
    for (int t = 0; t < tracks; ++t) {
        if (size - at < kTrackHeadSize)
            return {};
        const quint64 offset = qFromBigEndian<quint64>(b + at);
        const int number = b[at + 8];
        // The flags byte follows the 8-byte offset, the number and the 12-byte ISRC. Its top bit
        // marks a data track, written as MODE1/2352.
        const bool audio = !(b[at + 21] & kNonAudioBit);
        const int indexes = b[at + kTrackHeadSize - 1];
        at += kTrackHeadSize;
        if (size - at < indexes * kIndexSize)
            return {};
        // Only the last track, and only when numbered 170 or 255, is dropped as the lead-out.
        const bool leadOut = t == tracks - 1 && (number == kLeadOutCd || number == kLeadOutOther);
        if (!leadOut) {
            text += QStringLiteral("  TRACK %1 %2\n").arg(TwoDigits(quint64(number)), audio ? QStringLiteral("AUDIO") : QStringLiteral("MODE1/2352"));
            for (int i = 0; i < indexes; ++i) {
                const uchar* p = b + at + i * kIndexSize;
                text += QStringLiteral("    INDEX %1 %2\n").arg(TwoDigits(quint64(p[8])), CueTime(offset + qFromBigEndian<quint64>(p), sampleRate));
            }
            ++written;
        }
        at += indexes * kIndexSize;
    }
    // A block holding nothing but the lead-out yields an empty string.
    return written ? text : QString();
}

}  // namespace metadata
