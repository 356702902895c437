#pragma once
// The FLAC PICTURE block: held by FLAC files and carried, Base64-encoded, by the
// METADATA_BLOCK_PICTURE comment of Ogg files. One reader for both.
#include <QByteArray>
#include <QString>

namespace metadata {

struct TFlacPicture {
    quint32 PictureType = 0;
    QByteArray MIME;
    QString Description;  // trimmed, from UTF-8
    quint32 Width = 0, Height = 0, ColorDepth = 0, Colors = 0, DataLength = 0;
    qint64 DataOffset = 0;  // where the picture data begins inside the block body
};

// Reads the fields of a PICTURE block body from its first bytes (head); bodySize is the whole
// body's length, which the picture data must fit in. False when a length runs past head or the
// data past the body: a caller holding only part of the body may read all of it and try again.
bool ParseFlacPicture(const QByteArray& head, qint64 bodySize, TFlacPicture& out);

}  // namespace metadata
