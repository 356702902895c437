// The LADSPA host: a library opened by absolute path, its descriptors as modules, defaults from the
// ports' hints.
#include "engine/audio/fx_host.h"

#include <ladspa.h>

#include <cmath>

namespace audio::detail {

// Owns the handle dlopen returned; the descriptor pointers in modules point into the library, so
// they stay valid only while dl is open. Modules share it through shared_ptr, so the destructor's
// dlclose runs after the last of them is gone.
struct LadspaLibrary {
    void* dl = nullptr;
    std::vector<const LADSPA_Descriptor*> modules;
    ~LadspaLibrary()
    {
        if (dl)
            dlclose(dl);
    }
};

namespace {

// Caps the descriptor loop in OpenLadspa, so a library whose descriptor function never returns
// null still yields at most 1024 modules.
constexpr unsigned long kMaxModules = 1024;  // a library that never ends its list

// The value a port's hint names (the LADSPA header's rules).
float HintDefault(const LADSPA_PortRangeHint& h, int rate)
{
    const LADSPA_PortRangeHintDescriptor d = h.HintDescriptor;
    // Sample-rate hints give bounds as fractions of the rate: an upper bound of 0.5 at 48000
    // becomes 24000.
    const float scale = LADSPA_IS_HINT_SAMPLE_RATE(d) ? float(rate) : 1.0f;
    const float lo = (LADSPA_IS_HINT_BOUNDED_BELOW(d) ? h.LowerBound : 0.0f) * scale;
    const float hi = (LADSPA_IS_HINT_BOUNDED_ABOVE(d) ? h.UpperBound : 1.0f) * scale;
    // The logarithmic mix is used only when both ends are positive, because std::log of zero or a
    // negative value has no real result; otherwise the linear mix applies.
    const bool log = LADSPA_IS_HINT_LOGARITHMIC(d) && lo > 0 && hi > 0;
    auto between = [&](float w) {
        // With log bounds 20 and 20000, the middle weight gives exp((ln 20 + ln 20000) / 2), about
        // 632.5. Linear bounds 0 and 1 give 0.25 for the low weight.
        return log ? std::exp(std::log(lo) * (1 - w) + std::log(hi) * w) : lo * (1 - w) + hi * w;
    };
    switch (d & LADSPA_HINT_DEFAULT_MASK) {
    case LADSPA_HINT_DEFAULT_MINIMUM: return lo;
    case LADSPA_HINT_DEFAULT_LOW: return between(0.25f);
    case LADSPA_HINT_DEFAULT_MIDDLE: return between(0.5f);
    case LADSPA_HINT_DEFAULT_HIGH: return between(0.75f);
    case LADSPA_HINT_DEFAULT_MAXIMUM: return hi;
    case LADSPA_HINT_DEFAULT_0: return 0.0f;
    case LADSPA_HINT_DEFAULT_1: return 1.0f;
    case LADSPA_HINT_DEFAULT_100: return 100.0f;
    case LADSPA_HINT_DEFAULT_440: return 440.0f;
    // Used when no default is hinted. A lower bound wins; with only an upper bound, that bound if
    // it is below 0 (-6 gives -6, 10 gives 0); with no bounds, 0.
    default: return LADSPA_IS_HINT_BOUNDED_BELOW(d) ? lo : (LADSPA_IS_HINT_BOUNDED_ABOVE(d) ? std::min(0.0f, hi) : 0.0f);
    }
}

class LadspaModule : public FxBackend {
public:
    LadspaModule(std::shared_ptr<LadspaLibrary> lib, const LADSPA_Descriptor* d) : lib_(std::move(lib)), d_(d) {}
    // Release runs in the destructor body, before lib_ is destroyed, so deactivate and cleanup
    // still find the library's code loaded.
    ~LadspaModule() override { Release(); }

    // Sorts the ports; false when the module is no 1/1 or 2/2 effect.
    bool Describe()
    {
        // Controls, controlPorts_ and hints_ grow together, so index j names the same port in all
        // three and in the ctl array that Instantiate connects.
        name = d_->Name ? d_->Name : "";
        int audioIn = 0, audioOut = 0;
        for (unsigned long p = 0; p < d_->PortCount; ++p) {
            const LADSPA_PortDescriptor pd = d_->PortDescriptors[p];
            if (LADSPA_IS_PORT_AUDIO(pd)) {
                (LADSPA_IS_PORT_INPUT(pd) ? ins_ : outs_).push_back(p);
                (LADSPA_IS_PORT_INPUT(pd) ? audioIn : audioOut)++;
            } else if (LADSPA_IS_PORT_CONTROL(pd) && LADSPA_IS_PORT_INPUT(pd)) {
                const LADSPA_PortRangeHint& h = d_->PortRangeHints[p];
                VstParamInfo info;
                info.name = d_->PortNames && d_->PortNames[p] ? d_->PortNames[p] : "";
                const bool toggled = LADSPA_IS_HINT_TOGGLED(h.HintDescriptor);
                info.kind = toggled ? ParamKind::Toggle : ParamKind::Slider;
                info.integer = LADSPA_IS_HINT_INTEGER(h.HintDescriptor);
                info.logarithmic = LADSPA_IS_HINT_LOGARITHMIC(h.HintDescriptor);
                info.hertz = LADSPA_IS_HINT_SAMPLE_RATE(h.HintDescriptor);
                controlPorts_.push_back(p);
                hints_.push_back(h);
                // Toggles always get 0..1. Other bounds stay in the hint's own units here, while
                // the default is computed at kFxTestRate; Instantiate rescales sample-rate sliders
                // once the real rate is known.
                info.min = toggled ? 0.0f : (LADSPA_IS_HINT_BOUNDED_BELOW(h.HintDescriptor) ? h.LowerBound : 0.0f);
                info.max = toggled ? 1.0f : (LADSPA_IS_HINT_BOUNDED_ABOVE(h.HintDescriptor) ? h.UpperBound : 1.0f);
                info.def = HintDefault(h, kFxTestRate);
                controls.push_back(info);
            } else if (LADSPA_IS_PORT_CONTROL(pd)) {
                // Control outputs are collected here so that Instantiate can give them all one
                // shared sink value.
                sinkPorts_.push_back(p);
            }
        }
        // audioPorts is set even when the check below fails; the result decides whether
        // LadspaBackend keeps the module.
        audioPorts = audioIn;
        return audioIn == audioOut && (audioIn == 1 || audioIn == 2) && d_->instantiate && d_->connect_port && d_->run;
    }

    bool Instantiate(int rate, int count, float* const* in, float* const* out, float* ctl, float* sink) override
    {
        // Dropping the earlier instances first lets Instantiate be called again, for example at a
        // new rate, without leaking handles.
        Release();
        // ranges that follow the rate take the real one now
        for (size_t j = 0; j < controls.size(); ++j) {
            // Only sample-rate sliders are rescaled, and ctl[j] is reset to the new default. With
            // a 0..0.5 hint at 44100, the range becomes 0..22050.
            if (LADSPA_IS_HINT_SAMPLE_RATE(hints_[j].HintDescriptor) && controls[j].kind == ParamKind::Slider) {
                controls[j].min = hints_[j].LowerBound * float(rate);
                controls[j].max = hints_[j].UpperBound * float(rate);
                controls[j].def = HintDefault(hints_[j], rate);
                ctl[j] = ClampControl(controls[j], controls[j].def);
            }
        }
        // Buffers are laid out by instance and then by channel: with stereo and two instances, the
        // second instance's right input is in[3].
        for (int k = 0; k < count; ++k) {
            LADSPA_Handle h = d_->instantiate(d_, static_cast<unsigned long>(rate));
            if (!h) {
                // A failure frees the instances already made, so the object never holds a partial
                // set.
                Release();
                return false;
            }
            handles_.push_back(h);
            for (int a = 0; a < audioPorts; ++a) {
                d_->connect_port(h, ins_[a], in[k * audioPorts + a]);
                d_->connect_port(h, outs_[a], out[k * audioPorts + a]);
            }
            // Every instance reads its control j from the same ctl + j, so one write sets the
            // value for all of them.
            for (size_t j = 0; j < controlPorts_.size(); ++j)
                d_->connect_port(h, controlPorts_[j], ctl + j);
            for (unsigned long p : sinkPorts_)
                d_->connect_port(h, p, sink);
            if (d_->activate)
                d_->activate(h);
        }
        return true;
    }
    // instance must be below the count given to the last successful Instantiate.
    void Run(int instance, int frames) override { d_->run(handles_[instance], static_cast<unsigned long>(frames)); }
    void Release() override
    {
        // Each handle is deactivated before cleanup, and either call is skipped when the
        // descriptor leaves it null. Clearing handles_ makes a second Release do nothing.
        for (LADSPA_Handle h : handles_) {
            if (d_->deactivate)
                d_->deactivate(h);
            if (d_->cleanup)
                d_->cleanup(h);
        }
        handles_.clear();
    }
    // LADSPA modules have no programs here.
    bool ProgramValues(int, std::vector<float>*) override { return false; }

private:
    std::shared_ptr<LadspaLibrary> lib_;  // keeps the code loaded while instances live
    const LADSPA_Descriptor* d_;
    // Port indices within the descriptor, sorted by what the port does.
    std::vector<unsigned long> ins_, outs_, controlPorts_, sinkPorts_;
    std::vector<LADSPA_PortRangeHint> hints_;
    std::vector<LADSPA_Handle> handles_;
};

}  // namespace

std::shared_ptr<LadspaLibrary> OpenLadspa(const std::string& path)
{
    auto lib = std::make_shared<LadspaLibrary>();
    // RTLD_NOW resolves every symbol at open, so a library with missing symbols fails here and not
    // during Run. RTLD_LOCAL keeps its symbols out of the global namespace.
    lib->dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib->dl)
        return nullptr;
    auto entry = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(lib->dl, "ladspa_descriptor"));
    // Returning null drops lib, whose destructor closes the library.
    if (!entry)
        return nullptr;
    for (unsigned long i = 0; i < kMaxModules; ++i) {
        const LADSPA_Descriptor* d = entry(i);
        if (!d)
            break;
        lib->modules.push_back(d);
    }
    // A library with no descriptors counts as not a LADSPA library.
    return lib->modules.empty() ? nullptr : lib;
}

int LadspaModuleCount(const LadspaLibrary& lib) { return int(lib.modules.size()); }

std::string LadspaModuleName(const LadspaLibrary& lib, int module)
{
    // An index out of range or an unnamed module gives an empty string.
    if (module < 0 || size_t(module) >= lib.modules.size() || !lib.modules[module]->Name)
        return {};
    return lib.modules[module]->Name;
}

std::unique_ptr<FxBackend> LadspaBackend(const std::shared_ptr<LadspaLibrary>& lib, int module)
{
    if (!lib || module < 0 || size_t(module) >= lib->modules.size())
        return nullptr;
    // Each call makes a new module object with its own port lists, sharing the loaded library.
    auto m = std::make_unique<LadspaModule>(lib, lib->modules[module]);
    if (!m->Describe())
        return nullptr;
    return m;
}

}  // namespace audio::detail
