// tagprobe id3v2: the text fields of the ID3v2 tag at the start of a file.
#include "probe.h"

#include "metadata/id3v2_tag.h"
#include "metadata/tag_access.h"

#include <cstdio>

namespace {

using metadata::TID3v2;

int Read(const QString& file, QTextStream& out)
{
    TID3v2 tag;
    const bool ok = tag.ReadFromFile(file);
    tagprobe::PrintCommon(out, tag.Artist, tag.Title, tag.Album, tag.TrackString, tag.Genre, tag.Year);
    const std::pair<const char*, const QString*> more[] = {
        {"Comment", &tag.Comment},     {"Composer", &tag.Composer}, {"Encoder", &tag.Encoder},
        {"Copyright", &tag.Copyright}, {"Language", &tag.Language}, {"Link", &tag.Link},
        {"OriginalArtist", &tag.OriginalArtist}, {"Lyrics", &tag.Lyrics}, {"SizeText", &tag.SizeText}};
    tagprobe::PrintField(out, QStringLiteral("Exists"), QString::number(int(tag.Exists)));
    tagprobe::PrintField(out, QStringLiteral("Version"), QString::number(tag.VersionID));
    for (const auto& [name, value] : more)
        tagprobe::PrintField(out, QString::fromLatin1(name), *value);
    return ok ? 0 : 1;
}

// As track information saves: an existing tag gets the four texts; no tag is created where none was.
int Write(const QString& file, const tagprobe::WriteArgs& w)
{
    TID3v2 tag;
    if (!tag.ReadFromFile(file))
        return tagprobe::SaveResult(false, file, metadata::SystemErrorText());
    if (!tag.Exists) {
        std::fputs("tagprobe: no ID3v2 tag to update\n", stderr);
        return 0;
    }
    if (w.hasArtist)
        tag.SetArtist(w.artist);
    if (w.hasTitle)
        tag.SetTitle(w.title);
    if (w.hasAlbum)
        tag.SetAlbum(w.album);
    if (w.hasTrack)
        tag.SetTrack(w.track);
    const bool saved = tag.SaveToFile(file);
    return tagprobe::SaveResult(saved, file, tag.LastError);
}

const bool registered = tagprobe::RegisterProbeFormat({"id3v2", &Read, &Write});

}  // namespace
