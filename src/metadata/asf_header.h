#pragma once
// The ASF header's attributes: content description, extended content description, metadata and
// metadata library objects, read into one list and written back by rebuilding the header.
// AsfMetadataEditor offers that list the way the track-information code edits attributes.
#include <QByteArray>
#include <QString>

#include <vector>

namespace metadata {

// Attribute types, numbered as the editor hands them out.
enum class WmtType : quint16 { Dword = 0, String = 1, Binary = 2, Bool = 3, Qword = 4, Word = 5, Guid = 6 };

struct AsfAttribute {
    // The list is kept in this order, so a later attribute of a name is the one a reader keeps.
    enum Place { Derived, ContentDescription, ExtendedContent, Metadata, MetadataLibrary };
    QString name;
    WmtType type = WmtType::String;
    QByteArray value;        // as stored: little-endian numbers, UTF-16LE strings (terminator as stored)
    quint16 stream = 0;
    quint16 language = 0;
    Place place = ExtendedContent;
    qint64 valueOffset = -1;  // where the value lies in the file; -1 for new or derived values

    QString text() const;     // a string value without its terminator; numbers as decimal text
    quint64 number() const;   // a numeric or Boolean value
};

class AsfHeader {
public:
    // Reads the header object at the start of the file. False when the file does not start with one
    // or its header cannot be walked.
    bool Read(const QString& path);
    // Rebuilds the header from the attribute list and rewrites the file safely.
    bool Write(const QString& path) const;

    std::vector<AsfAttribute> attributes;

private:
    struct Object {
        QByteArray guid;
        QByteArray raw;  // the whole object as stored
    };
    std::vector<Object> objects_;     // header children in file order
    std::vector<Object> extension_;   // children of the header extension object
    int extensionIndex_ = -1;
    QByteArray extensionHead_;        // reserved fields of the header extension object
    QByteArray headerReserved_;       // the two reserved bytes behind the object count
    qint64 headerSize_ = 0;
};

// Stand-in for the metadata editor: stream number 0xFFFF means every stream.
class AsfMetadataEditor {
public:
    bool Open(const QString& path);
    int GetAttributeCountEx(quint16 stream) const;
    const AsfAttribute* GetAttributeByIndexEx(quint16 stream, int index) const;
    // Every index of an attribute of exactly this name (each value of a multi-value attribute); a
    // name that differs only in letter case is another attribute.
    std::vector<int> GetAttributeIndices(quint16 stream, const QString& name) const;
    bool ModifyAttribute(int index, WmtType type, const QByteArray& value);
    bool AddAttribute(const QString& name, WmtType type, const QByteArray& value);
    bool DeleteAttribute(int index);
    bool Flush();

private:
    std::vector<int> Visible(quint16 stream) const;
    QString path_;
    AsfHeader header_;
    bool open_ = false;
};

// A text value as the editor takes it: UTF-16LE.
QByteArray AsfStringValue(const QString& text);

}  // namespace metadata
