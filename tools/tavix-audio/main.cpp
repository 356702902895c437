// tavix-audio: exercises the audio stand-in from tests and benchmarks.
//   formats | devices | decode FILE -o OUT.wav [--fx PLUGIN[#URI|:MODULE] --param i=v,...] | length FILE
//   fft FILE [--at SECONDS]
//   tone HZ MS -o OUT.wav
//   play FILE|URL [--device N | --jack | --alsa N] [--seconds S] [--eq] [--fft-rate R] [--volume V]
//        [--script "T:pause,T:resume,T:seek=S,T:volume=V,T:eq=DB"] [--exclusive] [--timeout MS] [--playlist 0|1]
#include "engine/audio/audio.h"
#include "engine/audio/effect_hosts.h"
#include "engine/audio/internal.h"
#include "../tool_args.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace audio;

namespace {

// Prints the synopsis and returns exit code 2, so callers can tell bad arguments apart from a
// failed audio call, which exits with 1.
int Usage()
{
    std::fprintf(stderr,
                 "usage: tavix-audio formats | devices | decode FILE -o OUT.wav [--fx PLUGIN --param i=v,...]\n"
                 "       length FILE | fft FILE [--at S]\n"
                 "       tone HZ MS -o OUT.wav | play FILE|URL [--device N|--jack|--alsa N] [--seconds S] [--eq]\n"
                 "       [--fft-rate R] [--volume V] [--script T:cmd,...]\n");
    return 2;
}

int Error(const char* what)
{
    // Reports the engine's error code for the last failing call, so this must run straight after
    // that call and before any other engine call.
    std::fprintf(stderr, "tavix-audio: %s failed (error %d)\n", what, ErrorGetCode());
    return 1;
}

// Matches the text after the last dot against the tracker extensions, ignoring case: "Song.MOD"
// gives ".mod" and matches, and a path with no dot is never a module.
bool IsModule(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* e : {".mo3", ".it", ".xm", ".s3m", ".mtm", ".mod", ".umx"})
        if (ext == e)
            return true;
    return false;
}

// A scheme and "://", as the player tells addresses from files. The tool leaves Qt out so that
// its start-up measures the audio engine's own.
bool IsAddress(const std::string& loc)
{
    const size_t colon = loc.find("://");
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(loc[0])))
        return false;
    return std::all_of(loc.begin() + 1, loc.begin() + long(colon),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '.' || c == '-'; });
}

// Opens as the player does: addresses, tracker modules, then every other file.
DWORD Open(const std::string& loc, DWORD flags)
{
    if (IsAddress(loc))
        return StreamCreateURL(loc.c_str(), 0, flags | UNICODE, nullptr, nullptr);
    if (IsModule(loc))
        return MusicLoad(false, loc.c_str(), 0, 0, flags | UNICODE | MUSIC_POSRESET | MUSIC_RAMPS, 0);
    return StreamCreateFile(false, loc.c_str(), 0, 0, flags | UNICODE);
}

// Returns the word after the first match of name, or nullptr; the bound i + 1 < argc means a name
// given as the last word has no value and counts as absent. argv[0] and the command word are
// scanned too.
const char* Arg(int argc, char** argv, const char* name)
{
    for (int i = 0; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}
// Unlike Arg, this checks every word, the last included, since a flag takes no value.
bool Flag(int argc, char** argv, const char* name)
{
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

void UseMidiFont()
{
    // Tries the two font paths in order and installs the first that loads; if neither loads, no
    // font is set and MIDI files open without one.
    for (const char* f : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
        if (HSOUNDFONT font = MidiFontInit(f, UNICODE)) {
            MidiFont mf{font, -1, 0};
            MidiStreamSetFonts(0, &mf, 1);
            return;
        }
}

int Formats()
{
    // A plugin that fails to load gives no info, and the info && test in the loop then skips it
    // rather than dereferencing null.
    for (const char* name : {"ffmpeg", "openmpt", "fluidsynth"}) {
        const HPLUGIN p = PluginLoad(name, 0);
        const PluginInfo* info = PluginGetInfo(p);
        for (DWORD i = 0; info && i < info->formatc; ++i)
            std::printf("%s\t%s\n", info->formats[i].exts, info->formats[i].name);
    }
    return 0;
}

int Devices()
{
    DeviceInfo d;
    // Each list is walked from index 0 until the info call returns false, so numbering matches
    // what --device, --alsa and the JACK outputs expect.
    for (DWORD i = 0; GetDeviceInfo(i, &d); ++i)
        std::printf("output %u\t%s\t%s%s\n", i, d.name, d.driver, d.flags & DEVICE_DEFAULT ? "\t(default)" : "");
    JackDeviceInfo j;
    for (DWORD i = 0; JackGetDeviceInfo(i, &j); ++i)
        std::printf("jack %u\t%s\n", i, j.name);
    AlsaDeviceInfo a;
    for (DWORD i = 0; AlsaGetDeviceInfo(i, &a); ++i)
        std::printf("alsa %u\t%s\t%s\n", i, a.id, a.name);
    return 0;
}

// An effect on the channel: an LV2 bundle (".lv2", with "#" and a URI) or a LADSPA library with
// ":" and the module number; params "i=v,j=w" set its controls.
bool AttachEffect(DWORD h, const std::string& plugin, const char* params)
{
    // The last colon splits a LADSPA spec: "lib.so:2" loads "lib.so" and starts module 2. A ".lv2"
    // anywhere in the name takes the LV2 branch first, even if a colon is present.
    const size_t colon = plugin.rfind(':');
    HDSP fx = 0;
    if (plugin.find(".lv2") != std::string::npos) {
        fx = VstChannelSetDSP(h, plugin.c_str(), VST_KEEP_CHANS, 0);
    } else if (colon != std::string::npos) {
        const HWADSP lib = WadspLoad(plugin.substr(0, colon).c_str(), 0, 0, 0, 0, nullptr);
        if (lib && WadspStart(lib, std::atoi(plugin.c_str() + colon + 1), 0))
            fx = WadspChannelSetDSP(lib, h, 1);
    }
    if (!fx)
        return false;
    // Parses "3=0.5,7=1" as control 3 set to 0.5, then control 7 set to 1; atoi reads the index
    // from the start of each item, and an item with no "=" or a rejected value stops with false.
    for (const char* p = params; p && *p;) {
        const int index = std::atoi(p);
        const char* eq = std::strchr(p, '=');
        if (!eq || !VstSetParam(fx, index, float(std::atof(eq + 1))))
            return false;
        p = std::strchr(eq, ',');
        p = p ? p + 1 : nullptr;
    }
    return true;
}

int Decode(const std::string& in, const char* out, const char* fx, const char* params)
{
    if (!out)
        return Usage();
    UseMidiFont();
    const DWORD h = Open(in, STREAM_DECODE | SAMPLE_FLOAT);
    if (!h)
        return Error("open");
    if (fx && !AttachEffect(h, fx, params))
        return Error("effect");
    ChannelInfo info;
    ChannelGetInfo(h, &info);
    detail::WavWriter wav;
    if (!wav.Open(out, int(info.freq), int(info.chans), true))
        return Error("writing the output");
    // 16384 frames of interleaved floats; the byte size passed below is buf.size() * 4 because the
    // stream was opened with SAMPLE_FLOAT.
    std::vector<float> buf(16384 * info.chans);
    for (;;) {
        // ChannelGetData returns a byte count, which is what wav.Write takes here; both 0 and
        // DWORD(-1) end the loop, so a read error truncates the output instead of failing.
        const DWORD n = ChannelGetData(h, buf.data(), DWORD(buf.size() * 4));
        if (n == DWORD(-1) || n == 0)
            break;
        wav.Write(buf.data(), n);
    }
    wav.Close();
    ChannelFree(h);
    return 0;
}

int Length(const std::string& in)
{
    UseMidiFont();
    const DWORD h = Open(in, STREAM_DECODE);
    if (!h)
        return Error("open");
    // The length is taken in bytes and converted with the channel's own format, then printed to
    // the millisecond.
    const QWORD len = ChannelGetLength(h, POS_BYTE);
    if (len == QWORD(-1))
        return Error("length");
    std::printf("%.3f\n", ChannelBytes2Seconds(h, len));
    ChannelFree(h);
    return 0;
}

int Fft(const std::string& in, double at)
{
    const DWORD h = Open(in, STREAM_DECODE | SAMPLE_FLOAT);
    if (!h)
        return Error("open");
    ChannelInfo info;
    ChannelGetInfo(h, &info);
    // A position of 0 or less reads from the start without seeking; main passes 0.5 seconds when
    // --at is missing.
    if (at > 0 && !ChannelSetPosition(h, ChannelSeconds2Bytes(h, at), POS_BYTE))
        return Error("seek");
    float mags[512];
    if (ChannelGetData(h, mags, DATA_FFT1024) == DWORD(-1))
        return Error("fft");
    // The search starts at bin 1, so the zero-frequency bin 0 is never reported as the peak.
    int peak = 1;
    for (int i = 1; i < 512; ++i)
        if (mags[i] > mags[peak])
            peak = i;
    // Bin width is freq / 1024: at 44100 Hz, bin 10 gives 10 * 44100 / 1024 = 430.7 Hz.
    std::printf("peak_bin=%d freq=%.1f magnitude=%.3f\n", peak, peak * double(info.freq) / 1024.0, mags[peak]);
    ChannelFree(h);
    return 0;
}

// The hourly tone as the player makes it: 16-bit mono samples into a push stream.
int Tone(int hz, int ms, const char* out)
{
    if (!out || hz <= 0 || ms <= 0)
        return Usage();
    // The product is taken in 64 bits because ms * 44100 overflows a 32-bit int above about 48695
    // ms; 500 ms gives 22050 samples.
    const int n = int(int64_t(ms) * 44100 / 1000);
    std::vector<int16_t> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        samples[size_t(i)] = int16_t(std::nearbyint(std::sin(2 * M_PI * hz * i / 44100.0) * 32767.0));
    const HSTREAM h = StreamCreate(44100, 1, STREAM_DECODE, STREAMPROC_PUSH, nullptr);
    // n * 2 is the byte size of the 16-bit samples, and STREAMPROC_END marks this push as the
    // last, so the read loop below ends once the data is drained.
    if (!h || StreamPutData(h, samples.data(), DWORD(n * 2) | STREAMPROC_END) == DWORD(-1))
        return Error("push stream");
    detail::WavWriter wav;
    // The last argument is false here and true in Decode, matching 16-bit rather than float
    // samples.
    if (!wav.Open(out, 44100, 1, false))
        return Error("writing the output");
    std::vector<int16_t> buf(8192);
    for (;;) {
        const DWORD got = ChannelGetData(h, buf.data(), DWORD(buf.size() * 2));
        if (got == DWORD(-1) || got == 0)
            break;
        wav.Write(buf.data(), got);
    }
    wav.Close();
    std::printf("samples=%d\n", n);
    ChannelFree(h);
    return 0;
}

// Shared with the output callbacks, which read it on their own schedule, so Play assigns it before
// starting JACK or ALSA.
HSTREAM g_mixer = 0;
DWORD PullMixer(BOOL, DWORD, void* buffer, DWORD length, void*)
{
    // A failed read is returned as 0 bytes so the output callback never receives DWORD(-1) as a
    // length.
    const DWORD n = ChannelGetData(g_mixer, buffer, length);
    return n == DWORD(-1) ? 0 : n;
}
// Adapts the ALSA callback signature to PullMixer.
DWORD PullMixerAlsa(void* buffer, DWORD length, void*) { return PullMixer(0, 0, buffer, length, nullptr); }

struct Step {
    double at;
    std::string cmd;
};
// "1.5:pause,3:seek=10" gives steps at 1.5 s "pause" and 3 s "seek=10"; items without a colon are
// dropped and null gives no steps. Steps are not sorted, so a step listed after a later one waits
// for it.
std::vector<Step> ParseScript(const char* s)
{
    std::vector<Step> out;
    std::string text = s ? s : "";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string item = text.substr(pos, comma - pos);
        const size_t colon = item.find(':');
        if (colon != std::string::npos)
            out.push_back({std::atof(item.substr(0, colon).c_str()), item.substr(colon + 1)});
        pos = comma + 1;
    }
    return out;
}

int Play(const std::string& in, int argc, char** argv)
{
    const bool jack = Flag(argc, argv, "--jack");
    const char* alsaDev = Arg(argc, argv, "--alsa");
    // With JACK or ALSA the file is pulled through a mixer, so it is opened as a float decoding
    // stream rather than played directly.
    const bool pulled = jack || alsaDev;
    const char* dev = Arg(argc, argv, "--device");
    // The run lasts 5 seconds unless --seconds is given.
    const double seconds = Arg(argc, argv, "--seconds") ? std::atof(Arg(argc, argv, "--seconds")) : 5.0;
    const double fftRate = Arg(argc, argv, "--fft-rate") ? std::atof(Arg(argc, argv, "--fft-rate")) : 0.0;
    const std::vector<Step> script = ParseScript(Arg(argc, argv, "--script"));
    if (const char* t = Arg(argc, argv, "--timeout"))
        SetConfig(CONFIG_NET_TIMEOUT, DWORD(std::atoi(t)));
    SetConfig(CONFIG_NET_PLAYLIST, Arg(argc, argv, "--playlist") ? DWORD(std::atoi(Arg(argc, argv, "--playlist"))) : 1);
    if (Arg(argc, argv, "--buffer"))
        SetConfig(CONFIG_BUFFER, DWORD(std::atoi(Arg(argc, argv, "--buffer"))));
    // Pulled playback passes device 0 to Init; otherwise --device chooses, defaulting to 1.
    if (!Init(pulled ? 0 : dev ? std::atoi(dev) : 1, 44100, 0))
        return Error("init");
    UseMidiFont();
    const DWORD h = Open(in, pulled ? STREAM_DECODE | SAMPLE_FLOAT : 0);
    if (!h)
        return Error("open");
    {
        const QWORD len = ChannelGetLength(h, POS_BYTE);
        const char* meta = ChannelGetTags(h, TAG_META);
        std::printf("opened length=%.3f meta=%s\n", len == QWORD(-1) ? -1.0 : ChannelBytes2Seconds(h, len), meta ? meta : "");
    }
    HFX eq[10] = {};
    static const float centres[10] = {80, 170, 310, 600, 1000, 3000, 6000, 10000, 12000, 14000};
    static const float widths[10] = {4, 4, 4, 4, 5, 6, 5, 4, 3, 3};
    auto setEq = [&](float gain) {
        // The first call creates the ten bands, with priorities 1 to 10; later calls, such as a
        // script's "eq=", only change the gain on the existing bands.
        for (int i = 0; i < 10; ++i) {
            if (!eq[i])
                eq[i] = ChannelSetFX(h, FX_DX8_PARAMEQ, i + 1);
            PeakEqParams p{centres[i], widths[i], gain};
            FXSetParameters(eq[i], &p);
        }
    };
    if (Flag(argc, argv, "--eq"))
        setEq(3.0f);
    if (const char* v = Arg(argc, argv, "--volume"))
        ChannelSetAttribute(h, ATTRIB_VOL, float(std::atof(v)));
    ChannelInfo info;
    ChannelGetInfo(h, &info);
    DWORD route = h;  // the channel the spectrum reads
    if (jack) {
        if (!JackInit(0, 0))
            return Error("JACK init");
        JackInfo ji;
        JackGetInfo(&ji);
        // Uses no more mixer channels than JACK has outputs; the channel is downmixed into that
        // count.
        const DWORD n = std::min<DWORD>(ji.outputs, info.chans);
        g_mixer = MixerStreamCreate(DWORD(JackGetRate()), n, STREAM_DECODE | MIXER_POSEX | SAMPLE_FLOAT);
        if (!g_mixer || !MixerStreamAddChannel(g_mixer, h, MIXER_CHAN_DOWNMIX | MIXER_CHAN_NORAMPIN))
            return Error("mixer");
        // Only JACK channel 0 pulls from the mixer; channels 1 and up are joined to it so they
        // start and stop together.
        JackChannelEnable(false, 0, PullMixer, nullptr);
        for (DWORD c = 1; c < n; ++c)
            JackChannelJoin(false, c, 0);
        JackChannelSetFormat(false, 0, JACK_FORMAT_FLOAT);
        if (!JackStart(ji.bufpref, 0))
            return Error("JACK start");
        route = g_mixer;
    } else if (alsaDev) {
        const DWORD flags = Flag(argc, argv, "--exclusive") ? ALSA_EXCLUSIVE | ALSA_EVENT | ALSA_AUTOFORMAT : ALSA_AUTOFORMAT;
        if (!AlsaInit(std::atoi(alsaDev), info.freq, 0, flags, 0.2f, 0.02f, PullMixerAlsa, nullptr))
            return Error("ALSA init");
        AlsaInfo ai;
        AlsaGetInfo(&ai);
        // The mixer follows the rate and channel count ALSA reports after init, which can differ
        // from the file's freq that was requested.
        g_mixer = MixerStreamCreate(ai.freq, ai.chans, STREAM_DECODE | MIXER_POSEX | SAMPLE_FLOAT);
        if (!g_mixer || !MixerStreamAddChannel(g_mixer, h, MIXER_CHAN_DOWNMIX | MIXER_CHAN_NORAMPIN))
            return Error("mixer");
        if (!AlsaStart())
            return Error("ALSA start");
        route = g_mixer;
    } else if (!ChannelPlay(h, false)) {
        return Error("play");
    }
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(clock::now() - start).count(); };
    auto position = [&] { return ChannelBytes2Seconds(h, ChannelGetPosition(h, POS_BYTE)); };
    size_t next = 0;
    double nextFft = 0;
    float mags[512];
    while (elapsed() < seconds) {
        const double t = elapsed();
        // Runs every step whose time has passed, in list order, timing each call for call_ms. When
        // output is pulled, pause and resume act on the JACK or ALSA output, since the channel
        // itself is driven by the mixer; seek and volume always act on the channel. An unknown
        // command is still reported with ok=1.
        while (next < script.size() && script[next].at <= t) {
            const std::string& cmd = script[next].cmd;
            bool ok = true;
            const auto began = clock::now();
            if (cmd == "pause")
                ok = jack ? JackChannelPause(false, 0) : alsaDev ? AlsaStop(false) : ChannelPause(h);
            else if (cmd == "resume")
                ok = jack ? JackChannelReset(false, 0, JACK_RESET_PAUSE) : alsaDev ? AlsaStart() : ChannelPlay(h, false);
            else if (cmd.rfind("seek=", 0) == 0)
                ok = ChannelSetPosition(h, ChannelSeconds2Bytes(h, std::atof(cmd.c_str() + 5)), POS_BYTE);
            else if (cmd.rfind("volume=", 0) == 0)
                ok = ChannelSetAttribute(h, ATTRIB_VOL, float(std::atof(cmd.c_str() + 7)));
            else if (cmd.rfind("eq=", 0) == 0)
                setEq(float(std::atof(cmd.c_str() + 3)));
            const double took = std::chrono::duration<double>(clock::now() - began).count();
            std::printf("event t=%.3f cmd=%s ok=%d pos=%.3f call_ms=%.1f\n", t, cmd.c_str(), ok ? 1 : 0, position(),
                        took * 1000);
            std::fflush(stdout);
            ++next;
        }
        // Spectrum reads happen only when the channel plays itself; nextFft advances by a fixed
        // period, e.g. rate 20 gives reads 0.05 s apart.
        if (fftRate > 0 && t >= nextFft) {
            if (!pulled)
                ChannelGetData(route, mags, DATA_FFT1024);
            nextFft += 1.0 / fftRate;
        }
        // Only directly played channels can end early; pulled playback runs for the full duration.
        if (!pulled && ChannelIsActive(h) == ACTIVE_STOPPED)
            break;
        // sleep to the next thing to do: a script step, a spectrum read, or a check for the end
        double wake = elapsed() + 0.1;
        // E.g. at t = 1.00 with a step due at 1.03 and a read at 1.05, the loop wakes at 1.03; it
        // never sleeps more than 0.1 s or past the end.
        if (next < script.size())
            wake = std::min(wake, script[next].at);
        if (fftRate > 0)
            wake = std::min(wake, nextFft);
        wake = std::min(wake, seconds);
        // Sleeping to an absolute time measured from start keeps steps from drifting as loop work
        // accumulates.
        std::this_thread::sleep_until(start + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(wake)));
    }
    const char* meta = ChannelGetTags(h, TAG_META);
    std::printf("end t=%.3f pos=%.3f active=%u meta=%s\n", elapsed(), position(), ChannelIsActive(h), meta ? meta : "");
    // Output is stopped before the xrun count is read, then freed, before the channel and the
    // engine are freed.
    if (jack) {
        JackStop();
        std::printf("xruns=%u\n", testing::JackXruns());
        JackFree();
    } else if (alsaDev) {
        AlsaStop(true);
        std::printf("xruns=%u\n", testing::AlsaXruns());
        AlsaFree();
    }
    ChannelFree(h);
    Free();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string cmd = argv[1];
    // These two commands list what is available and run before any output is initialised.
    if (cmd == "formats")
        return Formats();
    if (cmd == "devices")
        return Devices();
    const char* out = Arg(argc, argv, "-o");
    // Refuses an -o value starting with "-", so "-o --help" does not create a file of that name.
    if (out && LooksLikeOption(out))
        return Usage();
    if (cmd == "tone" && argc >= 4) {
        // Tone decodes from a push stream, so the result of Init is not checked here.
        Init(0, 44100, 0);
        return Tone(std::atoi(argv[2]), std::atoi(argv[3]), out);
    }
    if (argc < 3 || LooksLikeOption(argv[2]))
        return Usage();
    // Play does its own Init, since the device depends on its options.
    if (cmd == "play")
        return Play(argv[2], argc, argv);
    if (!Init(0, 44100, 0))
        return Error("init");
    if (cmd == "decode")
        return Decode(argv[2], out, Arg(argc, argv, "--fx"), Arg(argc, argv, "--param"));
    if (cmd == "length")
        return Length(argv[2]);
    if (cmd == "fft")
        return Fft(argv[2], Arg(argc, argv, "--at") ? std::atof(Arg(argc, argv, "--at")) : 0.5);
    return Usage();
}
