#pragma once
// Telling stream addresses, CUE track references and plain paths apart.
#include <QString>

namespace platform {

// A location that starts with a URL scheme ("http://", "https://", "mms://"...) is a stream address.
bool IsAddress(const QString& loc);

// A CUE track reference: path "|" digits "|" digits [ "*" title ]. Bounds are tenths of a second.
// A full path of that form names a file of its own when that file exists and the audio part does
// not ("a|1|2*x.mp3" is a legal file name): it is no reference then.
struct CueReference {
    QString path;
    qint64 start = 0;
    qint64 end = 0;
    QString title;
};
bool ParseCueReference(const QString& loc, CueReference* out = nullptr);
// The form alone, whatever the file system holds.
bool ParseCueReferenceForm(const QString& loc, CueReference* out = nullptr);
inline bool IsCueReference(const QString& loc) { return ParseCueReference(loc); }

// The file part of a location: a CUE reference is cut at its first "|", anything else is returned whole.
QString LocationFile(const QString& loc);

}  // namespace platform
