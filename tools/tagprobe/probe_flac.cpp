// tagprobe format "flac": the FLAC metadata blocks, with the first picture's place in the file.
#include "metadata/flac_file.h"
#include "probe.h"

using namespace metadata;

namespace {

// Every call reloads the shared GlobalFLACfile object. A failed load returns 1 with nothing
// printed, while an invalid file still returns 0 with empty common fields.
int ReadFlac(const QString& file, QTextStream& out)
{
    TFLACfile& flac = GlobalFLACfile();
    if (!flac.ReadFromFile(file))
        return 1;
    const bool valid = flac.Valid();
    tagprobe::PrintCommon(out, valid ? flac.Artist : QString(), valid ? flac.Title : QString(),
                          valid ? flac.Album : QString(), valid ? flac.Track : QString(),
                          valid ? flac.Genre : QString(), valid ? flac.Date : QString());
    tagprobe::PrintField(out, QStringLiteral("Valid"), valid ? QStringLiteral("1") : QStringLiteral("0"));
    tagprobe::PrintField(out, QStringLiteral("Comment"), flac.Comment);
    tagprobe::PrintField(out, QStringLiteral("Vendor"), flac.Vendor);
    tagprobe::PrintField(out, QStringLiteral("Extras"), flac.Extras);
    tagprobe::PrintField(out, QStringLiteral("Blocks"), QString::number(flac.Blocks.size()));
    // Only the first picture is described, and no picture lines appear when there is none.
    if (!flac.Pictures.empty()) {
        tagprobe::PrintField(out, QStringLiteral("PictureOffset"), QString::number(flac.Pictures[0].DataPosition));
        tagprobe::PrintField(out, QStringLiteral("PictureSize"), QString::number(flac.Pictures[0].DataLength));
    }
    return 0;
}

// An unreadable or invalid file returns 1 without writing. Only the options given overwrite their
// fields in the loaded object.
int WriteFlac(const QString& file, const tagprobe::WriteArgs& a)
{
    TFLACfile& flac = GlobalFLACfile();
    if (!flac.ReadFromFile(file) || !flac.Valid())
        return 1;
    if (a.hasArtist)
        flac.Artist = a.artist;
    if (a.hasTitle)
        flac.Title = a.title;
    if (a.hasAlbum)
        flac.Album = a.album;
    if (a.hasTrack)
        flac.Track = a.track;
    // SaveToFile takes no path, so it writes to the file loaded just above.
    return flac.SaveToFile() ? 0 : 1;
}

const bool registered = tagprobe::RegisterProbeFormat({"flac", &ReadFlac, &WriteFlac});

}  // namespace
