// tagprobe ape: the APE tag at the end of a file.
#include "probe.h"

#include "metadata/ape_tag.h"

namespace {

using metadata::TAPETag;

int Read(const QString& file, QTextStream& out)
{
    TAPETag tag;
    const bool ok = tag.ReadFromFile(file);
    const auto v = [&tag](const char* name) { return QString::fromUtf8(tag.GetValue(name)); };
    tagprobe::PrintCommon(out, v("Artist"), v("Title"), v("Album"), v("Track"), v("Genre"), v("Year"));
    tagprobe::PrintField(out, QStringLiteral("Exists"), QString::number(int(tag.Exists)));
    tagprobe::PrintField(out, QStringLiteral("Version"), QString::number(tag.Version));
    static const char* const common[] = {"Artist", "Title", "Album", "Track", "Genre", "Year"};
    for (const metadata::RField& f : tag.Fields) {
        bool isCommon = false;
        for (const char* c : common)
            isCommon = isCommon || f.Name.compare(c, Qt::CaseInsensitive) == 0;
        if (isCommon)
            continue;
        // Binary items (item flags type 1) are shown by their size only.
        const QString value = ((f.Flags >> 1) & 3) == 1 ? QStringLiteral("<binary %1 bytes>").arg(f.Raw.size())
                                                         : QString::fromUtf8(f.Value);
        tagprobe::PrintField(out, QString::fromUtf8(f.Name), value);
    }
    return ok ? 0 : 1;
}

// As track information saves: the four items as UTF-8 (an empty text removes its item).
int Write(const QString& file, const tagprobe::WriteArgs& w)
{
    TAPETag tag;
    tag.ReadFromFile(file);
    if (w.hasArtist)
        tag.SetValue("Artist", w.artist.toUtf8());
    if (w.hasTitle)
        tag.SetValue("Title", w.title.toUtf8());
    if (w.hasAlbum)
        tag.SetValue("Album", w.album.toUtf8());
    if (w.hasTrack)
        tag.SetValue("Track", w.track.toUtf8());
    const bool saved = tag.SaveToFile(file);
    return tagprobe::SaveResult(saved, file, tag.LastError);
}

const bool registered = tagprobe::RegisterProbeFormat({"ape", &Read, &Write});

}  // namespace
