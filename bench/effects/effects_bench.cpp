// The effect chain's cost per 1,024-frame 44.1 kHz stereo block, beside the plug-in's bare run on
// ready buffers (the floor): the chain adds the deinterleaving, the control hand-over and the
// interleaving back. Plug-ins: "BUNDLE.lv2[#URI]" or "LIBRARY.so:MODULE".
//   effects_bench PLUGIN...
#include "engine/audio/fx_host.h"
#include "paint/median.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace audio::detail;

namespace {

// Each block holds kFrames * kChans = 2,048 interleaved floats, and each of the two measurements
// per plug-in times kRuns runs and keeps their median.
constexpr int kFrames = 1024, kRate = 44100, kChans = 2, kRuns = 3000;

// Any spec containing ".lv2" goes to the LV2 backend, with the text after the first '#' as the URI
// (empty when there is no '#'); otherwise the spec is split at its last ':', and a spec with no
// colon gives a null backend.
std::unique_ptr<FxBackend> Backend(const std::string& plugin)
{
    const size_t hash = plugin.find('#');
    if (plugin.find(".lv2") != std::string::npos)
        return Lv2Backend(plugin.substr(0, hash), hash == std::string::npos ? std::string() : plugin.substr(hash + 1));
    const size_t colon = plugin.rfind(':');
    if (colon == std::string::npos)
        return nullptr;
    // For "amp.so:3" the library "amp.so" is opened and module 3 asked for; a non-numeric module
    // makes atoi return 0.
    return LadspaBackend(OpenLadspa(plugin.substr(0, colon)), std::atoi(plugin.c_str() + colon + 1));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: effects_bench PLUGIN...\n");
        return 2;
    }
    int failed = 0;
    for (int a = 1; a < argc; ++a) {
        std::unique_ptr<FxEffect> fx = MakeEffect(Backend(argv[a]), kRate, kChans);
        // A plug-in that fails to load makes the exit status 1, but the rest are still measured.
        if (!fx) {
            std::fprintf(stderr, "%s: not loaded\n", argv[a]);
            failed = 1;
            continue;
        }
        std::vector<float> block(size_t(kFrames) * kChans);
        for (int i = 0; i < kFrames; ++i)
            block[size_t(i) * kChans] = block[size_t(i) * kChans + 1] = float(0.25 * std::sin(i * 0.1425));
        // A hundred untimed runs come before the measurements.
        for (int w = 0; w < 100; ++w)
            RunEffect(*fx, block.data(), kFrames, kChans);
        // The floor calls the backend directly for each instance on kFrames, leaving out what
        // RunEffect does around it.
        const double floor = benchtiming::MedianMicros(kRuns, [&](int) {
            for (int k = 0; k < fx->instances; ++k)
                fx->be->Run(k, kFrames);
        });
        const double chain = benchtiming::MedianMicros(kRuns, [&](int) { RunEffect(*fx, block.data(), kFrames, kChans); });
        std::printf("%-60s bare %8.2f us  chain %8.2f us  overhead %+6.1f %%\n", argv[a], floor, chain,
                    floor > 0 ? (chain - floor) / floor * 100 : 0.0);
        fx->be->Release();
    }
    return failed;
}
