// ALSA playback devices in the role of WASAPI. The channel plays through a mixer of the device's
// rate and channels, which WasapiProc pulls from the output's writer thread.
#include "engine/form/output_routes.h"

#include "engine/stream_open.h"
#include "settings/form/options_form.h"

#include <atomic>

namespace engine_form {
// Cleared before each device init and set to the mixer only after the channel has been added to
// it, so any reader in between finds no source.
extern std::atomic<std::uint32_t> AlsaSource;

namespace {

// Labels a device by its name, falling back to its id and then to an empty string, and passes the
// library's flags through unchanged.
engine::OutputDev listed(const audio::AlsaDeviceInfo& ai)
{
    return {QString::fromUtf8(ai.name ? ai.name : (ai.id ? ai.id : "")), ai.flags};
}

std::vector<engine::OutputDev> probe()
{
    std::vector<engine::OutputDev> devices;
    audio::AlsaDeviceInfo ai;
    // Counts up from index 0 until the library reports no device, so a list position is the device
    // number that exclusiveOn and failure take.
    for (audio::DWORD j = 0; audio::AlsaGetDeviceInfo(j, &ai); ++j)
        devices.push_back(listed(ai));
    return devices;
}

std::vector<engine::OutputDev> probeDefault()
{
    audio::AlsaDeviceInfo ai;
    if (!audio::AlsaGetDefaultDeviceInfo(&ai))
        return {};
    return {listed(ai)};
}

bool exclusiveOn(int device)
{
    audio::AlsaDeviceInfo ai;
    // An index the library does not know gives false, the same as a device without the exclusive
    // flag.
    return audio::AlsaGetDeviceInfo(audio::DWORD(device), &ai) && (ai.flags & audio::DEVICE_EXCLUSIVE);
}

// The device's name and the library's reason, for the message of a failed open.
QString failure(int device)
{
    audio::AlsaDeviceInfo ai;
    const QString reason = QString::fromUtf8(audio::AlsaGetErrorText());
    // With no device at that index, the message is the library's reason alone.
    if (!audio::AlsaGetDeviceInfo(audio::DWORD(device), &ai))
        return reason;
    return QStringLiteral("%1 (%2): %3").arg(QString::fromUtf8(ai.name), QString::fromUtf8(ai.id), reason);
}

int open(TMainForm& f, std::uint32_t channel, const audio::ChannelInfo& info, bool effects)
{
    TForm1& o = *Form1;
    f.OpenErrorDetail.clear();
    // a stored choice the device cannot take (it is a plug-in, not hardware) plays shared
    const engine::AlsaSetup a
        = engine::AlsaBuffer(f.Options.bufferMs, o.cbExclusive.checked() && o.cbExclusive.enabled());
    const int device = ItemDevice(f, o.cmbDevice.itemIndex());
    // Frees a running output first, then opens the device and rebuilds the mixer at the rate and
    // channel count the device actually took; a count of 0 falls back to stereo.
    auto init = [&](audio::DWORD rate) {
        if (f.WasapiReady)
            audio::AlsaFree();
        AlsaSource = 0;
        f.WasapiReady = audio::AlsaInit(device, rate, 0, a.flags, a.buffer, a.period, &TMainForm::WasapiProc, nullptr);
        if (f.WasapiReady) {
            audio::AlsaInfo ai;
            audio::AlsaGetInfo(&ai);
            if (f.MixerStream)
                audio::ChannelFree(f.MixerStream);
            f.MixerStream = audio::MixerStreamCreate(ai.freq, ai.chans ? ai.chans : 2, engine::kOutputMixerFlags);
        }
    };
    // Without effects, the device is reopened at the channel's own rate on every open. With
    // effects, it opens once at rate 0 and is then kept as long as its mixer exists, so readiness
    // comes from that earlier open.
    if (!effects)
        init(info.freq);
    else if (!f.MixerStream)
        init(0);
    if (!f.WasapiReady) {
        f.OpenErrorDetail = failure(device);
        return engine::oeAlsaInit;
    }
    audio::MixerStreamAddChannel(f.MixerStream, channel, engine::kAddToMixerFlags);
    // Published only once the mixer holds the channel.
    AlsaSource = f.MixerStream;
    return audio::AlsaStart() ? engine::oeNone : engine::oeAlsaStart;
}

void stopOutput() { audio::AlsaStop(1); }
void freeOutput() { audio::AlsaFree(); }

}  // namespace

// stopOutput fills two slots; pause stops with 0, where stopOutput passes 1, and resume restarts.
const OutputRoute kAlsaRoute{
    {engine::otAlsa, "ALSA - ", 0, true, engine::dfEnabled, engine::dfInput},
    true,
    true,
    true,
    probe,
    &TMainForm::WasapiLibLoaded,
    &TMainForm::WasapiReady,
    nullptr,
    nullptr,
    open,
    stopOutput,
    freeOutput,
    [] { audio::AlsaStop(0); },
    [] { audio::AlsaStart(); },
    stopOutput,
    probeDefault,
    exclusiveOn,
};

}  // namespace engine_form
