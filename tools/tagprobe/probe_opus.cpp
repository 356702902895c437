// tagprobe format "opus": the comment packet of Ogg Opus (and Ogg Vorbis) files and its picture.
#include "metadata/opus_tag.h"
#include "probe.h"

#include <QCryptographicHash>

using namespace metadata;

namespace {

int ReadOpus(const QString& file, QTextStream& out)
{
    TOpusTag& tag = GlobalOpusTag();
    if (tag.LoadFromFile(file) != 0)
        return 1;
    tagprobe::PrintCommon(out, tag.FrameText(QStringLiteral("ARTIST")), tag.FrameText(QStringLiteral("TITLE")),
                          tag.FrameText(QStringLiteral("ALBUM")), tag.FrameText(QStringLiteral("TRACKNUMBER")),
                          tag.FrameText(QStringLiteral("GENRE")), tag.FrameText(QStringLiteral("DATE")));
    tagprobe::PrintField(out, QStringLiteral("Comments"), QString::number(tag.Frames.size()));
    const int index = tag.FindFrame(QStringLiteral("METADATA_BLOCK_PICTURE"));
    QByteArray picture;
    TOpusVorbisCoverArtInfo info;
    if (index >= 0 && tag.GetPicture(index, picture, info)) {
        // The picture is Base64 inside a comment: it has no offset of its own in the file.
        tagprobe::PrintField(out, QStringLiteral("PictureSize"), QString::number(picture.size()));
        tagprobe::PrintField(out, QStringLiteral("PictureSha1"),
                             QString::fromLatin1(QCryptographicHash::hash(picture, QCryptographicHash::Sha1).toHex()));
    }
    return 0;
}

const bool registered = tagprobe::RegisterProbeFormat({"opus", &ReadOpus, nullptr});

}  // namespace
