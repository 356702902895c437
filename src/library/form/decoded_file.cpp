/*
 * Opens a file as a decode-only channel through the creation call the engine chooses, reads its
 * length, sample rate and size, and frees the channel before returning. DecodedFileTenths wraps it
 * for list entries: it expands a portable location and turns seconds into tenths.
 */
#include "library/form/decoded_file.h"

#include "engine/audio/audio.h"
#include "engine/stream_open.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/file_name.h"

DecodedFile ReadDecodedFile(const QString& path, const QString& audioExts, bool dtsLoaded, bool dsdAvailable)
{
    DecodedFile out;
    const QString ext = library::KindExt(path);
    // A missing kind extension, one that audioExts does not contain (case-insensitive), or a path
    // that is not a regular file returns the default result with opened false.
    if (ext.isEmpty() || !audioExts.contains(ext, Qt::CaseInsensitive) || !platform::IsRegularFile(path))
        return out;
    const std::uint32_t flags = audio::STREAM_DECODE | audio::UNICODE;
    const std::uint32_t channel
        = engine::CreateChannel(engine::ChooseCreateCall(false, engine::CreationExt(path), dtsLoaded, dsdAvailable),
                                platform::FileNameBytes(path), {flags, flags, flags});
    if (!channel)
        return out;
    out.opened = true;
    // The length is the channel's byte length converted to seconds.
    out.seconds = audio::ChannelBytes2Seconds(channel, audio::ChannelGetLength(channel, audio::POS_BYTE));
    audio::ChannelInfo info;
    if (audio::ChannelGetInfo(channel, &info))
        out.sampleRate = info.freq;
    out.size = platform::FileSizeOf(path);
    audio::ChannelFree(channel);
    return out;
}

double DecodedFileTenths(const QString& location, const QString& driveRoot, const QString& audioExts, bool dtsLoaded,
                         bool dsdAvailable)
{
    if (platform::IsAddress(location))
        return 0;
    const QString path = library::ExpandPortablePath(location, driveRoot);
    const double seconds = ReadDecodedFile(path, audioExts, dtsLoaded, dsdAvailable).seconds;
    // For example, 215.4 seconds gives 2154 tenths; a length that is not positive gives 0.
    return seconds > 0 ? seconds * 10 : 0;
}
