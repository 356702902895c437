#pragma once
// TOpusTag: the comment packet of Ogg Opus ("OpusTags") and Ogg Vorbis files, every comment kept
// as a name and its raw value bytes, with the embedded METADATA_BLOCK_PICTURE decoded on demand.
#include "metadata/flac_picture.h"
#include "metadata/track_info.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace metadata {

class TOpusTag;

class TOpusTagFrame {
public:
    QString FrameName;     // upper-cased
    int FrameKind = 1;     // 1 text, 2 picture
    QByteArray Value;      // the raw bytes after "=" (UTF-8 as stored)
    int FrameIndex = 0;
    TOpusTag* Owner = nullptr;
};

// What GetPicture reports of a picture: the fields of its FLAC PICTURE block.
using TOpusVorbisCoverArtInfo = TFlacPicture;

class TOpusTag {
public:
    std::vector<std::unique_ptr<TOpusTagFrame>> Frames;
    bool Loaded = false;
    QString SourceFile;
    int CommentKind = 0;       // 0 none, 1 Vorbis comment, 2 OpusTags
    quint32 CommentCount = 0;  // as stored
    QByteArray IdentificationPacket;
    qint64 PageCount = 0;

    // 0 comments read; 4 the file does not exist or cannot be opened; 65535 no Ogg page, no
    // comment packet, or a failure while reading.
    int LoadFromFile(const QString& path);
    int FindFrame(const QString& name) const;
    // Decodes the picture of a METADATA_BLOCK_PICTURE frame into data.
    bool GetPicture(int index, QByteArray& data, TOpusVorbisCoverArtInfo& info) const;
    // The first frame of that name as text (UTF-8 decoded), empty when none.
    QString FrameText(const QString& name) const;
};

// The shared reader of covers.
TOpusTag& GlobalOpusTag();

// The six texts of an Ogg Opus file's comments (the last comment of each name); false when the
// file holds no Opus comment packet.
bool ReadOpusFields(const QString& path, TStreamInfo& info);
// Writes Artist, Title, Album and Track: a changed field replaces every comment of its name, every
// other comment and the packet's padding stay. The header pages are laid out anew and the file
// rewritten safely; false leaves the file as it was.
bool WriteOpusFields(const QString& path, const TStreamInfo& info);

}  // namespace metadata
