#pragma once
// Tag blocks that only the audio library reads.
#include <QByteArray>
#include <QString>

namespace engine {

// A file's MP4 tag block (zero-terminated UTF-8 "Key=Value" strings ending with an empty one), from
// a decoding stream that is freed at once; false when no stream could be made of the file.
bool Mp4TagBlock(const QString& path, QByteArray& block);

}  // namespace engine
