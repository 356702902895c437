// JACK in the role of ASIO: the server is the one device. The channel plays through a mixer of the
// server's rate and channels, which AsioProc pulls from the process callback.
#include "engine/form/output_routes.h"

#include "engine/stream_open.h"
#include "settings/form/options_form.h"

#include <cmath>

namespace engine_form {
namespace {

std::vector<engine::OutputDev> probe()
{
    audio::JackDeviceInfo ji;
    // Only server 0 is asked; a missing or empty name gives an empty list, so no device is
    // offered.
    if (!audio::JackGetDeviceInfo(0, &ji) || !ji.name || !*ji.name)
        return {};
    return {{QString::fromUtf8(ji.name), engine::dfEnabled}};
}

void listed(TMainForm& f, const std::vector<engine::OutputDev>& devices)
{
    // The name stays empty when nothing was found; open passes it to JackChannelCount.
    f.JackDeviceName = devices.empty() ? QString() : devices.front().name;
}

void select(TMainForm& f, int device)
{
    TForm1& o = *Form1;
    // Native DSD is offered only when the server started, DSD is available and the server accepts
    // DSD mode. When DSD is offered but not chosen, it is switched back off; when it is not
    // offered, the box is unchecked. The box is shown in either case.
    f.AsioReady = audio::JackInit(device, 0);
    audio::JackDeviceInfo ji;
    if (audio::JackGetDeviceInfo(audio::DWORD(device), &ji))
        f.JackDeviceName = QString::fromUtf8(ji.name ? ji.name : "");
    const bool dsd = f.AsioReady && f.DsdAvailable && audio::JackSetDSD(1);
    o.cbDSDNative.setEnabled(dsd);
    o.SetDsdNativeOffered(dsd);
    if (dsd && !o.cbDSDNative.checked())
        audio::JackSetDSD(0);
    if (!dsd)
        o.cbDSDNative.setChecked(false);
    o.cbDSDNative.setVisible(true);
}

int open(TMainForm& f, std::uint32_t channel, const audio::ChannelInfo& info, bool effects)
{
    // Without a started server nothing is set up.
    if (!f.AsioReady)
        return engine::oeJackStart;
    audio::JackInfo ji;
    audio::JackGetInfo(&ji);
    // The buffer is derived from the option's milliseconds and the server's preferred, minimum,
    // maximum and granularity.
    f.AsioBufferLength = engine::JackBufferLength(f.Options.bufferMs, ji.bufpref, ji.bufmin, ji.bufmax, ji.bufgran);
    int n = engine::JackChannelCount(int(ji.outputs), int(info.chans), f.JackDeviceName);
    // A count below 1 falls back to stereo.
    if (n < 1)
        n = 2;
    // With effects, an existing mixer is reused, or a stereo one is made at the server's rate.
    // Without effects, the server is asked for the channel's rate and the mixer is rebuilt with n
    // channels.
    if (effects) {
        if (!f.MixerStream)
            f.MixerStream = audio::MixerStreamCreate(audio::DWORD(std::trunc(audio::JackGetRate())), 2, engine::kOutputMixerFlags);
    } else {
        audio::JackSetRate(info.freq);  // a server with a fixed rate keeps its own; the mixer resamples
        if (f.MixerStream)
            audio::ChannelFree(f.MixerStream);
        f.MixerStream = audio::MixerStreamCreate(audio::DWORD(std::trunc(audio::JackGetRate())), audio::DWORD(n),
                                                 engine::kOutputMixerFlags);
    }
    audio::MixerStreamAddChannel(f.MixerStream, channel, engine::kAddToMixerFlags);
    // Only output 0 gets the callback, with the mixer handle as its user value; outputs 1 to n-1
    // are joined to it so one callback fills all of them (with n = 2, output 1 is joined).
    audio::JackChannelEnable(0, 0, &TMainForm::AsioProc, reinterpret_cast<void*>(std::uintptr_t(f.MixerStream)));
    for (int i = 1; i < n; ++i)
        audio::JackChannelJoin(0, audio::DWORD(i), 0);
    audio::JackChannelSetFormat(0, 0, audio::JACK_FORMAT_FLOAT);
    return audio::JackStart(f.AsioBufferLength, 0) ? 0 : 4;
}

void stopOutput() { audio::JackStop(); }
void freeOutput() { audio::JackFree(); }

}  // namespace

const OutputRoute kJackRoute{
    {engine::otJack, "JACK - ", 0, true, 0, 0},
    true, false, false, probe, &TMainForm::AsioLibLoaded, &TMainForm::AsioReady, listed, select, open, stopOutput, freeOutput,
    [] { audio::JackChannelPause(0, 0); },
    [] { audio::JackChannelReset(0, 0, audio::JACK_RESET_PAUSE); },
};

}  // namespace engine_form
