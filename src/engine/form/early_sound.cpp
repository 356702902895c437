// The early start of the command-line file and its hand-over to the window (see early_sound.h).
#include "engine/form/early_sound.h"

#include "engine/audio/audio.h"
#include "engine/form/output_routes.h"
#include "engine/output_devices.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/app_paths.h"
#include "platform/file_name.h"
#include "settings/form/settings_table.h"
#include "settings/ini_file.h"

#include <QFileInfo>

#include <algorithm>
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
// The extension of the lists the window takes from its folder as they are (others it renames first).
const QString kOwnListExtension = QStringLiteral(".m3u8");

bool earlyExtension(const QString& path)
{
    return kEarlyExtensions.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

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
    bool entryKnown = false;  // plan.path is final (a list's entry is chosen once the list is read)
    bool adopted = false;     // the window's open takes the channel
    std::uint32_t channel = 0;
    // Only an exit the window did not lead (Qt's display connection lost under an open box) finds the
    // worker still here, perhaps waiting for a list's entry: it is told nothing is wanted and ends, since
    // a running thread's destruction aborts the process.
    ~State()
    {
        if (!worker.joinable())
            return;
        {
            std::lock_guard<std::mutex> g(lock);
            unwanted = true;
        }
        changed.notify_all();
        worker.join();
    }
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
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (s.adopted)
            return;  // on its way to the window's open, which frees it if it must
        if (s.channel)
            audio::ChannelFree(s.channel);
        s.channel = 0;
        if (!s.opened)
            s.unwanted = true;
    }
    s.changed.notify_all();  // a worker waiting for a list's entry waits no more
}

// Where in the file the plan's channel starts, as the window's open reckons it for a plain file.
double planStartSeconds(const EarlyPlan& plan)
{
    return plan.startTenths / 10.0;
}

// The worker: the engine on the plan's output with the window's configuration, then the file.
void startSound(State& s)
{
    audio::SetConfig(audio::CONFIG_DEV_DEFAULT, 1);
    audio::SetConfig(audio::CONFIG_NET_PLAYLIST, 1);
    ConfigureSinkBuffer(s.plan.buffer);
    audio::SetConfig(audio::CONFIG_UPDATETHREADS, 1);
    // the file's decoder opens while the sound server connects: neither waits for the other
    QByteArray path = platform::FileNameBytes(s.plan.path);
    std::thread prefetch([&path] {
        if (!path.isEmpty())
            audio::StreamPrefetchFile(path.constData());
    });
    const bool up = audio::Init(s.plan.device, 44100, 0, nullptr, nullptr);
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.engineUp = up;
        s.engineKnown = true;
    }
    s.changed.notify_all();
    prefetch.join();
    if (s.plan.list) {
        std::unique_lock<std::mutex> g(s.lock);
        s.changed.wait(g, [&s] { return s.entryKnown || s.unwanted; });
        path = s.unwanted ? QByteArray() : platform::FileNameBytes(s.plan.path);
    }
    std::uint32_t ch = 0;
    if (up && !path.isEmpty()) {
        ch = engine::CreateChannel(engine::CreateCall::File, path,
                                   {engine::kUnicode, engine::kMusicFlags, engine::kUnicode});
        if (ch && s.plan.volume)
            audio::ChannelSetAttribute(ch, audio::ATTRIB_VOL, *s.plan.volume);
        // the window's own seek before its play: a position past the file's end fails there as here
        if (ch && s.plan.startTenths > 0)
            audio::ChannelSetPosition(ch, audio::ChannelSeconds2Bytes(ch, planStartSeconds(s.plan)), audio::POS_BYTE);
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

std::optional<EarlyPlan> PlanEarlySound(const QStringList& args, const settings::TIniFile* ini,
                                        const QString& playlistsDir)
{
    const bool noFile = args.isEmpty();
    if (!noFile && (args.size() != 1 || platform::IsAddress(args.first()) || !platform::IsRegularFile(args.first())))
        return std::nullopt;
    const bool list = noFile || library::GetFileKind(args.first(), library::FileKindContext{}) == library::fkPlaylist;
    if (!list && !earlyExtension(args.first()))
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
    const auto text = [&](const char* key) { return std::get<QString>(value(key)); };

    EarlyPlan plan;
    plan.list = list;
    if (list) {
        if (!flag("auto_play"))
            return std::nullopt;  // the window starts a list silent
        // the stored entry holds for whatever list the window loads, when the stored list is there
        const QString stored = text("m3u");
        if (!stored.isEmpty()) {
            // one that is not there might be the name the copy of this one takes
            if (playlistsDir.isEmpty() || stored.contains(u'/') || !platform::IsRegularFile(playlistsDir + stored))
                return std::nullopt;
            if (!text("play_queue").isEmpty())
                return std::nullopt;  // a play order of its own picks the entry
            plan.storedEntry = number("last_song");
            if (noFile)
                plan.storedList = stored;
        } else if (noFile) {
            return std::nullopt;  // the window picks one of its lists at random
        }
        if (flag("save_position"))
            plan.startTenths = number("play_position");
    } else {
        plan.path = platform::AbsoluteFileName(args.first());
    }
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

std::optional<QString> EarlyListEntry(const EarlyPlan& plan, const QString& listFile,
                                      const library::PlaylistEntries& entries)
{
    if (!plan.list || entries.empty() || !listFile.endsWith(kOwnListExtension, Qt::CaseInsensitive))
        return std::nullopt;
    // a sheet's line becomes its tracks' rows: row numbers no longer follow the entries
    if (std::any_of(entries.begin(), entries.end(),
                    [](const library::PlaylistEntry& e) { return library::IsCueSheetLocation(e.location); }))
        return std::nullopt;
    // as the window restores it: past the end is the last row
    const int index = std::min(std::max(plan.storedEntry, 0), int(entries.size()) - 1);
    const library::PlaylistEntry& e = entries[size_t(index)];
    if (e.missing || !e.location.startsWith(u'/') || platform::IsCueReference(e.location)
        || !platform::IsRegularFile(e.location) || !earlyExtension(e.location))
        return std::nullopt;
    return e.location;
}

QString EarlyStoredList()
{
    return g_state ? g_state->plan.storedList : QString();
}

void EarlyListRead(const QString& listFile, const std::optional<library::PlaylistText>& text)
{
    State* s = g_state.get();
    if (!s || !s->plan.list)
        return;
    const std::optional<QString> entry = text ? EarlyListEntry(s->plan, listFile, text->entries) : std::nullopt;
    {
        std::lock_guard<std::mutex> g(s->lock);
        s->plan.path = entry.value_or(QString());
        s->entryKnown = true;
    }
    s->changed.notify_all();
}

EarlySound::EarlySound(int argc, char** argv)
{
    if (argc > 2)
        return;
    QStringList args;
    if (argc == 2)
        args << platform::FileNameFromBytes(argv[1]);
    // the program's folder as the application object will report it
    const QString programDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (programDir.isEmpty())
        return;
    const platform::AppPaths paths = platform::ResolveAppPaths(programDir);
    const QString iniPath = paths.settingsFile;
    const QString playlistsDir = paths.appDir + QStringLiteral("playlists/");
    std::optional<EarlyPlan> plan;
    if (QFileInfo(iniPath).isFile()) {
        try {
            const settings::TIniFile ini(iniPath);
            plan = PlanEarlySound(args, &ini, playlistsDir);
        } catch (const settings::EIniFileException&) {
            return;
        }
    } else {
        plan = PlanEarlySound(args, nullptr, playlistsDir);
    }
    if (!plan)
        return;
    g_state = std::make_unique<State>();
    g_state->plan = *plan;
    g_state->entryKnown = !plan->list;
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

bool EarlyChannelComing(const QString& path, engine::CreateCall call, std::uint32_t plainFlags, double startSeconds)
{
    State* s = engineTried();
    if (!s)
        return false;
    const bool plainOpen = call == engine::CreateCall::File || call == engine::CreateCall::DtsThenFile;
    {
        std::lock_guard<std::mutex> g(s->lock);
        // a list's entry not chosen yet is not the one the window has chosen: the worker stays silent
        const bool same = s->handedOver && s->entryKnown && path == s->plan.path && plainOpen
            && plainFlags == engine::kUnicode && startSeconds == planStartSeconds(s->plan);
        if (same && (s->channel || !s->opened)) {
            s->adopted = true;
            return true;
        }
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
