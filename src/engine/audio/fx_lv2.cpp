// The LV2 host: bundles loaded by absolute path, each into a lilv world (never the system's LV2 path),
// effects with one or two audio inputs and as many outputs, features limited to URID map and unmap,
// options and bounded block length, presets as programs by label. lilv is opened at the first use.
#include "engine/audio/fx_host.h"

#include <lilv/lilv.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/atom/atom.h>
#include <lv2/parameters/parameters.h>
#include <lv2/presets/presets.h>
#include <lv2/port-props/port-props.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>

// clang-format off
#define TAVIX_LILV_CALLS(X)                                                                                        \
    X(lilv_world_new) X(lilv_world_free) X(lilv_world_load_bundle) X(lilv_world_get_all_plugins)                   \
    X(lilv_world_load_resource) X(lilv_world_get) X(lilv_world_find_nodes) X(lilv_new_uri) X(lilv_new_file_uri)    \
    X(lilv_node_free) X(lilv_node_equals) X(lilv_node_as_uri) X(lilv_node_as_string) X(lilv_node_as_float)         \
    X(lilv_node_is_float) X(lilv_node_is_int) X(lilv_node_as_int) X(lilv_plugins_begin) X(lilv_plugins_next)       \
    X(lilv_plugins_is_end) X(lilv_plugins_get) X(lilv_plugin_get_uri) X(lilv_plugin_get_bundle_uri)                \
    X(lilv_plugin_get_name) X(lilv_plugin_verify) X(lilv_plugin_get_num_ports) X(lilv_plugin_get_port_by_index)    \
    X(lilv_plugin_get_port_ranges_float) X(lilv_plugin_get_required_features) X(lilv_plugin_get_related)           \
    X(lilv_plugin_instantiate) X(lilv_instance_free) X(lilv_port_is_a) X(lilv_port_has_property)                   \
    X(lilv_port_get_name) X(lilv_port_get_symbol) X(lilv_port_get_scale_points) X(lilv_scale_points_begin)         \
    X(lilv_scale_points_next) X(lilv_scale_points_is_end) X(lilv_scale_points_get) X(lilv_scale_points_free)       \
    X(lilv_scale_point_get_label) X(lilv_scale_point_get_value) X(lilv_nodes_begin) X(lilv_nodes_next)             \
    X(lilv_nodes_is_end) X(lilv_nodes_get) X(lilv_nodes_free)
// clang-format on

namespace audio::detail {

namespace {

// Declares struct Lilv and LoadLilv, which opens liblilv at its first call and returns null when
// the library or any listed call is missing. The lilv_instance_ calls used directly below are
// inline in lilv's header and need no entry in the table.
TAVIX_LAZY_LIBRARY(Lilv, LoadLilv, "liblilv-0.so.0", TAVIX_LILV_CALLS)

// A lilv world of one bundle (plug-in URIs are unique per world, and the same plug-in may sit in
// bundles at several places), with the URIs the host understands. Control side only.
struct World {
    const Lilv* L = nullptr;
    LilvWorld* world = nullptr;
    LilvNode* bundle = nullptr;
    LilvNode *audio = nullptr, *control = nullptr, *input = nullptr, *output = nullptr, *optional = nullptr;
    LilvNode *toggled = nullptr, *integer = nullptr, *enumeration = nullptr, *preset = nullptr, *label = nullptr;
    LilvNode *sampleRate = nullptr, *logarithmic = nullptr;
    LilvNode *portNode = nullptr, *symbol = nullptr, *value = nullptr;

    // Nodes made here belong to the World, and its destructor frees them.
    LilvNode* Uri(const char* u) { return L->lilv_new_uri(world, u); }
    ~World()
    {
        // Every node field is listed here, so a node that is added must be added to this list too;
        // null ones, left by a GetWorld that gave up, are skipped.
        for (LilvNode* n : {bundle, audio, control, input, output, optional, toggled, integer, enumeration, preset,
                            label, portNode, symbol, value, sampleRate, logarithmic})
            if (n)
                L->lilv_node_free(n);
        L->lilv_world_free(world);
    }
};
// Keyed by the bundle directory with its trailing slash. Entries live until Lv2Free, and each
// Lv2Plugin holds a reference into one of them.
std::map<std::string, std::unique_ptr<World>> g_worlds;

// The URID map of every instance: ids from 1, never reused.
struct UridMap {
    std::mutex lock;
    // ids[u] is one more than u's index in uris, so the two maps stay inverse.
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};
UridMap g_urids;

// emplace leaves an existing entry alone and returns it, so a URI keeps its first id: a first URI
// gets 1, a second 2, and the first again 1. The handle is ignored because the table is global, so
// every instance sees the same ids.
LV2_URID MapUri(LV2_URID_Map_Handle, const char* uri)
{
    std::lock_guard<std::mutex> g(g_urids.lock);
    auto [it, added] = g_urids.ids.emplace(uri, LV2_URID(g_urids.uris.size() + 1));
    if (added)
        g_urids.uris.push_back(uri);
    return it->second;
}
const char* UnmapUri(LV2_URID_Unmap_Handle, LV2_URID id)
{
    std::lock_guard<std::mutex> g(g_urids.lock);
    // Id 0, and any id not yet given, returns null.
    return id >= 1 && id <= g_urids.uris.size() ? g_urids.uris[id - 1].c_str() : nullptr;
}

std::string BundleUri(const std::string& bundle)
{
    // "/x/foo.lv2" becomes "/x/foo.lv2/", so both spellings map to one key and one world, and lilv
    // gets the directory form of the URI.
    std::string b = bundle;
    if (b.empty() || b.back() != '/')
        b += '/';
    return b;
}

// The world of a bundle, made and loaded at its first use; null without lilv.
World* GetWorld(const std::string& bundle)
{
    const std::string dir = BundleUri(bundle);
    if (auto it = g_worlds.find(dir); it != g_worlds.end())
        return it->second.get();
    const Lilv* L = LoadLilv();
    if (!L)
        return nullptr;
    auto w = std::make_unique<World>();
    w->L = L;
    w->world = L->lilv_world_new();
    w->bundle = L->lilv_new_file_uri(w->world, nullptr, dir.c_str());
    // The world is dropped with w, and nothing is cached, so the next call for this bundle tries
    // again.
    if (!w->bundle)
        return nullptr;
    // Only this bundle is loaded into the world; the URI nodes below are made once per world and
    // are compared against ports later.
    L->lilv_world_load_bundle(w->world, w->bundle);
    w->audio = w->Uri(LV2_CORE__AudioPort);
    w->control = w->Uri(LV2_CORE__ControlPort);
    w->input = w->Uri(LV2_CORE__InputPort);
    w->output = w->Uri(LV2_CORE__OutputPort);
    w->optional = w->Uri(LV2_CORE__connectionOptional);
    w->toggled = w->Uri(LV2_CORE__toggled);
    w->integer = w->Uri(LV2_CORE__integer);
    w->enumeration = w->Uri(LV2_CORE__enumeration);
    w->sampleRate = w->Uri(LV2_CORE__sampleRate);
    w->logarithmic = w->Uri(LV2_PORT_PROPS__logarithmic);
    w->preset = w->Uri(LV2_PRESETS__Preset);
    w->label = w->Uri("http://www.w3.org/2000/01/rdf-schema#label");
    w->portNode = w->Uri(LV2_CORE__port);
    w->symbol = w->Uri(LV2_CORE__symbol);
    w->value = w->Uri(LV2_PRESETS__value);
    return g_worlds.emplace(dir, std::move(w)).first->second.get();
}

// The bundle's plug-ins, by URI.
std::vector<const LilvPlugin*> BundlePlugins(World& w)
{
    const Lilv* L = w.L;
    std::vector<const LilvPlugin*> found;
    const LilvPlugins* all = L->lilv_world_get_all_plugins(w.world);
    // Keeps the plug-ins whose bundle is this one and that pass lilv_plugin_verify.
    for (LilvIter* i = L->lilv_plugins_begin(all); !L->lilv_plugins_is_end(all, i); i = L->lilv_plugins_next(all, i)) {
        const LilvPlugin* p = L->lilv_plugins_get(all, i);
        if (L->lilv_node_equals(L->lilv_plugin_get_bundle_uri(p), w.bundle) && L->lilv_plugin_verify(p))
            found.push_back(p);
    }
    // Sorting by URI gives the same order on every call, so Lv2BundleEffects and Lv2Backend walk
    // the plug-ins alike.
    std::sort(found.begin(), found.end(), [L](const LilvPlugin* a, const LilvPlugin* b) {
        return std::strcmp(L->lilv_node_as_uri(L->lilv_plugin_get_uri(a)), L->lilv_node_as_uri(L->lilv_plugin_get_uri(b))) < 0;
    });
    return found;
}

bool FeatureOffered(const char* uri)
{
    // These are exactly the four features Instantiate passes; Describe rejects a plug-in that
    // requires any other one.
    static const char* const offered[] = {LV2_URID__map, LV2_URID__unmap, LV2_OPTIONS__options,
                                          LV2_BUF_SIZE__boundedBlockLength};
    return std::any_of(std::begin(offered), std::end(offered), [uri](const char* o) { return std::strcmp(o, uri) == 0; });
}

// Holds a reference to its World, so it must be destroyed before Lv2Free clears g_worlds.
class Lv2Plugin : public FxBackend {
public:
    Lv2Plugin(World& w, const LilvPlugin* p) : w_(w), p_(p) {}
    ~Lv2Plugin() override { Release(); }

    // Sorts the ports and reads the presets; false when the plug-in is no effect this host runs.
    bool Describe()
    {
        const Lilv* L = w_.L;
        LilvNodes* required = L->lilv_plugin_get_required_features(p_);
        bool ok = true;
        if (required) {
            for (LilvIter* i = L->lilv_nodes_begin(required); !L->lilv_nodes_is_end(required, i); i = L->lilv_nodes_next(required, i))
                ok = ok && FeatureOffered(L->lilv_node_as_uri(L->lilv_nodes_get(required, i)));
            L->lilv_nodes_free(required);
        }
        if (!ok)
            return false;
        if (LilvNode* n = L->lilv_plugin_get_name(p_)) {
            name = L->lilv_node_as_string(n);
            L->lilv_node_free(n);
        }
        const uint32_t ports = L->lilv_plugin_get_num_ports(p_);
        std::vector<float> mins(ports), maxs(ports), defs(ports);
        // Fills one slot per port; a value the plug-in does not give comes back as NaN, which
        // Control and RateRange handle.
        L->lilv_plugin_get_port_ranges_float(p_, mins.data(), maxs.data(), defs.data());
        int audioIn = 0, audioOut = 0;
        for (uint32_t i = 0; i < ports; ++i) {
            const LilvPort* port = L->lilv_plugin_get_port_by_index(p_, i);
            const bool in = L->lilv_port_is_a(p_, port, w_.input);
            // Audio ports that are not inputs are taken as outputs. Ins_ and outs_ keep port
            // order, so their channel a pairs up.
            if (L->lilv_port_is_a(p_, port, w_.audio)) {
                (in ? ins_ : outs_).push_back(i);
                (in ? audioIn : audioOut)++;
            } else if (L->lilv_port_is_a(p_, port, w_.control) && in) {
                controlPorts_.push_back(i);
                // Controls, controlPorts_, ranges_ and symbols_ grow together, so index j names
                // the same port in all four and in ctl.
                controls.push_back(Control(port, mins[i], maxs[i], defs[i]));
                ranges_.push_back({mins[i], maxs[i], defs[i]});
                symbols_.emplace_back(L->lilv_node_as_string(L->lilv_port_get_symbol(p_, port)));
            } else if (L->lilv_port_is_a(p_, port, w_.control)) {
                sinkPorts_.push_back(i);
            } else if (L->lilv_port_has_property(p_, port, w_.optional)) {
                // Ports marked connectionOptional, of any other type, are connected to null in
                // Instantiate.
                nullPorts_.push_back(i);
            } else {
                return false;  // an event input (an instrument) or another port it needs
            }
        }
        audioPorts = audioIn;
        if (audioIn != audioOut || (audioIn != 1 && audioIn != 2))
            return false;
        // Presets are read only for a plug-in that was accepted.
        ReadPresets();
        return true;
    }

    bool Instantiate(int rate, int count, float* const* in, float* const* out, float* ctl, float* sink) override
    {
        Release();
        // ranges given relative to the rate take the real one now
        for (size_t j = 0; j < controls.size(); ++j)
            if (controls[j].hertz) {
                // RateRange starts from the raw range each time, so instantiating again at another
                // rate does not scale the values twice.
                RateRange(controls[j], ranges_[j], float(rate));
                ctl[j] = ClampControl(controls[j], controls[j].def);
            }
        const Lilv* L = w_.L;
        map_ = {nullptr, MapUri};
        unmap_ = {nullptr, UnmapUri};
        // The Int type and both option keys go through MapUri, so the URIDs match those the
        // plug-in maps through map_.
        const LV2_URID intType = MapUri(nullptr, LV2_ATOM__Int);
        blockMin_ = 1;
        blockMax_ = kBlock;
        // The block length options point at blockMin_ and blockMax_, and the features point at
        // options_, map_ and unmap_. All are members, so the object must stay in place while its
        // instances live, which unique_ptr ownership allows.
        options_[0] = {LV2_OPTIONS_INSTANCE, 0, MapUri(nullptr, LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType, &blockMin_};
        options_[1] = {LV2_OPTIONS_INSTANCE, 0, MapUri(nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &blockMax_};
        // An option with key 0 and null value ends the list.
        options_[2] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        featureList_[0] = {LV2_URID__map, &map_};
        featureList_[1] = {LV2_URID__unmap, &unmap_};
        featureList_[2] = {LV2_OPTIONS__options, options_};
        // This feature only declares that block lengths stay within the given bounds; it carries
        // no data.
        featureList_[3] = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
        for (int f = 0; f < kFeatures; ++f)
            features_[f] = &featureList_[f];
        // The null entry ends the feature list.
        features_[kFeatures] = nullptr;
        for (int k = 0; k < count; ++k) {
            LilvInstance* inst = L->lilv_plugin_instantiate(p_, double(rate), features_);
            if (!inst) {
                Release();
                return false;
            }
            instances_.push_back(inst);
            for (int a = 0; a < audioPorts; ++a) {
                // Buffers are indexed by instance and then by channel, as in the LADSPA host.
                lilv_instance_connect_port(inst, ins_[a], in[k * audioPorts + a]);
                lilv_instance_connect_port(inst, outs_[a], out[k * audioPorts + a]);
            }
            for (size_t j = 0; j < controlPorts_.size(); ++j)
                lilv_instance_connect_port(inst, controlPorts_[j], ctl + j);
            for (uint32_t p : sinkPorts_)
                lilv_instance_connect_port(inst, p, sink);
            for (uint32_t p : nullPorts_)
                lilv_instance_connect_port(inst, p, nullptr);
            lilv_instance_activate(inst);
        }
        return true;
    }
    // instance must be below the count given to the last successful Instantiate.
    void Run(int instance, int frames) override { lilv_instance_run(instances_[instance], uint32_t(frames)); }
    void Release() override
    {
        for (LilvInstance* inst : instances_) {
            lilv_instance_deactivate(inst);
            // Each instance is deactivated before it is freed. Clearing the list makes a second
            // call do nothing.
            w_.L->lilv_instance_free(inst);
        }
        instances_.clear();
    }
    bool ProgramValues(int program, std::vector<float>* values) override
    {
        // values must already hold one entry per control. Only the entries the preset names are
        // overwritten; symbols that match no control input are skipped.
        if (program < 0 || size_t(program) >= presetValues_.size())
            return false;
        for (const auto& [symbol, v] : presetValues_[program]) {
            const auto at = std::find(symbols_.begin(), symbols_.end(), symbol);
            if (at != symbols_.end())
                (*values)[at - symbols_.begin()] = v;
        }
        return true;
    }

private:
    // What the port's description gives, before the rate is known; NaN where a value is absent.
    struct RawRange {
        float lo, hi, def;
    };

    // A range relative to the rate in Hz at that rate. Some bundles give such a port's default in
    // Hz already: a default outside the relative range that lies inside the scaled one is kept.
    static void RateRange(VstParamInfo& c, const RawRange& r, float rate)
    {
        // A missing upper bound counts as half the rate. With lo 0, hi 0.5 and def 0.25 at 48000,
        // the range becomes 0..24000 with default 12000; a def of 1000 lies outside 0..0.5 and
        // stays 1000.
        const float lo = std::isnan(r.lo) ? 0.0f : r.lo, hi = std::isnan(r.hi) ? 0.5f : r.hi;
        c.min = lo * rate;
        c.max = hi * rate;
        if (std::isnan(r.def))
            c.def = c.min;
        else if (r.def >= std::min(lo, hi) && r.def <= std::max(lo, hi))
            c.def = r.def * rate;
        else
            c.def = r.def;
    }

    VstParamInfo Control(const LilvPort* port, float lo, float hi, float def)
    {
        const Lilv* L = w_.L;
        VstParamInfo c;
        if (LilvNode* n = L->lilv_port_get_name(p_, port)) {
            c.name = L->lilv_node_as_string(n);
            L->lilv_node_free(n);
        }
        c.integer = L->lilv_port_has_property(p_, port, w_.integer);
        c.logarithmic = L->lilv_port_has_property(p_, port, w_.logarithmic);
        c.hertz = L->lilv_port_has_property(p_, port, w_.sampleRate);
        // absent bounds: from 0 to 1, widened to take a default given outside them
        c.min = std::isnan(lo) ? std::min(0.0f, std::isnan(def) ? 0.0f : def) : lo;
        c.max = std::isnan(hi) ? std::max(1.0f, std::isnan(def) ? 1.0f : def) : hi;
        // an absent default: 0 where the range holds it, else the range's lower end
        c.def = !std::isnan(def) ? def : (c.min <= 0 && c.max >= 0 ? 0.0f : c.min);
        if (c.hertz)
            RateRange(c, {lo, hi, def}, float(kFxTestRate));
        if (L->lilv_port_has_property(p_, port, w_.toggled)) {
            c.kind = ParamKind::Toggle;
        } else if (L->lilv_port_has_property(p_, port, w_.enumeration)) {
            if (LilvScalePoints* points = L->lilv_port_get_scale_points(p_, port)) {
                for (LilvIter* i = L->lilv_scale_points_begin(points); !L->lilv_scale_points_is_end(points, i);
                     i = L->lilv_scale_points_next(points, i)) {
                    const LilvScalePoint* sp = L->lilv_scale_points_get(points, i);
                    c.choices.emplace_back(L->lilv_node_as_float(L->lilv_scale_point_get_value(sp)),
                                           L->lilv_node_as_string(L->lilv_scale_point_get_label(sp)));
                }
                L->lilv_scale_points_free(points);
                // Choices sort by value and then by label.
                std::sort(c.choices.begin(), c.choices.end());
            }
            // An enumeration with no scale points falls back to a slider. A port that is neither
            // toggled nor an enumeration keeps VstParamInfo's default kind.
            c.kind = c.choices.empty() ? ParamKind::Slider : ParamKind::Choice;
        }
        return c;
    }

    // The bundle's presets of this plug-in, by label.
    void ReadPresets()
    {
        const Lilv* L = w_.L;
        LilvNodes* presets = L->lilv_plugin_get_related(p_, w_.preset);
        if (!presets)
            return;
        std::vector<std::pair<std::string, std::vector<std::pair<std::string, float>>>> found;
        for (LilvIter* i = L->lilv_nodes_begin(presets); !L->lilv_nodes_is_end(presets, i); i = L->lilv_nodes_next(presets, i)) {
            const LilvNode* preset = L->lilv_nodes_get(presets, i);
            // Loads the preset's own description into the world so that its label and port values
            // can be queried.
            L->lilv_world_load_resource(w_.world, preset);
            LilvNode* label = L->lilv_world_get(w_.world, preset, w_.label, nullptr);
            // A preset without a label has nothing to be listed by and is skipped.
            if (!label)
                continue;
            std::vector<std::pair<std::string, float>> values;
            if (LilvNodes* ports = L->lilv_world_find_nodes(w_.world, preset, w_.portNode, nullptr)) {
                for (LilvIter* j = L->lilv_nodes_begin(ports); !L->lilv_nodes_is_end(ports, j); j = L->lilv_nodes_next(ports, j)) {
                    const LilvNode* port = L->lilv_nodes_get(ports, j);
                    LilvNode* sym = L->lilv_world_get(w_.world, port, w_.symbol, nullptr);
                    LilvNode* val = L->lilv_world_get(w_.world, port, w_.value, nullptr);
                    // Only port entries with both a symbol and a numeric value are kept.
                    if (sym && val && (L->lilv_node_is_float(val) || L->lilv_node_is_int(val)))
                        values.emplace_back(L->lilv_node_as_string(sym), L->lilv_node_as_float(val));
                    L->lilv_node_free(sym);
                    L->lilv_node_free(val);
                }
                L->lilv_nodes_free(ports);
            }
            found.emplace_back(L->lilv_node_as_string(label), std::move(values));
            L->lilv_node_free(label);
        }
        L->lilv_nodes_free(presets);
        // Sorting by label is stable, so presets that share a label keep the order lilv gave.
        // Program i then matches presetValues_[i].
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [label, values] : found) {
            programs.push_back(label);
            presetValues_.push_back(std::move(values));
        }
    }

    // One entry for each feature FeatureOffered accepts.
    static constexpr int kFeatures = 4;
    World& w_;
    const LilvPlugin* p_;
    std::vector<uint32_t> ins_, outs_, controlPorts_, sinkPorts_, nullPorts_;
    std::vector<std::string> symbols_;
    std::vector<RawRange> ranges_;  // per control input
    std::vector<std::vector<std::pair<std::string, float>>> presetValues_;
    std::vector<LilvInstance*> instances_;
    LV2_URID_Map map_{};
    LV2_URID_Unmap unmap_{};
    int32_t blockMin_ = 1, blockMax_ = kBlock;
    // Two block length options and the terminating entry.
    LV2_Options_Option options_[3]{};
    LV2_Feature featureList_[kFeatures]{};
    // The feature pointers plus the null that ends the list.
    const LV2_Feature* features_[kFeatures + 1]{};
};

std::unique_ptr<Lv2Plugin> Describe(World& w, const LilvPlugin* p)
{
    auto b = std::make_unique<Lv2Plugin>(w, p);
    // Null when the plug-in is not an effect this host runs.
    return b->Describe() ? std::move(b) : nullptr;
}

}  // namespace

std::vector<std::string> Lv2BundleEffects(const std::string& bundle)
{
    // Empty when lilv cannot be loaded or the bundle path gives no URI.
    World* w = GetWorld(bundle);
    if (!w)
        return {};
    std::vector<std::string> uris;
    for (const LilvPlugin* p : BundlePlugins(*w))
        if (Describe(*w, p))
            uris.emplace_back(w->L->lilv_node_as_uri(w->L->lilv_plugin_get_uri(p)));
    return uris;
}

std::unique_ptr<FxBackend> Lv2Backend(const std::string& bundle, const std::string& uri)
{
    World* w = GetWorld(bundle);
    if (!w)
        return nullptr;
    std::vector<std::unique_ptr<Lv2Plugin>> fit;
    for (const LilvPlugin* p : BundlePlugins(*w)) {
        // URIs are unique within a world, so a given URI matches at most one plug-in.
        if (!uri.empty() && uri != w->L->lilv_node_as_uri(w->L->lilv_plugin_get_uri(p)))
            continue;
        if (auto b = Describe(*w, p))
            fit.push_back(std::move(b));
    }
    // without a URI the bundle must name one effect
    return fit.size() == 1 ? std::move(fit.front()) : nullptr;
}

// Destroys every World with its nodes and lilv world. liblilv itself stays open, and any Lv2Plugin
// still alive would keep a reference to a freed World.
void Lv2Free() { g_worlds.clear(); }

}  // namespace audio::detail
