// The early start of the command-line file and its hand-over to the window (see early_sound.h).
#include "engine/form/early_sound.h"

#include "engine/audio/audio.h"
#include "engine/form/output_routes.h"
#include "engine/output_devices.h"
#include "platform/address.h"
#include "platform/app_paths.h"
#include "platform/file_name.h"
#include "settings/form/settings_table.h"
#include "settings/ini_file.h"

#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace engine_form {
namespace {

// The engine's device number of the default sink; the stored device the defaults leave (0) lands there too.
constexpr int kDefaultSink = 1;
constexpr int kStoredDefaultDevice = 0;
// Extensions that only ever take the plain file call and are never a video, a list or a sheet.
const QStringList kEarlyExtensions{QStringLiteral("wav"), QStringLiteral("mp3"), QStringLiteral("flac"),
                                   QStringLiteral("ogg")};
// The window's start mode that leaves it shown (its minimised and tray modes are left to the window).
constexpr int kShownStartMode = 0;

struct State {
    std::thread worker;
    EarlyPlan plan;
    std::mutex lock;
    std::condition_variable changed;
    bool engineKnown = false;  // the worker has tried the engine: engineUp holds its outcome
    bool engineUp = false;
    bool opened = false;      // the worker is done with the file (channel set or not)
    bool unwanted = false;    // the window will not take the channel: the worker frees it
    bool handedOver = false;  // the window kept the engine
    std::uint32_t channel = 0;
};
std::unique_ptr<State> g_state;

// The state once the worker has tried the engine (the file may still be opening).
State* engineTried()
{
    if (!g_state)
        return nullptr;
    std::unique_lock<std::mutex> g(g_state->lock);
    g_state->changed.wait(g, [] { return g_state->engineKnown; });
    return g_state.get();
}

// The early channel goes: at once when it is there, else the worker frees it when its open ends.
void dropChannel(State& s)
{
    std::lock_guard<std::mutex> g(s.lock);
    if (s.channel)
        audio::ChannelFree(s.channel);
    s.channel = 0;
    if (!s.opened)
        s.unwanted = true;
}

// The worker: the engine on the plan's output with the window's configuration, then the file.
void startSound(State& s)
{
    audio::SetConfig(audio::CONFIG_DEV_DEFAULT, 1);
    audio::SetConfig(audio::CONFIG_NET_PLAYLIST, 1);
    ConfigureSinkBuffer(s.plan.buffer);
    audio::SetConfig(audio::CONFIG_UPDATETHREADS, 1);
    // the file's decoder opens while the sound server connects: neither waits for the other
    const QByteArray path = platform::FileNameBytes(s.plan.path);
    std::thread prefetch([&path] { audio::StreamPrefetchFile(path.constData()); });
    const bool up = audio::Init(s.plan.device, 44100, 0, nullptr, nullptr);
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.engineUp = up;
        s.engineKnown = true;
    }
    s.changed.notify_all();
    prefetch.join();
    std::uint32_t ch = 0;
    if (up) {
        ch = engine::CreateChannel(engine::CreateCall::File, path,
                                   {engine::kUnicode, engine::kMusicFlags, engine::kUnicode});
        if (ch && s.plan.volume)
            audio::ChannelSetAttribute(ch, audio::ATTRIB_VOL, *s.plan.volume);
        if (ch && !audio::ChannelPlay(ch, 0)) {
            audio::ChannelFree(ch);
            ch = 0;
        }
    }
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (s.unwanted && ch)
            audio::ChannelFree(ch);
        else
            s.channel = ch;
        s.opened = true;
    }
    s.changed.notify_all();
}

}  // namespace

std::optional<EarlyPlan> PlanEarlySound(const QStringList& args, const settings::TIniFile* ini)
{
    if (args.size() != 1 || platform::IsAddress(args.first()))
        return std::nullopt;
    const QFileInfo file(args.first());
    if (!platform::IsRegularFile(args.first()) || !kEarlyExtensions.contains(file.suffix(), Qt::CaseInsensitive))
        return std::nullopt;
    // the window's own reader of each key, so the defaults are the table's
    bool refused = false;
    const auto value = [&](const char* key) -> settings::Value {
        const SettingRow& row = SettingsRow(key);
        if (!ini)
            return row.def;
        const std::optional<settings::Value> v = settings::ReadKey(*ini, row, refused);
        return v ? *v : row.def;
    };
    const auto number = [&](const char* key) { return std::get<int>(value(key)); };
    const auto flag = [&](const char* key) { return std::get<bool>(value(key)); };

    EarlyPlan plan;
    plan.path = platform::AbsoluteFileName(args.first());
    const int output = number("output");
    const int device = number("device");
    if (output != engine::otPulse || (device != kStoredDefaultDevice && device != kDefaultSink))
        return std::nullopt;
    plan.device = kDefaultSink;
    plan.buffer = number("buffer");
    // Effects and the equaliser route or filter the channel; a stored start mode, random order or
    // radio mode may make the window open something else.
    for (const char* off : {"eq_on", "vst_enabled", "wadsp_enabled", "random", "radio_mode"})
        if (flag(off))
            return std::nullopt;
    if (number("minimized") != kShownStartMode)
        return std::nullopt;
    if (flag("local_volume"))
        plan.volume = number("local_volume_mute") == 1 ? 0.0f : float(std::get<double>(value("local_volume_value")));
    if (refused)
        return std::nullopt;  // the window would fall back to a default: not worth guessing
    return plan;
}

EarlySound::EarlySound(int argc, char** argv)
{
    if (argc != 2)
        return;
    QStringList args;
    args << platform::FileNameFromBytes(argv[1]);
    // the program's folder as the application object will report it
    const QString programDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (programDir.isEmpty())
        return;
    const QString iniPath = platform::ResolveAppPaths(programDir).settingsFile;
    std::optional<EarlyPlan> plan;
    if (QFileInfo(iniPath).isFile()) {
        try {
            const settings::TIniFile ini(iniPath);
            plan = PlanEarlySound(args, &ini);
        } catch (const settings::EIniFileException&) {
            return;
        }
    } else {
        plan = PlanEarlySound(args, nullptr);
    }
    if (!plan)
        return;
    g_state = std::make_unique<State>();
    g_state->plan = *plan;
    g_state->worker = std::thread(startSound, std::ref(*g_state));
}

EarlySound::~EarlySound()
{
    DropEarlySound();
    if (g_state && g_state->worker.joinable())
        g_state->worker.join();
    g_state.reset();
}

bool EarlyEngineUp()
{
    const State* s = engineTried();
    return s && s->engineUp;
}

bool KeepEarlyEngine(int device, int buffer)
{
    State* s = engineTried();
    if (!s || !s->engineUp)
        return false;
    s->engineUp = false;
    if (device == s->plan.device && buffer == s->plan.buffer) {
        s->handedOver = true;
        return true;
    }
    dropChannel(*s);
    return false;
}

bool EarlyChannelComing(const QString& path, engine::CreateCall call, std::uint32_t plainFlags)
{
    State* s = engineTried();
    if (!s)
        return false;
    const bool plainOpen = call == engine::CreateCall::File || call == engine::CreateCall::DtsThenFile;
    const bool same = s->handedOver && path == s->plan.path && plainOpen && plainFlags == engine::kUnicode;
    {
        std::lock_guard<std::mutex> g(s->lock);
        if (same && (s->channel || !s->opened))
            return true;
    }
    dropChannel(*s);
    return false;
}

std::uint32_t TakeEarlyChannel()
{
    if (!g_state)
        return 0;
    State& s = *g_state;
    std::unique_lock<std::mutex> g(s.lock);
    s.changed.wait(g, [&s] { return s.opened; });
    const std::uint32_t ch = s.channel;
    s.channel = 0;
    return ch;
}

void DropEarlySound()
{
    if (g_state)
        dropChannel(*g_state);
}

}  // namespace engine_form
