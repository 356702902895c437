// The system's output volume: PulseAudio's default sink on the connection the outputs use, else
// ALSA's "Master" control. The window's thread never waits for the sound server: the sink's volume
// is followed through the server's change events, and a change is sent without awaiting the reply.
#include "engine/audio/alsa_library.h"
#include "engine/audio/system_volume.h"

#include <pulse/pulseaudio.h>

#include <cmath>
#include <cstring>

namespace audio {
namespace detail {
namespace {

constexpr const char* kAlsaControl = "Master";

enum Backend : int { kUnknown, kPulse, kAlsa, kNone };

struct State {
    std::atomic<int> backend{kUnknown};
    // the default sink as the server last told it (PulseAudio), or as the player set it since
    std::atomic<bool> known{false};
    std::atomic<uint32_t> volume{PA_VOLUME_NORM};  // the loudest channel's
    std::atomic<int> channels{2};
    std::atomic<bool> muted{false};
    std::atomic<int> pendingSets{0};  // answers older than a change in flight are stale
    pa_context* followed = nullptr;   // under the main loop's lock
    std::mutex alsaLock;
    snd_mixer_t* mixer = nullptr;
    snd_mixer_elem_t* master = nullptr;
};
State& state()
{
    static State* s = new State;  // the server's callbacks may still come during exit
    return *s;
}

class LoopLock {
public:
    LoopLock() { pa_threaded_mainloop_lock(PulseLoop()); }
    ~LoopLock() { pa_threaded_mainloop_unlock(PulseLoop()); }
};

void SinkInfo(pa_context*, const pa_sink_info* i, int eol, void*)
{
    State& s = state();
    if (eol || !i || s.pendingSets.load() > 0)
        return;
    s.volume.store(pa_cvolume_max(&i->volume));
    s.channels.store(i->volume.channels ? i->volume.channels : 2);
    s.muted.store(i->mute != 0);
    s.known.store(true);
}

void AskDefaultSink(pa_context* ctx)
{
    if (pa_operation* op = pa_context_get_sink_info_by_name(ctx, kPulseDefaultSink, SinkInfo, nullptr))
        pa_operation_unref(op);
}

void Changed(pa_context* ctx, pa_subscription_event_type_t, uint32_t, void*) { AskDefaultSink(ctx); }

// Follows the default sink on the current connection (a new one after the server went away).
// Under the main loop's lock.
void Follow()
{
    State& s = state();
    pa_context* ctx = PulseContext();
    if (!ctx || ctx == s.followed || pa_context_get_state(ctx) != PA_CONTEXT_READY)
        return;
    s.followed = ctx;
    pa_context_set_subscribe_callback(ctx, Changed, nullptr);
    if (pa_operation* op = pa_context_subscribe(ctx, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER), nullptr, nullptr))
        pa_operation_unref(op);
    AskDefaultSink(ctx);
}

void SetDone(pa_context* ctx, int, void*)
{
    if (state().pendingSets.fetch_sub(1) == 1)
        AskDefaultSink(ctx);
}

// Sends a change of the default sink; false when there is no connection to send it on.
template <typename Send>
bool SendToSink(Send send)
{
    LoopLock l;
    Follow();
    pa_context* ctx = PulseContext();
    if (!ctx || pa_context_get_state(ctx) != PA_CONTEXT_READY)
        return false;
    state().pendingSets.fetch_add(1);
    pa_operation* op = send(ctx);
    if (!op) {
        state().pendingSets.fetch_sub(1);
        return false;
    }
    pa_operation_unref(op);
    return true;
}

bool OpenAlsaMaster(State& s)
{
    std::lock_guard<std::mutex> g(s.alsaLock);
    if (s.master)
        return true;
    const AlsaLibrary* lib = AlsaLib();
    if (!lib || lib->snd_mixer_open(&s.mixer, 0) < 0)
        return false;
    auto* id = static_cast<snd_mixer_selem_id_t*>(alloca(lib->snd_mixer_selem_id_sizeof()));
    std::memset(id, 0, lib->snd_mixer_selem_id_sizeof());
    lib->snd_mixer_selem_id_set_name(id, kAlsaControl);
    if (lib->snd_mixer_attach(s.mixer, "default") < 0 || lib->snd_mixer_selem_register(s.mixer, nullptr, nullptr) < 0
        || lib->snd_mixer_load(s.mixer) < 0 || !(s.master = lib->snd_mixer_find_selem(s.mixer, id))
        || !lib->snd_mixer_selem_has_playback_volume(s.master)) {
        lib->snd_mixer_close(s.mixer);
        s.mixer = nullptr;
        s.master = nullptr;
        return false;
    }
    return true;
}

bool AlsaGet(float* v)
{
    const AlsaLibrary* lib = AlsaLib();  // the backend is ALSA once its mixer opened
    State& s = state();
    std::lock_guard<std::mutex> g(s.alsaLock);
    lib->snd_mixer_handle_events(s.mixer);  // what another program changed since
    long min = 0, max = 0, value = 0;
    if (lib->snd_mixer_selem_get_playback_dB_range(s.master, &min, &max) == 0 && min < max
        && lib->snd_mixer_selem_get_playback_dB(s.master, SND_MIXER_SCHN_FRONT_LEFT, &value) == 0) {
        *v = float(MappedFromDb(value, min, max));
        return true;
    }
    if (lib->snd_mixer_selem_get_playback_volume_range(s.master, &min, &max) < 0 || min >= max
        || lib->snd_mixer_selem_get_playback_volume(s.master, SND_MIXER_SCHN_FRONT_LEFT, &value) < 0)
        return false;
    *v = float(value - min) / float(max - min);
    return true;
}

bool AlsaSet(float v)
{
    const AlsaLibrary* lib = AlsaLib();  // the backend is ALSA once its mixer opened
    State& s = state();
    std::lock_guard<std::mutex> g(s.alsaLock);
    long min = 0, max = 0;
    if (lib->snd_mixer_selem_get_playback_dB_range(s.master, &min, &max) == 0 && min < max)
        return lib->snd_mixer_selem_set_playback_dB_all(s.master, DbFromMapped(v, min, max), 0) == 0;
    if (lib->snd_mixer_selem_get_playback_volume_range(s.master, &min, &max) < 0 || min >= max)
        return false;
    return lib->snd_mixer_selem_set_playback_volume_all(s.master, min + std::lrint(double(v) * double(max - min))) == 0;
}

bool AlsaToggleMute()
{
    const AlsaLibrary* lib = AlsaLib();  // the backend is ALSA once its mixer opened
    State& s = state();
    std::lock_guard<std::mutex> g(s.alsaLock);
    int on = 0;
    if (!lib->snd_mixer_selem_has_playback_switch(s.master)
        || lib->snd_mixer_selem_get_playback_switch(s.master, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0)
        return false;
    return lib->snd_mixer_selem_set_playback_switch_all(s.master, !on) == 0;
}

// ALSA's mapped volume (the scale of its own mixer programs): linear over small dB ranges,
// otherwise 10^(dB/60) scaled so that the bottom of the range is 0.
constexpr long kMaxLinearDb = 24 * 100;
bool MutesAtBottom(long min) { return min == SND_CTL_TLV_DB_GAIN_MUTE; }

}  // namespace

double MappedFromDb(long db, long min, long max)
{
    if (max - min <= kMaxLinearDb)
        return double(db - min) / double(max - min);
    double v = std::pow(10.0, double(db - max) / 6000.0);
    if (!MutesAtBottom(min)) {
        const double floor = std::pow(10.0, double(min - max) / 6000.0);
        v = (v - floor) / (1.0 - floor);
    }
    return std::clamp(v, 0.0, 1.0);
}

long DbFromMapped(double v, long min, long max)
{
    v = std::clamp(v, 0.0, 1.0);
    if (max - min <= kMaxLinearDb)
        return std::lrint(v * double(max - min)) + min;
    if (!MutesAtBottom(min)) {
        const double floor = std::pow(10.0, double(min - max) / 6000.0);
        v = v * (1.0 - floor) + floor;
    }
    if (v <= 0.0)
        return min;
    return std::max(min, std::lrint(6000.0 * std::log10(v)) + max);
}

}  // namespace detail

using namespace detail;

void SystemVolumeOpen()
{
    State& s = state();
    int expected = kUnknown;
    if (!s.backend.compare_exchange_strong(expected, kNone))
        return;
    // Connecting waits for the server's answer: on a worker, never on the caller's thread.
    std::thread([] {
        State& st = state();
        if (PulseConnect()) {
            {
                LoopLock l;
                Follow();
            }
            st.backend.store(kPulse);
        } else if (OpenAlsaMaster(st)) {
            st.backend.store(kAlsa);
        }
    }).detach();
}

BOOL SystemVolumeGet(float* volume)
{
    if (!volume)
        return Fail(ERROR_ILLPARAM);
    State& s = state();
    switch (s.backend.load()) {
    case kPulse:
        if (!s.known.load())
            return Fail(ERROR_NOTAVAIL);
        // whole percents, as the server's own tools show and take it
        *volume = float(std::nearbyint(double(s.volume.load()) * 100.0 / PA_VOLUME_NORM) / 100.0);
        return Ok();
    case kAlsa:
        return AlsaGet(volume) ? Ok() : Fail(ERROR_NOTAVAIL);
    default:
        return Fail(ERROR_NOTAVAIL);
    }
}

BOOL SystemVolumeSet(float volume)
{
    State& s = state();
    volume = std::clamp(volume, 0.0f, 1.0f);
    switch (s.backend.load()) {
    case kPulse: {
        const pa_volume_t v = pa_volume_t(std::lrint(double(volume) * PA_VOLUME_NORM));
        pa_cvolume cv;
        pa_cvolume_set(&cv, unsigned(s.channels.load()), v);
        if (!SendToSink([&cv](pa_context* ctx) { return pa_context_set_sink_volume_by_name(ctx, kPulseDefaultSink, &cv, SetDone, nullptr); }))
            return Fail(ERROR_NOTAVAIL);
        s.volume.store(v);  // a step right after this one steps from here
        return Ok();
    }
    case kAlsa:
        return AlsaSet(volume) ? Ok() : Fail(ERROR_NOTAVAIL);
    default:
        return Fail(ERROR_NOTAVAIL);
    }
}

BOOL SystemVolumeToggleMute()
{
    State& s = state();
    switch (s.backend.load()) {
    case kPulse: {
        const bool mute = !s.muted.load();
        if (!SendToSink([mute](pa_context* ctx) { return pa_context_set_sink_mute_by_name(ctx, kPulseDefaultSink, mute, SetDone, nullptr); }))
            return Fail(ERROR_NOTAVAIL);
        s.muted.store(mute);
        return Ok();
    }
    case kAlsa:
        return AlsaToggleMute() ? Ok() : Fail(ERROR_NOTAVAIL);
    default:
        return Fail(ERROR_NOTAVAIL);
    }
}

}  // namespace audio
