// A projectM frame at the panel's size with one preset locked: render, read-back and the host's copy
// of the picture, then the copy alone; medians of 300 frames after 30 to warm up, fed a 1 kHz tone.
//   vis_bench [WIDTH HEIGHT [PRESET]]
#include "milk_renderer.h"
#include "paint/median.h"

#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
constexpr int kRuns = 300, kWarmUp = 30, kFeedFrames = 1470, kRate = 44100;
const char* const kPreset = "Geiss - Cosmic Dust 2.milk";
}  // namespace

int main(int argc, char** argv)
{
    const int w = argc > 2 ? std::atoi(argv[1]) : 480, h = argc > 2 ? std::atoi(argv[2]) : 270;
    const char* preset = argc > 3 ? argv[3] : kPreset;
    std::unique_ptr<milk::Renderer> r = milk::Renderer::Make(w, h, preset);
    if (!r) {
        std::fprintf(stderr, "no OpenGL 3.3 context or no projectM\n");
        return 1;
    }
    std::vector<int16_t> tone(size_t(kFeedFrames) * 2);
    long phase = 0;
    auto feed = [&] {
        for (int i = 0; i < kFeedFrames; ++i, ++phase)
            tone[size_t(i) * 2] = tone[size_t(i) * 2 + 1] = int16_t(8000 * std::sin(2 * M_PI * 1000 * double(phase) / kRate));
        r->AddPcm(tone.data(), kFeedFrames, 2);
    };
    QImage copy;
    auto hostCopy = [&] {
        copy = QImage(reinterpret_cast<const uchar*>(r->Pixels().data()), w, h, w * 4, QImage::Format_ARGB32).copy();
    };
    for (int i = 0; i < kWarmUp; ++i) {
        feed();
        r->RenderFrame();
        r->ReadBack();
        hostCopy();
    }
    double worst = 0;
    const double frame = benchtiming::MedianMicros(kRuns, [&](int) {
        feed();
        r->RenderFrame();
        r->ReadBack();
        hostCopy();
    }, &worst);
    const double copyOnly = benchtiming::MedianMicros(kRuns, [&](int) { hostCopy(); });
    std::printf("projectM %dx%d \"%s\": frame (render, read-back, copy) median %.2f ms, worst %.2f ms; copy median %.3f ms\n",
                w, h, preset, frame / 1000, worst / 1000, copyOnly / 1000);
    return 0;
}
