#pragma once
// The ID3v2 tag some taggers put in front of Ogg and FLAC files; their readers skip it.
#include <QFile>

namespace metadata {

// Size of a leading ID3v2 tag (header + body, + 10 with a footer); 0 when none or when it would
// reach past the file.
qint64 LeadingId3v2Size(QFile& file);

}  // namespace metadata
