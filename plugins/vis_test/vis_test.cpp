// A visualisation plug-in coloured by the sound: its own thread fills the picture with a colour whose
// red share is the peak of the newest samples and whose blue share is the rest, about 30 times a
// second, and hands it to the host.
#include "presentation/vis_plugin_api.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr auto kFrameTime = std::chrono::milliseconds(33);
constexpr int kFullScale = 32768;

struct Vis {
    const TavixVisHost* host = nullptr;
    std::atomic<int> width{0}, height{0}, level{0};  // level 0..255
    std::atomic<bool> quit{false}, ended{false};
    std::thread drawer;

    void draw()
    {
        std::vector<uint32_t> pixels;
        while (!quit) {
            const int w = width, h = height, l = level;
            pixels.assign(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0xFF000000u | uint32_t(l) << 16 | uint32_t(255 - l));
            if (w > 0 && h > 0)
                host->post_frame(host->context, pixels.data(), w, h, w * 4);
            std::this_thread::sleep_for(kFrameTime);
        }
        ended = true;
    }
};

void* Create() { return new Vis; }

int Attach(void* self, const TavixVisHost* host, int width, int height)
{
    auto* v = static_cast<Vis*>(self);
    v->host = host;
    v->width = width;
    v->height = height;
    v->drawer = std::thread([v] { v->draw(); });
    return 1;
}

void FeedPcm(void* self, const int16_t* samples, int frames, int channels, int)
{
    int peak = 0;
    for (int i = 0; i < frames * channels; ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    static_cast<Vis*>(self)->level = std::min(255, peak * 256 / kFullScale);
}

void Resize(void* self, int width, int height)
{
    static_cast<Vis*>(self)->width = width;
    static_cast<Vis*>(self)->height = height;
}

void Quit(void* self) { static_cast<Vis*>(self)->quit = true; }
int IsFree(void* self) { return static_cast<Vis*>(self)->ended ? 1 : 0; }

void Destroy(void* self)
{
    auto* v = static_cast<Vis*>(self);
    if (v->drawer.joinable())
        v->drawer.join();
    delete v;
}

const TavixVisPlugin kPlugin{
    TAVIX_VIS_API_VERSION, Create, Attach, nullptr, FeedPcm, nullptr, Resize, Quit, IsFree, Destroy,
};

}  // namespace

TAVIX_VIS_DEFINE_ENTRY(kPlugin)
