#pragma once
// Inner shape shared by the LV2 and LADSPA hosts: a plug-in backend that makes, runs and frees its
// instances, and the effect that runs it as a DSP callback (fx_host.cpp).
#include "engine/audio/effect_hosts.h"
#include "engine/audio/internal.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace audio::detail {

constexpr int kFxTestRate = 44100;  // the rate of a test load

// One plug-in type, described and able to make instances. Everything but Run is called on the
// control side (the main thread); Run only on the output thread, between Instantiate and Release.
class FxBackend {
public:
    virtual ~FxBackend() = default;
    std::string name;
    int audioPorts = 0;  // audio inputs = outputs of one instance: 1 or 2
    std::vector<VstParamInfo> controls;  // control inputs, in port order
    std::vector<std::string> programs;
    // count instances at rate; instance k's audio port a reads in[k * audioPorts + a] and writes
    // out[k * audioPorts + a], control input j reads ctl[j]; other outputs write into sink.
    virtual bool Instantiate(int rate, int count, float* const* in, float* const* out, float* ctl, float* sink) = 0;
    virtual void Run(int instance, int frames) = 0;
    virtual void Release() = 0;
    // The control values a program sets (the rest keep current values); false when it has none.
    virtual bool ProgramValues(int program, std::vector<float>* values) = 0;
};

// A running (or test-loaded) effect.
struct FxEffect {
    std::unique_ptr<FxBackend> be;
    DWORD channel = 0, dsp = 0;
    int rate = 0, chans = 0, instances = 0;
    int program = -1;
    std::unique_ptr<std::atomic<float>[]> target;  // the control values the next block takes
    // output-side state, made at start
    std::vector<float> ctl;
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPtr, outPtr;
    float sink[64] = {};
};

// Makes an effect of be at rate for chans channels; false when its shape does not fit.
std::unique_ptr<FxEffect> MakeEffect(std::unique_ptr<FxBackend> be, int rate, int chans);
// The DSP callback: deinterleaves, runs the instances in blocks of at most kBlock frames, interleaves
// back. Allocates, locks and opens nothing.
void RunEffect(FxEffect& fx, float* buf, int frames, int chans);
// Registers an effect; attaches it to channel (not 0) as a DSP. Returns its handle, 0 on failure.
HDSP PublishEffect(std::unique_ptr<FxEffect> fx, DWORD channel, int priority);
// Detaches and frees an effect.
bool WithdrawEffect(DWORD channel, HDSP handle);
// A rate and channel count for a channel (the test load's for channel 0); false for a bad handle.
bool EffectFormat(DWORD channel, int* rate, int* chans);

// A plug-in file may be opened (platform::TrustedPluginPath) as an LV2 bundle with every file in it.
bool TrustedBundle(const std::string& bundle);

// The value a control takes when nothing set it: its default clamped into range.
float ClampControl(const VstParamInfo& p, float v);

// --- LADSPA (fx_ladspa.cpp)
struct LadspaLibrary;
std::shared_ptr<LadspaLibrary> OpenLadspa(const std::string& path);
int LadspaModuleCount(const LadspaLibrary& lib);
std::string LadspaModuleName(const LadspaLibrary& lib, int module);
// A backend of one module; null when its ports do not fit.
std::unique_ptr<FxBackend> LadspaBackend(const std::shared_ptr<LadspaLibrary>& lib, int module);

// --- LV2 (fx_lv2.cpp)
std::vector<std::string> Lv2BundleEffects(const std::string& bundle);
// A backend of the bundle's plug-in uri (empty: its only acceptable one); null when refused.
std::unique_ptr<FxBackend> Lv2Backend(const std::string& bundle, const std::string& uri);
void Lv2Free();

}  // namespace audio::detail
