// PulseAudio sinks: the library's own devices. A channel plays straight to the sink, or through the
// mixer when effects or a video's sound share it.
#include "engine/form/output_routes.h"

#include "engine/form/early_sound.h"
#include "engine/stream_open.h"
#include "settings/form/options_form.h"

namespace engine_form {
namespace {

std::vector<engine::OutputDev> probe()
{
    std::vector<engine::OutputDev> sinks;
    audio::DeviceInfo di;
    for (audio::DWORD i = 1; audio::GetDeviceInfo(i, &di); ++i)
        sinks.push_back({QString::fromUtf8(di.name ? di.name : ""), di.flags});
    return sinks;
}

void select(TMainForm& f, int device)
{
    const int buffer = f.Options.bufferMs;
    ConfigureSinkBuffer(buffer);
    audio::SetConfig(audio::CONFIG_UPDATETHREADS, 1);
    // the engine the command-line file started on is kept when it is this output
    const bool early = KeepEarlyEngine(device, buffer);
    if (!early)
        audio::Free();
    f.MixerStream = 0;
    f.OutputInitFailed = false;
    if (!early && !audio::Init(device, 44100, 0, nullptr, nullptr)) {
        // decoding goes on without sound; opens report the missing output
        f.OutputInitFailed = device != 0;
        audio::Init(0, 44100, 0, nullptr, nullptr);
    }
    audio::Info info;
    if (f.MixerAvailable && audio::GetInfo(&info)) {
        const audio::DWORD speakers = info.speakers < 2 ? 2 : (info.speakers > 8 ? 8 : info.speakers);
        f.MixerStream = audio::MixerStreamCreate(info.freq ? info.freq : 44100, speakers, audio::SAMPLE_FLOAT | audio::MIXER_POSEX);
    }
}

int open(TMainForm& f, std::uint32_t channel, const audio::ChannelInfo&, bool effects)
{
    if (f.OutputInitFailed)
        return engine::oePlayFailed;  // the chosen sink is not there: say so rather than play unheard
    if (effects || (f.MixerAvailable && f.DShowChannel)) {
        audio::MixerStreamAddChannel(f.MixerStream, channel, engine::kAddToMixerFlags);
        return audio::ChannelPlay(f.MixerStream, 0) ? engine::oeNone : engine::oePlayFailed;
    }
    return audio::ChannelPlay(channel, 0) ? engine::oeNone : engine::oePlayFailed;
}

}  // namespace

const OutputRoute kPulseRoute{
    {engine::otPulse, "", 1, false, engine::dfEnabled, 0},
    false, true, false, probe, nullptr, nullptr, nullptr, select, open, nullptr, nullptr,
};

}  // namespace engine_form
