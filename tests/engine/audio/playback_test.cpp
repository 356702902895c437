// Playing on the no-sound device, whose capture shows exactly what would have been heard:
// pause and resume, seek, volume, heard data reads, the push-stream tone.
#include "engine/audio/audio.h"
#include "engine/audio/audio_test_util.h"

#include <algorithm>
#include <chrono>
#include <thread>

using namespace audio;
using namespace audiotest;

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
double Pos(DWORD h) { return ChannelBytes2Seconds(h, ChannelGetPosition(h, POS_BYTE)); }

class Playback : public ::testing::Test {
protected:
    void SetUp() override
    {
        audio::testing::SetNoSoundCapture(dir.file("heard.wav").toUtf8().constData());
        ASSERT_TRUE(Init(0, 44100, 0));
    }
    void TearDown() override
    {
        Free();
        audio::testing::SetNoSoundCapture(nullptr);
    }
    std::vector<float> Heard() { return ReadFloatWav(dir.file("heard.wav")); }
    testsupport::TempDir dir;
};

// Pause keeps the position and is heard as silence; resume goes on from the same place; a seek
// reports its target at once and is heard; volume 0.5 is -6 dB.
TEST_F(Playback, PauseSeekAndVolumeAreHeard)
{
    // 0-5 s at 440 Hz, then 880 Hz: a seek across the change is audible
    const std::string a = Sox(dir, "a.wav", {"5", "sine", "440", "vol", "0.5"});
    const std::string b = Sox(dir, "b.wav", {"5", "sine", "880", "vol", "0.5"});
    ASSERT_EQ(testsupport::Run("sox", {QString::fromStdString(a), QString::fromStdString(b), dir.file("ab.flac")}), 0);
    const HSTREAM h = StreamCreateFile(false, dir.file("ab.flac").toUtf8().constData(), 0, 0, UNICODE);
    ASSERT_TRUE(h);
    ASSERT_TRUE(ChannelPlay(h, false));
    EXPECT_EQ(ChannelIsActive(h), ACTIVE_PLAYING);
    Sleep(500);
    ASSERT_TRUE(ChannelPause(h));
    EXPECT_EQ(ChannelIsActive(h), ACTIVE_PAUSED);
    const double paused = Pos(h);
    EXPECT_NEAR(paused, 0.5, 0.1);
    Sleep(400);
    EXPECT_NEAR(Pos(h), paused, 0.001);
    ASSERT_TRUE(ChannelPlay(h, false));
    Sleep(300);
    EXPECT_NEAR(Pos(h), paused + 0.3, 0.06);
    ASSERT_TRUE(ChannelSetPosition(h, ChannelSeconds2Bytes(h, 6.0), POS_BYTE));
    EXPECT_NEAR(Pos(h), 6.0, 0.1);
    Sleep(400);
    EXPECT_NEAR(Pos(h), 6.4, 0.08);
    ASSERT_TRUE(ChannelSetAttribute(h, ATTRIB_VOL, 0.5f));
    Sleep(400);
    ASSERT_TRUE(ChannelFree(h));

    // what the device played, in 50 ms windows: 440 Hz, the pause's silence, 440 Hz again, then
    // 880 Hz after the seek, its last part 6 dB down
    const std::vector<float> heard = Mono(Heard(), 2);
    std::vector<double> pitch, level;
    for (size_t at = 0; at + 2205 <= heard.size(); at += 2205) {
        const std::vector<float> w(heard.begin() + at, heard.begin() + at + 2205);
        pitch.push_back(Pitch(w, 44100));
        level.push_back(RmsDb(w));
    }
    std::string seq;
    for (size_t i = 0; i < pitch.size(); ++i) {
        const char k = level[i] < -60 ? '.' : std::fabs(pitch[i] - 440) < 5 ? 'a' : std::fabs(pitch[i] - 880) < 5 ? 'b' : '?';
        if (seq.empty() || seq.back() != k)
            seq.push_back(k);
    }
    EXPECT_TRUE(seq.find("a.a") != std::string::npos && seq.find('b') > seq.find("a.a")) << seq;
    const size_t silentFrom = std::find_if(level.begin(), level.end(), [](double l) { return l > -60; }) - level.begin();
    const size_t pauseAt = std::find_if(level.begin() + long(silentFrom), level.end(), [](double l) { return l < -60; }) - level.begin();
    const size_t resumeAt = std::find_if(level.begin() + long(pauseAt), level.end(), [](double l) { return l > -60; }) - level.begin();
    EXPECT_NEAR((resumeAt - pauseAt) * 0.05, 0.4, 0.1);
    EXPECT_NEAR(level[level.size() - 3], level[level.size() - 12] - 6.02, 0.5);
}

TEST_F(Playback, PausedOutputIsSilentAndResumeContinues)
{
    // a rising sweep: its pitch says where in the file the sound is
    const std::string f = Sox(dir, "sweep.flac", {"4", "sine", "200:1000", "vol", "0.5"});
    const HSTREAM h = StreamCreateFile(false, f.c_str(), 0, 0, 0);
    ASSERT_TRUE(h);
    ASSERT_TRUE(ChannelPlay(h, false));
    Sleep(600);
    ASSERT_TRUE(ChannelPause(h));
    const double at = Pos(h);
    Sleep(300);
    ASSERT_TRUE(ChannelPlay(h, false));
    Sleep(300);
    ChannelFree(h);
    EXPECT_NEAR(at, 0.6, 0.1);
    // the sweep goes on after the pause's silence where it stopped: the pitch just before and just
    // after the gap differ by the sweep's own slope (200 Hz/s) over 50 ms, not by a jump
    const std::vector<float> heard = Mono(Heard(), 2);
    size_t i = 0;
    while (i < heard.size() && std::fabs(heard[i]) < 1e-4f)
        ++i;  // the start
    size_t gap = i;
    for (size_t run = 0; gap < heard.size(); ++gap) {
        run = std::fabs(heard[gap]) < 1e-6f ? run + 1 : 0;
        if (run == 4410)
            break;
    }
    ASSERT_LT(gap, heard.size());
    const size_t stop = gap - 4410;
    size_t resume = gap;
    while (resume < heard.size() && std::fabs(heard[resume]) < 1e-6f)
        ++resume;
    ASSERT_GT(heard.size(), resume + 2205);
    EXPECT_NEAR(double(resume - stop) / 44100, 0.3, 0.06);
    const std::vector<float> before(heard.begin() + long(stop) - 2205, heard.begin() + long(stop));
    const std::vector<float> after(heard.begin() + long(resume), heard.begin() + long(resume) + 2205);
    EXPECT_NEAR(Pitch(after, 44100) - Pitch(before, 44100), 200.0 * 0.05, 6.0);
}

TEST_F(Playback, DataReadsShowWhatIsHeard)
{
    const std::string f = Sox(dir, "k.flac", {"3", "sine", "1000", "vol", "0.9"});
    const HSTREAM h = StreamCreateFile(false, f.c_str(), 0, 0, 0);
    ASSERT_TRUE(h);
    ASSERT_TRUE(ChannelPlay(h, false));
    Sleep(300);
    float mags[512];
    ASSERT_NE(ChannelGetData(h, mags, DATA_FFT1024), DWORD(-1));
    int peak = 1;
    for (int i = 1; i < 512; ++i)
        if (mags[i] > mags[peak])
            peak = i;
    EXPECT_EQ(peak, 23);
    EXPECT_NEAR(mags[peak], 0.9, 0.2);
    float block[1024];
    ASSERT_EQ(ChannelGetData(h, block, 4096 | DATA_FLOAT), 4096u);
    EXPECT_NEAR(RmsDb(std::vector<float>(block, block + 1024)), 20 * std::log10(0.9 / std::sqrt(2.0)), 0.5);
    // reading does not consume a playing channel
    const double p = Pos(h);
    ChannelGetData(h, mags, DATA_FFT1024);
    EXPECT_NEAR(Pos(h), p, 0.05);
}

// A seek that decodes its way from the start (RealMedia whose packets can be searched neither by the
// demuxer, none being a key, nor by their headers, the data chunk being too short for the first):
// its call does not wait for it; meanwhile the position is the place asked for and the channel
// plays on; a second seek replaces it, so its place is never heard; a free during one is safe.
TEST_F(Playback, LongSeekGivesWayAndIsHeardWhereAsked)
{
    // 288 AC-3 frames with the encoder's delay of 256 samples, rising by 100 Hz a second: looped, the
    // pitch tells the place in the loop
    const QString sweep = dir.file("sweep.wav");
    ASSERT_EQ(
        testsupport::Run(
            "sox", {"-r", "44100", "-c", "2", "-n", sweep, "synth", "442112s", "sine", "200:1202.52", "vol", "0.5"}),
        0);
    const double loop = 288 * 1536 / 44100.0;
    const std::string ac3 = Encode(dir, sweep.toStdString(), "sweep.ac3", {"-b:a", "192k"});
    ASSERT_EQ(testsupport::Run("ffmpeg",
                               {"-v", "quiet", "-y", "-stream_loop", "25", "-i", QString::fromStdString(ac3), "-c:a",
                                "copy", "-f", "rm", dir.file("long.rm")}),
              0);
    QByteArray rm = testsupport::ReadAll(dir.file("long.rm"));
    const qsizetype data = rm.indexOf("DATA");
    ASSERT_GT(data, 0);
    auto be = [&rm](qsizetype at, int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = v << 8 | uint8_t(rm[at + i]);
        return v;
    };
    const qsizetype end = data + be(data + 4, 4);
    for (qsizetype p = data + 18; p + 12 <= end && be(p + 2, 2) > 12; p += be(p + 2, 2))
        rm[p + 11] = 0;  // the packet's flags
    rm[data + 4] = rm[data + 5] = rm[data + 6] = 0;
    rm[data + 7] = 19;
    ASSERT_TRUE(testsupport::WriteAll(dir.file("long.rm"), rm));

    const HSTREAM h = StreamCreateFile(false, dir.file("long.rm").toUtf8().constData(), 0, 0, UNICODE);
    ASSERT_TRUE(h);
    ASSERT_TRUE(ChannelPlay(h, false));
    Sleep(300);
    const double first = 25 * loop + 5, second = 20 * loop;  // the sweep's 5 s (700 Hz), then its start
    ASSERT_TRUE(ChannelSetPosition(h, ChannelSeconds2Bytes(h, first), POS_BYTE));
    EXPECT_NEAR(Pos(h), first, 0.01);
    ASSERT_TRUE(ChannelSetPosition(h, ChannelSeconds2Bytes(h, second), POS_BYTE));
    EXPECT_NEAR(Pos(h), second, 0.01);
    EXPECT_EQ(ChannelIsActive(h), ACTIVE_PLAYING);
    const auto start = std::chrono::steady_clock::now();
    while (Pos(h) < second + 0.5 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        ASSERT_EQ(ChannelIsActive(h), ACTIVE_PLAYING);
        Sleep(20);
    }
    const double at = Pos(h);
    ASSERT_TRUE(ChannelFree(h));
    ASSERT_GE(at, second + 0.5);

    // what was heard, in 50 ms windows: the sweep's start, then after the seeks the sweep from its
    // start again, up to where the position stood; never the first seek's place
    const std::vector<float> heard = Mono(Heard(), 2);
    std::vector<double> pitch;
    for (size_t a = 0; a + 2205 <= heard.size(); a += 2205) {
        const std::vector<float> w(heard.begin() + long(a), heard.begin() + long(a) + 2205);
        if (RmsDb(w) > -40)
            pitch.push_back(Pitch(w, 44100));
    }
    ASSERT_FALSE(pitch.empty());
    EXPECT_EQ(std::count_if(pitch.begin(), pitch.end(), [](double f) { return f > 600 && f < 800; }), 0);
    EXPECT_NEAR(pitch.back(), 200 + 100 * (at - second), 15);

    const HSTREAM g = StreamCreateFile(false, dir.file("long.rm").toUtf8().constData(), 0, 0, UNICODE);
    ASSERT_TRUE(g);
    ASSERT_TRUE(ChannelPlay(g, false));
    ASSERT_TRUE(ChannelSetPosition(g, ChannelSeconds2Bytes(g, 25 * loop), POS_BYTE));
    EXPECT_TRUE(ChannelFree(g));
}

// The hourly tone: 500 ms at 600 Hz through a push stream is 22050 samples, then the stream stalls.
TEST_F(Playback, PushStreamToneStallsWhenHeard)
{
    std::vector<int16_t> tone(22050);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t(std::nearbyint(std::sin(2 * M_PI * 600 * double(i) / 44100) * 32767));
    const HSTREAM h = StreamCreate(44100, 1, 0, STREAMPROC_PUSH, nullptr);
    ASSERT_TRUE(h);
    ASSERT_EQ(StreamPutData(h, tone.data(), DWORD(tone.size() * 2)), DWORD(tone.size() * 2));
    ASSERT_TRUE(ChannelPlay(h, false));
    const auto start = std::chrono::steady_clock::now();
    while (ChannelIsActive(h) == ACTIVE_PLAYING && std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
        Sleep(33);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(ChannelIsActive(h), ACTIVE_STALLED);
    EXPECT_NEAR(took, 0.5, 0.1);
    ChannelFree(h);
    const std::vector<float> heard = Heard();
    size_t sound = 0;
    for (float v : heard)
        sound += std::fabs(v) > 1e-4f;
    EXPECT_NEAR(double(sound), 22050.0, 300.0);  // a sine has few samples near zero
    EXPECT_NEAR(Pitch(std::vector<float>(heard.begin(), heard.begin() + 20000), 44100), 600.0, 2.0);
}

}  // namespace
