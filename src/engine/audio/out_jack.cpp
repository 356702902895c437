// JACK output in the role of ASIO: a client whose process callback pulls float frames from the
// player's procedure (which reads its mixer) and spreads them over one port per channel.
#include "engine/audio/internal.h"

#include <dlfcn.h>
#include <jack/jack.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace audio {
namespace detail {
namespace {

// libjack is opened with the first JACK client, not with every start of the player.
#define TAVIX_JACK_CALLS(X)                                                                                          \
    X(jack_activate) X(jack_client_close) X(jack_client_open) X(jack_connect) X(jack_deactivate) X(jack_free)          \
    X(jack_get_buffer_size) X(jack_get_ports) X(jack_get_sample_rate) X(jack_port_get_buffer)                          \
    X(jack_port_get_latency_range) X(jack_port_name) X(jack_port_register) X(jack_port_unregister)                     \
    X(jack_set_process_callback) X(jack_set_xrun_callback)

TAVIX_LAZY_LIBRARY(JackLib, LoadJackLib, "libjack.so.0", TAVIX_JACK_CALLS)

constexpr int kMaxFrames = 8192;

struct Jack {
    std::mutex lock;  // API side
    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> ports;
    JACKPROC proc = nullptr;
    void* user = nullptr;
    int chans = 1;
    std::atomic<bool> running{false};
    std::atomic<bool> paused{false};
    std::atomic<DWORD> xruns{0};
    std::unique_ptr<float[]> inter{new float[size_t(kMaxFrames) * kMaxChans]};
    jack_port_t* portTable[kMaxChans] = {};
    std::atomic<int> livePorts{0};
    std::thread probeCloser;
};
Jack& jack()
{
    static Jack* j = new Jack;
    return *j;
}

void JoinProbeCloser()
{
    if (jack().probeCloser.joinable())
        jack().probeCloser.join();
}

// The real-time process callback.
int Process(jack_nframes_t nframes, void*)
{
    t_realtime = true;
    Jack& j = jack();
    const int ports = j.livePorts.load(std::memory_order_acquire);
    float* out[kMaxChans];
    for (int p = 0; p < ports; ++p)
        out[p] = static_cast<float*>(LoadJackLib()->jack_port_get_buffer(j.portTable[p], nframes));
    int got = 0;
    if (j.running.load(std::memory_order_acquire) && !j.paused.load(std::memory_order_acquire) && j.proc
        && int(nframes) <= kMaxFrames && ports > 0) {
        jack_latency_range_t range{0, 0};
        LoadJackLib()->jack_port_get_latency_range(j.portTable[0], JackPlaybackLatency, &range);
        t_pullLatency = double(range.max + nframes) / LoadJackLib()->jack_get_sample_rate(j.client);
        const DWORD bytes = j.proc(0, 0, j.inter.get(), DWORD(nframes) * ports * 4, j.user);
        got = bytes == DWORD(-1) ? 0 : int(std::min<DWORD>(bytes / (4 * ports), nframes));
        for (int f = 0; f < got; ++f)
            for (int p = 0; p < ports; ++p)
                out[p][f] = j.inter[size_t(f) * ports + p];
    }
    for (int p = 0; p < ports; ++p)
        std::memset(out[p] + got, 0, (nframes - got) * sizeof(float));
    return 0;
}

int Xrun(void*)
{
    jack().xruns.fetch_add(1);
    return 0;
}

jack_client_t* OpenClient(const char* name)
{
    if (!LoadJackLib())
        return nullptr;
    jack_status_t status;
    return LoadJackLib()->jack_client_open(name, JackNoStartServer, &status);
}

}  // namespace
}  // namespace detail

using namespace detail;

BOOL JackGetDeviceInfo(DWORD device, JackDeviceInfo* info)
{
    if (!info)
        return Fail(ERROR_ILLPARAM);
    if (device != 0)
        return Fail(ERROR_DEVICE);
    {
        std::lock_guard<std::mutex> g(jack().lock);
        if (!jack().client) {  // is a server running?
            JoinProbeCloser();
            jack_client_t* probe = OpenClient("Tavix probe");
            if (!probe)
                return Fail(ERROR_DEVICE);
            // Closing unlocks and unmaps the server's whole shared graph, tens of milliseconds that
            // the answer (awaited by the start-up) need not wait for; the next client and the
            // program's end wait for it.
            static const bool joinAtExit = std::atexit([] { JoinProbeCloser(); }) == 0;
            (void)joinAtExit;
            jack().probeCloser = std::thread([probe] { LoadJackLib()->jack_client_close(probe); });
        }
    }
    info->name = "JACK";
    info->driver = "jack";
    return Ok();
}

BOOL JackInit(int device, DWORD)
{
    if (device > 0)
        return Fail(ERROR_DEVICE);
    Jack& j = jack();
    std::lock_guard<std::mutex> g(j.lock);
    if (j.client)
        return Fail(ERROR_ALREADY);
    JoinProbeCloser();
    j.client = OpenClient("Tavix");
    if (!j.client)
        return Fail(ERROR_DEVICE);
    LoadJackLib()->jack_set_process_callback(j.client, Process, nullptr);
    LoadJackLib()->jack_set_xrun_callback(j.client, Xrun, nullptr);
    j.proc = nullptr;
    j.chans = 1;
    j.paused = false;
    if (LoadJackLib()->jack_activate(j.client) != 0) {
        LoadJackLib()->jack_client_close(j.client);
        j.client = nullptr;
        return Fail(ERROR_DEVICE);
    }
    return Ok();
}

BOOL JackStop()
{
    Jack& j = jack();
    std::lock_guard<std::mutex> g(j.lock);
    if (!j.client)
        return Fail(ERROR_INIT);
    j.running.store(false);
    const int n = j.livePorts.exchange(0);
    // the ports go only after the process callback has let go of them
    LoadJackLib()->jack_deactivate(j.client);
    for (int p = 0; p < n; ++p)
        LoadJackLib()->jack_port_unregister(j.client, j.portTable[p]);
    LoadJackLib()->jack_activate(j.client);
    return Ok();
}

BOOL JackFree()
{
    Jack& j = jack();
    {
        std::lock_guard<std::mutex> g(j.lock);
        if (!j.client)
            return Fail(ERROR_INIT);
    }
    JackStop();
    std::lock_guard<std::mutex> g(j.lock);
    LoadJackLib()->jack_deactivate(j.client);
    LoadJackLib()->jack_client_close(j.client);
    j.client = nullptr;
    j.proc = nullptr;
    return Ok();
}

BOOL JackGetInfo(JackInfo* info)
{
    Jack& j = jack();
    std::lock_guard<std::mutex> g(j.lock);
    if (!j.client)
        return Fail(ERROR_INIT);
    if (!info)
        return Fail(ERROR_ILLPARAM);
    *info = JackInfo{};
    std::strncpy(info->name, "JACK", sizeof info->name - 1);
    info->version = 2;
    const char** ports = LoadJackLib()->jack_get_ports(j.client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    DWORD n = 0;
    while (ports && ports[n])
        ++n;
    LoadJackLib()->jack_free(ports);
    info->outputs = std::min<DWORD>(std::max<DWORD>(n, 2), kMaxChans);
    const DWORD size = LoadJackLib()->jack_get_buffer_size(j.client);
    info->bufmin = info->bufmax = info->bufpref = size;
    info->bufgran = 0;
    return Ok();
}

BOOL JackSetDSD(BOOL) { return Fail(ERROR_NOTAVAIL); }

BOOL JackSetRate(double rate)
{
    Jack& j = jack();
    std::lock_guard<std::mutex> g(j.lock);
    if (!j.client)
        return Fail(ERROR_INIT);
    return std::fabs(rate - LoadJackLib()->jack_get_sample_rate(j.client)) < 0.5 ? Ok() : Fail(ERROR_FORMAT);
}

double JackGetRate()
{
    Jack& j = jack();
    std::lock_guard<std::mutex> g(j.lock);
    if (!j.client)
        return Fail(ERROR_INIT), 0.0;
    Ok();
    return LoadJackLib()->jack_get_sample_rate(j.client);
}

BOOL JackChannelEnable(BOOL input, DWORD channel, JACKPROC proc, void* user)
{
    Jack& j = jack();
    std::lock_guard<std::mutex> g(j.lock);
    if (!j.client)
        return Fail(ERROR_INIT);
    if (input || channel != 0)
        return Fail(ERROR_ILLPARAM);
    if (j.running.load())
        return Fail(ERROR_START);
    j.proc = proc;
    j.user = user;
    j.chans = 1;
    return Ok();
}

BOOL JackChannelJoin(BOOL input, DWORD channel, int channel2)
{
    Jack& j = jack();
    std::lock_guard<std::mutex> g(j.lock);
    if (!j.client)
        return Fail(ERROR_INIT);
    if (input || channel2 != 0 || channel == 0 || channel >= DWORD(kMaxChans))
        return Fail(ERROR_ILLPARAM);
    j.chans = std::max(j.chans, int(channel) + 1);
    return Ok();
}

BOOL JackChannelSetFormat(BOOL input, DWORD channel, DWORD format)
{
    if (input || channel != 0)
        return Fail(ERROR_ILLPARAM);
    return format == JACK_FORMAT_FLOAT ? Ok() : Fail(ERROR_FORMAT);
}

BOOL JackStart(DWORD, DWORD)
{
    Jack& j = jack();
    std::lock_guard<std::mutex> g(j.lock);
    if (!j.client)
        return Fail(ERROR_INIT);
    if (j.running.load())
        return Fail(ERROR_ALREADY);
    if (!j.proc)
        return Fail(ERROR_NOCHAN);
    int n = 0;
    for (; n < j.chans; ++n) {
        const std::string name = "out_" + std::to_string(n + 1);
        j.portTable[n] = LoadJackLib()->jack_port_register(j.client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (!j.portTable[n])
            break;
    }
    if (n < j.chans) {
        for (int p = 0; p < n; ++p)
            LoadJackLib()->jack_port_unregister(j.client, j.portTable[p]);
        return Fail(ERROR_START);
    }
    j.xruns.store(0);
    j.paused.store(false);
    j.livePorts.store(n, std::memory_order_release);
    j.running.store(true, std::memory_order_release);
    const char** phys = LoadJackLib()->jack_get_ports(j.client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    for (int p = 0; phys && p < n && phys[p]; ++p)
        LoadJackLib()->jack_connect(j.client, LoadJackLib()->jack_port_name(j.portTable[p]), phys[p]);
    LoadJackLib()->jack_free(phys);
    return Ok();
}

BOOL JackChannelPause(BOOL input, DWORD channel)
{
    if (input || channel != 0)
        return Fail(ERROR_ILLPARAM);
    jack().paused.store(true);
    return Ok();
}

BOOL JackChannelReset(BOOL input, int channel, DWORD flags)
{
    if (input || (channel != 0 && channel != -1))
        return Fail(ERROR_ILLPARAM);
    if (flags & JACK_RESET_PAUSE)
        jack().paused.store(false);
    return Ok();
}

DWORD testing::JackXruns() { return jack().xruns.load(); }

}  // namespace audio
