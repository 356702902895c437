// The LV2 and LADSPA hosts with the test plug-ins built beside the tests: what they list and refuse,
// their parameters and programs, the level they give a tone, and the real-time path's allocations.
#include "engine/audio/effect_hosts.h"
#include "engine/audio/fx_host.h"
#include "engine/audio/audio_test_util.h"

#include <QFile>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Running total of allocations made through the replaced operator new. It is relaxed because only
// the count matters, and RealTimePathAllocatesNothing compares it before and after a run.
std::atomic<size_t> g_allocations{0};
}

// Counts every allocation of this test program (the real-time check below reads the difference).
// Under AddressSanitizer the sanitizer owns new and delete, so nothing is counted there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCountsAllocations = false;
#else
// When true, every operator new in the program goes through the counting version below, so a
// single counter sees allocations made by the engine and by plug-ins alike.
constexpr bool kCountsAllocations = true;
// Counts the request, then takes the memory from malloc. A zero-byte request asks malloc for one
// byte, so it still gets its own non-null pointer. On failure it throws bad_alloc, as the standard
// requires of operator new.
void* operator new(size_t n)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Memory from the counting new came from malloc, so both delete forms hand it back to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#endif

using namespace audio;
using namespace audiotest;

namespace {

// Absolute folder of the test plug-ins, so no load here depends on the working directory. This
// matters because a relative name is refused, as shown in
// PluginsOthersMayWriteOrNamedRelativelyAreRefused.
const std::string kFx = TAVIX_BINARY_DIR "/tests/fx/";
const std::string kLadspa = kFx + "tavixgain.so";
const std::string kBundle = kFx + "tavixtest.lv2";
// Appended after a '#' to a bundle path, this picks one plug-in out of a bundle that holds
// several.
const std::string kGainUri = "http://tavix.test/plugins/gain";

// Each test starts the engine at 44100 Hz. TearDown frees the effect hosts first and then the
// engine.
class EffectHosts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Init(0, 44100, 0)); }
    void TearDown() override
    {
        EffectHostsFree();
        Free();
    }
    // Per channel, the level change an effect set up by attach gives a -12 dBFS 1 kHz stereo tone.
    std::vector<double> LevelChange(const std::function<void(HSTREAM)>& attach)
    {
        // The tone is one second of 1 kHz. Its amplitude 0.251189 equals 10^(-12/20), which puts
        // the peak at -12 dBFS.
        const std::string tone = Sox(dir, "tone.wav", {"1", "sine", "1000", "vol", "0.251189"});
        // Decodes a fresh stream of the tone, optionally with the effect attached, and returns the
        // RMS level in dB of each of the two channels.
        auto levels = [&](bool withEffect) {
            const HSTREAM h = StreamCreateFile(false, tone.c_str(), 0, 0, STREAM_DECODE | SAMPLE_FLOAT);
            EXPECT_TRUE(h);
            // An ASSERT inside attach returns only from this lambda, not from the test. A failed
            // attach therefore shows up as a wrong level as well.
            if (withEffect)
                attach(h);
            const std::vector<float> all = DecodeAll(h);
            ChannelFree(h);
            std::vector<double> db;
            for (int c = 0; c < 2; ++c) {
                std::vector<float> one;
                // The samples are interleaved, so starting at c and stepping by 2 collects channel
                // c of every frame.
                for (size_t i = c; i < all.size(); i += 2)
                    one.push_back(all[i]);
                db.push_back(RmsDb(one));
            }
            return db;
        };
        // Both runs decode the same file, so the difference isolates the effect. For example, a
        // gain of 0.5 gives 20·log10(0.5) ≈ -6.02 dB on each channel.
        const std::vector<double> bare = levels(false), fx = levels(true);
        return {fx[0] - bare[0], fx[1] - bare[1]};
    }
    testsupport::TempDir dir;
};

TEST_F(EffectHosts, LadspaModulesAreListedAndOnlyFittingShapesRun)
{
    const HWADSP lib = WadspLoad(kLadspa.c_str(), 0, 0, 100, 100, nullptr);
    ASSERT_TRUE(lib);
    // The library has three modules, indexed 0 to 2. Index 3 is past the end, so it gets an empty
    // name and cannot be started.
    ASSERT_EQ(WadspGetModuleCount(lib), 3);
    EXPECT_EQ(WadspGetModuleName(lib, 0), "Mono Gain");
    EXPECT_EQ(WadspGetModuleName(lib, 1), "Stereo Gain");
    EXPECT_EQ(WadspGetModuleName(lib, 3), "");
    EXPECT_FALSE(WadspStart(lib, 3, 0));
    const HSTREAM mixer = MixerStreamCreate(44100, 2, STREAM_DECODE);
    // Module 2 starts but cannot attach to the stereo mixer because its three inputs do not fit.
    // Module 1 then attaches.
    ASSERT_TRUE(WadspStart(lib, 2, 0));
    EXPECT_FALSE(WadspChannelSetDSP(lib, mixer, 1)) << "three inputs do not fit";
    ASSERT_TRUE(WadspStart(lib, 1, 0));
    const HDSP fx = WadspChannelSetDSP(lib, mixer, 1);
    ASSERT_TRUE(fx);
    EXPECT_FALSE(WadspChannelSetDSP(lib, mixer, 1)) << "one effect per plug-in";
    ASSERT_EQ(VstGetParamCount(fx), 1);
    VstParamInfo p;
    ASSERT_TRUE(VstGetParamInfo(fx, 0, &p));
    EXPECT_EQ(p.name, "Gain");
    EXPECT_FLOAT_EQ(p.def, 1.0f);
    // Before any set call, the value read back is the port's default.
    EXPECT_FLOAT_EQ(VstGetParam(fx, 0), 1.0f) << "the default from the port's hint";
    EXPECT_TRUE(WadspFreeDSP(lib));
    // Once the library is freed, reading through the old effect handle gives NaN.
    EXPECT_TRUE(std::isnan(VstGetParam(fx, 0))) << "freeing the plug-in frees its effect";
    ChannelFree(mixer);
}

// Mono modules run one instance per channel; stereo ones one instance for both.
TEST_F(EffectHosts, LadspaGainLowersEachChannelBySixDecibels)
{
    // Module 0 is mono and module 1 is stereo. Each pass loads and frees its own library handle,
    // so the two runs do not share any state.
    for (int module : {0, 1}) {
        SCOPED_TRACE(module);
        const HWADSP lib = WadspLoad(kLadspa.c_str(), 0, 0, 100, 100, nullptr);
        ASSERT_TRUE(WadspStart(lib, module, 0));
        const std::vector<double> change = LevelChange([&](HSTREAM h) {
            const HDSP fx = WadspChannelSetDSP(lib, h, 1);
            ASSERT_TRUE(fx);
            ASSERT_TRUE(VstSetParam(fx, 0, 0.5f));
        });
        // A gain of 0.5 should lower each channel by 20·log10(0.5) ≈ -6.02 dB.
        EXPECT_NEAR(change[0], -6.02, 0.05);
        EXPECT_NEAR(change[1], -6.02, 0.05);
        WadspFreeDSP(lib);
    }
}

TEST_F(EffectHosts, Lv2BundleOffersItsEffectsButNotItsInstrument)
{
    EXPECT_EQ(VstBundleEffects(kBundle.c_str()),
              (std::vector<std::string>{kGainUri, "http://tavix.test/plugins/monogain"}));
    EXPECT_FALSE(VstChannelSetDSP(0, kBundle.c_str(), VST_KEEP_CHANS, 0)) << "several effects need a URI";
    EXPECT_FALSE(VstChannelSetDSP(0, (kBundle + "#http://tavix.test/plugins/synth").c_str(), 0, 0));
    // Naming one effect with "#uri" resolves the ambiguity that made the bare bundle path fail.
    const HDSP test = VstChannelSetDSP(0, (kBundle + "#" + kGainUri).c_str(), 0, 0);
    ASSERT_TRUE(test);
    VstInfo info;
    ASSERT_TRUE(VstGetInfo(test, &info));
    EXPECT_EQ(info.effectName, "Test Gain");
    EXPECT_EQ(info.chansIn, 2u);
    EXPECT_GT(info.editorHeight, 0u);
    // Removal succeeds only when given the channel the effect was attached to.
    EXPECT_FALSE(VstChannelRemoveDSP(1, test)) << "removed from the channel it is on only";
    EXPECT_TRUE(VstChannelRemoveDSP(0, test));
}

TEST_F(EffectHosts, Lv2ControlsProgramsAndClamping)
{
    const HDSP fx = VstChannelSetDSP(0, (kBundle + "#" + kGainUri).c_str(), 0, 0);
    ASSERT_TRUE(fx);
    ASSERT_EQ(VstGetParamCount(fx), 3);
    VstParamInfo gain, mute, mode;
    ASSERT_TRUE(VstGetParamInfo(fx, 0, &gain) && VstGetParamInfo(fx, 1, &mute) && VstGetParamInfo(fx, 2, &mode));
    EXPECT_EQ(gain.kind, ParamKind::Slider);
    EXPECT_FLOAT_EQ(gain.max, 2.0f);
    EXPECT_EQ(mute.kind, ParamKind::Toggle);
    EXPECT_EQ(mode.kind, ParamKind::Choice);
    ASSERT_EQ(mode.choices.size(), 3u);
    EXPECT_EQ(mode.choices[0].second, "Plain");
    EXPECT_EQ(mode.choices[2].second, "Wide");

    EXPECT_EQ(VstGetProgramCount(fx), 2);
    EXPECT_EQ(VstGetProgramName(fx, 0), "Half");
    EXPECT_EQ(VstGetProgramName(fx, 1), "Quarter");
    // The value is -1 until a program has been chosen.
    EXPECT_EQ(VstGetProgram(fx), -1);
    ASSERT_TRUE(VstSetProgram(fx, 1));
    EXPECT_EQ(VstGetProgram(fx), 1);
    // Program 1, "Quarter", sets the gain to 0.25 and the mode to 2.
    EXPECT_FLOAT_EQ(VstGetParam(fx, 0), 0.25f);
    EXPECT_FLOAT_EQ(VstGetParam(fx, 2), 2.0f);
    // There are only two programs, so index 2 is refused.
    EXPECT_FALSE(VstSetProgram(fx, 2));

    struct Case { int index; float set, read; };
    // Each case gives the index, the value set and the value read back. Gain 5 is clamped to the
    // maximum 2, and -1 to 0. NaN is accepted and reads back as 1. The toggle turns 0.7 into 1,
    // and the choice turns 1.4 into 1.
    for (const Case& c : {Case{0, 5.0f, 2.0f}, Case{0, -1.0f, 0.0f}, Case{0, std::nanf(""), 1.0f},
                          Case{1, 0.7f, 1.0f}, Case{2, 1.4f, 1.0f}}) {
        SCOPED_TRACE(::testing::Message() << c.index << " " << c.set);
        ASSERT_TRUE(VstSetParam(fx, c.index, c.set));
        EXPECT_FLOAT_EQ(VstGetParam(fx, c.index), c.read);
    }
    // Index 3 lies past the three parameters.
    EXPECT_FALSE(VstSetParam(fx, 3, 0.0f));
    VstChannelRemoveDSP(0, fx);
}

// The port properties a host must honour, on the bundles Debian installs (swh-lv2, mda-lv2), at a
// rate other than the test load's: ranges given relative to the rate come in Hz (a default some
// bundles write in Hz already is kept), logarithmic and integer ports say so, a toggle takes 0 or 1,
// an enumeration takes its listed values (also 0.5), a toggle without bounds gets 0..1.
TEST_F(EffectHosts, InstalledBundlesPortsFollowTheirProperties)
{
    // The tone is made at 48 kHz so that ranges given relative to the rate scale by 48000. For
    // example, a maximum of 0.45 becomes 21600 Hz.
    const std::string tone = Sox(dir, "tone48.wav", {"1", "sine", "1000"}, 48000);
    const HSTREAM h = StreamCreateFile(false, tone.c_str(), 0, 0, STREAM_DECODE | SAMPLE_FLOAT);
    ASSERT_TRUE(h);
    constexpr float kRate = 48000;
    struct Case {
        const char* bundle;
        int port;
        float min, max, def;
        bool hertz, logarithmic, integer;
        ParamKind kind;
    } cases[] = {
        {"lowpass_iir-swh.lv2", 0, 0.0001f * kRate, 0.45f * kRate, 0.337525f * kRate, true, true, false, ParamKind::Slider},
        {"lowpass_iir-swh.lv2", 1, 1, 10, 1, false, false, true, ParamKind::Slider},
        {"single_para-swh.lv2", 1, 0, 0.4f * kRate, 440, true, false, false, ParamKind::Slider},
        {"decimator-swh.lv2", 1, 0.001f * kRate, kRate, kRate, true, false, false, ParamKind::Slider},
        {"triple_para-swh.lv2", 1, 0.0001f * kRate, 0.49f * kRate, 0.0001f * kRate, true, true, false, ParamKind::Slider},
        {"dj_flanger-swh.lv2", 0, 0, 1, 0, false, false, false, ParamKind::Toggle},
        {"mda.lv2#http://drobilla.net/plugins/mda/Leslie", 0, 0, 1, 0.5f, false, false, false, ParamKind::Choice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bundle) + " port " + std::to_string(c.port));
        const std::string path = std::string("/usr/lib/lv2/") + c.bundle;
        // The check strips any "#uri" part before testing the path. With no '#', find returns npos
        // and substr keeps the whole path.
        ASSERT_EQ(access(path.substr(0, path.find('#')).c_str(), R_OK), 0) << path << " is not installed (scripts/deps.sh)";
        const HDSP fx = VstChannelSetDSP(h, path.c_str(), 0, 0);
        ASSERT_TRUE(fx);
        VstParamInfo p;
        ASSERT_TRUE(VstGetParamInfo(fx, c.port, &p));
        EXPECT_NEAR(p.min, c.min, 0.01f);
        EXPECT_NEAR(p.max, c.max, 0.01f);
        EXPECT_NEAR(p.def, c.def, 0.01f);
        // A fresh instance reads its default before anything is set.
        EXPECT_NEAR(VstGetParam(fx, c.port), c.def, 0.01f) << "the plug-in starts on its default";
        EXPECT_EQ(p.hertz, c.hertz);
        EXPECT_EQ(p.logarithmic, c.logarithmic);
        EXPECT_EQ(p.integer, c.integer);
        EXPECT_EQ(p.kind, c.kind);
        if (c.kind == ParamKind::Toggle) {
            ASSERT_TRUE(VstSetParam(fx, c.port, 0.3f));
            // The value 0.3 is above zero, so the toggle reads back fully on (1.0).
            EXPECT_EQ(VstGetParam(fx, c.port), 1.0f) << "above zero is on";
        }
        if (c.kind == ParamKind::Choice) {
            ASSERT_EQ(p.choices.size(), 3u);
            EXPECT_EQ(p.choices[1], (std::pair<float, std::string>{0.5f, "Slow"}));
            ASSERT_TRUE(VstSetParam(fx, c.port, 0.4f));
            // The value 0.4 lies nearest the listed 0.5, so it snaps there instead of rounding to
            // a whole number.
            EXPECT_EQ(VstGetParam(fx, c.port), 0.5f) << "the nearest listed value, not a whole number";
        }
        if (c.hertz) {
            ASSERT_TRUE(VstSetParam(fx, c.port, 1000));
            // A port in Hz stores 1000 unchanged, with no scaling by the rate.
            EXPECT_FLOAT_EQ(VstGetParam(fx, c.port), 1000) << "a value in Hz is taken as it is";
        }
        VstChannelRemoveDSP(h, fx);
    }
    ChannelFree(h);
}

TEST_F(EffectHosts, Lv2GainAndMuteChangeTheSound)
{
    // The stereo gain plug-in and the mono one must both give -6.02 dB on each of the two
    // channels.
    for (const std::string& uri : {kGainUri, std::string("http://tavix.test/plugins/monogain")}) {
        SCOPED_TRACE(uri);
        HDSP fx = 0;
        const std::vector<double> change = LevelChange([&](HSTREAM h) {
            fx = VstChannelSetDSP(h, (kBundle + "#" + uri).c_str(), 0, 0);
            ASSERT_TRUE(fx);
            ASSERT_TRUE(VstSetParam(fx, 0, 0.5f));
        });
        EXPECT_NEAR(change[0], -6.02, 0.05);
        EXPECT_NEAR(change[1], -6.02, 0.05);
    }
    const std::vector<double> muted = LevelChange([&](HSTREAM h) {
        const HDSP fx = VstChannelSetDSP(h, (kBundle + "#" + kGainUri).c_str(), 0, 0);
        ASSERT_TRUE(fx);
        // Parameter 1 is the mute toggle, as Lv2ControlsProgramsAndClamping shows. Turning it on
        // should drop the tone below -100 dB on channel 0.
        ASSERT_TRUE(VstSetParam(fx, 1, 1.0f));
    });
    EXPECT_LT(muted[0], -100.0);
}

TEST_F(EffectHosts, PluginsOthersMayWriteOrNamedRelativelyAreRefused)
{
    const QString copy = dir.file("open.so");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(kLadspa), copy));
    ASSERT_TRUE(WadspLoad(copy.toUtf8().constData(), 0, 0, 0, 0, nullptr));
    chmod(copy.toUtf8().constData(), 0666);
    EXPECT_FALSE(WadspLoad(copy.toUtf8().constData(), 0, 0, 0, 0, nullptr));
    // A relative path is refused even though it names the real test library.
    EXPECT_FALSE(WadspLoad("tests/fx/tavixgain.so", 0, 0, 0, 0, nullptr));
    EXPECT_FALSE(WadspLoad(dir.file("missing.so").toUtf8().constData(), 0, 0, 0, 0, nullptr));
    const QString notLib = dir.file("text.so");
    testsupport::WriteAll(notLib, "not a library");
    EXPECT_FALSE(WadspLoad(notLib.toUtf8().constData(), 0, 0, 0, 0, nullptr));

    const std::string bundle = dir.file("open.lv2").toStdString();
    // This copies the whole bundle, then makes only its shared object world-writable. That one
    // change makes the bundle list no effects and refuse to attach.
    ASSERT_EQ(testsupport::Run("cp", {"-r", QString::fromStdString(kBundle), QString::fromStdString(bundle)}), 0);
    chmod((bundle + "/tavixtest.so").c_str(), 0777);
    EXPECT_TRUE(VstBundleEffects(bundle.c_str()).empty());
    EXPECT_FALSE(VstChannelSetDSP(0, (bundle + "#" + kGainUri).c_str(), 0, 0));
}

// The split into planes and the join back keep every sample in its own channel and frame, for the
// stereo shortcut, its tail and the general path alike (gain 1 leaves values as they were).
TEST_F(EffectHosts, TheChainKeepsEachSampleInItsChannel)
{
    using namespace audio::detail;
    // These calls use the detail layer directly, so the effect runs on a bare buffer with no
    // stream or handle around it.
    const std::shared_ptr<LadspaLibrary> lib = OpenLadspa(kLadspa);
    ASSERT_TRUE(lib);
    struct Case {
        int module, chans, frames;
    };
    // Each case gives module, channels and frames. The stereo module runs on 2 channels for 1
    // frame, 1027 frames, and just past kBlock. The mono module runs on 2 and on 6 channels. The
    // stereo module also runs on 6 channels and on 1.
    for (const Case c : {Case{1, 2, 1}, Case{1, 2, 1027}, Case{1, 2, kBlock + 3}, Case{0, 2, 7}, Case{0, 6, 515},
                         Case{1, 6, 9}, Case{1, 1, 6}}) {
        SCOPED_TRACE(::testing::Message() << "module " << c.module << ", " << c.chans << " channels, " << c.frames << " frames");
        const std::unique_ptr<FxEffect> fx = MakeEffect(LadspaBackend(lib, c.module), 48000, c.chans);
        ASSERT_TRUE(fx);
        std::vector<float> buf(size_t(c.frames) * c.chans);
        for (size_t i = 0; i < buf.size(); ++i)
            buf[i] = float(i % c.chans) + float(i / c.chans) / 8192.0f;
        const std::vector<float> before = buf;
        RunEffect(*fx, buf.data(), c.frames, c.chans);
        // Gain is at its default of 1, so the buffer must come back bit for bit unchanged.
        EXPECT_EQ(buf, before);
        // Each effect's backend is released inside the loop, before the next case builds a new
        // one.
        fx->be->Release();
    }
}

// After the first block the chain allocates nothing, whatever the block's length.
TEST_F(EffectHosts, RealTimePathAllocatesNothing)
{
    // Under AddressSanitizer nothing is counted, so the test would pass without checking anything.
    if (!kCountsAllocations)
        GTEST_SKIP() << "the sanitizer owns the allocator";
    using namespace audio::detail;
    const std::shared_ptr<LadspaLibrary> lib = OpenLadspa(kLadspa);
    ASSERT_TRUE(lib);
    std::vector<std::unique_ptr<FxEffect>> effects;
    effects.push_back(MakeEffect(LadspaBackend(lib, 0), 48000, 2));
    effects.push_back(MakeEffect(Lv2Backend(kBundle, kGainUri), 48000, 2));
    // third-party plug-ins, linked into the test's folder: the SDK's amplifier, swh's EQ, mda's reverb
    const std::string linked = dir.path().toStdString() + "/";
    // Each installed plug-in is symlinked into the temp folder under its last path part. For
    // example, strrchr on "/usr/lib/ladspa/amp.so" yields "amp.so".
    for (const char* installed : {"/usr/lib/ladspa/amp.so", "/usr/lib/lv2/triple_para-swh.lv2", "/usr/lib/lv2/mda.lv2"})
        ASSERT_EQ(symlink(installed, (linked + (std::strrchr(installed, '/') + 1)).c_str()), 0) << installed << " (scripts/deps.sh)";
    effects.push_back(MakeEffect(LadspaBackend(OpenLadspa(linked + "amp.so"), 1), 48000, 2));
    effects.push_back(MakeEffect(Lv2Backend(linked + "triple_para-swh.lv2", ""), 48000, 2));
    effects.push_back(MakeEffect(Lv2Backend(linked + "mda.lv2", "http://drobilla.net/plugins/mda/Ambience"), 48000, 2));
    // The buffer holds 3·kBlock stereo frames, which covers the longest run below, 3·kBlock−5
    // frames.
    std::vector<float> buf(size_t(kBlock) * 3 * 2, 0.5f);
    for (auto& fx : effects) {
        ASSERT_TRUE(fx);
        // The first 64-frame block may allocate. The count is read only after it has run.
        RunEffect(*fx, buf.data(), 64, 2);
        const size_t before = g_allocations.load();
        // Lengths of one frame, 1024 frames, exactly one block, and just under three blocks must
        // all leave the counter where it was.
        for (int frames : {1, 1024, kBlock, kBlock * 3 - 5})
            RunEffect(*fx, buf.data(), frames, 2);
        EXPECT_EQ(g_allocations.load(), before);
        fx->be->Release();
    }
}

}  // namespace
