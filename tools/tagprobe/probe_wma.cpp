// tagprobe format "wma": the ASF attributes track information uses, and the first picture's place.
#include "metadata/wma_file.h"
#include "probe.h"

using namespace metadata;

namespace {

int ReadWma(const QString& file, QTextStream& out)
{
    TWMAFile wma;
    // The result of this read is not checked. Exists together with ReadWMATags decides, and either
    // failing returns 1 with nothing printed.
    wma.ReadFromFile(file);
    TTagsData tags;
    if (!wma.Exists || !ReadWMATags(file, tags))
        return 1;
    tagprobe::PrintCommon(out, tags.Author, tags.Title, tags.AlbumTitle, tags.TrackNumber, tags.Genre, tags.Year);
    tagprobe::PrintField(out, QStringLiteral("AlbumArtist"), tags.AlbumArtist);
    tagprobe::PrintField(out, QStringLiteral("Lyrics"), tags.Lyrics);
    tagprobe::PrintField(out, QStringLiteral("Duration"), QString::number(tags.Duration));
    // The picture lines appear only when the picture size is positive.
    if (wma.PictureSize > 0) {
        tagprobe::PrintField(out, QStringLiteral("PictureOffset"), QString::number(wma.PicturePosition));
        tagprobe::PrintField(out, QStringLiteral("PictureSize"), QString::number(wma.PictureSize));
    }
    return 0;
}

// Writing uses only ReadWMATags and WriteWMATags, not TWMAFile. It writes back every field that
// was read, overwriting only those given as options.
int WriteWma(const QString& file, const tagprobe::WriteArgs& a)
{
    TTagsData tags;
    if (!ReadWMATags(file, tags))
        return 1;
    if (a.hasArtist)
        tags.Author = a.artist;
    if (a.hasTitle)
        tags.Title = a.title;
    if (a.hasAlbum)
        tags.AlbumTitle = a.album;
    if (a.hasTrack)
        tags.TrackNumber = a.track;
    return WriteWMATags(file, tags) ? 0 : 1;
}

const bool registered = tagprobe::RegisterProbeFormat({"wma", &ReadWma, &WriteWma});

}  // namespace
