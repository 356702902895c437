#include "library/form/decoded_file.h"

#include "engine/audio/audio.h"
#include "engine/stream_open.h"
#include "library/track_rows.h"

#include <QFileInfo>

DecodedFile ReadDecodedFile(const QString& path, const QString& audioExts, bool dtsLoaded, bool dsdAvailable)
{
    DecodedFile out;
    const QString ext = library::KindExt(path);
    const QFileInfo fi(path);
    if (ext.isEmpty() || !audioExts.contains(ext, Qt::CaseInsensitive) || !fi.isFile())
        return out;
    const QByteArray p8 = path.toUtf8();
    const std::uint32_t flags = audio::STREAM_DECODE | audio::UNICODE;
    std::uint32_t channel = 0;
    switch (engine::ChooseCreateCall(false, engine::CreationExt(path), dtsLoaded, dsdAvailable)) {
    case engine::CreateCall::Music:
        channel = audio::MusicLoad(0, p8.constData(), 0, 0, flags, 0);
        break;
    case engine::CreateCall::Dts:
        channel = audio::DtsStreamCreateFile(0, p8.constData(), 0, 0, flags);
        break;
    case engine::CreateCall::DtsThenFile:
        channel = audio::DtsStreamCreateFile(0, p8.constData(), 0, 0, flags);
        if (!channel)
            channel = audio::StreamCreateFile(0, p8.constData(), 0, 0, flags);
        break;
    case engine::CreateCall::Dsd:
        channel = audio::DsdStreamCreateFile(0, p8.constData(), 0, 0, flags, 0);
        break;
    case engine::CreateCall::File:
        channel = audio::StreamCreateFile(0, p8.constData(), 0, 0, flags);
        break;
    case engine::CreateCall::Url:
    case engine::CreateCall::Nothing:
        break;
    }
    if (!channel)
        return out;
    out.opened = true;
    out.seconds = audio::ChannelBytes2Seconds(channel, audio::ChannelGetLength(channel, audio::POS_BYTE));
    audio::ChannelInfo info;
    if (audio::ChannelGetInfo(channel, &info))
        out.sampleRate = info.freq;
    out.size = fi.size();
    audio::ChannelFree(channel);
    return out;
}
