// Decoding through the façade: lengths, sample-exact seeks, FFT reads, tags, handles and errors.
#include "engine/audio/audio.h"
#include "engine/audio/audio_test_util.h"

#include <QFileInfo>

#include <algorithm>

#include <QDir>
#include <QDirIterator>

#include <cstring>

using namespace audio;
using namespace audiotest;

namespace {

class Decode : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Init(0, 44100, 0)); }
    void TearDown() override { Free(); }
    testsupport::TempDir dir;
};

int PeakBin(const float* mags)
{
    int peak = 1;
    for (int i = 1; i < 512; ++i)
        if (mags[i] > mags[peak])
            peak = i;
    return peak;
}

TEST(AudioSetUp, InitFreeAndStaleHandles)
{
    EXPECT_FALSE(StreamCreate(44100, 2, 0, STREAMPROC_PUSH, nullptr));
    EXPECT_EQ(ErrorGetCode(), ERROR_INIT);
    ASSERT_TRUE(Init(0, 44100, 0));
    EXPECT_FALSE(Init(0, 44100, 0));
    EXPECT_EQ(ErrorGetCode(), ERROR_ALREADY);
    DeviceInfo info;
    ASSERT_TRUE(GetDeviceInfo(0, &info));
    EXPECT_STREQ(info.name, "No sound");
    EXPECT_TRUE(info.flags & DEVICE_INIT);

    const HSTREAM h = StreamCreate(44100, 2, STREAM_DECODE, STREAMPROC_PUSH, nullptr);
    ASSERT_TRUE(h);
    ASSERT_TRUE(StreamFree(h));
    // every call on a freed handle fails cleanly
    float buf[512];
    ChannelInfo ci;
    float v;
    EXPECT_EQ(ChannelGetData(h, buf, DATA_FFT1024), DWORD(-1));
    EXPECT_EQ(ErrorGetCode(), ERROR_HANDLE);
    EXPECT_FALSE(ChannelPlay(h, false));
    EXPECT_FALSE(ChannelSetPosition(h, 0, POS_BYTE));
    EXPECT_EQ(ChannelGetPosition(h, POS_BYTE), QWORD(-1));
    EXPECT_FALSE(ChannelGetInfo(h, &ci));
    EXPECT_FALSE(ChannelSetAttribute(h, ATTRIB_VOL, 1));
    EXPECT_FALSE(ChannelGetAttribute(h, ATTRIB_VOL, &v));
    EXPECT_FALSE(ChannelSetFX(h, FX_DX8_PARAMEQ, 1));
    EXPECT_FALSE(ChannelFree(h));
    EXPECT_EQ(ChannelIsActive(h), ACTIVE_STOPPED);
    const HSTREAM again = StreamCreate(44100, 2, STREAM_DECODE, STREAMPROC_PUSH, nullptr);
    EXPECT_NE(again, h);  // a reused slot gets a new handle
    EXPECT_TRUE(Free());
    EXPECT_FALSE(ChannelFree(again));  // Free took every channel with it
    EXPECT_FALSE(Free());
    EXPECT_EQ(ErrorGetCode(), ERROR_INIT);
}

TEST_F(Decode, OpeningFailuresSayWhy)
{
    EXPECT_FALSE(StreamCreateFile(false, dir.file("missing.flac").toUtf8().constData(), 0, 0, STREAM_DECODE));
    EXPECT_EQ(ErrorGetCode(), ERROR_FILEOPEN);
    testsupport::WriteAll(dir.file("text.mp3"), "this is no audio at all, just some words\n");
    EXPECT_FALSE(StreamCreateFile(false, dir.file("text.mp3").toUtf8().constData(), 0, 0, STREAM_DECODE));
    EXPECT_EQ(ErrorGetCode(), ERROR_FILEFORM);
    EXPECT_FALSE(DsdStreamCreateFile(false, "/x.dsf", 0, 0, DSD_RAW | STREAM_DECODE, 0));
    EXPECT_EQ(ErrorGetCode(), ERROR_NOTAVAIL);  // native DSD is not offered
    EXPECT_FALSE(JackSetDSD(true));
    const std::string wav = Sox(dir, "plain.wav", {"0.2", "sine", "440"});
    EXPECT_FALSE(DtsStreamCreateFile(false, wav.c_str(), 0, 0, STREAM_DECODE));  // no DTS inside
    EXPECT_TRUE(StreamCreateFile(false, wav.c_str(), 0, 0, STREAM_DECODE));
}

// A file opened ahead, also before the engine starts (the command-line file while the output
// connects), is what the next open of that file plays; an open of another file drops it and plays
// its own.
TEST(AudioSetUp, AFileOpenedAheadIsTheNextOpenOfThatFileOnly)
{
    testsupport::TempDir dir;
    const std::string low = Sox(dir, "low.flac", {"0.5", "sine", "440"});
    const std::string high = Sox(dir, "high.flac", {"0.5", "sine", "880"});
    const auto pitchOf = [](const std::string& file) {
        const HSTREAM h = StreamCreateFile(false, file.c_str(), 0, 0, STREAM_DECODE | SAMPLE_FLOAT);
        EXPECT_TRUE(h) << file;
        const double pitch = Pitch(Mono(DecodeAll(h), 2), 44100);
        StreamFree(h);
        return pitch;
    };
    ASSERT_TRUE(StreamPrefetchFile(low.c_str()));
    ASSERT_TRUE(Init(0, 44100, 0));
    EXPECT_NEAR(pitchOf(low), 440, 5);
    ASSERT_TRUE(StreamPrefetchFile(low.c_str()));
    EXPECT_NEAR(pitchOf(high), 880, 5);
    EXPECT_NEAR(pitchOf(low), 440, 5);
    EXPECT_FALSE(StreamPrefetchFile(dir.file("missing.flac").toUtf8().constData()));
    EXPECT_EQ(ErrorGetCode(), ERROR_FILEOPEN);
    Free();
}

// A 1 kHz tone in each listed extension with the codecs such files carry (also the sound of the
// video containers): the length holds, and the spectrum peaks at 1 kHz.
TEST_F(Decode, FormatsKeepLengthAndPitch)
{
    const std::string wav = Sox(dir, "tone.wav", {"3", "sine", "1000", "vol", "0.5"});
    const QStringList narrowband{"-ar", "8000", "-ac", "1"};
    struct Case {
        const char* name;
        QStringList args;
        double tolerance;  // seconds
        unsigned chans = 2;
        // Seeking in block-coded WAV (ADPCM, GSM), in ASF and in RealMedia lands off the asked
        // sample (or fails): those are read from their start.
        bool seeks = true;
    } cases[] = {
        {"tone.wav", {}, 0.001},
        {"u8.wav", {"-c:a", "pcm_u8"}, 0.001},
        {"s24.wav", {"-c:a", "pcm_s24le"}, 0.001},
        {"s32.wav", {"-c:a", "pcm_s32le"}, 0.001},
        {"f32.wav", {"-c:a", "pcm_f32le"}, 0.001},
        {"f64.wav", {"-c:a", "pcm_f64le"}, 0.001},
        {"alaw.wav", {"-c:a", "pcm_alaw"}, 0.001},
        {"mulaw.wav", {"-c:a", "pcm_mulaw"}, 0.001},
        {"msadpcm.wav", {"-c:a", "adpcm_ms"}, 0.01, 2, false},
        {"imaadpcm.wav", {"-c:a", "adpcm_ima_wav"}, 0.03, 2, false},  // whole blocks
        {"gsm.wav", QStringList{"-c:a", "libgsm_ms"} + narrowband, 0.05, 1, false},
        {"tone.w64", {}, 0.001},
        {"tone.aiff", {}, 0.001},
        {"tone.aif", {}, 0.001},
        {"float.aifc", {"-f", "aiff", "-c:a", "pcm_f32be"}, 0.001},
        {"ima4.aifc", {"-f", "aiff", "-c:a", "adpcm_ima_qt"}, 0.01},
        {"tone.au", {}, 0.001},
        {"mulaw.snd", {"-f", "au", "-c:a", "pcm_mulaw"}, 0.001},
        {"tone.flac", {}, 0.001},
        {"tone.wv", {}, 0.001},
        {"tone.tta", {}, 0.001},
        {"tone.mp3", {"-b:a", "192k"}, 0.05},
        {"tone.mp2", {"-c:a", "mp2", "-b:a", "192k"}, 0.05},
        {"tone.ogg", {"-c:a", "libvorbis"}, 0.03},
        {"flac.oga", {"-c:a", "flac"}, 0.01},
        {"tone.opus", {"-c:a", "libopus"}, 0.03},
        {"tone.m4a", {"-c:a", "aac"}, 0.05},
        {"alac.m4a", {"-c:a", "alac"}, 0.001},
        {"tone.m4b", {"-c:a", "aac"}, 0.05},
        {"tone.mp4", {"-c:a", "aac"}, 0.05},
        {"tone.aac", {"-c:a", "aac"}, 0.05},
        {"tone.3gp", {"-c:a", "aac"}, 0.05},
        {"tone.wma", {"-c:a", "wmav2"}, 0.05, 2, false},
        {"tone.asf", {"-c:a", "wmav1"}, 0.05, 2, false},
        {"tone.ac3", {}, 0.05},
        {"tone.dts", {"-c:a", "dca", "-strict", "-2"}, 0.05},
        {"eac3.mka", {"-c:a", "eac3"}, 0.05},
        {"truehd.mka", {"-c:a", "truehd", "-strict", "-2"}, 0.05},
        {"tone.webm", {"-c:a", "libopus"}, 0.03},
        {"tone.mkv", {"-c:a", "flac"}, 0.01},
        {"tone.mov", {"-c:a", "aac"}, 0.05},
        {"tone.avi", {"-c:a", "libmp3lame"}, 0.05},
        {"tone.flv", {"-c:a", "libmp3lame"}, 0.05},
        {"tone.wmv", {"-c:a", "wmav2"}, 0.05, 2, false},
        {"tone.ts", {"-c:a", "mp2"}, 0.05},
        {"tone.m2ts", {"-c:a", "ac3"}, 0.05},
        {"tone.mpg", {"-c:a", "mp2"}, 0.05},
        {"tone.rm", {"-c:a", "ac3"}, 0.05, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.name == std::string("tone.wav") ? wav : Encode(dir, wav, c.name, c.args);
        const HSTREAM h = StreamCreateFile(false, path.c_str(), 0, 0, STREAM_DECODE | SAMPLE_FLOAT | UNICODE);
        ASSERT_TRUE(h) << ErrorGetCode();
        ChannelInfo info;
        ASSERT_TRUE(ChannelGetInfo(h, &info));
        EXPECT_EQ(info.chans, c.chans);
        const double len = ChannelBytes2Seconds(h, ChannelGetLength(h, POS_BYTE));
        EXPECT_NEAR(len, 3.0, c.tolerance);
        const double from = c.seeks ? 1.0 : 0.0;
        if (c.seeks) {
            ASSERT_TRUE(ChannelSetPosition(h, ChannelSeconds2Bytes(h, from), POS_BYTE));
        }
        float mags[512];
        ASSERT_EQ(ChannelGetData(h, mags, DATA_FFT1024), 1024u * 4 * info.chans);
        EXPECT_EQ(PeakBin(mags), int(std::lround(1000.0 / (info.freq / 1024.0))));
        EXPECT_NEAR(mags[PeakBin(mags)], 0.5, 0.12);  // a sine of amplitude 0.5
        const std::vector<float> all = DecodeAll(h);
        const double decoded = from + 1024.0 / info.freq + double(all.size() / info.chans) / info.freq;
        EXPECT_NEAR(decoded, 3.0, c.tolerance);
        EXPECT_TRUE(ChannelFree(h));
    }
}

// The spectrum of a read is the magnitude of a direct transform of the Hann-windowed mono block,
// scaled so that a full-scale sine gives 1, in every bin (noise and two tones fill all of them).
TEST_F(Decode, FftMatchesADirectTransform)
{
    const std::string noise = Sox(dir, "noise.wav", {"0.1", "whitenoise", "sine", "3000", "sine", "172.27", "vol", "0.4"});
    const HSTREAM raw = StreamCreateFile(false, noise.c_str(), 0, 0, STREAM_DECODE | SAMPLE_FLOAT);
    ASSERT_TRUE(raw);
    float frames[2048];
    ASSERT_EQ(ChannelGetData(raw, frames, sizeof frames | DATA_FLOAT), DWORD(sizeof frames));
    ChannelFree(raw);
    const HSTREAM h = StreamCreateFile(false, noise.c_str(), 0, 0, STREAM_DECODE | SAMPLE_FLOAT);
    float mags[512];
    ASSERT_EQ(ChannelGetData(h, mags, DATA_FFT1024), 2048u * 4);
    ChannelFree(h);
    double worst = 0, top = 0;
    for (int k = 0; k < 512; ++k) {
        double re = 0, im = 0;
        for (int n = 0; n < 1024; ++n) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * n / 1024);
            const double x = w * (double(frames[2 * n]) + frames[2 * n + 1]) / 2;
            re += x * std::cos(2 * M_PI * k * n / 1024);
            im -= x * std::sin(2 * M_PI * k * n / 1024);
        }
        const double want = std::hypot(re, im) * 4 / 1024;
        top = std::max(top, want);
        worst = std::max(worst, std::fabs(want - mags[k]));
    }
    EXPECT_LT(worst, 1e-4 * top);
}

// Samples that carry their own index: a seek lands on exactly the frame asked for.
TEST_F(Decode, SeekIsSampleExact)
{
    const int frames = 44100 * 3;
    QByteArray wav(44 + frames * 2, '\0');
    auto put32 = [&wav](int at, uint32_t v) { std::memcpy(wav.data() + at, &v, 4); };
    auto put16 = [&wav](int at, uint16_t v) { std::memcpy(wav.data() + at, &v, 2); };
    std::memcpy(wav.data(), "RIFF", 4);
    put32(4, 36 + frames * 2);
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 44100);
    put32(28, 88200);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(wav.data() + 36, "data", 4);
    put32(40, frames * 2);
    for (int i = 0; i < frames; ++i)
        put16(44 + 2 * i, uint16_t(i % 30011 - 15000));
    ASSERT_TRUE(testsupport::WriteAll(dir.file("index.wav"), wav));
    ASSERT_EQ(testsupport::Run("flac", {"-s", "-f", "-o", dir.file("index.flac"), dir.file("index.wav")}), 0);
    for (const char* name : {"index.wav", "index.flac"}) {
        SCOPED_TRACE(name);
        const HSTREAM h = StreamCreateFile(false, dir.file(name).toUtf8().constData(), 0, 0, STREAM_DECODE);
        ASSERT_TRUE(h);
        for (int target : {12345, 100000, 0, 70001}) {
            ASSERT_TRUE(ChannelSetPosition(h, QWORD(target) * 2, POS_BYTE));
            EXPECT_EQ(ChannelGetPosition(h, POS_BYTE), QWORD(target) * 2);
            int16_t s[4];
            ASSERT_EQ(ChannelGetData(h, s, sizeof s), sizeof s);  // 16-bit: the stream's own format
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(s[k], int16_t((target + k) % 30011 - 15000)) << target;
            EXPECT_EQ(ChannelGetPosition(h, POS_BYTE), QWORD(target + 4) * 2);
        }
        EXPECT_FALSE(ChannelSetPosition(h, QWORD(frames + 10) * 2, POS_BYTE));
        EXPECT_EQ(ErrorGetCode(), ERROR_POSITION);
        // an FFT read of a decode channel consumes its 1024 frames
        ASSERT_TRUE(ChannelSetPosition(h, 2000, POS_BYTE));
        float mags[512];
        EXPECT_EQ(ChannelGetData(h, mags, DATA_FFT1024), 2048u);
        EXPECT_EQ(ChannelGetPosition(h, POS_BYTE), 2000u + 2048u);
        ChannelFree(h);
    }
}

// RealAudio 1.0 as FFmpeg writes it has no length in its header, only a packet count in its data
// chunk; where that count is 0 too (a writer that never went back to fill it in), the packets are
// counted from their headers: the same guessed length, and the stream seeks and plays to its end.
TEST_F(Decode, RealAudioWithoutPacketCountHasALength)
{
    const std::string wav = Sox(dir, "ra.wav", {"2", "sine", "300:900"}, 8000, 1);
    const std::string counted = Encode(dir, wav, "counted.ra", {"-c:a", "real_144", "-f", "rm"});
    QByteArray bytes = testsupport::ReadAll(QString::fromStdString(counted));
    const qsizetype data = bytes.indexOf("DATA");
    ASSERT_GT(data, 0);
    ASSERT_NE(std::memcmp(bytes.constData() + data + 10, "\0\0\0\0", 4), 0);
    std::memset(bytes.data() + data + 10, 0, 4);  // "DATA", size, version, then the count
    ASSERT_TRUE(testsupport::WriteAll(dir.file("uncounted.ra"), bytes));
    auto open = [](const std::string& path) {
        return StreamCreateFile(false, path.c_str(), 0, 0, STREAM_DECODE | SAMPLE_FLOAT | UNICODE);
    };
    const HSTREAM c = open(counted);
    const HSTREAM h = open(dir.file("uncounted.ra").toStdString());
    ASSERT_TRUE(c && h);
    EXPECT_EQ(ChannelGetLength(h, POS_BYTE), ChannelGetLength(c, POS_BYTE));
    EXPECT_NEAR(ChannelBytes2Seconds(h, ChannelGetLength(h, POS_BYTE)), 2.0, 0.05);
    EXPECT_FALSE(ChannelLengthExact(h));
    ASSERT_TRUE(ChannelSetPosition(h, ChannelSeconds2Bytes(h, 1.0), POS_BYTE));
    const double rest = double(DecodeAll(h).size()) / 8000;
    EXPECT_TRUE(ChannelLengthExact(h));
    EXPECT_NEAR(1.0 + rest, ChannelBytes2Seconds(h, ChannelGetLength(h, POS_BYTE)), 0.001);
    ChannelFree(c);
    ChannelFree(h);
}

TEST_F(Decode, Mp4TextTagsAsKeyValueItems)
{
    const std::string wav = Sox(dir, "t.wav", {"0.3", "sine", "440"});
    const std::string m4a = Encode(dir, wav, "t.m4a", {"-c:a", "aac", "-metadata", "title=Grüße", "-metadata", "artist=Ünter"});
    const HSTREAM h = StreamCreateFile(false, m4a.c_str(), 0, 0, STREAM_DECODE | UNICODE);
    ASSERT_TRUE(h);
    const char* tags = ChannelGetTags(h, TAG_MP4);
    ASSERT_NE(tags, nullptr);
    std::vector<std::string> items;
    for (const char* p = tags; *p; p += std::strlen(p) + 1)
        items.emplace_back(p);
    EXPECT_NE(std::find(items.begin(), items.end(), "title=Grüße"), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), "artist=Ünter"), items.end());
    EXPECT_GT(StreamGetFilePosition(h, FILEPOS_END), 0u);

    const HSTREAM f = StreamCreateFile(false, wav.c_str(), 0, 0, STREAM_DECODE);
    EXPECT_EQ(ChannelGetTags(f, TAG_MP4), nullptr);
    EXPECT_EQ(StreamGetFilePosition(f, FILEPOS_END), QWORD(QFileInfo(QString::fromStdString(wav)).size()));
}

// Every real-world file of the corpus opens and decodes, or fails cleanly; none crashes or hangs.
TEST_F(Decode, CorpusOpensOrFailsCleanly)
{
    const QString corpus = testsupport::CorpusDir();
    if (corpus.isEmpty())
        GTEST_SKIP() << testsupport::CorpusMissing();
    int opened = 0, files = 0;
    QDirIterator it(corpus, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        const HSTREAM h = StreamCreateFile(false, path.toUtf8().constData(), 0, 0, STREAM_DECODE | SAMPLE_FLOAT);
        if (!h) {
            EXPECT_NE(ErrorGetCode(), ERROR_OK) << path.toStdString();
            continue;
        }
        ++opened;
        float mags[512];
        ChannelGetData(h, mags, DATA_FFT1024);
        DecodeAll(h, 44100 * 2 * 20);  // at most 20 s each
        ChannelSetPosition(h, 0, POS_BYTE);
        ChannelGetTags(h, TAG_MP4);
        EXPECT_TRUE(ChannelFree(h));
    }
    EXPECT_GT(files, 0);
    EXPECT_GT(opened, 0);
}

}  // namespace
