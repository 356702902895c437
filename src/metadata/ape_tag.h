#pragma once
// TAPETag: the APE tag (v1 and v2) at the end of a file, before any Lyrics3 and ID3v1 blocks,
// written back as an APEv2 tag with header and footer.
#include <QByteArray>
#include <QString>

#include <vector>

namespace metadata {

struct RField {
    QByteArray Name;
    QByteArray Value;  // trimmed, at most 16,384 bytes: what readers of the tag see
    // What goes back to the file: the item's bytes and flags as read, so binary items and long
    // texts survive a save unchanged; SetValue replaces them.
    QByteArray Raw;
    quint32 Flags = 0;
};
using AField = std::vector<RField>;

class TAPETag {
public:
    TAPETag() { ResetData(); }
    void ResetData();

    // false only when no footer could be read (a file too short, or an error).
    bool ReadFromFile(const QString& path);
    // Through a temporary beside the file: a failed save leaves it as it was, LastError telling why.
    bool SaveToFile(const QString& path);

    // Names compare with the letters a-z case-insensitive, other bytes exactly.
    QByteArray GetValue(const QByteArray& name) const;
    // A non-empty value replaces the first matching item's value (its name stays) or appends an
    // item; an empty value deletes the first matching item.
    void SetValue(const QByteArray& name, const QByteArray& value);

    bool Exists;
    qint32 Version;
    qint32 Size;
    AField Fields;
    QString LastError;
};

}  // namespace metadata
