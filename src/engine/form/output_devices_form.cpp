// The capabilities of the audio library, the list of outputs and the choice of one; the JACK and
// ALSA pull callbacks.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "engine/capture_buffer.h"
#include "engine/format_addons.h"
#include "engine/output_devices.h"
#include "engine/stream_open.h"
#include "settings/form/options_form.h"

#include <atomic>
#include <future>

namespace engine_form {
extern std::atomic<bool> CaptureOn;
extern std::atomic<std::uint32_t> AlsaSource;
extern engine::CaptureBuffer Capture;
}  // namespace engine_form

namespace {

std::int64_t pullData(std::uint32_t source, void* buffer, std::uint32_t length)
{
    const audio::DWORD n = audio::ChannelGetData(source, buffer, length);
    return n == audio::DWORD(-1) ? -1 : std::int64_t(n);
}

QString masksOf(const char* family)
{
    QString masks;
    const audio::HPLUGIN h = audio::PluginLoad(family, 0);
    if (const audio::PluginInfo* info = h ? audio::PluginGetInfo(h) : nullptr)
        for (audio::DWORD i = 0; i < info->formatc; ++i)
            masks += QString::fromUtf8(info->formats[i].exts) + u';';
    return masks;
}

}  // namespace

struct TMainForm::OutputProbes {
    // Connecting a JACK client and reading the ALSA configuration take tens of milliseconds: asked
    // on workers from the window's creation on, so the answers are there when the list is built.
    std::shared_future<QString> jack;  // the JACK device's name, empty when no server answers
    std::shared_future<std::vector<engine::DeviceProbe::Dev>> alsa;
};

void TMainForm::StartOutputProbes()
{
    Probes = std::make_shared<OutputProbes>();
    Probes->jack = std::async(std::launch::async, [] {
        audio::JackDeviceInfo ji;
        return audio::JackGetDeviceInfo(0, &ji) ? QString::fromUtf8(ji.name ? ji.name : "") : QString();
    }).share();
    Probes->alsa = std::async(std::launch::async, [] {
        std::vector<engine::DeviceProbe::Dev> devices;
        audio::AlsaDeviceInfo ai;
        for (audio::DWORD j = 0; audio::AlsaGetDeviceInfo(j, &ai); ++j)
            devices.push_back({QString::fromUtf8(ai.name ? ai.name : (ai.id ? ai.id : "")), ai.flags});
        return devices;
    }).share();
}

void TMainForm::BuildOutputDevices()
{
    Step("BuildOutputDevices");
    if (!Form1)
        return;
    TForm1& o = *Form1;
    if (o.edBuffer.Tag == 0) {
        o.edBuffer.Tag = 600;
        o.edBuffer.setText(QStringLiteral("600"));
    }
    if (o.edPos.Tag == 0)
        o.edPos.Tag = 5;
    if (o.edVolume.Tag == 0)
        o.edVolume.Tag = 2;
    o.cmbDevice.setEnabled(true);
    o.cmbDevice.OnChange = [this](ComboBox*) { cmbDeviceSelect(); };
    o.cbExclusive.OnClick = [this](CheckBox*) { cbExclusiveClick(); };
    o.cbDSDNative.OnClick = [this](CheckBox*) { cbDSDNativeClick(); };
    engine::DeviceProbe probe;
    audio::DeviceInfo di;
    for (audio::DWORD i = 1; audio::GetDeviceInfo(i, &di); ++i)
        probe.sinks.push_back({QString::fromUtf8(di.name ? di.name : ""), di.flags});
    // the mixer is part of the library; JACK counts when a server answers, ALSA when it lists a device
    MixerAvailable = true;
    if (!Probes || !Probes->jack.valid() || !Probes->alsa.valid())
        StartOutputProbes();
    const QString jackName = Probes->jack.get();  // the stand-in has one JACK device: the server
    if (!jackName.isEmpty())
        probe.jack.push_back({jackName, 1});
    AsioLibLoaded = !probe.jack.empty();
    probe.alsa = Probes->alsa.get();
    WasapiLibLoaded = !probe.alsa.empty();
    const engine::OutputDeviceTable t = engine::BuildDeviceTable(probe, MixerAvailable, AsioLibLoaded, WasapiLibLoaded);
    o.cmbDevice.setItems(t.Items);
    OutputTypes = t.Types;
    OutputDevices = t.Devices;
    if (!t.Items.isEmpty())
        o.cmbDevice.setItemIndex(0);
    JackDeviceName = probe.jack.empty() ? QString() : probe.jack.front().name;
}

void TMainForm::LoadFormatAddons()
{
    Step("LoadFormatAddons");
    const QString decoderMasks = masksOf("ffmpeg");
    const QString have = u';' + decoderMasks.toLower();
    DtsLoaded = have.contains(QLatin1String(";*.dts;"));
    DsdAvailable = have.contains(QLatin1String(";*.dsf;")) || have.contains(QLatin1String(";*.dff;"));
    const engine::FormatScan scan = engine::ScanFormats(decoderMasks);
    PluginExts += scan.pluginExts;
    AddonExts += scan.addonExts;
    FormatBoxesEnabled = scan.enabledBoxes;
    Kinds.PluginExts = PluginExts;
}

void TMainForm::LoadMidiAndVideoAddons()
{
    Step("LoadMidiAndVideoAddons");
    // MIDI is a file kind of its own when FluidSynth and a SoundFont are there
    MidiLoaded = audio::PluginLoad("fluidsynth", 0) != 0 && !engine::FindSoundFont(AppDir + QStringLiteral("plugins/")).isEmpty();
    Kinds.MidiLoaded = MidiLoaded;
    DShowLoaded = DShowReady = false;  // no video add-on
    Kinds.DShowReady = false;
}

void TMainForm::OpenChosenOutputDevice()
{
    Step("OpenChosenOutputDevice");
    if (Form1 && Form1->cmbDevice.itemIndex() < 0 && !Form1->cmbDevice.Items.isEmpty())
        Form1->cmbDevice.setItemIndex(0);
    cmbDeviceSelect();
}

void TMainForm::cmbDeviceSelect()
{
    if (!Form1)
        return;
    TForm1& o = *Form1;
    const int sel = o.cmbDevice.itemIndex();
    if (o.OptionsActive && sel == o.cmbDevice.Tag)
        return;
    const bool wasOpen = StreamOpen;
    // the position heard now, not the last whole second the ticker showed
    int position = Position;
    if (wasOpen && SourceStream) {
        const double secs = audio::ChannelBytes2Seconds(SourceStream, audio::ChannelGetPosition(SourceStream, audio::POS_BYTE));
        if (secs >= 0)
            position = int(secs * 10) - CueTrackStart;
    }
    if (wasOpen) {
        FreePlayingChannel();
        StopVisualisation();
    }
    const int oldType = o.cmbDevice.Tag >= 0 && o.cmbDevice.Tag < int(OutputTypes.size()) ? OutputTypes[size_t(o.cmbDevice.Tag)] : 0;
    if (oldType == engine::otJack) {
        audio::JackFree();
        AsioReady = false;
    } else if (oldType == engine::otAlsa) {
        audio::AlsaFree();
        WasapiReady = false;
    }
    o.cmbDevice.Tag = sel;
    const int type = sel >= 0 && sel < int(OutputTypes.size()) ? OutputTypes[size_t(sel)] : engine::otPulse;
    const int device = sel >= 0 && sel < int(OutputDevices.size()) ? OutputDevices[size_t(sel)] : 0;
    o.cbExclusive.setEnabled(type == engine::otAlsa);
    if (type == engine::otPulse) {
        const int buffer = o.edBuffer.Tag > 0 ? o.edBuffer.Tag : 600;
        audio::SetConfig(audio::CONFIG_BUFFER, audio::DWORD(buffer));
        audio::SetConfig(audio::CONFIG_UPDATETHREADS, 1);
        audio::SetConfig(audio::CONFIG_UPDATEPERIOD, audio::DWORD(buffer / 5));
        audio::Free();
        MixerStream = 0;
        OutputInitFailed = false;
        if (!audio::Init(device, 44100, 0, nullptr, nullptr)) {
            // decoding goes on without sound; opens report the missing output
            OutputInitFailed = device != 0;
            audio::Init(0, 44100, 0, nullptr, nullptr);
        }
        audio::Info info;
        if (MixerAvailable && audio::GetInfo(&info)) {
            const audio::DWORD speakers = info.speakers < 2 ? 2 : (info.speakers > 8 ? 8 : info.speakers);
            MixerStream = audio::MixerStreamCreate(info.freq ? info.freq : 44100, speakers, 0x2100);
        }
        o.cbDSDNative.setVisible(false);
        o.cbExclusive.setVisible(false);
    } else {
        audio::SetConfig(audio::CONFIG_UPDATETHREADS, 0);
        audio::Free();
        audio::Init(0, 44100, 0, nullptr, nullptr);
        OutputInitFailed = false;
        if (type == engine::otJack) {
            AsioReady = audio::JackInit(device, 0);
            audio::JackDeviceInfo ji;
            if (audio::JackGetDeviceInfo(audio::DWORD(device), &ji))
                JackDeviceName = QString::fromUtf8(ji.name ? ji.name : "");
            const bool dsd = AsioReady && DsdAvailable && audio::JackSetDSD(1);
            o.cbDSDNative.setEnabled(dsd);
            o.cbDSDNative.Tag = dsd ? 1 : 0;
            if (dsd && !o.cbDSDNative.checked())
                audio::JackSetDSD(0);
            if (!dsd)
                o.cbDSDNative.setChecked(false);
            o.cbDSDNative.setVisible(true);
            o.cbExclusive.setVisible(false);
        } else {
            o.cbDSDNative.setVisible(false);
            o.cbExclusive.setVisible(true);
        }
        MixerStream = 0;
    }
    if (wasOpen)
        ReopenPlayingEntry(position);
    if (o.OptionsActive)
        SettingsChanged = true;
}

void TMainForm::ReopenPlayingEntry(int position)
{
    OpenStream();
    if (OpenError != 0) {
        ReportPlayError();
        return;
    }
    // marked open first: a seek while paused resumes through the play command, which must see the
    // open stream rather than start the entry a second time
    StreamOpen = true;
    SeekTo(position < 0 ? 0 : position);
}

void TMainForm::cbDSDNativeClick()
{
    if (!Form1)
        return;
    TForm1& o = *Form1;
    const bool wasOpen = StreamOpen;
    const int position = Position;
    if (wasOpen)
        FreePlayingChannel();
    audio::JackSetDSD(o.cbDSDNative.checked() ? 1 : 0);
    if (wasOpen)
        ReopenPlayingEntry(position);
    if (o.OptionsActive)
        SettingsChanged = true;
}

void TMainForm::cbExclusiveClick()
{
    if (!Form1)
        return;
    if (StreamOpen) {
        const int position = Position;
        FreePlayingChannel();
        StopVisualisation();
        if (MixerStream)
            audio::ChannelFree(MixerStream);
        MixerStream = 0;
        ReopenPlayingEntry(position);
    }
    if (Form1->OptionsActive)
        SettingsChanged = true;
}

void TMainForm::FreeMixerAndOutputs()
{
    Step("FreeMixerAndOutputs");
    const int type = Form1 && Form1->cmbDevice.Tag >= 0 && Form1->cmbDevice.Tag < int(OutputTypes.size())
                         ? OutputTypes[size_t(Form1->cmbDevice.Tag)] : 0;
    if (type == engine::otJack && AsioReady) {
        audio::JackStop();
        audio::JackFree();
        AsioReady = false;
    } else if (type == engine::otAlsa && WasapiReady) {
        audio::AlsaStop(1);
        audio::AlsaFree();
        WasapiReady = false;
    }
    engine_form::AlsaSource = 0;
    if (MixerStream)
        audio::ChannelFree(MixerStream);
    MixerStream = 0;
}

void TMainForm::UnloadEngineAddons()
{
    Step("UnloadEngineAddons");
    engine_form::Capture.Clear();
    if (MidiFont) {
        audio::MidiFontFree(MidiFont);
        MidiFont = 0;
    }
    audio::PluginFree(0);
}

std::uint32_t TMainForm::AsioProc(int, std::uint32_t, void* buffer, std::uint32_t length, void* user)
{
    return engine::PullAndCapture(pullData, std::uint32_t(reinterpret_cast<std::uintptr_t>(user)), buffer, length,
                                  engine_form::CaptureOn.load(std::memory_order_relaxed), engine_form::Capture);
}

std::uint32_t TMainForm::WasapiProc(void* buffer, std::uint32_t length, void*)
{
    const std::uint32_t source = engine_form::AlsaSource.load(std::memory_order_acquire);
    if (!source)
        return 0;
    return engine::PullAndCapture(pullData, source, buffer, length,
                                  engine_form::CaptureOn.load(std::memory_order_relaxed), engine_form::Capture);
}

std::uint32_t TMainForm::VisStreamData(std::int16_t* out, std::uint32_t samples)
{
    const int type = Form1 ? (Form1->cmbDevice.itemIndex() >= 0 && Form1->cmbDevice.itemIndex() < int(OutputTypes.size())
                                  ? OutputTypes[size_t(Form1->cmbDevice.itemIndex())] : 0)
                           : 0;
    std::vector<float> f(samples);
    std::uint32_t m = 0;
    if (type == engine::otPulse) {
        const audio::DWORD n = audio::ChannelGetData(MixerStream, f.data(), samples * 4);
        if (n == 0 || n == audio::DWORD(-1))
            return 0;
        m = samples;
        for (std::uint32_t i = n / 4; i < samples; ++i)
            f[i] = 0;
    } else {
        if (!engine_form::CaptureOn)
            return 0;
        m = engine_form::Capture.Read(f.data(), samples);
    }
    for (std::uint32_t i = 0; i < m; ++i)
        out[i] = engine::FloatToPcm16(f[i]);
    return m;
}
