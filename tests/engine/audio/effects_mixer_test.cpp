// The equaliser filters, DSP callbacks in priority order, callback streams, and the mixer.
#include "engine/audio/audio.h"
#include "engine/audio/audio_test_util.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace audio;
using namespace audiotest;

namespace {

class Effects : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Init(0, 44100, 0)); }
    void TearDown() override { Free(); }
    testsupport::TempDir dir;
};

// Level of the last second of a tone through ten bands, one of them set.
double ThroughEq(const std::string& file, float centre, float gain, HFX* kept = nullptr)
{
    const HSTREAM h = StreamCreateFile(false, file.c_str(), 0, 0, STREAM_DECODE | SAMPLE_FLOAT);
    EXPECT_TRUE(h);
    static const float centres[10] = {80, 170, 310, 600, 1000, 3000, 6000, 10000, 12000, 14000};
    static const float widths[10] = {4, 4, 4, 4, 5, 6, 5, 4, 3, 3};
    for (int i = 0; i < 10; ++i) {
        const HFX fx = ChannelSetFX(h, FX_DX8_PARAMEQ, i + 1);
        EXPECT_TRUE(fx);
        PeakEqParams p{centres[i], widths[i], centres[i] == centre ? gain : 0.0f};
        EXPECT_TRUE(FXSetParameters(fx, &p));
        if (kept && centres[i] == centre)
            *kept = fx;
    }
    const std::vector<float> all = DecodeAll(h);
    if (!kept)
        ChannelFree(h);
    return RmsDb(Mono(all, 2, 44100));
}

TEST_F(Effects, PeakingBandRaisesItsCentreOnly)
{
    const std::string k1 = Sox(dir, "1k.flac", {"2", "sine", "1000", "vol", "0.1"});
    const std::string low = Sox(dir, "100.flac", {"2", "sine", "100", "vol", "0.1"});
    const double flat1k = ThroughEq(k1, 1000, 0), flat100 = ThroughEq(low, 1000, 0);
    EXPECT_NEAR(flat1k, 20 * std::log10(0.1 / std::sqrt(2.0)), 0.1);  // 0 dB bands change nothing
    EXPECT_NEAR(ThroughEq(k1, 1000, 12) - flat1k, 12.0, 0.3);
    EXPECT_NEAR(ThroughEq(low, 1000, 12) - flat100, 0.0, 0.5);
    EXPECT_NEAR(ThroughEq(k1, 1000, -12) - flat1k, -12.0, 0.3);
}

// At 22,050 Hz the top three bands lie above what the rate carries: they pass the sound rather than
// piling their gains onto the highest frequency the file has.
TEST_F(Effects, BandsAboveTheRateCarryPassTheSound)
{
    const std::string tone = Sox(dir, "9k9.flac", {"2", "sine", "9900", "vol", "0.1"}, 22050);
    auto level = [&](float gain) {
        const HSTREAM h = StreamCreateFile(false, tone.c_str(), 0, 0, STREAM_DECODE | SAMPLE_FLOAT);
        EXPECT_TRUE(h);
        for (const float centre : {10000.0f, 12000.0f, 14000.0f}) {
            const HFX fx = ChannelSetFX(h, FX_DX8_PARAMEQ, 1);
            PeakEqParams p{centre, 3, gain};
            EXPECT_TRUE(FXSetParameters(fx, &p));
        }
        const double db = RmsDb(Mono(DecodeAll(h), 2, 22050));
        ChannelFree(h);
        return db;
    };
    EXPECT_NEAR(level(15) - level(0), 0.0, 0.5) << "the 9.9 kHz tone was raised by bands it lies below";
}

// A band moved while the sound goes on glides to its new setting over the next 1024 frames, however
// long the block: no sample jumps further than the louder tone's own steps, and the new level is there
// soon after.
TEST_F(Effects, MovedBandGlidesWithoutAStep)
{
    const std::string k1 = Sox(dir, "1k.flac", {"1", "sine", "1000", "vol", "0.2"});
    const HSTREAM h = StreamCreateFile(false, k1.c_str(), 0, 0, STREAM_DECODE | SAMPLE_FLOAT);
    ASSERT_TRUE(h);
    const HFX fx = ChannelSetFX(h, FX_DX8_PARAMEQ, 1);
    PeakEqParams p{1000, 12, 0};
    ASSERT_TRUE(FXSetParameters(fx, &p));
    std::vector<float> before(2 * 8192), after(2 * 8192);
    ASSERT_EQ(ChannelGetData(h, before.data(), DWORD(before.size() * 4) | DATA_FLOAT), DWORD(before.size() * 4));
    p.fGain = 12;
    ASSERT_TRUE(FXSetParameters(fx, &p));
    ASSERT_EQ(ChannelGetData(h, after.data(), DWORD(after.size() * 4) | DATA_FLOAT), DWORD(after.size() * 4));
    ChannelFree(h);
    const double loud = 0.2 * std::pow(10.0, 12.0 / 20), stepOfLoud = loud * 2 * M_PI * 1000 / 44100;
    double worst = std::fabs(after[0] - before[before.size() - 2]);
    for (size_t i = 2; i < after.size(); i += 2)
        worst = std::max(worst, double(std::fabs(after[i] - after[i - 2])));
    EXPECT_LT(worst, stepOfLoud * 1.05);
    double peak = 0;  // from a little after the glide's 1024 frames
    for (size_t i = 2 * 1536; i < 2 * 4096; i += 2)
        peak = std::max(peak, double(std::fabs(after[i])));
    EXPECT_NEAR(20 * std::log10(peak / 0.2), 12.0, 0.3);
}

// Many shaping bands at once, read in blocks of uneven sizes, against a plain double-precision
// chain of peaking filters run sample by sample: the bands share one pass over each block, so
// their order, block edges, carried state and a flat band among them must all come out the same.
TEST_F(Effects, ManyBandsMatchFiltersRunOneByOne)
{
    const std::string noise = Sox(dir, "noise.flac", {"1.5", "whitenoise", "sine", "300", "vol", "0.3"});
    struct Band {
        float centre, width, gain;
    };
    std::vector<Band> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back({80.0f * float(std::pow(1.7, i)), 3.0f + float(i % 4), i == 4 ? 0.0f : float(i % 2 ? -7 + i : 9 - i)});
    std::vector<Band> seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen.push_back({100.0f + 900.0f * float(i), 2.0f + float(i % 5), float((i * 7) % 25) - 12.0f});
    // every joint pass the processor can run (SSE2, AVX2, AVX-512) must give the same sound
    for (int level = 0; level <= 2; ++level)
    for (const std::vector<Band>& bands : {ten, seventeen, std::vector<Band>{{1000, 5, 12}, {3000, 6, -6}, {80, 4, 15}}}) {
        const int before = audio::testing::LimitEqualiserLevel(level);
        const HSTREAM plain = StreamCreateFile(false, noise.c_str(), 0, 0, STREAM_DECODE | SAMPLE_FLOAT);
        ASSERT_TRUE(plain);
        const std::vector<float> input = DecodeAll(plain);
        ChannelFree(plain);
        std::vector<double> ref(input.begin(), input.end());
        for (const Band& b : bands) {  // peaking filter: centre, bandwidth in semitones, gain in dB
            const double a = std::pow(10.0, b.gain / 40.0), w0 = 2 * M_PI * b.centre / 44100;
            const double alpha = std::sin(w0) * std::sinh(std::log(2.0) / 2 * b.width / 12 * w0 / std::sin(w0));
            const double a0 = 1 + alpha / a, b0 = (1 + alpha * a) / a0, b1 = -2 * std::cos(w0) / a0, b2 = (1 - alpha * a) / a0,
                         a2 = (1 - alpha / a) / a0;
            for (int ch = 0; ch < 2; ++ch) {
                double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
                for (size_t i = size_t(ch); i < ref.size(); i += 2) {
                    const double y = b0 * ref[i] + b1 * x1 + b2 * x2 - b1 * y1 - a2 * y2;
                    x2 = x1, x1 = ref[i], y2 = y1, y1 = y;
                    ref[i] = y;
                }
            }
        }
        const HSTREAM h = StreamCreateFile(false, noise.c_str(), 0, 0, STREAM_DECODE | SAMPLE_FLOAT);
        for (size_t i = 0; i < bands.size(); ++i) {
            const HFX fx = ChannelSetFX(h, FX_DX8_PARAMEQ, int(i) + 1);
            PeakEqParams p{bands[i].centre, bands[i].width, bands[i].gain};
            ASSERT_TRUE(fx && FXSetParameters(fx, &p));
        }
        std::vector<float> got, buf(2 * 8192);
        static const int sizes[] = {1, 2, 7, 4096, 13, 3000, 5, 8192};
        for (size_t k = 0; got.size() < input.size(); ++k) {
            const DWORD n = ChannelGetData(h, buf.data(), DWORD(sizes[k % 8] * 2 * 4) | DATA_FLOAT);
            if (n == DWORD(-1) || n == 0)
                break;
            got.insert(got.end(), buf.begin(), buf.begin() + n / 4);
        }
        ChannelFree(h);
        ASSERT_EQ(got.size(), ref.size());
        double worst = 0;
        for (size_t i = 0; i < got.size(); ++i)
            worst = std::max(worst, std::fabs(double(got[i]) - ref[i]));
        EXPECT_LT(worst, 1e-4) << bands.size() << " bands, instruction level " << level;
        audio::testing::LimitEqualiserLevel(before);
    }
}

TEST_F(Effects, ParametersAreCheckedAndHandlesGoStale)
{
    const std::string k1 = Sox(dir, "1k.flac", {"1", "sine", "1000"});
    const HSTREAM h = StreamCreateFile(false, k1.c_str(), 0, 0, STREAM_DECODE);
    const HFX fx = ChannelSetFX(h, FX_DX8_PARAMEQ, 5);
    ASSERT_TRUE(fx);
    PeakEqParams p{1000, 5, 15};
    ASSERT_TRUE(FXSetParameters(fx, &p));
    for (PeakEqParams bad : {PeakEqParams{1000, 5, 15.5f}, PeakEqParams{1000, 0.5f, 0}, PeakEqParams{50, 5, 0},
                             PeakEqParams{1000, 5, NAN}}) {
        EXPECT_FALSE(FXSetParameters(fx, &bad));
        EXPECT_EQ(ErrorGetCode(), ERROR_ILLPARAM);
    }
    PeakEqParams got;
    ASSERT_TRUE(FXGetParameters(fx, &got));
    EXPECT_EQ(got.fGain, 15.0f);  // the rejected values left the last good ones
    EXPECT_FALSE(ChannelSetFX(h, 99, 1));
    EXPECT_TRUE(ChannelRemoveFX(h, fx));
    EXPECT_FALSE(ChannelRemoveFX(h, fx));
    EXPECT_FALSE(FXGetParameters(fx, &got));
    const HFX fx2 = ChannelSetFX(h, FX_DX8_PARAMEQ, 1);
    ChannelFree(h);
    EXPECT_FALSE(FXSetParameters(fx2, &p));  // its channel is gone
    EXPECT_EQ(ErrorGetCode(), ERROR_HANDLE);
}

struct Calls {
    std::vector<int> order;
};
void Dsp1(HDSP, DWORD, void*, DWORD, void* user) { static_cast<Calls*>(user)->order.push_back(1); }
void Dsp2(HDSP, DWORD, void* buffer, DWORD length, void* user)
{
    static_cast<Calls*>(user)->order.push_back(2);
    auto* f = static_cast<float*>(buffer);
    for (DWORD i = 0; i < length / 4; ++i)
        f[i] *= 0.5f;
}
DWORD Constant(HSTREAM, void* buffer, DWORD length, void* user)
{
    auto* left = static_cast<int*>(user);
    auto* s = static_cast<int16_t*>(buffer);
    const DWORD n = std::min<DWORD>(length / 2, DWORD(*left));
    for (DWORD i = 0; i < n; ++i)
        s[i] = 16384;
    *left -= int(n);
    return n * 2 | (*left == 0 ? STREAMPROC_END : 0);
}

TEST_F(Effects, DspRunsByPriorityOnCallbackStreams)
{
    int left = 2000;
    const HSTREAM h = StreamCreate(22050, 1, STREAM_DECODE, Constant, &left);
    ASSERT_TRUE(h);
    Calls calls;
    const HDSP d1 = ChannelSetDSP(h, Dsp1, &calls, 1);
    const HDSP d2 = ChannelSetDSP(h, Dsp2, &calls, 2);
    ASSERT_TRUE(d1 && d2);
    int16_t out[100];
    ASSERT_EQ(ChannelGetData(h, out, sizeof out), sizeof out);
    EXPECT_EQ(calls.order, (std::vector<int>{2, 1}));  // higher priority first
    EXPECT_EQ(out[0], 8192);                            // 16384 halved by the DSP
    ASSERT_TRUE(ChannelRemoveDSP(h, d2));
    EXPECT_FALSE(ChannelRemoveDSP(h, d2));
    calls.order.clear();
    ChannelGetData(h, out, sizeof out);
    EXPECT_EQ(calls.order, (std::vector<int>{1}));
    EXPECT_EQ(out[0], 16384);
    // the callback's end flag ends the stream after its 2000 samples
    const std::vector<float> rest = DecodeAll(h);
    EXPECT_EQ(rest.size(), 2000u - 200u);
    EXPECT_EQ(ChannelIsActive(h), ACTIVE_STOPPED);
}

TEST_F(Effects, MixerResamplesMapsChannelsAndEnds)
{
    const std::string mono = Sox(dir, "mono.flac", {"1", "sine", "1000", "vol", "0.5"}, 44100, 1);
    const HSTREAM src = StreamCreateFile(false, mono.c_str(), 0, 0, STREAM_DECODE | SAMPLE_FLOAT);
    const HSTREAM playing = StreamCreateFile(false, mono.c_str(), 0, 0, 0);
    const HSTREAM mix = MixerStreamCreate(48000, 2, STREAM_DECODE | MIXER_END | MIXER_POSEX);
    ASSERT_TRUE(src && playing && mix);
    EXPECT_FALSE(MixerStreamAddChannel(mix, playing, 0));
    EXPECT_EQ(ErrorGetCode(), ERROR_DECODE);
    ASSERT_TRUE(MixerStreamAddChannel(mix, src, MIXER_CHAN_DOWNMIX | MIXER_CHAN_NORAMPIN));
    EXPECT_FALSE(MixerStreamAddChannel(mix, src, 0));
    EXPECT_EQ(ErrorGetCode(), ERROR_ALREADY);
    ChannelSetAttribute(src, ATTRIB_VOL, 0.5f);
    const std::vector<float> out = DecodeAll(mix);
    // one second at 44.1 kHz becomes one second at 48 kHz, on both channels, then the mixer ends
    EXPECT_NEAR(double(out.size() / 2), 48000.0, 100.0);
    const std::vector<float> left = Mono(out, 2, 4800, 43200);
    std::vector<float> right;
    for (size_t f = 4800; f < 43200; ++f)
        right.push_back(out[f * 2 + 1]);
    EXPECT_NEAR(Pitch(left, 48000), 1000.0, 1.0);
    EXPECT_NEAR(RmsDb(left), RmsDb(right), 0.1);
    EXPECT_NEAR(RmsDb(left), 20 * std::log10(0.25 / std::sqrt(2.0)), 1.0);  // source volume applies
    EXPECT_EQ(ChannelIsActive(src), ACTIVE_STOPPED);
    EXPECT_TRUE(MixerChannelRemove(src));
    EXPECT_FALSE(MixerChannelRemove(src));
    EXPECT_TRUE(ChannelFree(mix));
}

TEST_F(Effects, SeekInsideAMixerFlushes)
{
    const std::string a = Sox(dir, "a.wav", {"2", "sine", "440", "vol", "0.5"});
    const std::string b = Sox(dir, "b.wav", {"2", "sine", "880", "vol", "0.5"});
    ASSERT_EQ(testsupport::Run("sox", {QString::fromStdString(a), QString::fromStdString(b), dir.file("ab.flac")}), 0);
    const HSTREAM src = StreamCreateFile(false, dir.file("ab.flac").toUtf8().constData(), 0, 0, STREAM_DECODE | SAMPLE_FLOAT);
    const HSTREAM mix = MixerStreamCreate(44100, 2, STREAM_DECODE);
    ASSERT_TRUE(MixerStreamAddChannel(mix, src, 0));
    std::vector<float> buf(4410 * 2);
    ASSERT_EQ(ChannelGetData(mix, buf.data(), DWORD(buf.size() * 4)), DWORD(buf.size() * 4));
    ASSERT_TRUE(ChannelSetPosition(src, ChannelSeconds2Bytes(src, 3.0), POS_BYTE));
    EXPECT_NEAR(ChannelBytes2Seconds(src, ChannelGetPosition(src, POS_BYTE)), 3.0, 0.01);
    ASSERT_EQ(ChannelGetData(mix, buf.data(), DWORD(buf.size() * 4)), DWORD(buf.size() * 4));
    EXPECT_NEAR(Pitch(Mono(buf, 2, 100), 44100), 880.0, 3.0);  // nothing of the old place is left
}

}  // namespace

namespace {

void Gain(HDSP, DWORD, void* buffer, DWORD length, void*)
{
    auto* f = static_cast<float*>(buffer);
    for (DWORD i = 0; i < length / 4; ++i)
        f[i] *= 0.9f;
}

// A pull output reads the mixer on its own thread while the player's thread changes everything
// around it, then frees the source and the mixer under it: every call succeeds or fails cleanly.
TEST_F(Effects, PullThreadSurvivesChangesAndFrees)
{
    const std::string f = SweepWav(dir, "n.wav", 6, 300, 3000);
    const HSTREAM src = StreamCreateFile(false, f.c_str(), 0, 0, STREAM_DECODE | SAMPLE_FLOAT);
    const HSTREAM mix = MixerStreamCreate(48000, 2, STREAM_DECODE);
    ASSERT_TRUE(MixerStreamAddChannel(mix, src, MIXER_CHAN_DOWNMIX));
    std::atomic<bool> stop{false};
    std::atomic<int> pulls{0}, failures{0};
    std::thread output([&] {
        std::vector<float> buf(1024 * 2);
        while (!stop.load()) {
            const DWORD n = ChannelGetData(mix, buf.data(), DWORD(buf.size() * 4));
            (n == DWORD(-1) ? failures : pulls).fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const HFX fx = ChannelSetFX(src, FX_DX8_PARAMEQ, 1);
    for (int i = 0; i < 40; ++i) {
        PeakEqParams p{1000, 5, float(i % 30 - 15)};
        EXPECT_TRUE(FXSetParameters(fx, &p));
        const HDSP d = ChannelSetDSP(i % 2 ? src : mix, Gain, nullptr, i);
        EXPECT_NE(ChannelGetPosition(src, POS_BYTE), QWORD(-1));
        if (i % 10 == 0) {
            EXPECT_TRUE(ChannelSetPosition(src, ChannelSeconds2Bytes(src, 0.1 * i), POS_BYTE));
        }
        EXPECT_TRUE(ChannelRemoveDSP(i % 2 ? src : mix, d));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(ChannelFree(src));  // taken out of the mixer while it is being pulled
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ChannelFree(mix));
    // a loaded machine may not run the output thread again at once: give it time for one pull
    for (int waited = 0; failures.load() == 0 && waited < 2000; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    output.join();
    EXPECT_GT(pulls.load(), 10);
    EXPECT_GT(failures.load(), 0);  // after the free: a stale handle, not a crash
}

}  // namespace
