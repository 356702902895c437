// tagprobe id3v1: the ID3v1 block with its Lyrics3 v2.00 block.
#include "probe.h"

#include "metadata/id3v1_tag.h"
#include "platform/codepage.h"

namespace {

using metadata::TID3v1;

int Read(const QString& file, QTextStream& out)
{
    TID3v1 tag;
    const bool ok = tag.ReadFromFile(file);
    // one decoding for the whole tag
    const std::vector<QString> t = metadata::DecodeTagTexts(
        {tag.GetArtist(), tag.GetTitle(), tag.GetAlbum(), tag.Year, tag.GetComment(), tag.Author, tag.Lyrics, tag.Image});
    tagprobe::PrintCommon(out, t[0], t[1], t[2], tag.GetTrack(), tag.GetGenre(), t[3]);
    tagprobe::PrintField(out, QStringLiteral("Exists"), QString::number(int(tag.Exists)));
    tagprobe::PrintField(out, QStringLiteral("Version"), QString::number(tag.VersionID));
    tagprobe::PrintField(out, QStringLiteral("Comment"), t[4]);
    tagprobe::PrintField(out, QStringLiteral("Lyrics3"), QString::number(int(tag.Lyrics3Exists)));
    tagprobe::PrintField(out, QStringLiteral("Author"), t[5]);
    tagprobe::PrintField(out, QStringLiteral("Lyrics"), t[6]);
    tagprobe::PrintField(out, QStringLiteral("Image"), t[7]);
    return ok ? 0 : 1;
}

// As track information saves: texts in the legacy code page, the track cut before a "/" that is
// not its first character and kept to its low eight bits.
int Write(const QString& file, const tagprobe::WriteArgs& w)
{
    TID3v1 tag;
    tag.ReadFromFile(file);
    if (w.hasTitle)
        tag.SetTitle(platform::EncodeAnsi(w.title));
    if (w.hasArtist)
        tag.SetArtist(platform::EncodeAnsi(w.artist));
    if (w.hasAlbum)
        tag.SetAlbum(platform::EncodeAnsi(w.album));
    if (w.hasTrack) {
        QString t = w.track;
        if (const qsizetype slash = t.indexOf(u'/'); slash > 0)
            t = t.left(slash);
        bool ok = false;
        const int n = t.toInt(&ok);
        tag.SetTrack(quint8(ok ? n : 0));
    }
    const bool saved = tag.SaveToFile(file);
    return tagprobe::SaveResult(saved, file, tag.LastError);
}

const bool registered = tagprobe::RegisterProbeFormat({"id3v1", &Read, &Write});

}  // namespace
