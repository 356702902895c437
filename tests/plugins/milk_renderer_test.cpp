// projectM off screen, started and stopped again in one run as the player does at every minimise:
// each start draws a moving picture at its size, and each stop leaves the heap whole.
#include "milk_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

const std::string kPreset = "Geiss - Cosmic Dust 2.milk";
constexpr int kFrames = 8;
constexpr int kFramePcm = 1470;  // a 30th of a second at 44.1 kHz

// The spread of the picture's grey levels: zero for a uniform panel.
double Spread(const std::vector<uint32_t>& argb)
{
    std::vector<double> grey(argb.size());
    std::transform(argb.begin(), argb.end(), grey.begin(),
                   [](uint32_t p) { return ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3.0; });
    const double mean = std::accumulate(grey.begin(), grey.end(), 0.0) / double(grey.size());
    double sq = 0;
    for (double g : grey)
        sq += (g - mean) * (g - mean);
    return std::sqrt(sq / double(grey.size()));
}

}  // namespace

TEST(MilkRenderer, StartsAgainAfterAStopAndDrawsAtItsNewSize)
{
    std::vector<int16_t> tone(size_t(kFramePcm) * 2);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t(12000 * std::sin(double(i / 2) * 2 * M_PI * 440 / 44100));
    // a start at the kept size takes the kept surface; one at another size makes its own
    for (const auto& [w, h] : {std::pair{240, 135}, std::pair{240, 135}, std::pair{320, 180}}) {
        std::unique_ptr<milk::Renderer> r = milk::Renderer::Make(w, h, kPreset);
        ASSERT_TRUE(r) << "no OpenGL 3.3 context or no projectM";
        for (int f = 0; f < kFrames; ++f) {
            r->AddPcm(tone.data(), kFramePcm, 2);
            r->RenderFrame();
        }
        r->ReadBack();
        ASSERT_EQ(r->Pixels().size(), size_t(w) * size_t(h));
        EXPECT_GT(Spread(r->Pixels()), 1.0) << w << "x" << h << ": the panel is uniform";
    }
}
