// Tracker modules (libopenmpt) and MIDI (FluidSynth with the default SoundFont): small fixtures
// written here, lengths within 0.1 s, and sound that is not silence.
#include "engine/audio/audio.h"
#include "engine/audio/audio_test_util.h"

#include <QFile>

using namespace audio;
using namespace audiotest;

namespace {

// Each test gets a fresh engine from SetUp and frees it in TearDown, so handles never outlive one
// test.
class Music : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Init(0, 44100, 0)); }
    void TearDown() override { Free(); }
    // Temporary directory holding the fixtures that each test writes to disk before loading them
    // by path.
    testsupport::TempDir dir;
};

// A four-channel module: one pattern of 64 rows at speed 6 and 125 BPM (7.68 s), one looped square.
QByteArray ModFile()
{
    // Module layout: a 20-byte title, 31 sample headers of 30 bytes, the song length, the order
    // table, the "M.K." tag, pattern data, then sample bytes.
    QByteArray m(20, '\0');
    m.replace(0, 5, "tavix");
    for (int s = 0; s < 31; ++s) {
        QByteArray h(30, '\0');
        if (s == 0) {
            // 2000 words is 2000 * 2 = 4000 bytes, matching the sample data appended at the end.
            h[22] = char(2000 >> 8), h[23] = char(2000 & 0xFF);  // length in words
            h[25] = 64;                                         // volume
            h[28] = char(2000 >> 8), h[29] = char(2000 & 0xFF);  // loop the whole sample
        }
        m += h;
    }
    // The song plays one entry of the order table; the zeroed table points it at pattern 0.
    m += char(1);
    m += char(127);
    m += QByteArray(128, '\0');
    m += "M.K.";
    // 64 rows of 4 channels with 4 bytes per note; only the first note is set, so the pattern
    // plays out once.
    QByteArray pattern(64 * 4 * 4, '\0');
    pattern[0] = char(0x01);  // sample 1, period 428
    pattern[1] = char(0xAC);
    pattern[2] = char(0x10);
    m += pattern;
    for (int i = 0; i < 4000; ++i)
        m += char((i / 50) % 2 ? 90 : -90);
    return m;
}

// One track: 1 s at 120 BPM, then 0.5 s at 240 BPM: the tempo map makes 1.5 s.
QByteArray MidiFile()
{
    const unsigned char track[] = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x64,
                                   0x87, 0x40, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, 0x00, 0x90,
                                   0x40, 0x64, 0x87, 0x40, 0x80, 0x40, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    QByteArray f("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14);
    f += "MTrk";
    const int n = sizeof track;
    // Big-endian 32-bit chunk length; the upper two bytes stay zero because the track is far below
    // 65536 bytes.
    f += char(0), f += char(0), f += char(n >> 8), f += char(n & 0xFF);
    f += QByteArray(reinterpret_cast<const char*>(track), n);
    return f;
}

TEST_F(Music, TrackerModuleLengthAndSound)
{
    ASSERT_TRUE(testsupport::WriteAll(dir.file("square.mod"), ModFile()));
    const HMUSIC h = MusicLoad(false, dir.file("square.mod").toUtf8().constData(), 0, 0,
                               UNICODE | MUSIC_POSRESET | MUSIC_RAMPS | STREAM_DECODE | SAMPLE_FLOAT, 0);
    ASSERT_TRUE(h) << ErrorGetCode();
    EXPECT_NEAR(ChannelBytes2Seconds(h, ChannelGetLength(h, POS_BYTE)), 7.68, 0.1);
    const std::vector<float> all = DecodeAll(h);
    // The decoded data is stereo, so half the float count gives frames, and frames / 44100 gives
    // seconds.
    EXPECT_NEAR(double(all.size() / 2) / 44100, 7.68, 0.1);
    EXPECT_GT(RmsDb(Mono(all, 2, 0, 44100)), -30.0);
    ASSERT_TRUE(ChannelSetPosition(h, ChannelSeconds2Bytes(h, 5.0), POS_BYTE));
    // After seeking to 5 s, what remains is 7.68 - 5 = 2.68 s.
    EXPECT_NEAR(double(DecodeAll(h).size() / 2) / 44100, 2.68, 0.1);
    // what is no module is refused
    testsupport::WriteAll(dir.file("no.mod"), QByteArray(3000, 'x'));
    EXPECT_FALSE(MusicLoad(false, dir.file("no.mod").toUtf8().constData(), 0, 0, STREAM_DECODE, 0));
    EXPECT_EQ(ErrorGetCode(), ERROR_FILEFORM);
}

TEST_F(Music, MidiUsesTheDefaultSoundFontAndItsTempoMap)
{
    const char* fontPath = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!QFile::exists(fontPath))
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    ASSERT_TRUE(testsupport::WriteAll(dir.file("two.mid"), MidiFile()));
    // A MIDI file is not a SoundFont, so loading it as one fails with a format error.
    EXPECT_FALSE(MidiFontInit(dir.file("two.mid").toUtf8().constData(), UNICODE));  // no SoundFont
    EXPECT_EQ(ErrorGetCode(), ERROR_FILEFORM);
    const HSOUNDFONT font = MidiFontInit(fontPath, UNICODE);
    ASSERT_TRUE(font);
    const MidiFont mf{font, -1, 0};
    // The fonts are set before the stream is created, so that stream renders with this font.
    ASSERT_TRUE(MidiStreamSetFonts(0, &mf, 1));
    const HSTREAM h = StreamCreateFile(false, dir.file("two.mid").toUtf8().constData(), 0, 0, UNICODE | STREAM_DECODE | SAMPLE_FLOAT);
    ASSERT_TRUE(h) << ErrorGetCode();
    EXPECT_NEAR(ChannelBytes2Seconds(h, ChannelGetLength(h, POS_BYTE)), 1.5, 0.1);
    const std::vector<float> all = DecodeAll(h);
    EXPECT_NEAR(double(all.size() / 2) / 44100, 1.5, 0.1);
    EXPECT_GT(RmsDb(Mono(all, 2, 4410, 40000)), -40.0);  // the piano sounds
    EXPECT_TRUE(MidiFontFree(font));
    // The handle was freed on the line above, so freeing it a second time fails.
    EXPECT_FALSE(MidiFontFree(font));
}

}  // namespace
