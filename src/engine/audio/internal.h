#pragma once
// Shared inner types of the audio stand-in: channels, sources, sinks, effect chains, the handle table.
// Threads: API calls run on any thread and serialise per channel through Chan::ctl; a source's worker
// fills Chan::ring; output threads run Render (signal_path.cpp) and never lock, allocate or do I/O.
#include "engine/audio/audio.h"
#include "engine/audio/ring.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <dlfcn.h>

// A library opened at first use rather than with every start: declares struct Type, a table of the
// calls CALLS names (an X-macro list), and const Type* Loader(), which opens soname once and is null
// when it or one of the calls is missing. The library stays open.
#define TAVIX_LAZY_FIELD(name) decltype(&::name) name;
#define TAVIX_LAZY_RESOLVE(name) ok = ok && (t.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name)));
// The table alone, for a header that several files share; TAVIX_LAZY_LOADER in one of them.
#define TAVIX_LAZY_STRUCT(Type, CALLS) \
    struct Type {                      \
        CALLS(TAVIX_LAZY_FIELD)        \
    };
#define TAVIX_LAZY_LOADER(Type, Loader, soname, CALLS)                        \
    const Type* Loader()                                                      \
    {                                                                         \
        static const Type* const loaded = []() -> const Type* {               \
            void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);                \
            if (!lib)                                                         \
                return nullptr;                                               \
            static Type t;                                                    \
            bool ok = true;                                                   \
            CALLS(TAVIX_LAZY_RESOLVE)                                         \
            return ok ? &t : nullptr;                                         \
        }();                                                                  \
        return loaded;                                                        \
    }
#define TAVIX_LAZY_LIBRARY(Type, Loader, soname, CALLS) \
    TAVIX_LAZY_STRUCT(Type, CALLS)                      \
    TAVIX_LAZY_LOADER(Type, Loader, soname, CALLS)

struct pa_threaded_mainloop;
struct pa_context;

namespace audio::detail {

constexpr int kMaxChans = 8;
constexpr int kBlock = 4096;  // frames the output side processes at most per step
constexpr int kWouldBlock = -2;

// A decoder. Runs on the worker, or on the caller of ChannelGetData for an unattached decode channel.
class Source {
public:
    virtual ~Source() = default;
    // Up to frames interleaved float frames: count, 0 at the end, -1 on error, kWouldBlock when none yet.
    virtual int Read(float* dst, int frames) = 0;
    virtual bool Seek(int64_t frame) { (void)frame; return false; }
    virtual int64_t Length() const { return -1; }  // frames, -1 unknown
    // false while Length is only a guess (from the bit rate): it is made exact at the end of the decode
    virtual bool LengthExact() const { return true; }
    virtual int64_t FileSize() const { return -1; }
    virtual int64_t FilePos() const { return -1; }
    virtual bool Tags(DWORD kind, std::string* block) { (void)kind; (void)block; return false; }
    // Wakes a blocking read so that the worker can stop.
    virtual void Abort() {}
    // Set by the worker: true once a newer seek or a stop makes the seek under way moot, so that one
    // that decodes its way to the place can give up early.
    std::function<bool()> seekStale;
    int rate = 44100;
    int chans = 2;
    DWORD ctype = CTYPE_STREAM;
    DWORD origres = 0;
    std::string codec;  // the decoder's name, "dts", "flac", ...
};

// One effect instance; its parameters cross to the output thread by atomics.
class Effect {
public:
    virtual ~Effect() = default;
    virtual void Process(float* buf, int frames, int chans, int rate) = 0;
    virtual bool Get(void* params) const = 0;
    virtual bool Set(const void* params) = 0;
};

// A channel's effect and DSP chain: immutable once published; replaced as a whole (copy on write).
struct ChainEntry {
    int priority = 0;
    DWORD handle = 0;
    std::shared_ptr<Effect> fx;  // or:
    DSPPROC proc = nullptr;
    void* user = nullptr;
};
struct Chain {
    std::vector<ChainEntry> entries;  // highest priority first
};

class Output;
struct OutputDriver;
struct MixerState;
struct MixerInput;

enum class Kind { File, Music, Midi, Push, Callback, Mixer };

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

struct Chan {
    DWORD handle = 0;
    DWORD flags = 0;
    Kind kind = Kind::File;
    int rate = 44100, chans = 2;
    std::string filename;
    std::mutex ctl;  // API side only

    std::unique_ptr<Source> src;
    // the worker and its ring (native rate, interleaved float)
    Ring ring;
    std::thread worker;
    std::atomic<bool> workerStop{false};
    std::atomic<bool> workerSleeping{false};
    std::atomic<uint32_t> wake{0};
    std::atomic<bool> eof{false};
    std::atomic<bool> failed{false};
    // seek hand-over: the worker publishes where the new data starts
    std::atomic<uint32_t> seekReq{0}, seekDone{0};
    std::atomic<int64_t> seekFrame{0};
    std::atomic<bool> seekOk{true};
    uint32_t seekDoing = 0;  // the worker's own: the request its seek answers
    // the request of a seek whose call no longer waited for it: the worker flushes the output when
    // it lands (0: none)
    std::atomic<uint32_t> landOwed{0};
    std::atomic<uint32_t> flushGen{0};
    std::atomic<uint64_t> flushAt{0};
    std::atomic<int64_t> flushBase{0};
    std::atomic<uint32_t> flushSeen{0};  // written by the output side
    std::atomic<uint32_t> pendingGen{0};
    std::atomic<int64_t> pendingFrame{0};
    // position: the source frame where consumption restarted, and frames consumed since
    std::atomic<int64_t> base{0};
    std::atomic<int64_t> consumed{0};
    std::atomic<int64_t> pad{0};  // silent frames rendered since the last real one
    // where the channel ends (a CUE track's end): nothing at or past it is played; the decode goes
    // on past it, so that an end moved on later plays on without a break
    std::atomic<int64_t> endFrame{INT64_MAX};

    std::atomic<DWORD> state{ACTIVE_STOPPED};
    std::atomic<bool> ended{false};  // the output ran dry after the end
    std::atomic<float> volume{1.0f};
    float rtVolume = 1.0f;  // output side

    std::atomic<Chain*> chain{nullptr};
    std::unique_ptr<Chain> chainOwner;  // API side keeps the published one alive
    std::atomic<uint64_t> epoch{0};     // odd while the output side processes this channel
    std::atomic<uint64_t> mixEpoch{0};  // odd while a mixer pass of this channel runs

    // what was rendered, for data reads of what is heard, at the 16 bits a sink plays (half the
    // memory of floats; a spectrum or a wave drawn from it looks the same): zeroed pages the system
    // hands out as they are first written, so a channel that never plays (the mixer kept ready beside
    // a channel that plays on its own) holds no memory for it; read and written through
    // std::atomic_ref
    std::unique_ptr<std::int16_t[], FreeDeleter> hist;
    size_t histFrames = 0;
    std::atomic<uint64_t> histWritten{0};

    // The channel's output on the open device: opened at the first play (a channel that never
    // plays holds no stream on the sound server), handed to the next channel or closed when this one
    // is freed (spare_output.cpp). Set once, under ctl.
    std::atomic<Output*> out{nullptr};
    std::unique_ptr<Output> outOwner;
    const OutputDriver* outDriver = nullptr;  // where outOwner was opened, for handing it on
    std::string outDevice;
    std::atomic<Chan*> mixer{nullptr};  // the mixer this decode channel feeds
    std::unique_ptr<MixerState> mix;    // when this channel is a mixer
    std::atomic<double> pullLatency{0};  // seconds a pull output holds after reading this channel

    STREAMPROC proc = nullptr;
    void* user = nullptr;
    std::vector<float> scratch;  // direct decode reads (API side)
    std::string tagCache[8];

    int BytesPerSample() const { return (flags & SAMPLE_FLOAT) || kind == Kind::Mixer ? 4 : 2; }
    int BytesPerFrame() const { return BytesPerSample() * chans; }
    bool Decode() const { return flags & STREAM_DECODE; }
    Chan();
    ~Chan();
};

using ChanPtr = std::shared_ptr<Chan>;

// --- handle table (audio_core.cpp)
DWORD Register(ChanPtr c);
ChanPtr Lookup(DWORD handle);          // sets ERROR_HANDLE when stale
ChanPtr Unregister(DWORD handle);
std::vector<ChanPtr> UnregisterAll();
DWORD NewSubHandle();                  // effect and DSP handles
bool Fail(int code);                   // sets the thread's error; returns false
bool Ok();
int OpenDevice();                      // -1 before Init
int DeviceRate();
DWORD Config(DWORD option);
// The library's own quiet log: what the libraries behind it report (a JACK server that does not
// answer the probe at start) is kept here, never printed on the player's terminal.
void QuietLog(const char* from, const char* text);

// --- output threads reach channels by handle without a lock (channel.cpp)
struct RtSection {
    RtSection();
    ~RtSection();
};
Chan* RtLookup(DWORD handle);  // only inside an RtSection

// --- worker (channel.cpp)
void StartWorker(Chan& c);
void StopWorker(Chan& c);
void WakeWorker(Chan& c);
// Waits until no output thread is inside this channel's chain (after a chain swap or detach).
void WaitOutputQuiet(const std::atomic<uint64_t>& epoch);

// --- the signal path (signal_path.cpp)
// Output side: fills frames of the channel's format; returns the frames that carried sound.
int Render(Chan& c, float* out, int frames);
// The same for an output that may take fewer frames than it asked for (PulseAudio): when the ring
// runs short before the end (a seek's refill, a slow stream) only the sound is given, so that the
// output plays on as soon as more comes instead of playing the padding first. Returns the frames filled.
int RenderAvailable(Chan& c, float* out, int frames);
// Pulls raw frames from the ring, a mixer or a callback (output side), handling seek flushes.
int Pull(Chan& c, float* out, int frames);
// Nothing more to pull: the decode ended and the ring is empty, or the channel's end is reached.
bool Drained(const Chan& c);
// Runs the effect and DSP chain on frames.
void RunChain(Chan& c, float* buf, int frames);
// Volume with a ramp from the last block's value.
void ApplyVolume(Chan& c, float* buf, int frames);

// --- PulseAudio's connection (out_pulse.cpp), shared by the outputs and the system volume
bool PulseConnect();
// The name that stands for the server's default sink wherever a sink's name is asked for.
inline constexpr const char* kPulseDefaultSink = "@DEFAULT_SINK@";
bool PulseDefaultSpec(int* rate, int* chans);
// The connection's main loop and context (null before the first PulseConnect); use the context
// only with the loop's lock held.
pa_threaded_mainloop* PulseLoop();
pa_context* PulseContext();

// --- sources
std::unique_ptr<Source> OpenFFmpegFile(const std::string& path, int* error);
// ticket: the count of AbortFFmpegOpens when the open was asked for; a later abort ends it.
std::unique_ptr<Source> OpenFFmpegUrl(const std::string& url, int* error, uint64_t ticket);
void AbortFFmpegOpens();
uint64_t FFmpegOpenTicket();
std::unique_ptr<Source> OpenOpenMpt(const std::string& path, DWORD flags, int rate, int* error);
std::unique_ptr<Source> OpenMidi(const std::string& path, int rate, int* error);
bool LooksLikeMidi(const std::string& path);
// A channel around a source made elsewhere (the video add-on's silence), as StreamCreateFile makes one.
DWORD CreateSourceChannel(std::unique_ptr<Source> src, DWORD flags, const std::string& name);

// --- mixer (mixer.cpp)
extern thread_local double t_pullLatency;  // set by a pull output around its callback
extern thread_local bool t_realtime;       // an output thread: never waits for a late source
int MixerPull(Chan& m, float* out, int frames);
void MixerDetachAll(Chan& m);
double MixerLatencyFrames(Chan& source);  // frames held between the source and the ear

// --- effects (dsp_eq.cpp)
std::shared_ptr<Effect> MakePeakEq();
// Runs the equaliser bands at the start of fx[0..count) over the block, steady stereo bands in one
// pass; returns how many entries it took (0 when fx[0] is no equaliser band).
int ProcessEqRun(Effect* const* fx, int count, float* buf, int frames, int chans, int rate);

// --- data reads (fft.cpp)
// 512 magnitudes of a Hann-windowed 1024-point FFT of mono frames; a full-scale sine peaks near 1.
void Fft1024(const float* mono, float* out512);

// A float PCM WAV writer (wav_writer.cpp).
class WavWriter {
public:
    ~WavWriter();
    bool Open(const std::string& path, int rate, int chans, bool isFloat);
    void Write(const void* data, size_t bytes);
    void Close();
    bool IsOpen() const { return f_ != nullptr; }

private:
    std::FILE* f_ = nullptr;
    uint64_t bytes_ = 0;
    int rate_ = 0, chans_ = 0;
    bool float_ = true;
};

}  // namespace audio::detail
