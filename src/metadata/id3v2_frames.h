#pragma once
// A read-only ID3v2 reader (2.2, 2.3, 2.4) that keeps every frame as raw bytes and decodes attached
// pictures on demand; the player uses it to find the cover embedded in files of the MP3 family.
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace metadata {

struct TCodePage {
    QString Description;
    quint32 CodePage = 0;  // a Windows code page; 0 = the legacy code page of the interface language
    quint32 Variant = 0;   // position within its script group
};
inline constexpr int kCodePageCount = 17;
const TCodePage& CodePageRow(int row);  // rows outside 0..16 give row 0

struct TID3v2FrameDescriptionData {
    const char* ID22;
    const char* ID23;
    const char* ID24;
    const char* Description;
};
inline constexpr int kFrameDescriptionCount = 91;
inline constexpr int kPictureFrameRow = 56;
const TID3v2FrameDescriptionData& FrameDescription(int row);

inline constexpr int kPictureTypeCount = 21;
QString PictureTypeName(int type);  // empty outside 0..20

using TBuffer = QByteArray;

class TID3v2Frame {
public:
    TID3v2Frame(const QByteArray& frameId, quint8 majorVersion);

    // Reads the frame's header after its identifier and its data from body at pos, advancing pos.
    // false when the frame reaches past the bytes there are.
    bool ReadFromStream(const QByteArray& body, qsizetype& pos);
    // Decodes Data[from..to] (inclusive, clamped) in the given text encoding, trimmed.
    void DecodeText(qsizetype from, qsizetype to, QString& text, int encoding) const;
    // The picture of a PIC/APIC frame; pictureOffset receives where its bytes start within Data.
    bool GetPicture(QString& mimeType, int& pictureType, QByteArray& stream, QString& description,
                    qsizetype* pictureOffset = nullptr) const;
    bool IsValidFrameID() const;

    quint8 MajorVersion;
    QByteArray FrameID;
    TBuffer Header;
    TBuffer Data;
    bool Supported = true;
    quint8 GroupID = 0;
    QByteArray DataLengthIndicator;
    bool UseCodePage = false;
    TCodePage CodePage;
    bool PlainSize = false;  // a 2.4 frame whose size was written as a plain 32-bit number
    // File position of Data's first byte; -1 when Data was changed on the way (unsynchronisation).
    qint64 DataFileOffset = -1;
};

class TID3v2Tag {
public:
    TID3v2Tag() { Clear(); }
    void Clear();

    // 0 read; 3 cannot open; 6 a read went past the available bytes; 9 no tag; 10 unknown major
    // version; 11 a compressed 2.2 tag; 12 any other failure.
    quint8 ReadFromFile(const QString& path);
    // The picture of the first picture frame with that description ("*": the first one) into
    // stream; mimeType empty and nothing written when there is none.
    void GetPicture(QByteArray& stream, const QString& description, QString& mimeType) const;
    // Where that picture's bytes lie in the file; false when none, or when they are not stored as
    // they are (unsynchronised).
    bool GetPictureLocation(const QString& description, qint64& offset, qint64& size) const;
    int FindPictureFrame(const QString& description) const;
    QByteArray GetFrameID(int row) const;

    std::vector<std::unique_ptr<TID3v2Frame>> Frames;
    quint8 MajorVersion;
    quint8 Revision;
    bool Exists;
    qint64 TagSize;
    bool Unsynchronised, Compressed, HasExtendedHeader, Experimental, HasFooter, UnknownFlags;
    bool UseCodePage = false;
    TCodePage CodePage;
};

// The one instance; the cover code reads through it.
extern TID3v2Tag GlobalID3v2Tag;

}  // namespace metadata
