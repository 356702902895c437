// The effect plug-ins' common part: the effect table, the real-time callback, the parameter calls,
// the Winamp DSP-shaped calls over LADSPA, and the check that a plug-in file is the user's own.
#include "engine/audio/fx_host.h"

#include "platform/plugin_trust.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace audio {
namespace detail {

namespace {

// A loaded LADSPA library, shared with any backend made from it; the module WadspStart chose (-1
// until then); and the effect WadspChannelSetDSP attached (0 when none). WadspChannelSetDSP
// refuses to attach a second effect while one is recorded.
struct WadspPlugin {
    std::shared_ptr<LadspaLibrary> lib;
    int module = -1;
    HDSP effect = 0;
};

// Every effect and WADSP plug-in, keyed by handle, with one lock guarding both maps; an effect
// stays owned here until WithdrawEffect moves it out.
struct Table {
    std::mutex lock;
    std::map<DWORD, std::unique_ptr<FxEffect>> effects;
    std::map<HWADSP, WadspPlugin> wadsp;
};
Table& table()
{
    static Table t;
    return t;
}

// length counts bytes of interleaved floats, so dividing by sizeof(float) * chans gives frames:
// 4096 bytes of stereo is 512 frames. user is the FxEffect that PublishEffect registered.
void EffectProc(HDSP, DWORD, void* buffer, DWORD length, void* user)
{
    FxEffect& fx = *static_cast<FxEffect*>(user);
    RunEffect(fx, static_cast<float*>(buffer), int(length / (sizeof(float) * fx.chans)), fx.chans);
}

// The effect of handle, under the table's lock; null (and ERROR_HANDLE) when there is none.
FxEffect* Find(DWORD handle)
{
    // Callers must already hold table().lock, because Find takes no lock of its own.
    auto it = table().effects.find(handle);
    if (it == table().effects.end())
        return Fail(ERROR_HANDLE), nullptr;
    return it->second.get();
}

}  // namespace

float ClampControl(const VstParamInfo& p, float v)
{
    // NaN falls back to the default before any kind-specific rounding.
    if (std::isnan(v))
        v = p.def;
    // Any positive value becomes 1; zero and negative values become 0.
    if (p.kind == ParamKind::Toggle)
        return v > 0 ? 1.0f : 0.0f;
    if (p.kind == ParamKind::Choice && !p.choices.empty()) {
        // the nearest of the listed values: they need not be whole numbers (0, 0.5, 1)
        float best = p.choices.front().first;
        // Ties keep the earlier listed value because only a strictly smaller distance replaces
        // best: with the choices 0 and 1, an input of 0.5 gives 0.
        for (const auto& [value, label] : p.choices)
            if (std::fabs(value - v) < std::fabs(best - v))
                best = value;
        return best;
    }
    // The bounds are ordered first, so a range written high-to-low still clamps: with min 10 and
    // max -10, an input of 20 gives 10. Integer controls then round to the nearest value under the
    // current rounding mode.
    v = std::clamp(v, std::min(p.min, p.max), std::max(p.min, p.max));
    return p.integer ? std::nearbyint(v) : v;
}

bool TrustedBundle(const std::string& bundle)
{
    // The bundle path must first pass the platform check. After that, each entry that fstatat can
    // stat must pass OwnAndClosed, and a directory that cannot be opened is refused.
    if (!platform::TrustedPluginPath(bundle))
        return false;
    DIR* d = opendir(bundle.c_str());
    if (!d)
        return false;
    bool ok = true;
    while (const dirent* e = readdir(d)) {
        struct stat st{};
        const std::string name = e->d_name;
        // fstatat is called with flags 0, so a symbolic link is judged by its target; entries it
        // cannot stat leave ok unchanged.
        if (name != "." && name != ".." && fstatat(dirfd(d), e->d_name, &st, 0) == 0)
            ok = ok && platform::OwnAndClosed(st);
    }
    closedir(d);
    return ok;
}

bool EffectFormat(DWORD channel, int* rate, int* chans)
{
    // Channel 0 stands for a test load, which runs at a fixed rate in stereo.
    if (!channel) {
        *rate = kFxTestRate;
        *chans = 2;
        return true;
    }
    ChannelInfo info;
    // A zero rate or channel count is treated like a bad handle; channel counts above kMaxChans
    // are capped.
    if (!ChannelGetInfo(channel, &info) || !info.freq || !info.chans)
        return false;
    *rate = int(info.freq);
    *chans = int(std::min<DWORD>(info.chans, kMaxChans));
    return true;
}

std::unique_ptr<FxEffect> MakeEffect(std::unique_ptr<FxBackend> be, int rate, int chans)
{
    // Only one- and two-port plug-ins fit. A mono plug-in gets one instance per channel and a
    // stereo one a single instance: on 6 channels that is 6 instances and 6 planes, against 1
    // instance and 2 planes.
    if (!be || (be->audioPorts != 1 && be->audioPorts != 2) || chans < 1)
        return nullptr;
    auto fx = std::make_unique<FxEffect>();
    fx->rate = rate;
    fx->chans = chans;
    fx->instances = be->audioPorts == 1 ? chans : 1;
    const size_t controls = be->controls.size();
    // The control side writes target; ctl is the array the plug-in reads, and it is refilled from
    // target at the start of each callback.
    fx->target = std::make_unique<std::atomic<float>[]>(controls);
    fx->ctl.resize(controls);
    for (size_t j = 0; j < controls; ++j) {
        fx->ctl[j] = ClampControl(be->controls[j], be->controls[j].def);
        fx->target[j].store(fx->ctl[j]);
    }
    // Planes are laid out instance-major to match in[k * audioPorts + a], and each holds kBlock
    // floats.
    const size_t planes = size_t(fx->instances) * be->audioPorts;
    fx->in.assign(planes, std::vector<float>(kBlock));
    fx->out.assign(planes, std::vector<float>(kBlock));
    for (size_t p = 0; p < planes; ++p) {
        fx->inPtr.push_back(fx->in[p].data());
        fx->outPtr.push_back(fx->out[p].data());
    }
    // Instantiate receives the plane pointers, ctl and sink, so all of them are sized and filled
    // before this call.
    if (!be->Instantiate(rate, fx->instances, fx->inPtr.data(), fx->outPtr.data(), fx->ctl.data(), fx->sink))
        return nullptr;
    for (size_t j = 0; j < controls; ++j)  // ranges that follow the rate were set by the instantiation
        fx->target[j].store(fx->ctl[j]);
    // From here on fx owns the backend.
    fx->be = std::move(be);
    return fx;
}

namespace {

// Stereo is nearly every stream, and a plug-in as light as a gain costs less than a strided copy,
// so the two-channel split and join get their own shuffles.
void SplitStereo(const float* block, float* left, float* right, int n)
{
    // The SSE2 loop handles four frames per round and the scalar loop takes the rest: for n = 10
    // it does frames 0 to 7, then frames 8 and 9.
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128 a = _mm_loadu_ps(block + 2 * i), b = _mm_loadu_ps(block + 2 * i + 4);
        // Lanes 0 and 2 of each pair of loads are the even floats, which are the left samples of
        // four frames; lanes 1 and 3 are the right samples.
        _mm_storeu_ps(left + i, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(right + i, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
#endif
    for (; i < n; ++i) {
        left[i] = block[2 * i];
        right[i] = block[2 * i + 1];
    }
}

void JoinStereo(const float* left, const float* right, float* block, int n)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128 l = _mm_loadu_ps(left + i), r = _mm_loadu_ps(right + i);
        // unpacklo gives l0 r0 l1 r1 and unpackhi gives l2 r2 l3 r3, which puts four frames back
        // in interleaved order.
        _mm_storeu_ps(block + 2 * i, _mm_unpacklo_ps(l, r));
        _mm_storeu_ps(block + 2 * i + 4, _mm_unpackhi_ps(l, r));
    }
#endif
    for (; i < n; ++i) {
        block[2 * i] = left[i];
        block[2 * i + 1] = right[i];
    }
}

}  // namespace

void RunEffect(FxEffect& fx, float* buf, int frames, int chans)
{
    const size_t planes = fx.in.size();
    // A stereo plug-in on more channels takes the first two; on one channel it hears it twice.
    const int used = std::min<int>(chans, int(planes));
    // Control values are taken once per callback, so a change made during a callback applies from
    // the next one.
    for (size_t j = 0; j < fx.ctl.size(); ++j)
        fx.ctl[j] = fx.target[j].load(std::memory_order_relaxed);
    for (int done = 0; done < frames;) {
        // Each pass is bounded by kBlock because the planes hold only that many frames; two and a
        // half blocks of frames run as two full passes and a half one.
        const int n = std::min(frames - done, kBlock);
        float* block = buf + size_t(done) * chans;
        const bool stereo = chans == 2 && planes == 2;
        if (stereo)
            SplitStereo(block, fx.in[0].data(), fx.in[1].data(), n);
        for (size_t p = 0; p < planes && !stereo; ++p) {
            // Plane p reads channel p, or the last channel when there are fewer, so a mono stream
            // feeds channel 0 to both planes of a stereo plug-in.
            const int c = std::min<int>(int(p), chans - 1);
            float* dst = fx.in[p].data();
            for (int i = 0; i < n; ++i)
                dst[i] = block[size_t(i) * chans + c];
        }
        // Each instance runs over its own planes at instance-major offsets.
        for (int k = 0; k < fx.instances; ++k)
            fx.be->Run(k, n);
        if (stereo)
            JoinStereo(fx.out[0].data(), fx.out[1].data(), block, n);
        // Channels from used onwards keep their input samples unchanged.
        for (int c = 0; c < used && !stereo; ++c) {
            const float* src = fx.out[c].data();
            for (int i = 0; i < n; ++i)
                block[size_t(i) * chans + c] = src[i];
        }
        done += n;
    }
}

// The handle is taken before attaching, and the effect enters the table only once its DSP is
// attached. With channel 0 it is registered without any DSP, as a test load.
HDSP PublishEffect(std::unique_ptr<FxEffect> fx, DWORD channel, int priority)
{
    if (!fx)
        return Fail(ERROR_FORMAT), 0;
    FxEffect* raw = fx.get();
    raw->channel = channel;
    const HDSP handle = NewSubHandle();
    if (channel) {
        // raw stays valid as callback data because moving the unique_ptr into the table does not
        // move the FxEffect itself.
        raw->dsp = ChannelSetDSP(channel, EffectProc, raw, priority);
        if (!raw->dsp) {
            raw->be->Release();
            return 0;
        }
    }
    std::lock_guard<std::mutex> g(table().lock);
    table().effects[handle] = std::move(fx);
    Ok();
    return handle;
}

bool WithdrawEffect(DWORD channel, HDSP handle)
{
    std::unique_ptr<FxEffect> fx;
    {
        std::lock_guard<std::mutex> g(table().lock);
        auto it = table().effects.find(handle);
        // An effect stored with channel 0 (a test load) can only be withdrawn by passing 0.
        ChannelInfo info;
        // an effect whose channel was freed (a device change frees the mixer) is let go by any
        if (it == table().effects.end()
            || (it->second->channel != channel && (!it->second->channel || ChannelGetInfo(it->second->channel, &info))))
            return Fail(ERROR_HANDLE);
        // The effect is moved out under the lock, so ChannelRemoveDSP and Release below run
        // without the table lock held.
        fx = std::move(it->second);
        table().effects.erase(it);
    }
    // Once the DSP is removed the output thread never enters the instances again.
    if (fx->dsp)
        ChannelRemoveDSP(fx->channel, fx->dsp);  // fails harmlessly when the channel is gone
    // fx, with its buffers and backend, is destroyed when this function returns, after Release.
    fx->be->Release();
    return Ok();
}

}  // namespace detail

using namespace detail;

std::vector<std::string> VstBundleEffects(const char* bundle)
{
    // A null or untrusted bundle lists no effects rather than reporting an error code.
    if (!bundle || !TrustedBundle(bundle))
        return {};
    return Lv2BundleEffects(bundle);
}

HDSP VstChannelSetDSP(DWORD channel, const char* path, DWORD, int priority)
{
    if (!path)
        return Fail(ERROR_ILLPARAM), 0;
    // path is "bundle#uri": "/x/amp.lv2#urn:amp" splits into "/x/amp.lv2" and "urn:amp". Without a
    // '#', the whole path is the bundle and uri is empty.
    const std::string p = path;
    const size_t hash = p.find('#');
    const std::string bundle = p.substr(0, hash), uri = hash == std::string::npos ? std::string() : p.substr(hash + 1);
    if (!TrustedBundle(bundle))
        return Fail(ERROR_FILEOPEN), 0;
    int rate = 0, chans = 0;
    if (!EffectFormat(channel, &rate, &chans))
        return Fail(ERROR_HANDLE), 0;
    // A null backend, or a refusal by MakeEffect, reaches PublishEffect as null, which reports
    // ERROR_FORMAT.
    return PublishEffect(MakeEffect(Lv2Backend(bundle, uri), rate, chans), channel, priority);
}

BOOL VstChannelRemoveDSP(DWORD channel, HDSP handle) { return WithdrawEffect(channel, handle); }

BOOL VstGetInfo(HDSP handle, VstInfo* info)
{
    std::lock_guard<std::mutex> g(table().lock);
    const FxEffect* fx = Find(handle);
    if (!fx || !info)
        return false;
    // The editor is a fixed-width panel with one row per control (at least one row) plus a program
    // row: 3 controls give 36 + 3 × 28 = 120, and none give 64.
    constexpr DWORD kPanelWidth = 420, kRowHeight = 28, kProgramRow = 36;
    info->effectName = fx->be->name;
    info->chansIn = info->chansOut = DWORD(fx->be->audioPorts);
    // Test loads report a rate of 0.
    info->channelFreq = fx->channel ? DWORD(fx->rate) : 0;
    info->editorWidth = kPanelWidth;
    info->editorHeight = kProgramRow + kRowHeight * DWORD(std::max<size_t>(fx->be->controls.size(), 1));
    return Ok();
}

int VstGetParamCount(HDSP handle)
{
    std::lock_guard<std::mutex> g(table().lock);
    const FxEffect* fx = Find(handle);
    return fx ? int(fx->be->controls.size()) : 0;
}

float VstGetParam(HDSP handle, int index)
{
    std::lock_guard<std::mutex> g(table().lock);
    const FxEffect* fx = Find(handle);
    if (!fx || index < 0 || size_t(index) >= fx->be->controls.size())
        return std::nanf("");
    // This reads the pending target, which is the value the plug-in takes on its next block.
    return fx->target[index].load();
}

BOOL VstSetParam(HDSP handle, int index, float value)
{
    std::lock_guard<std::mutex> g(table().lock);
    FxEffect* fx = Find(handle);
    if (!fx || index < 0 || size_t(index) >= fx->be->controls.size())
        return Fail(ERROR_ILLPARAM);
    // Values are stored clamped, so reading back can differ from what was set: 7.6 on an integer
    // control ranging 0 to 5 reads back as 5.
    fx->target[index].store(ClampControl(fx->be->controls[index], value));
    return Ok();
}

BOOL VstGetParamInfo(HDSP handle, int index, VstParamInfo* info)
{
    std::lock_guard<std::mutex> g(table().lock);
    const FxEffect* fx = Find(handle);
    if (!fx || !info || index < 0 || size_t(index) >= fx->be->controls.size())
        return Fail(ERROR_ILLPARAM);
    *info = fx->be->controls[index];
    return Ok();
}

int VstGetProgramCount(HDSP handle)
{
    std::lock_guard<std::mutex> g(table().lock);
    const FxEffect* fx = Find(handle);
    return fx ? int(fx->be->programs.size()) : 0;
}

int VstGetProgram(HDSP handle)
{
    std::lock_guard<std::mutex> g(table().lock);
    const FxEffect* fx = Find(handle);
    return fx ? fx->program : -1;
}

BOOL VstSetProgram(HDSP handle, int program)
{
    std::lock_guard<std::mutex> g(table().lock);
    FxEffect* fx = Find(handle);
    if (!fx || program < 0 || size_t(program) >= fx->be->programs.size())
        return Fail(ERROR_ILLPARAM);
    // Values start from the current targets, so controls the program leaves alone keep them. A
    // refused program changes nothing, and the program is recorded only after success.
    std::vector<float> values(fx->be->controls.size());
    for (size_t j = 0; j < values.size(); ++j)
        values[j] = fx->target[j].load();
    if (!fx->be->ProgramValues(program, &values))
        return Fail(ERROR_ILLPARAM);
    for (size_t j = 0; j < values.size(); ++j)
        fx->target[j].store(ClampControl(fx->be->controls[j], values[j]));
    fx->program = program;
    return Ok();
}

std::string VstGetProgramName(HDSP handle, int program)
{
    std::lock_guard<std::mutex> g(table().lock);
    const FxEffect* fx = Find(handle);
    if (!fx || program < 0 || size_t(program) >= fx->be->programs.size())
        return {};
    return fx->be->programs[program];
}

HWADSP WadspLoad(const char* file, int, int, int, int, void*)
{
    // Only the file itself is checked here, not a whole bundle as for LV2.
    if (!file || !platform::TrustedPluginPath(file))
        return Fail(ERROR_FILEOPEN), 0;
    std::shared_ptr<LadspaLibrary> lib = OpenLadspa(file);
    if (!lib)
        return Fail(ERROR_FILEFORM), 0;
    // The entry holds a shared reference to the library; each backend made from it takes its own
    // copy.
    const HWADSP h = NewSubHandle();
    std::lock_guard<std::mutex> g(table().lock);
    table().wadsp[h].lib = std::move(lib);
    Ok();
    return h;
}

BOOL WadspChannelRemoveDSP(HWADSP plugin)
{
    HDSP effect = 0;
    DWORD channel = 0;
    {
        std::lock_guard<std::mutex> g(table().lock);
        auto it = table().wadsp.find(plugin);
        if (it == table().wadsp.end() || !it->second.effect)
            return Fail(ERROR_HANDLE);
        // The effect field is cleared under the lock, so a second remove finds nothing. The
        // effect's own channel is looked up so that WithdrawEffect's channel check matches.
        effect = std::exchange(it->second.effect, 0);
        if (const FxEffect* fx = Find(effect))
            channel = fx->channel;
    }
    return WithdrawEffect(channel, effect);
}

BOOL WadspFreeDSP(HWADSP plugin)
{
    // Detaching may fail when nothing is attached; only the erase decides the result.
    WadspChannelRemoveDSP(plugin);
    std::lock_guard<std::mutex> g(table().lock);
    return table().wadsp.erase(plugin) ? Ok() : Fail(ERROR_HANDLE);
}

int WadspGetModuleCount(HWADSP plugin)
{
    std::lock_guard<std::mutex> g(table().lock);
    auto it = table().wadsp.find(plugin);
    // An unknown plug-in reports 0 modules.
    return it == table().wadsp.end() ? 0 : LadspaModuleCount(*it->second.lib);
}

std::string WadspGetModuleName(HWADSP plugin, int module)
{
    std::lock_guard<std::mutex> g(table().lock);
    auto it = table().wadsp.find(plugin);
    return it == table().wadsp.end() ? std::string() : LadspaModuleName(*it->second.lib, module);
}

BOOL WadspStart(HWADSP plugin, int module, DWORD)
{
    std::lock_guard<std::mutex> g(table().lock);
    auto it = table().wadsp.find(plugin);
    if (it == table().wadsp.end())
        return Fail(ERROR_HANDLE);
    // Choosing a module only records it; WadspChannelSetDSP builds from the recorded module later.
    if (module < 0 || module >= LadspaModuleCount(*it->second.lib))
        return Fail(ERROR_ILLPARAM);
    it->second.module = module;
    return Ok();
}

int WadspGetModule(HWADSP plugin)
{
    std::lock_guard<std::mutex> g(table().lock);
    auto it = table().wadsp.find(plugin);
    return it == table().wadsp.end() ? (Fail(ERROR_HANDLE), -1) : it->second.module;
}

HDSP WadspChannelSetDSP(HWADSP plugin, DWORD channel, int priority)
{
    std::shared_ptr<LadspaLibrary> lib;
    int module = -1;
    {
        std::lock_guard<std::mutex> g(table().lock);
        auto it = table().wadsp.find(plugin);
        // Attaching needs a chosen module and no effect already attached.
        if (it == table().wadsp.end() || it->second.module < 0 || it->second.effect)
            return Fail(ERROR_HANDLE), 0;
        // The lock is dropped before the backend is built, and the copied shared_ptr keeps the
        // library alive meanwhile.
        lib = it->second.lib;
        module = it->second.module;
    }
    int rate = 0, chans = 0;
    // Unlike VstChannelSetDSP, this refuses channel 0, so there is no test load.
    if (!channel || !EffectFormat(channel, &rate, &chans))
        return Fail(ERROR_HANDLE), 0;
    const HDSP effect = PublishEffect(MakeEffect(LadspaBackend(lib, module), rate, chans), channel, priority);
    // The handle is recorded so that WadspChannelRemoveDSP can find it and withdraw it.
    if (effect) {
        std::lock_guard<std::mutex> g(table().lock);
        table().wadsp[plugin].effect = effect;
    }
    return effect;
}

void EffectHostsFree()
{
    // Handles are collected under the lock and withdrawn after it is released, because
    // WithdrawEffect takes the lock itself. Each is passed its own channel so the channel check
    // matches.
    std::vector<std::pair<DWORD, HDSP>> left;
    {
        std::lock_guard<std::mutex> g(table().lock);
        for (const auto& [h, fx] : table().effects)
            left.emplace_back(fx->channel, h);
    }
    for (const auto& [channel, h] : left)
        WithdrawEffect(channel, h);
    {
        std::lock_guard<std::mutex> g(table().lock);
        // The WADSP entries, and their library references, go only after every effect has been
        // withdrawn.
        table().wadsp.clear();
    }
    // LV2 teardown comes last, after every effect has been released.
    Lv2Free();
}

}  // namespace audio
