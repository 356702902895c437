#pragma once
// Byte-level helpers shared by the ID3v2 tag class and the ID3v2 frame reader.
#include <QByteArray>
#include <QString>

namespace metadata::id3v2 {

inline quint32 BigEndian32(const char* p)
{
    return (quint32(uchar(p[0])) << 24) | (quint32(uchar(p[1])) << 16) | (quint32(uchar(p[2])) << 8) | uchar(p[3]);
}
inline quint32 BigEndian24(const char* p)
{
    return (quint32(uchar(p[0])) << 16) | (quint32(uchar(p[1])) << 8) | uchar(p[2]);
}
// Four groups of seven bits, most significant first; the top bits are not masked.
inline quint32 Synchsafe(const char* p)
{
    return (quint32(uchar(p[0])) << 21) | (quint32(uchar(p[1])) << 14) | (quint32(uchar(p[2])) << 7) | uchar(p[3]);
}
inline QByteArray SynchsafeBytes(quint32 v)
{
    QByteArray b(4, '\0');
    b[0] = char((v >> 21) & 0x7F);
    b[1] = char((v >> 14) & 0x7F);
    b[2] = char((v >> 7) & 0x7F);
    b[3] = char(v & 0x7F);
    return b;
}
inline QByteArray BigEndianBytes(quint32 v)
{
    QByteArray b(4, '\0');
    b[0] = char(v >> 24);
    b[1] = char(v >> 16);
    b[2] = char(v >> 8);
    b[3] = char(v);
    return b;
}

// Every FF 00 pair becomes FF.
QByteArray RemoveUnsync(const char* data, qsizetype size);
inline QByteArray RemoveUnsync(const QByteArray& b) { return RemoveUnsync(b.constData(), b.size()); }

// Text of a frame's encoding (1: UTF-16 with byte-order mark, 2: UTF-16BE, 3: UTF-8; 0 is left to the
// caller and decoded here as UTF-8 when valid, else in the legacy code page). Ends at the first zero
// character; not trimmed.
QString DecodeEncoded(const char* data, qsizetype size, int encoding);

// Offset of the terminator of a text that starts at `from`: a zero pair at an even distance from
// `from` for the UTF-16 encodings, one zero byte otherwise; -1 when there is none.
qsizetype FindTerminator(const QByteArray& data, qsizetype from, int encoding);

// UTF-16LE with the mark FF FE, no terminator: the text form the writer uses.
QByteArray Utf16WithBom(const QString& text);

// A value (after its encoding byte) that holds a description before its text: COMM and USLT with a
// language in front, WXXX and TXXX without.
struct DescribedText {
    QByteArray language;   // empty without one
    QString description;   // decoded, not trimmed
    qsizetype textStart = 0;
};
DescribedText SplitDescribed(const QByteArray& value, int encoding, bool hasLanguage);

// Comments that programs keep for themselves (gapless and loudness data, disc identifiers), never
// the user's comment.
bool IsMachineDescription(const QString& description);

}  // namespace metadata::id3v2

namespace metadata::id3v2 {

// Some writers stored 2.4 frame sizes as plain 32-bit numbers. Walks the frames of body both ways
// and answers true when the plain reading finds more frames, or as many but ends cleanly where the
// synchsafe one runs past the end.
bool UsesPlainFrameSizes(const QByteArray& body, qsizetype start);

// A 2.3/2.4 extended header flag with no extended header behind it: the frames start at once.
bool LooksLikeFrameId(const char* p);

}  // namespace metadata::id3v2
