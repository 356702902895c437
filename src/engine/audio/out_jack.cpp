// JACK output in the role of ASIO, a pull driver: the client is the driver's connection (JackInit to
// JackFree); an open output is one port per channel, whose process callback pulls float frames
// from the feed (the player's procedure, which reads its mixer) and spreads them over the ports.
#include "engine/audio/output.h"

#include <dlfcn.h>
#include <jack/jack.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace audio {
namespace detail {
namespace {

// libjack is opened with the first JACK client, not with every start of the player.
// clang-format off
#define TAVIX_JACK_CALLS(X)                                                                                          \
    X(jack_activate) X(jack_client_close) X(jack_client_open) X(jack_connect) X(jack_deactivate) X(jack_free)          \
    X(jack_get_buffer_size) X(jack_get_ports) X(jack_get_sample_rate) X(jack_port_get_buffer)                          \
    X(jack_port_get_latency_range) X(jack_port_name) X(jack_port_register) X(jack_port_unregister)                     \
    X(jack_set_error_function) X(jack_set_info_function) X(jack_set_process_callback) X(jack_set_xrun_callback)
// clang-format on

TAVIX_LAZY_LIBRARY(JackLib, LoadJackLib, "libjack.so.0", TAVIX_JACK_CALLS)

constexpr int kMaxFrames = 8192;

class JackOutput;

// Shared state of the one JACK connection, reached only through jack(); lock serialises the API
// functions, while the real-time callbacks never take it and touch only live and xruns.
struct Jack {
    std::mutex lock;  // API side
    jack_client_t* client = nullptr;
    // Set by a JackOutput once all its ports are registered and cleared first thing in its
    // destructor; the process callback loads it with acquire order, so it sees a fully built
    // output or nothing.
    std::atomic<JackOutput*> live{nullptr};  // what the process callback plays
    std::unique_ptr<Output> out;             // the façade's output, between JackStart and JackStop
    // the façade's feed: the player's procedure
    JACKPROC proc = nullptr;
    void* user = nullptr;
    // Channels the feed delivers per frame: reset to 1 by JackInit and JackChannelEnable, raised
    // by JackChannelJoin, read by ProcFeed to turn bytes into frames.
    int chans = 1;
    // Counted by the xrun callback, zeroed at each JackStart, read by testing::JackXruns.
    std::atomic<DWORD> xruns{0};
};
Jack& jack()
{
    // Created on the heap and never deleted, so it is never destroyed during static destruction.
    static Jack* j = new Jack;
    return *j;
}

class JackOutput : public Output {
public:
    // The format's rate and period are replaced by the server's. If a port fails to register, the
    // constructor returns with ok_ false and ports_ holding the number already registered, which
    // is what the destructor unregisters.
    JackOutput(jack_client_t* client, const OutputFormat& f, Feed feed) : client_(client), feed_(feed)
    {
        format = f;
        format.rate = int(LoadJackLib()->jack_get_sample_rate(client));
        format.bufferFrames = int(LoadJackLib()->jack_get_buffer_size(client));
        for (; ports_ < f.chans; ++ports_) {
            const std::string name = "out_" + std::to_string(ports_ + 1);
            port_[ports_] = LoadJackLib()->jack_port_register(client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            if (!port_[ports_])
                return;
        }
        ok_ = true;
        jack().live.store(this, std::memory_order_release);
        // Port p goes to the p-th physical playback port, up to the shorter of the two lists; with
        // 2 ports and 6 physical inputs, out_1 and out_2 take the first two.
        const char** phys = LoadJackLib()->jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
        for (int p = 0; phys && p < ports_ && phys[p]; ++p)
            LoadJackLib()->jack_connect(client, LoadJackLib()->jack_port_name(port_[p]), phys[p]);
        LoadJackLib()->jack_free(phys);
    }
    // Clearing live first stops new Process calls from finding this object. Reactivating at the
    // end leaves the client active, as JackInit left it, for the next output.
    ~JackOutput() override
    {
        running_.store(false);
        jack().live.store(nullptr, std::memory_order_release);
        // the ports go only after the process callback has let go of them
        LoadJackLib()->jack_deactivate(client_);
        for (int p = 0; p < ports_; ++p)
            LoadJackLib()->jack_port_unregister(client_, port_[p]);
        LoadJackLib()->jack_activate(client_);
    }
    bool ok() const { return ok_; }
    // The callback is already running once the ports exist; Start only changes the flag that
    // Process hands to PullFeed on every period.
    bool Start() override
    {
        running_.store(true, std::memory_order_release);
        return true;
    }
    void Pause() override { running_.store(false, std::memory_order_release); }
    void Flush() override {}  // JACK holds one period: nothing to drop
    // Maximum playback latency of the first port plus one period, e.g. 1024 + 256 = 1280 frames;
    // port_[0] exists whenever ok() held.
    double DelayFrames() override
    {
        jack_latency_range_t range{0, 0};
        LoadJackLib()->jack_port_get_latency_range(port_[0], JackPlaybackLatency, &range);
        return double(range.max) + format.bufferFrames;
    }

    // The real-time process callback's work.
    void Process(jack_nframes_t nframes)
    {
        // Sized for kMaxChans, which OpenJack guarantees ports_ does not exceed.
        float* out[kMaxChans];
        for (int p = 0; p < ports_; ++p)
            out[p] = static_cast<float*>(LoadJackLib()->jack_port_get_buffer(port_[p], nframes));
        // A period longer than inter_ can hold is played as silence, e.g. a 16384-frame period
        // gives zeros on every port.
        if (int(nframes) > kMaxFrames) {
            for (int p = 0; p < ports_; ++p)
                std::memset(out[p], 0, nframes * sizeof(float));
            return;
        }
        jack_latency_range_t range{0, 0};
        LoadJackLib()->jack_port_get_latency_range(port_[0], JackPlaybackLatency, &range);
        // Seconds from this pull to hearing its end: (1024 + 256) / 48000 is about 0.027 s.
        t_pullLatency = double(range.max + nframes) / format.rate;
        // PullFeed writes interleaved frames into inter_; the loop below spreads sample f of
        // channel p, found at f * ports_ + p, onto port p's buffer.
        PullFeed(feed_, running_.load(std::memory_order_acquire), inter_.get(), int(nframes), ports_, false);
        for (jack_nframes_t f = 0; f < nframes; ++f)
            for (int p = 0; p < ports_; ++p)
                out[p][f] = inter_[size_t(f) * ports_ + p];
    }

private:
    jack_client_t* client_;
    Feed feed_;
    jack_port_t* port_[kMaxChans] = {};
    int ports_ = 0;
    bool ok_ = false;
    std::atomic<bool> running_{false};
    // Large enough for the biggest accepted period at the maximum channel count.
    std::unique_ptr<float[]> inter_{new float[size_t(kMaxFrames) * kMaxChans]};
};

// The real-time process callback.
int Process(jack_nframes_t nframes, void*)
{
    // With no output open the callback does nothing and reports success to JACK.
    if (JackOutput* o = jack().live.load(std::memory_order_acquire))
        o->Process(nframes);
    return 0;
}

int Xrun(void*)
{
    jack().xruns.fetch_add(1);
    return 0;
}

// Returns null when libjack cannot be loaded; the server is never launched, and the open status
// goes unused.
jack_client_t* OpenClient(const char* name)
{
    if (!LoadJackLib())
        return nullptr;
    // libjack prints to the terminal by default, also when no server runs at all
    static const bool quiet = [] {
        LoadJackLib()->jack_set_error_function([](const char* m) { QuietLog("jack", m); });
        LoadJackLib()->jack_set_info_function([](const char* m) { QuietLog("jack", m); });
        return true;
    }();
    (void)quiet;
    jack_status_t status;
    return LoadJackLib()->jack_client_open(name, JackNoStartServer, &status);
}

// Whether a JACK server answers, asked without becoming its client: a client maps the server's whole
// shared graph (about 100 MB) and its close can wait for ever on a server that stopped answering.
// The server takes requests on its socket, "/dev/shm/jack_<server>_<uid>_0"; a stale socket
// of a server that died refuses the connection.
bool JackServerAnswers()
{
    // The server name comes from JACK_DEFAULT_SERVER when set and non-empty, else "default".
    const char* named = std::getenv("JACK_DEFAULT_SERVER");
    const std::string server = named && *named ? named : "default";
    const std::string path = "/dev/shm/jack_" + server + "_" + std::to_string(getuid()) + "_0";
    sockaddr_un address{};
    // The path and its terminating NUL must fit in sun_path, or there is nothing to connect to.
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
}

// The one device is the running server.
std::vector<OutputDevice> JackDevices()
{
    std::lock_guard<std::mutex> g(jack().lock);
    // With a client already open the server counts as present without probing its socket.
    if (!jack().client && !JackServerAnswers())
        return {};
    return {{"jack", "JACK"}};
}

// Opens the ports on the connected client (JackInit); the server's rate is the output's.
std::unique_ptr<Output> OpenJack(const std::string&, OutputFormat& format, Feed feed)
{
    // Needs the client from JackInit and a channel count from 1 to kMaxChans.
    if (!jack().client || format.chans < 1 || format.chans > kMaxChans)
        return nullptr;
    auto out = std::make_unique<JackOutput>(jack().client, format, feed);
    if (!out->ok())
        return nullptr;
    // Hands the server's rate and period back to the caller.
    format = out->format;
    return out;
}

// The façade's feed: the player's procedure.
int ProcFeed(void*, float* out, int frames, bool)
{
    Jack& j = jack();
    // Samples are 4-byte floats: 256 frames of 2 channels ask for 2048 bytes; 1024 bytes back
    // gives 128 frames. DWORD(-1) counts as no frames, and the result never exceeds the frames
    // asked for.
    const DWORD bytes = j.proc(0, 0, out, DWORD(frames) * j.chans * 4, j.user);
    return bytes == DWORD(-1) ? 0 : int(std::min<DWORD>(bytes / (4 * j.chans), DWORD(frames)));
}

}  // namespace

const OutputDriver kJackOutput{"jack", true, JackDevices, OpenJack};

}  // namespace detail

using namespace detail;


// A device index is valid only when it falls inside JackDevices's list, which is empty with no
// client and no answering server.
BOOL JackGetDeviceInfo(DWORD device, JackDeviceInfo* info)
{
    if (!info)
        return Fail(ERROR_ILLPARAM);
    const std::vector<OutputDevice> devices = kJackOutput.devices();
    if (device >= devices.size())
        return Fail(ERROR_DEVICE);
    info->name = "JACK";
    info->driver = "jack";
    return Ok();
}

// Only device 0 or below is accepted. Both callbacks are set before jack_activate; if activation
// fails, the client is closed again.
BOOL JackInit(int device, DWORD)
{
    if (device > 0)
        return Fail(ERROR_DEVICE);
    Jack& j = jack();
    std::lock_guard<std::mutex> g(j.lock);
    if (j.client)
        return Fail(ERROR_ALREADY);
    j.client = OpenClient("Tavix");
    if (!j.client)
        return Fail(ERROR_DEVICE);
    LoadJackLib()->jack_set_process_callback(j.client, Process, nullptr);
    LoadJackLib()->jack_set_xrun_callback(j.client, Xrun, nullptr);
    j.proc = nullptr;
    j.chans = 1;
    if (LoadJackLib()->jack_activate(j.client) != 0) {
        LoadJackLib()->jack_client_close(j.client);
        j.client = nullptr;
        return Fail(ERROR_DEVICE);
    }
    return Ok();
}

// Destroying the output unregisters its ports; proc and user stay for a later JackStart.
BOOL JackStop()
{
    Jack& j = jack();
    std::lock_guard<std::mutex> g(j.lock);
    if (!j.client)
        return Fail(ERROR_INIT);
    j.out.reset();
    return Ok();
}

// The lock is released before JackStop, which takes the same mutex itself.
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
    // Deactivating stops the callbacks before the client is closed.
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
    // At least 2 and at most kMaxChans: no physical ports gives 2, and 32 gives kMaxChans.
    info->outputs = std::min<DWORD>(std::max<DWORD>(n, 2), kMaxChans);
    const DWORD size = LoadJackLib()->jack_get_buffer_size(j.client);
    // JACK has a single period size, so minimum, maximum and preferred are all that size.
    info->bufmin = info->bufmax = info->bufpref = size;
    info->bufgran = 0;
    return Ok();
}

BOOL JackSetDSD(BOOL) { return Fail(ERROR_NOTAVAIL); }

// The server's rate cannot be changed here; only a rate within 0.5 Hz of it is accepted, so 44100
// against 48000 fails with ERROR_FORMAT.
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
    // The comma operator records the failure and then returns 0.0.
    if (!j.client)
        return Fail(ERROR_INIT), 0.0;
    Ok();
    return LoadJackLib()->jack_get_sample_rate(j.client);
}

// Only output channel 0 can carry the procedure, and not while an output is open; chans drops back
// to 1, so joins have to come after this call.
BOOL JackChannelEnable(BOOL input, DWORD channel, JACKPROC proc, void* user)
{
    Jack& j = jack();
    std::lock_guard<std::mutex> g(j.lock);
    if (!j.client)
        return Fail(ERROR_INIT);
    if (input || channel != 0)
        return Fail(ERROR_ILLPARAM);
    if (j.out)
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
    // Only output channels 1 to kMaxChans - 1, joined to channel 0, are accepted.
    if (input || channel2 != 0 || channel == 0 || channel >= DWORD(kMaxChans))
        return Fail(ERROR_ILLPARAM);
    // The channel count is the highest joined channel plus one: joining 1 gives 2, joining only 3
    // gives 4.
    j.chans = std::max(j.chans, int(channel) + 1);
    return Ok();
}

// Only float samples are accepted, and no client is needed for this check.
BOOL JackChannelSetFormat(BOOL input, DWORD channel, DWORD format)
{
    if (input || channel != 0)
        return Fail(ERROR_ILLPARAM);
    return format == JACK_FORMAT_FLOAT ? Ok() : Fail(ERROR_FORMAT);
}

// Expects JackInit, then JackChannelEnable and any joins; the output opens through the driver
// table with ProcFeed as its feed.
BOOL JackStart(DWORD, DWORD)
{
    Jack& j = jack();
    std::lock_guard<std::mutex> g(j.lock);
    if (!j.client)
        return Fail(ERROR_INIT);
    if (j.out)
        return Fail(ERROR_ALREADY);
    if (!j.proc)
        return Fail(ERROR_NOCHAN);
    OutputFormat format;
    format.chans = j.chans;
    j.xruns.store(0);
    j.out = kJackOutput.open("", format, Feed{ProcFeed, nullptr});
    if (!j.out)
        return Fail(ERROR_START);
    j.out->Start();
    return Ok();
}

// Pausing and resuming run on the output the façade holds.
static BOOL JackOnOutput(BOOL input, int channel, void (*what)(Output&))
{
    if (input || (channel != 0 && channel != -1))
        return Fail(ERROR_ILLPARAM);
    Jack& j = jack();
    std::lock_guard<std::mutex> g(j.lock);
    if (j.out)
        what(*j.out);
    return Ok();
}

BOOL JackChannelPause(BOOL input, DWORD channel)
{
    // Any nonzero channel is mapped to 1, which JackOnOutput rejects.
    return JackOnOutput(input, channel == 0 ? 0 : 1, [](Output& o) { o.Pause(); });
}

BOOL JackChannelReset(BOOL input, int channel, DWORD flags)
{
    // Without JACK_RESET_PAUSE only the arguments are checked; with it the output is started.
    if (!(flags & JACK_RESET_PAUSE))
        return JackOnOutput(input, channel, [](Output&) {});
    return JackOnOutput(input, channel, [](Output& o) { o.Start(); });
}

DWORD testing::JackXruns() { return jack().xruns.load(); }

}  // namespace audio
