#pragma once
// The one contract every output keeps (out_null, out_pulse, out_jack, out_alsa), and the one table
// that lists them (outputs.cpp). An output is opened on a device with a format and a feed; it plays
// what the feed gives from Start until Pause, drops what it holds on Flush, tells how much it holds
// (DelayFrames), and is closed by its destructor.
//
// Two kinds of drivers, adapted by two small shared pieces:
// - pull: the device's own real-time callback asks for frames (PulseAudio's write requests, JACK's
//   process callback); the driver calls PullFeed from there.
// - push: the driver only writes whole blocks and blocks while the device is full (ALSA, no sound);
//   the shared writer thread (push_writer.cpp) calls the feed and hands each block to it.
// The feed runs on the output's real-time thread: no lock, no allocation, no I/O.
#include "engine/audio/internal.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace audio::detail {

// What an output plays. fill puts up to frames interleaved float frames at out and returns how many
// it put; the output plays silence for the rest. With mayShort the output takes fewer than it asked
// for (it asks again soon) and the feed need not pad.
struct Feed {
    int (*fill)(void* ctx, float* out, int frames, bool mayShort) = nullptr;
    void* ctx = nullptr;
    int operator()(float* out, int frames, bool mayShort) const { return fill(ctx, out, frames, mayShort); }
};

// What an output is opened with. An output may settle on what the device takes (rate, chans, the
// sample format); the caller reads the format back from the open output.
struct OutputFormat {
    int rate = 44100;
    int chans = 2;
    double buffer = 0.5;     // seconds the device may hold
    double period = 0.1;     // seconds between refills
    bool exclusive = false;  // direct hardware access only
    DWORD sampleFormat = 0;  // the device's samples (ALSA_FORMAT_*), set by the output
    int bufferFrames = 0;    // set by the output
};

class Output {
public:
    // Closes: once it returns the feed is never called again.
    virtual ~Output() = default;
    // Starts or resumes pulling from the feed.
    virtual bool Start() = 0;
    // Stops pulling; what the device holds stays and is heard after the next Start.
    virtual void Pause() = 0;
    // Drops what the device holds.
    virtual void Flush() = 0;
    // Frames taken from the feed but not heard yet.
    virtual double DelayFrames() = 0;
    // Frames of the feed heard by now, without a lock (data reads while playing); false when the
    // output cannot tell that cheaply.
    virtual bool HeardNow(double* frames) { (void)frames; return false; }
    // Runs f while the output thread is not inside the feed (position reads stay consistent).
    virtual void Locked(const std::function<void()>& f) { f(); }
    // Hands the open device to another feed, paused, with nothing held and its counts at zero: once it
    // returns true the old feed is never called again. False: the output cannot, close it instead.
    virtual bool Rebind(Feed feed) { (void)feed; return false; }
    OutputFormat format;
};

// A device as a driver lists it; the first is the driver's default.
struct OutputDevice {
    std::string id, name;
};

struct OutputDriver {
    const char* name;  // "null", "pulse", "jack", "alsa"
    bool pull;
    // The devices there now; empty when the driver's server or library is missing.
    std::vector<OutputDevice> (*devices)();
    // Opens a device (an id from devices(), or "" for the default); null when it cannot.
    std::unique_ptr<Output> (*open)(const std::string& device, OutputFormat& format, Feed feed);
};

// The table (outputs.cpp): every output the library has, in the order the device lists show them.
const std::vector<const OutputDriver*>& OutputDrivers();
const OutputDriver* FindOutput(const char* name);

// The drivers' rows (one in each out_*.cpp).
extern const OutputDriver kNullOutput, kPulseOutput, kJackOutput, kAlsaOutput;

// --- the pull side: what a pull driver's callback calls. Fills frames of chans channels, padding
// with silence what the feed did not give (unless mayShort); returns the frames to play.
inline int PullFeed(const Feed& feed, bool running, float* out, int frames, int chans, bool mayShort)
{
    t_realtime = true;
    const int got = running ? std::clamp(feed(out, frames, mayShort), 0, frames) : 0;
    if (mayShort)
        return got;
    std::memset(out + size_t(got) * chans, 0, size_t(frames - got) * chans * sizeof(float));
    return frames;
}

// --- the push side: a device that takes whole blocks (push_writer.cpp runs the thread).
class PushDevice {
public:
    virtual ~PushDevice() = default;
    // Plays count frames of float samples (the device may convert them in place); blocks while the
    // device is full. False on an error the device could not recover from at once.
    virtual bool Write(float* frames, int count) = 0;
    // Frames written but not heard yet.
    virtual double DelayFrames() = 0;
    // Before the writer starts again: go on with what is held (after Hold) or start afresh.
    virtual void Resume() {}
    // The writer stopped: keep what is queued, to be heard after Resume.
    virtual void Hold() {}
    // Drops what is queued.
    virtual void Drop() {}
    // A device that keeps time while paused (a capture of what is heard) is written silence.
    virtual bool KeepsClock() const { return false; }
    int periodFrames = 441;
};
// The push output over a device: a writer thread that feeds it block by block.
std::unique_ptr<Output> MakePushOutput(std::unique_ptr<PushDevice> device, const OutputFormat& format, Feed feed);

}  // namespace audio::detail

namespace audio::detail {

// One stream per device across tracks: a freed channel's output waits a moment for the next channel
// of the same device and format, so successive tracks play on one server stream (a stream opened
// while the last one closes starts late on some servers) and a stopped player keeps none.
// The spare output for this device and format, handed to feed; null when there is none.
std::unique_ptr<Output> TakeSpareOutput(const OutputDriver& driver, const std::string& device, const OutputFormat& format,
                                        Feed feed);
// Keeps a freed channel's output for the next channel; closes it when it cannot be handed over.
void ParkOutput(std::unique_ptr<Output> out, const OutputDriver& driver, const std::string& device);
// Closes the spare output now (the library is freed).
void CloseSpareOutput();

}  // namespace audio::detail
