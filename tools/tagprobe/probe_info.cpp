// tagprobe info: track information as the player reads and writes it, whatever the format; ".m4a"
// through the audio library, as the player reads it.
#include "probe.h"

#include "engine/audio/audio.h"
#include "engine/tag_block.h"
#include "metadata/track_info.h"

namespace {

// The player without a window: nothing plays, locations are paths, messages go to stderr.
class ProbeHost : public metadata::TrackInfoHost {
public:
    QString ExpandLocation(const QString& location) override { return location; }
    bool Mp4TagBlock(const QString& path, QByteArray& block) override
    {
        static const bool ready = audio::Init(0, 44100, 0);  // the no-sound device: decoding streams only
        return ready && engine::Mp4TagBlock(path, block);
    }
    bool StreamIsOpen() override { return false; }
    int PlayingPosition() override { return 0; }
    void FreePlayingChannel() override {}
    void ReopenPlayingEntry(int) override {}
    void ShowInformation(const QString& text, const QString&) override
    {
        message = text;
        std::fprintf(stderr, "tagprobe: %s\n", qPrintable(text));
    }
    QString message;
};

int Read(const QString& file, QTextStream& out)
{
    ProbeHost host;
    metadata::TStreamInfo info;
    metadata::ReadTagInfo(host, file, info);
    tagprobe::PrintCommon(out, info.Artist, info.Title, info.Album, info.Track, info.Genre, info.Year);
    tagprobe::PrintField(out, QStringLiteral("Format"), metadata::GetFormatLabel(file));
    return 0;
}

// Options not given are written empty, as an edited name writes all four fields.
int Write(const QString& file, const tagprobe::WriteArgs& w)
{
    ProbeHost host;
    metadata::WriteTagInfo(host, file, {w.artist, w.title, w.album, w.track, QString(), QString()});
    return host.message.isEmpty() ? 0 : 1;
}

const bool registered = tagprobe::RegisterProbeFormat({"info", &Read, &Write});

}  // namespace
