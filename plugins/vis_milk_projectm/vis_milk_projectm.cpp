// A visualisation plug-in of projectM: its own thread holds the OpenGL context and the renderer,
// takes the sound the host feeds, draws about 30 frames a second and hands each to the host.
// TAVIX_VIS_MILK_PRESET names one preset file to show alone (a lock for tests).
#include "milk_renderer.h"
#include "presentation/vis_plugin_api.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace {

constexpr auto kFrameTime = std::chrono::milliseconds(33);
constexpr size_t kMaxPendingSamples = 1 << 16;  // sound waiting for the next frame, at most
constexpr const char* kThreadName = "projectm";   // how the system names the drawing thread

struct Milk {
    const TavixVisHost* host = nullptr;
    std::thread worker;
    std::mutex lock;
    std::condition_variable ready;
    int started = 0;  // 1 running, -1 failed
    std::vector<int16_t> pending;
    int pendingChannels = 2;
    std::atomic<int> width{0}, height{0};
    std::atomic<bool> quit{false}, ended{false};

    void run(int w, int h, std::string preset)
    {
        std::unique_ptr<milk::Renderer> r = milk::Renderer::Make(w, h, preset);
        // named after the renderer started its own threads, which take their parent's name
        pthread_setname_np(pthread_self(), kThreadName);
        {
            std::lock_guard<std::mutex> hold(lock);
            started = r ? 1 : -1;
        }
        ready.notify_all();
        std::vector<int16_t> samples;
        int channels = 2;
        while (r && !quit) {
            const auto due = std::chrono::steady_clock::now() + kFrameTime;
            if (width != r->Width() || height != r->Height())
                r->Resize(width, height);
            {
                std::lock_guard<std::mutex> hold(lock);
                samples.swap(pending);
                pending.clear();
                channels = pendingChannels;
            }
            r->AddPcm(samples.data(), int(samples.size()) / channels, channels);
            r->RenderFrame();
            r->ReadBack();
            host->post_frame(host->context, r->Pixels().data(), r->Width(), r->Height(), r->Width() * 4);
            std::this_thread::sleep_until(due);
        }
        r.reset();
        ended = true;
    }
};

void* Create() { return new Milk; }

int Attach(void* self, const TavixVisHost* host, int width, int height)
{
    auto* m = static_cast<Milk*>(self);
    m->host = host;
    m->width = width;
    m->height = height;
    const char* preset = std::getenv("TAVIX_VIS_MILK_PRESET");
    m->worker = std::thread([m, width, height, p = std::string(preset ? preset : "")] { m->run(width, height, p); });
    std::unique_lock<std::mutex> hold(m->lock);
    m->ready.wait(hold, [m] { return m->started != 0; });
    return m->started > 0 ? 1 : 0;
}

void FeedPcm(void* self, const int16_t* samples, int frames, int channels, int)
{
    auto* m = static_cast<Milk*>(self);
    if (channels <= 0 || frames <= 0)
        return;
    std::lock_guard<std::mutex> hold(m->lock);
    if (channels != m->pendingChannels)
        m->pending.clear();
    m->pendingChannels = channels;
    if (m->pending.size() + size_t(frames) * size_t(channels) <= kMaxPendingSamples)
        m->pending.insert(m->pending.end(), samples, samples + size_t(frames) * size_t(channels));
}

void Resize(void* self, int width, int height)
{
    static_cast<Milk*>(self)->width = width;
    static_cast<Milk*>(self)->height = height;
}

void Quit(void* self) { static_cast<Milk*>(self)->quit = true; }

int IsFree(void* self)
{
    auto* m = static_cast<Milk*>(self);
    return m->ended || !m->worker.joinable() ? 1 : 0;
}

void Destroy(void* self)
{
    auto* m = static_cast<Milk*>(self);
    m->quit = true;
    if (m->worker.joinable())
        m->worker.join();
    delete m;
}

const TavixVisPlugin kPlugin{
    TAVIX_VIS_API_VERSION, Create, Attach, nullptr, FeedPcm, nullptr, Resize, Quit, IsFree, Destroy,
};

}  // namespace

TAVIX_VIS_DEFINE_ENTRY(kPlugin)
