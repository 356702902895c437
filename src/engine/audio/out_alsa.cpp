// ALSA output in the role of WASAPI, a push driver: shared through a PCM's own name ("default"
// first), exclusive only on a "hw:" device. The shared writer feeds it whole periods, which it
// converts to what the device takes: float, else S32, S24_3LE, S16.
#include "engine/audio/alsa_library.h"
#include "engine/audio/output.h"
#include "engine/audio/pcm16.h"


#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <set>

namespace audio {
namespace detail {
namespace {

// The façade's state: the device list it numbers, and the one output AlsaInit opened.
struct Alsa {
    // Serialises every API function below. The output's feed reads proc, user and chans without
    // this lock.
    std::mutex lock;  // API side
    std::vector<OutputDevice> devices;
    // Describe hands out c_str pointers into this set. Set nodes do not move on insert, and
    // entries here are only inserted, so the pointers stay valid.
    std::set<std::string> names;
    // Non-null from a successful AlsaInit to AlsaFree, and it decides between ERROR_ALREADY and
    // ERROR_INIT.
    std::unique_ptr<Output> out;
    std::string openId;
    DWORD flags = 0;
    ALSAPROC proc = nullptr;
    void* user = nullptr;
    int chans = 2;  // of the open output, for the feed
    // Counted by AlsaDevice::Write on each EPIPE or ESTRPIPE and reset by AlsaStart.
    std::atomic<DWORD> xruns{0};
    std::string error;  // why the last open failed
};
Alsa& alsa()
{
    // Allocated and never deleted, so static destruction at exit never destroys it.
    static Alsa* a = new Alsa;
    return *a;
}

}  // namespace

namespace {

// Always entry 0 of the list, which is what AlsaInit picks for a negative device.
const OutputDevice kDefaultPcm{"default", "Default"};

// Exclusive use is direct hardware access: the plug-ins (default, pulse, jack, dmix...) share.
bool OpensExclusively(const std::string& id)
{
    // rfind from position 0 only matches at the start, so "hw:0,0" is exclusive but "plughw:0" is
    // not.
    return id.rfind("hw:", 0) == 0;
}

// Why the last open failed, for the message the user gets; the façade's lock or the caller's
// thread alone reaches it.
std::string& OpenError()
{
    static std::string text;
    return text;
}

// "default" comes first and is skipped when the hints list it again. Hints without an IOID count
// as output, and newlines in descriptions become spaces. Without libasound, only "default" is
// listed.
std::vector<OutputDevice> AlsaDevices()
{
    std::vector<OutputDevice> devices{kDefaultPcm};
    const AlsaLibrary* lib = AlsaLib();
    if (!lib)
        return devices;
    void** hints = nullptr;
    if (lib->snd_device_name_hint(-1, "pcm", &hints) == 0) {
        for (void** h = hints; *h; ++h) {
            char* name = lib->snd_device_name_get_hint(*h, "NAME");
            char* desc = lib->snd_device_name_get_hint(*h, "DESC");
            char* io = lib->snd_device_name_get_hint(*h, "IOID");
            if (name && (!io || std::strcmp(io, "Output") == 0) && name != kDefaultPcm.id) {
                std::string d = desc ? desc : name;
                std::replace(d.begin(), d.end(), '\n', ' ');
                devices.push_back({name, d});
            }
            free(name);
            free(desc);
            free(io);
        }
        lib->snd_device_name_free_hint(hints);
    }
    return devices;
}

// Converts float frames in place into the device's sample format; returns the bytes.
size_t ConvertOut(float* buf, size_t samples, snd_pcm_format_t fmt)
{
    auto clip = [](float v) { return std::clamp(v, -1.0f, 1.0f); };
    switch (fmt) {
    case SND_PCM_FORMAT_S32_LE: {
        auto* o = reinterpret_cast<int32_t*>(buf);
        for (size_t i = 0; i < samples; ++i)
            o[i] = int32_t(std::lrint(double(clip(buf[i])) * 2147483647.0));
        return samples * 4;
    }
    case SND_PCM_FORMAT_S24_3LE: {
        auto* o = reinterpret_cast<unsigned char*>(buf);
        for (size_t i = 0; i < samples; ++i) {  // 3 output bytes never pass the 4 input bytes read
            const int32_t v = int32_t(std::lrint(clip(buf[i]) * 8388607.0f));
            o[3 * i] = static_cast<unsigned char>(v);
            o[3 * i + 1] = static_cast<unsigned char>(v >> 8);
            o[3 * i + 2] = static_cast<unsigned char>(v >> 16);
        }
        return samples * 3;
    }
    case SND_PCM_FORMAT_S16_LE: FloatToS16(buf, reinterpret_cast<int16_t*>(buf), samples); return samples * 2;
    // Float goes out unchanged at 4 bytes a sample.
    default: return samples * 4;
    }
}

class AlsaDevice : public PushDevice {
public:
    ~AlsaDevice() override
    {
        if (pcm) {
            lib->snd_pcm_drop(pcm);
            lib->snd_pcm_close(pcm);
        }
    }
    // An xrun is counted and recovered, but this call's frames are not written again. False is
    // returned only when recovery from another error fails.
    bool Write(float* frames, int count) override
    {
        ConvertOut(frames, size_t(count) * chans, format);
        const snd_pcm_sframes_t w = lib->snd_pcm_writei(pcm, frames, snd_pcm_uframes_t(count));
        if (w == -EPIPE || w == -ESTRPIPE) {
            alsa().xruns.fetch_add(1);
            lib->snd_pcm_recover(pcm, int(w), 1);
        } else if (w < 0 && lib->snd_pcm_recover(pcm, int(w), 1) < 0) {
            return false;
        }
        return true;
    }
    double DelayFrames() override
    {
        snd_pcm_sframes_t delay = 0;
        // A failed query or a negative delay reads as 0 frames.
        return lib->snd_pcm_delay(pcm, &delay) < 0 ? 0.0 : double(std::max<snd_pcm_sframes_t>(delay, 0));
    }
    void Resume() override
    {
        // Unpauses what Hold kept. If nothing was held or unpausing fails, prepare readies the
        // stream for new writes.
        if (!held_ || lib->snd_pcm_pause(pcm, 0) < 0)
            lib->snd_pcm_prepare(pcm);
        held_ = false;
    }
    // the device keeps what it has queued and goes on with it at the next start
    void Hold() override
    {
        // Pauses only where the hardware parameters allow it. Otherwise the queue is dropped, and
        // Resume then prepares.
        held_ = canPause && lib->snd_pcm_pause(pcm, 1) == 0;
        if (!held_)
            Drop();
    }
    void Drop() override
    {
        // Drop discards the queued frames and leaves the PCM stopped, so prepare is needed before
        // the next writei.
        lib->snd_pcm_drop(pcm);
        lib->snd_pcm_prepare(pcm);
        held_ = false;
    }
    const AlsaLibrary* lib = nullptr;  // set with pcm
    snd_pcm_t* pcm = nullptr;
    snd_pcm_format_t format = SND_PCM_FORMAT_FLOAT_LE;
    int chans = 2;
    bool canPause = false;

private:
    bool held_ = false;
};

// Opens a PCM by its id with the nearest rate, channels, buffer and period it takes.
std::unique_ptr<Output> OpenAlsa(const std::string& id, OutputFormat& f, Feed feed)
{
    // An empty id opens "default".
    const std::string name = id.empty() ? "default" : id;
    std::string& error = OpenError();
    if (f.exclusive && !OpensExclusively(name)) {
        error = "exclusive mode needs a hardware (hw:) device";
        return nullptr;
    }
    auto dev = std::make_unique<AlsaDevice>();
    const AlsaLibrary* lib = AlsaLib();
    if (!lib) {
        error = "libasound is not installed";
        return nullptr;
    }
    dev->lib = lib;
    if (const int err = lib->snd_pcm_open(&dev->pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, 0); err < 0) {
        // Cleared so the destructor does not drop or close a PCM that never opened.
        dev->pcm = nullptr;
        error = lib->snd_strerror(err);
        return nullptr;
    }
    snd_pcm_t* pcm = dev->pcm;
    // The size is only known from the library at run time. The block is released on return, and
    // only this function uses it.
    auto* hw = static_cast<snd_pcm_hw_params_t*>(alloca(lib->snd_pcm_hw_params_sizeof()));
    std::memset(hw, 0, lib->snd_pcm_hw_params_sizeof());
    lib->snd_pcm_hw_params_any(pcm, hw);
    lib->snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    // Exclusive opens forbid ALSA's own resampling, so set_rate_near settles on a rate the
    // hardware plays natively.
    lib->snd_pcm_hw_params_set_rate_resample(pcm, hw, f.exclusive ? 0 : 1);
    // Tried in order of preference. The first format the device both tests and sets is used, and
    // its code is reported through f.sampleFormat.
    const std::pair<snd_pcm_format_t, DWORD> formats[] = {{SND_PCM_FORMAT_FLOAT_LE, ALSA_FORMAT_FLOAT},
                                                          {SND_PCM_FORMAT_S32_LE, ALSA_FORMAT_32BIT},
                                                          {SND_PCM_FORMAT_S24_3LE, ALSA_FORMAT_24BIT},
                                                          {SND_PCM_FORMAT_S16_LE, ALSA_FORMAT_16BIT}};
    bool formatOk = false;
    for (const auto& [fmt, code] : formats)
        if (lib->snd_pcm_hw_params_test_format(pcm, hw, fmt) == 0 && lib->snd_pcm_hw_params_set_format(pcm, hw, fmt) == 0) {
            dev->format = fmt;
            f.sampleFormat = code;
            formatOk = true;
            break;
        }
    unsigned ch = f.chans > 0 ? unsigned(f.chans) : 2, rate = f.rate > 0 ? unsigned(f.rate) : 48000;
    // Seconds become microseconds. For example, buffer 0.1 with period 0 gives 100000 µs and a
    // period of 0.1 / 4, which is 25000 µs.
    unsigned bufferUs = unsigned(std::clamp(f.buffer, 0.01, 2.0) * 1e6);
    unsigned periodUs = unsigned(std::clamp(f.period > 0 ? f.period : f.buffer / 4, 0.002, 0.5) * 1e6);
    // The near setters may change ch, so the count is checked against kMaxChans after the call.
    if (!formatOk || lib->snd_pcm_hw_params_set_channels_near(pcm, hw, &ch) < 0 || ch > unsigned(kMaxChans)
        || lib->snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) < 0
        || lib->snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferUs, nullptr) < 0
        || lib->snd_pcm_hw_params_set_period_time_near(pcm, hw, &periodUs, nullptr) < 0
        || lib->snd_pcm_hw_params(pcm, hw) < 0) {
        error = formatOk ? "the device takes no rate, channel count or buffer that fits"
                         : "the device takes no sample format the player makes";
        return nullptr;
    }
    error.clear();
    dev->canPause = lib->snd_pcm_hw_params_can_pause(hw);
    snd_pcm_uframes_t period = 0, buffer = 0;
    lib->snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
    lib->snd_pcm_hw_params_get_buffer_size(hw, &buffer);
    // At least 32 frames, even if the library reports a smaller or zero period.
    dev->periodFrames = int(std::max<snd_pcm_uframes_t>(period, 32));
    dev->chans = int(ch);
    f.rate = int(rate);
    f.chans = int(ch);
    f.bufferFrames = int(buffer);
    return MakePushOutput(std::move(dev), f, feed);
}

// The façade's feed: the player's procedure.
int ProcFeed(void*, float* out, int frames, bool)
{
    Alsa& a = alsa();
    const int chans = a.chans;
    DWORD got = a.proc(out, DWORD(frames) * chans * 4, a.user);
    if (got == DWORD(-1))
        got = 0;
    return int(std::min<size_t>(got / 4 / chans, size_t(frames)));
}

}  // namespace

// The driver entry, with AlsaDevices listing PCMs and OpenAlsa opening one.
const OutputDriver kAlsaOutput{"alsa", false, AlsaDevices, OpenAlsa};

}  // namespace detail

using namespace detail;

namespace {

// Under the façade's lock.
void Describe(Alsa& a, const OutputDevice& d, bool isDefault, AlsaDeviceInfo* info)
{
    *info = AlsaDeviceInfo{};
    info->id = a.names.insert(d.id).first->c_str();
    info->name = a.names.insert(d.name).first->c_str();
    info->flags = DWORD(DEVICE_ENABLED) | (isDefault ? DWORD(DEVICE_DEFAULT) : 0u)
        | (a.out && d.id == a.openId ? DWORD(DEVICE_INIT) : 0u)
        | (OpensExclusively(d.id) ? DWORD(DEVICE_EXCLUSIVE) : 0u);
    // The same mix format and periods are reported for every device, without querying the
    // hardware.
    info->mixfreq = 48000;
    info->mixchans = 2;
    info->minperiod = 0.003f;
    info->defperiod = 0.01f;
}

}  // namespace

// Asking for device 0 lists the PCMs again, so a loop that starts at 0 numbers the devices from
// one fresh list.
BOOL AlsaGetDeviceInfo(DWORD device, AlsaDeviceInfo* info)
{
    if (!info)
        return Fail(ERROR_ILLPARAM);
    Alsa& a = alsa();
    std::lock_guard<std::mutex> g(a.lock);
    if (device == 0 || a.devices.empty())
        a.devices = AlsaDevices();
    if (device >= a.devices.size())
        return Fail(ERROR_DEVICE);
    Describe(a, a.devices[device], device == 0, info);
    return Ok();
}

BOOL AlsaGetDefaultDeviceInfo(AlsaDeviceInfo* info)
{
    if (!info)
        return Fail(ERROR_ILLPARAM);
    Alsa& a = alsa();
    std::lock_guard<std::mutex> g(a.lock);
    // Uses the fixed default entry without refreshing the device list.
    Describe(a, kDefaultPcm, true, info);
    return Ok();
}

BOOL AlsaInit(int device, DWORD freq, DWORD chans, DWORD flags, float buffer, float period, ALSAPROC proc, void* user)
{
    Alsa& a = alsa();
    std::lock_guard<std::mutex> g(a.lock);
    if (a.out)
        return Fail(ERROR_ALREADY);
    if (!proc)
        return Fail(ERROR_ILLPARAM);
    if (a.devices.empty())
        a.devices = AlsaDevices();
    // A negative device picks entry 0, "default".
    if (device < 0)
        device = 0;
    if (size_t(device) >= a.devices.size())
        return Fail(ERROR_DEVICE);
    const std::string& id = a.devices[size_t(device)].id;
    OutputFormat f;
    f.rate = int(freq);
    f.chans = int(chans);
    f.buffer = buffer;
    f.period = period;
    f.exclusive = flags & ALSA_EXCLUSIVE;
    // Stored before the open, because ProcFeed reads them from the façade rather than from the
    // feed's pointer.
    a.proc = proc;
    a.user = user;
    a.out = kAlsaOutput.open(id, f, Feed{ProcFeed, nullptr});
    // Copied whether or not the open succeeded, so AlsaGetErrorText reflects the last attempt. It
    // is empty after a success.
    a.error = OpenError();
    if (!a.out)
        return Fail(f.exclusive && !OpensExclusively(id) ? ERROR_DEVICE : ERROR_FORMAT);
    a.openId = id;
    a.flags = flags;
    a.chans = f.chans;
    return Ok();
}

const char* AlsaGetErrorText()
{
    Alsa& a = alsa();
    std::lock_guard<std::mutex> g(a.lock);
    // The pointer stays valid until the next AlsaInit changes the text.
    return a.error.c_str();
}

BOOL AlsaFree()
{
    Alsa& a = alsa();
    std::lock_guard<std::mutex> g(a.lock);
    if (!a.out)
        return Fail(ERROR_INIT);
    // Destroying the output closes the PCM after dropping whatever was queued.
    a.out.reset();
    return Ok();
}

BOOL AlsaGetInfo(AlsaInfo* info)
{
    Alsa& a = alsa();
    std::lock_guard<std::mutex> g(a.lock);
    if (!a.out)
        return Fail(ERROR_INIT);
    if (!info)
        return Fail(ERROR_ILLPARAM);
    const OutputFormat& f = a.out->format;
    info->initflags = a.flags;
    info->freq = DWORD(f.rate);
    info->chans = DWORD(f.chans);
    info->format = f.sampleFormat;
    // The buffer is reported in bytes. For example, 4096 frames × 2 channels × 3 bytes in 24-bit
    // gives 24576.
    info->buflen = DWORD(f.bufferFrames * f.chans * (f.sampleFormat == ALSA_FORMAT_24BIT ? 3 : f.sampleFormat == ALSA_FORMAT_16BIT ? 2 : 4));
    return Ok();
}

BOOL AlsaStart()
{
    Alsa& a = alsa();
    std::lock_guard<std::mutex> g(a.lock);
    if (!a.out)
        return Fail(ERROR_INIT);
    // Each start begins a fresh xrun count.
    a.xruns.store(0);
    a.out->Start();
    return Ok();
}

BOOL AlsaStop(BOOL reset)
{
    Alsa& a = alsa();
    std::lock_guard<std::mutex> g(a.lock);
    if (!a.out)
        return Fail(ERROR_INIT);
    a.out->Pause();
    // Without reset, what is queued stays for the next start where the device can hold it.
    if (reset)
        a.out->Flush();
    return Ok();
}

DWORD testing::AlsaXruns() { return alsa().xruns.load(); }

}  // namespace audio
