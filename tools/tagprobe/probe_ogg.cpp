// tagprobe formats "ogg": the Vorbis comments as track information reads and writes them.
#include "metadata/ogg_vorbis.h"
#include "probe.h"

using namespace metadata;

namespace {

int ReadOgg(const QString& file, QTextStream& out)
{
    // The shared GlobalOggVorbis object is reloaded on every call, and a failed load returns 1
    // before anything is printed.
    TOggVorbis& ogg = GlobalOggVorbis();
    if (!ogg.ReadFromFile(file))
        return 1;
    const bool valid = ogg.Valid();
    // Track information takes the fields only from a file it reports valid.
    tagprobe::PrintCommon(out, valid ? ogg.Artist : QString(), valid ? ogg.Title : QString(),
                          valid ? ogg.Album : QString(), valid ? ogg.GetTrack() : QString(),
                          valid ? ogg.Genre : QString(), valid ? ogg.Date : QString());
    // Valid is printed either way, and an invalid file still returns 0.
    tagprobe::PrintField(out, QStringLiteral("Valid"), valid ? QStringLiteral("1") : QStringLiteral("0"));
    tagprobe::PrintField(out, QStringLiteral("Comment"), ogg.Comment);
    tagprobe::PrintField(out, QStringLiteral("Composer"), ogg.Composer);
    tagprobe::PrintField(out, QStringLiteral("Lyrics"), ogg.Lyrics);
    tagprobe::PrintField(out, QStringLiteral("Vendor"), ogg.Vendor);
    tagprobe::PrintField(out, QStringLiteral("Extras"), ogg.Extras);
    tagprobe::PrintField(out, QStringLiteral("SampleRate"), QString::number(ogg.SampleRate));
    // The duration is printed with three decimals.
    tagprobe::PrintField(out, QStringLiteral("Duration"), QString::number(ogg.Duration(), 'f', 3));
    return 0;
}

// An unreadable or invalid file returns 1 without saving. The fields not given keep what the file
// held.
int WriteOgg(const QString& file, const tagprobe::WriteArgs& a)
{
    TOggVorbis& ogg = GlobalOggVorbis();
    if (!ogg.ReadFromFile(file) || !ogg.Valid())
        return 1;
    if (a.hasArtist)
        ogg.Artist = a.artist;
    if (a.hasTitle)
        ogg.Title = a.title;
    if (a.hasAlbum)
        ogg.Album = a.album;
    // The track goes through SetTrack, while the other three fields are assigned directly.
    if (a.hasTrack)
        ogg.SetTrack(a.track);
    // The save goes back to the same path that was read.
    return ogg.SaveToFile(file) ? 0 : 1;
}

const bool registered = tagprobe::RegisterProbeFormat({"ogg", &ReadOgg, &WriteOgg});

}  // namespace
