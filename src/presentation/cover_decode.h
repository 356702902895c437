#pragma once
// Reading a cover picture for the window: never at more than the size it can be shown at. A large
// JPEG is decoded at a fraction of its size, a PNG row by row into the reduced picture, so a picture
// of many thousand pixels a side neither holds its full size in memory nor stays out of sight. Safe
// on any thread.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace presentation {

// Pictures of more pixels than this are refused (no cover comes near it).
inline constexpr qint64 kMaxCoverPixels = 100'000'000;
// A cover file larger than this is no picture the player shows.
inline constexpr qint64 kMaxCoverFileBytes = 64 << 20;

struct DecodedCover {
    QImage image;          // null when the picture cannot be shown (unreadable, truncated, too large)
    QSize original;        // the picture's own size, when its header could be read
    bool animated = false;  // more than one frame (a GIF): the window plays it from its file
};

// The size a picture of size `picture` is read at to cover `bound` with its aspect kept: smaller
// only, never larger than the picture.
QSize CoverDecodeSize(QSize picture, QSize bound);

// Decodes the picture held in bytes at CoverDecodeSize(its size, bound).
DecodedCover DecodeCover(const QByteArray& bytes, QSize bound);
// The same for a picture file.
DecodedCover DecodeCoverFile(const QString& path, QSize bound);

}  // namespace presentation
