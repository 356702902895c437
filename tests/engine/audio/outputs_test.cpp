// The outputs behind the façade and the system volume: what the libraries report stays off the
// player's terminal; the volume is the sound server's.
#include "engine/audio/audio.h"
#include "engine/audio/audio_test_util.h"
#include "engine/audio/system_volume.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

using namespace audio;

namespace {

// The JACK segments mapped into this process: a client maps the server's shared graph.
int JackMappings()
{
    std::ifstream maps("/proc/self/maps");
    int n = 0;
    for (std::string line; std::getline(maps, line);)
        n += line.find("/dev/shm/jack") != std::string::npos;
    return n;
}

}  // namespace

// The player asks for a JACK server at every start: with none running it finds none and prints
// nothing; with one running it finds it without becoming its client (no shared graph mapped).
TEST(Outputs, JackProbeAsksTheServerWithoutBecomingItsClient)
{
    const char* old = std::getenv("JACK_DEFAULT_SERVER");
    const std::string saved = old ? old : "";
    setenv("JACK_DEFAULT_SERVER", ("tavix-none-" + std::to_string(getpid())).c_str(), 1);
    ::testing::internal::CaptureStderr();
    JackDeviceInfo info{};
    const BOOL found = JackGetDeviceInfo(0, &info);
    const int code = ErrorGetCode();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    if (old)
        setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
    EXPECT_FALSE(found);
    EXPECT_EQ(code, ERROR_DEVICE);
    EXPECT_EQ(printed, "") << "the JACK probe printed on the terminal";

    if (!old)
        GTEST_SKIP() << "no JACK server of the test session (JACK_DEFAULT_SERVER unset)";
    EXPECT_TRUE(JackGetDeviceInfo(0, &info)) << "the session's server " << saved << " was not found";
    EXPECT_EQ(JackMappings(), 0) << "the probe mapped the server's shared memory";
}

// libasound reports a device it cannot open on the terminal by default: the player's ALSA calls send
// those lines to the quiet log (here with a configuration that knows no "default" device).
TEST(Outputs, AlsaErrorsGoToTheQuietLog)
{
    testsupport::TempDir dir;
    const QString config = dir.file("asound.conf");
    ASSERT_TRUE(testsupport::WriteAll(config, "# knows no device\n"));
    setenv("ALSA_CONFIG_PATH", config.toLocal8Bit().constData(), 1);
    const DWORD before = audio::testing::QuietLogLines();
    ::testing::internal::CaptureStderr();
    const ALSAPROC silence = [](void* buffer, DWORD length, void*) -> DWORD {
        std::memset(buffer, 0, length);
        return length;
    };
    const BOOL opened = AlsaInit(0, 44100, 2, 0, 0.5f, 0.1f, silence, nullptr);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    unsetenv("ALSA_CONFIG_PATH");
    if (opened)
        AlsaFree();
    EXPECT_FALSE(opened);
    EXPECT_EQ(printed, "") << "libasound printed on the terminal";
    EXPECT_GT(audio::testing::QuietLogLines(), before) << "libasound's messages did not reach the quiet log";
}

// ALSA's mapped scale, the one its mixer programs show: linear over a small dB range, 10^(dB/60)
// over a large one, with the bottom of the range (unless it mutes) at 0.
TEST(Outputs, AlsaMappedVolumeScale)
{
    constexpr long kMute = -9999999;  // SND_CTL_TLV_DB_GAIN_MUTE
    struct Case {
        long db, min, max;
        double mapped;
    } cases[] = {
        {-1000, -2000, 0, 0.5},  // 20 dB range: linear
        {0, kMute, 0, 1.0},
        {-6000, kMute, 0, 0.1},  // 60 dB down is a tenth
        {-6000, -6000, 0, 0.0},  // the bottom of the range is silent
        {0, -6000, 0, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(audio::detail::MappedFromDb(c.db, c.min, c.max), c.mapped, 1e-9) << c.db << " in " << c.min << ".." << c.max;
        EXPECT_NEAR(double(audio::detail::DbFromMapped(c.mapped, c.min, c.max)), double(c.db), 1.0) << c.mapped;
    }
    EXPECT_NEAR(audio::detail::MappedFromDb(audio::detail::DbFromMapped(0.5, -6000, 0), -6000, 0), 0.5, 0.001);
}

namespace {

std::string Pactl(const QStringList& args)
{
    QByteArray out;
    testsupport::Run("pactl", args, &out, 5000);
    return out.toStdString();
}

// Polls what (with a limit) while the server's answers come in on their own thread.
template <typename What>
bool Within(int ms, What what)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (what())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return what();
}

}  // namespace

// The system volume is the default sink's, on the library's own connection: a change made by
// another program is followed, a step of the player's reaches the server, and so does mute.
TEST(Outputs, SystemVolumeFollowsAndSetsTheDefaultSink)
{
    if (testsupport::Run("pactl", {"info"}, nullptr, 5000) != 0)
        GTEST_SKIP() << "no PulseAudio server runs (scripts/test-env.sh starts one)";
    const std::string before = Pactl({"get-sink-volume", "@DEFAULT_SINK@"});
    const std::string mutedBefore = Pactl({"get-sink-mute", "@DEFAULT_SINK@"});
    ASSERT_EQ(testsupport::Run("pactl", {"set-sink-volume", "@DEFAULT_SINK@", "50%"}), 0);
    SystemVolumeOpen();
    float v = -1;
    EXPECT_TRUE(Within(5000, [&] { return SystemVolumeGet(&v) && v == 0.5f; })) << "read " << v << ", the sink is at 50 %";
    ASSERT_EQ(testsupport::Run("pactl", {"set-sink-volume", "@DEFAULT_SINK@", "70%"}), 0);
    EXPECT_TRUE(Within(5000, [&] { return SystemVolumeGet(&v) && v == 0.7f; })) << "a change by another program was not followed: " << v;

    EXPECT_TRUE(SystemVolumeSet(0.98f));
    EXPECT_TRUE(SystemVolumeGet(&v) && v == 0.98f) << "a step right after this one must step from the new volume";
    EXPECT_TRUE(Within(5000, [] { return Pactl({"get-sink-volume", "@DEFAULT_SINK@"}).find(" 98% ") != std::string::npos; }))
        << Pactl({"get-sink-volume", "@DEFAULT_SINK@"});
    EXPECT_TRUE(SystemVolumeToggleMute());
    EXPECT_TRUE(Within(5000, [&] { return Pactl({"get-sink-mute", "@DEFAULT_SINK@"}) != mutedBefore; })) << "mute did not reach the sink";
    EXPECT_TRUE(SystemVolumeToggleMute());
    EXPECT_TRUE(Within(5000, [&] { return Pactl({"get-sink-mute", "@DEFAULT_SINK@"}) == mutedBefore; }));

    const size_t pct = before.find('%');
    const size_t from = before.rfind(' ', pct);
    if (pct != std::string::npos && from != std::string::npos)
        testsupport::Run("pactl", {"set-sink-volume", "@DEFAULT_SINK@", QString::fromStdString(before.substr(from + 1, pct - from))});
}

namespace {

// The sample format, channels and rate of this process's stream on the sink ("s16le 2ch 44100Hz", the
// line of its block ending that way), empty when it has none.
std::string OwnStreamFormat(const std::string& sink)
{
    const std::string sinks = Pactl({"list", "sinks", "short"});
    const size_t named = sinks.find("\t" + sink + "\t");
    if (named == std::string::npos)
        return {};
    const size_t line = sinks.rfind('\n', named);
    const std::string index = sinks.substr(line == std::string::npos ? 0 : line + 1, named - (line == std::string::npos ? 0 : line + 1));
    const std::string list = Pactl({"list", "sink-inputs"});
    const std::string pid = "application.process.id = \"" + std::to_string(getpid()) + "\"";
    static const std::regex kFormatLine(R"(: (\S+ \d+ch \d+Hz)\n)");
    for (size_t at = list.find("Sink Input #"); at != std::string::npos;) {
        const size_t next = list.find("Sink Input #", at + 1);
        const std::string block = list.substr(at, next == std::string::npos ? std::string::npos : next - at);
        std::smatch format;
        if (block.find(pid) != std::string::npos && block.find("Sink: " + index + "\n") != std::string::npos
            && std::regex_search(block, format, kFormatLine))
            return format[1];
        at = next;
    }
    return {};
}

}  // namespace

// A stream is opened in its sink's own sample format when that is 16-bit (the server then mixes it
// without converting) and stays float on a float sink.
TEST(Outputs, PulseStreamTakesA16BitSinksFormat)
{
    if (testsupport::Run("pactl", {"info"}, nullptr, 5000) != 0)
        GTEST_SKIP() << "no PulseAudio server runs (scripts/test-env.sh starts one)";
    struct Case {
        const char* format;
        const char* stream;
        std::string sink, module;
        DWORD device = 0;
    };
    Case cases[] = {{"s16le", "s16le 2ch 44100Hz", {}, {}}, {"float32le", "float32le 2ch 44100Hz", {}, {}}};
    for (Case& c : cases) {
        c.sink = std::string("tavix_") + c.format + "_" + std::to_string(getpid());
        c.module = Pactl({"load-module", "module-null-sink", QString::fromStdString("sink_name=" + c.sink),
                          QString("format=") + c.format, "rate=44100", "channels=2"});
        ASSERT_FALSE(c.module.empty()) << "the " << c.format << " sink was not made";
    }
    testsupport::TempDir dir;
    const std::string tone = audiotest::Sox(dir, "tone.wav", {"3", "sine", "440", "gain", "-9"});
    ASSERT_TRUE(Init(1, 44100, 0));
    DeviceInfo info;
    for (DWORD d = 2; GetDeviceInfo(d, &info); ++d)
        for (Case& c : cases)
            if (info.driver && info.driver == c.sink)
                c.device = d;
    Free();

    for (const Case& c : cases) {
        ASSERT_NE(c.device, 0u) << c.sink << " is not among the devices";
        ASSERT_TRUE(Init(int(c.device), 44100, 0));
        const HSTREAM h = StreamCreateFile(false, tone.c_str(), 0, 0, 0);
        ASSERT_NE(h, 0u);
        ASSERT_TRUE(ChannelPlay(h, false));
        std::string stream;
        EXPECT_TRUE(Within(5000, [&] { return !(stream = OwnStreamFormat(c.sink)).empty(); })) << "no stream of this process";
        EXPECT_EQ(stream, c.stream) << "on the " << c.format << " sink";
        Free();
    }
    for (const Case& c : cases)
        testsupport::Run("pactl", {"unload-module", QString::fromStdString(c.module).trimmed()});
}
