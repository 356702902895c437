// The capabilities of the audio library, the table of outputs, the list of their devices and the
// choice of one; the pull callbacks of the outputs that go through the mixer.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "engine/audio/pcm16.h"
#include "engine/audio/video_mpv.h"
#include "engine/capture_buffer.h"
#include "engine/format_addons.h"
#include "engine/form/output_routes.h"
#include "engine/output_devices.h"
#include "engine/stream_open.h"
#include "settings/form/options_form.h"
#include "settings/options_logic.h"

#include <atomic>
#include <future>

namespace engine_form {
extern std::atomic<bool> CaptureOn;
extern std::atomic<std::uint32_t> AlsaSource;
extern engine::CaptureBuffer Capture;
}  // namespace engine_form

namespace engine_form {

const std::vector<const OutputRoute*>& OutputRoutes()
{
    static const std::vector<const OutputRoute*> table{&kPulseRoute, &kJackRoute, &kAlsaRoute};
    return table;
}

void ConfigureSinkBuffer(int bufferMs)
{
    audio::SetConfig(audio::CONFIG_BUFFER, audio::DWORD(bufferMs));
    audio::SetConfig(audio::CONFIG_UPDATEPERIOD, audio::DWORD(bufferMs / settings::kBufferUpdateDivisor));
}

const OutputRoute& RouteOf(int type)
{
    for (const OutputRoute* r : OutputRoutes())
        if (r->kind.type == type)
            return *r;
    return *OutputRoutes().front();
}

int ItemType(const TMainForm& f, int item)
{
    return item >= 0 && item < int(f.OutputTypes.size()) ? f.OutputTypes[size_t(item)] : engine::otPulse;
}

int OpenOutputType(const TMainForm& f)
{
    return ItemType(f, f.OpenOutputItem);
}

const OutputRoute& OpenRoute(const TMainForm& f) { return RouteOf(OpenOutputType(f)); }

int ItemDevice(const TMainForm& f, int item)
{
    return item >= 0 && item < int(f.OutputDevices.size()) ? f.OutputDevices[size_t(item)] : 0;
}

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
    // The answers of the outputs listed on workers, in the table's order (invalid for the others).
    std::vector<std::shared_future<std::vector<engine::OutputDev>>> devices;
};

void TMainForm::StartOutputProbes()
{
    Probes = std::make_shared<OutputProbes>();
    for (const engine_form::OutputRoute* r : engine_form::OutputRoutes())
        Probes->devices.push_back(r->probeOnWorker && !r->probeDefault ? std::async(std::launch::async, r->probe).share()
                                                   : std::shared_future<std::vector<engine::OutputDev>>());
}

void TMainForm::BuildOutputDevices()
{
    Step("BuildOutputDevices");
    if (!Form1)
        return;
    TForm1& o = *Form1;
    o.cmbDevice.setEnabled(true);
    o.cmbDevice.OnChange = [this](ComboBox*) { cmbDeviceSelect(); };
    o.cbExclusive.OnClick = [this](CheckBox*) { cbExclusiveClick(); };
    o.cbDSDNative.OnClick = [this](CheckBox*) { cbDSDNativeClick(); };
    // the mixer is part of the library; an output with a capability flag counts when it lists a device
    MixerAvailable = true;
    const std::vector<const engine_form::OutputRoute*>& routes = engine_form::OutputRoutes();
    if (!Probes || Probes->devices.size() != routes.size())
        StartOutputProbes();
    std::vector<engine::DeviceListing> listings;
    for (size_t i = 0; i < routes.size(); ++i) {
        const engine_form::OutputRoute& r = *routes[i];
        const bool defaultOnly = r.probeDefault && !AllOutputsListed;
        const std::shared_future<std::vector<engine::OutputDev>>& probed = Probes->devices[i];
        engine::DeviceListing l{&r.kind, defaultOnly ? r.probeDefault() : probed.valid() ? probed.get() : r.probe(), true};
        if (r.loaded)
            l.loaded = this->*r.loaded = !l.devices.empty();
        if (r.listed)
            r.listed(*this, l.devices);
        listings.push_back(std::move(l));
    }
    const engine::OutputDeviceTable t = engine::BuildDeviceTable(listings, MixerAvailable);
    o.cmbDevice.setItems(t.Items);
    OutputTypes = t.Types;
    OutputDevices = t.Devices;
    if (!t.Items.isEmpty())
        o.cmbDevice.setItemIndex(0);
}

void TMainForm::ListAllOutputs()
{
    if (AllOutputsListed || !Form1)
        return;
    AllOutputsListed = true;
    ComboBox& list = Form1->cmbDevice;
    const auto entry = [this](int item) { return std::pair(engine_form::ItemType(*this, item), engine_form::ItemDevice(*this, item)); };
    const int openItem = OpenOutputItem;
    const auto selected = entry(list.itemIndex()), open = entry(openItem);
    const bool anySelected = list.itemIndex() >= 0, anyOpen = openItem >= 0 && openItem < int(OutputTypes.size());
    BuildOutputDevices();
    const auto find = [this](std::pair<int, int> e) {
        for (size_t i = 0; i < OutputTypes.size() && i < OutputDevices.size(); ++i)
            if (OutputTypes[i] == e.first && OutputDevices[i] == e.second)
                return int(i);
        return -1;
    };
    if (anySelected)
        list.setItemIndex(find(selected));
    if (anyOpen)
        OpenOutputItem = find(open);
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
    // the built-in decoders always read these; no optional library decides them
    FormatBoxesEnabled << QStringLiteral("cbOgg") << QStringLiteral("cbMod") << QStringLiteral("cbCue");
    Kinds.PluginExts = PluginExts;
}

void TMainForm::LoadMidiAndVideoAddons()
{
    Step("LoadMidiAndVideoAddons");
    // MIDI is a file kind of its own when FluidSynth and a SoundFont are there
    MidiLoaded = audio::PluginLoad("fluidsynth", 0) != 0 && !engine::FindSoundFont(AppDir + QStringLiteral("plugins/")).isEmpty();
    Kinds.MidiLoaded = MidiLoaded;
    if (MidiLoaded)
        FormatBoxesEnabled << QStringLiteral("cbMidi");
    // the library is opened with the first video: its presence is enough here
    DShowLoaded = DShowReady = audio::VideoInit();
    Kinds.DShowReady = DShowReady;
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
    if (o.OptionsActive && sel == OpenOutputItem)
        return;
    if (o.OptionsActive)
        UnavailableOutput.reset();  // the user's choice replaces the one kept from the settings
    const bool wasOpen = StreamOpen;
    // the position heard now, not the last whole second the ticker showed
    int position = Position;
    if (wasOpen && SourceStream) {
        const double secs = audio::ChannelBytes2Seconds(SourceStream, audio::ChannelGetPosition(SourceStream, audio::POS_BYTE));
        if (secs >= 0)
            position = TrackPositionAt(secs);
    }
    if (wasOpen) {
        FreePlayingChannel();
        StopVisualisation();
    }
    // a running effect stops with the mixer but keeps its mark: the next open starts it again
    if ((o.cbVST.enabled() || o.cbWadsp.enabled()) && o.OptionsActive && o.AnyPluginRunning())
        o.btnStopClick(nullptr);
    const engine_form::OutputRoute& old = engine_form::OpenRoute(*this);
    if (old.free) {
        old.free();
        this->*old.ready = false;
    }
    OpenOutputItem = sel;
    FreeVisStream();
    const engine_form::OutputRoute& route = engine_form::RouteOf(engine_form::ItemType(*this, sel));
    // shown for the output, usable only on a device that can be opened for exclusive use; a stored
    // tick stays for the next such device
    o.cbExclusive.setEnabled(route.exclusive
                             && (!route.exclusiveOn || route.exclusiveOn(engine_form::ItemDevice(*this, sel))));
    o.cbDSDNative.setVisible(false);
    o.cbExclusive.setVisible(route.exclusive);
    if (route.kind.viaMixer) {
        // the library keeps no sink of its own: the output pulls from the mixer
        audio::SetConfig(audio::CONFIG_UPDATETHREADS, 0);
        audio::Free();
        audio::Init(0, 44100, 0, nullptr, nullptr);
        OutputInitFailed = false;
    }
    if (route.select)
        route.select(*this, engine_form::ItemDevice(*this, sel));
    // exactly one of the mode boxes shows: the placeholder where the output has no mode
    o.cbTmp.setVisible(!o.cbExclusive.visible() && !o.cbDSDNative.visible());
    if (route.kind.viaMixer)
        MixerStream = 0;
    if (wasOpen)
        ReopenPlayingEntry(position);
    if (o.OptionsActive)
        SettingsChanged = true;
}

void TMainForm::ReopenPlayingEntry(int position)
{
    Connecting = IsUrl;
    const bool atStart = !UiReady;
    OpenStream([this, position, atStart] {
        Connecting = false;
        if (OpenError != engine::oeNone) {
            ReportPlayError(atStart);
            return;
        }
        // marked open first: a seek while paused resumes through the play command, which must see the
        // open stream rather than start the entry a second time
        StreamOpen = true;
        SeekTo(position < 0 ? 0 : position);
    });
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
        FreeVisStream();
        // a running effect stops with the output but keeps its mark: the reopen starts it again
        if (Form1->OptionsActive && Form1->AnyPluginRunning())
            Form1->btnStopClick(nullptr);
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
    const engine_form::OutputRoute& route = engine_form::OpenRoute(*this);
    if (route.free && this->*route.ready) {
        route.stop();
        route.free();
        this->*route.ready = false;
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
    if (DShowReady)
        audio::VideoFree();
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
    const bool captured = Form1 && engine_form::RouteOf(engine_form::ItemType(*this, Form1->cmbDevice.itemIndex())).kind.viaMixer;
    std::vector<float> f(samples);
    std::uint32_t m = 0;
    if (!captured) {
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
    audio::FloatToS16(f.data(), out, m);
    return m;
}
