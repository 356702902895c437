#pragma once
// The frames of an ID3v2.2, 2.3 or 2.4 tag in the form a valid ID3v2.3 tag holds them: texts only in
// the encodings 2.3 knows (Latin-1, UTF-16 with byte-order mark), 2.4-only frames mapped to their 2.3
// forms or dropped, 2.2 identifiers and pictures renamed. A frame is rebuilt only where it must be.
#include "metadata/id3v2_tag.h"

#include <QByteArray>

#include <vector>

namespace metadata::id3v2 {

// One frame as the ID3v2.3 writer stores it.
struct Frame23 {
    QByteArray id;
    quint8 status = 0;  // 2.3 status flags
    quint8 format = 0;  // 2.3 format flags
    QByteArray data;    // after the frame header (group byte first when grouped)
};

// The tag's frames in 2.3 form, in their order; frames with no 2.3 form are left out.
std::vector<Frame23> FramesAsV23(const RawTag& tag);

// The frame with its 10-byte 2.3 header.
QByteArray FrameBytes23(const Frame23& frame);

}  // namespace metadata::id3v2
