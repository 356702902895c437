// ALSA output in the role of WASAPI: shared through a PCM's own name ("default" first), exclusive
// only on a "hw:" device. A writer thread pulls float frames from the player's procedure and
// converts them to what the device takes: float, else S32, S24_3LE, S16.
#include "engine/audio/internal.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstring>
#include <set>

namespace audio {
namespace detail {
namespace {

struct AlsaDev {
    std::string id, desc;
};

struct Alsa {
    std::mutex lock;  // API side
    std::vector<AlsaDev> devices;
    std::set<std::string> names;
    snd_pcm_t* pcm = nullptr;
    snd_pcm_format_t format = SND_PCM_FORMAT_FLOAT_LE;
    DWORD fmtCode = ALSA_FORMAT_FLOAT;
    unsigned rate = 0, chans = 0;
    snd_pcm_uframes_t period = 0, buffer = 0;
    DWORD flags = 0;
    ALSAPROC proc = nullptr;
    void* user = nullptr;
    std::thread writer;
    std::atomic<bool> running{false};
    std::atomic<DWORD> xruns{0};
    bool canPause = false;
    bool paused = false;  // held by the device with what it had queued
};
Alsa& alsa()
{
    static Alsa* a = new Alsa;
    return *a;
}

void ListDevices(Alsa& a)
{
    a.devices.clear();
    a.devices.push_back({"default", "Default"});
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) == 0) {
        for (void** h = hints; *h; ++h) {
            char* name = snd_device_name_get_hint(*h, "NAME");
            char* desc = snd_device_name_get_hint(*h, "DESC");
            char* io = snd_device_name_get_hint(*h, "IOID");
            if (name && (!io || std::strcmp(io, "Output") == 0) && std::strcmp(name, "default") != 0) {
                std::string d = desc ? desc : name;
                std::replace(d.begin(), d.end(), '\n', ' ');
                a.devices.push_back({name, d});
            }
            free(name);
            free(desc);
            free(io);
        }
        snd_device_name_free_hint(hints);
    }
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
    case SND_PCM_FORMAT_S16_LE: {
        auto* o = reinterpret_cast<int16_t*>(buf);
        for (size_t i = 0; i < samples; ++i)
            o[i] = int16_t(std::lrint(clip(buf[i]) * 32767.0f));
        return samples * 2;
    }
    default: return samples * 4;
    }
}

void Writer()
{
    t_realtime = true;
    Alsa& a = alsa();
    std::vector<float> buf(size_t(a.period) * a.chans);
    while (a.running.load()) {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(a.pcm, &delay) < 0)
            delay = 0;
        t_pullLatency = double(delay + snd_pcm_sframes_t(a.period)) / a.rate;
        const DWORD want = DWORD(buf.size() * 4);
        DWORD got = a.proc(buf.data(), want, a.user);
        if (got == DWORD(-1))
            got = 0;
        const size_t frames = std::min<size_t>(got / 4 / a.chans, a.period);
        std::memset(buf.data() + frames * a.chans, 0, (a.period - frames) * a.chans * sizeof(float));
        ConvertOut(buf.data(), buf.size(), a.format);
        snd_pcm_sframes_t w = snd_pcm_writei(a.pcm, buf.data(), a.period);
        if (w == -EPIPE || w == -ESTRPIPE) {
            a.xruns.fetch_add(1);
            snd_pcm_recover(a.pcm, int(w), 1);
        } else if (w < 0 && snd_pcm_recover(a.pcm, int(w), 1) < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

void Close(Alsa& a)
{
    a.running.store(false);
    if (a.writer.joinable())
        a.writer.join();
    if (a.pcm) {
        snd_pcm_drop(a.pcm);
        snd_pcm_close(a.pcm);
        a.pcm = nullptr;
    }
}

}  // namespace
}  // namespace detail

using namespace detail;

BOOL AlsaGetDeviceInfo(DWORD device, AlsaDeviceInfo* info)
{
    if (!info)
        return Fail(ERROR_ILLPARAM);
    Alsa& a = alsa();
    std::lock_guard<std::mutex> g(a.lock);
    if (device == 0 || a.devices.empty())
        ListDevices(a);
    if (device >= a.devices.size())
        return Fail(ERROR_DEVICE);
    *info = AlsaDeviceInfo{};
    info->id = a.names.insert(a.devices[device].id).first->c_str();
    info->name = a.names.insert(a.devices[device].desc).first->c_str();
    info->flags = DWORD(DEVICE_ENABLED) | (device == 0 ? DWORD(DEVICE_DEFAULT) : 0u)
        | (a.pcm && a.devices[device].id == snd_pcm_name(a.pcm) ? DWORD(DEVICE_INIT) : 0u);
    info->mixfreq = 48000;
    info->mixchans = 2;
    info->minperiod = 0.003f;
    info->defperiod = 0.01f;
    return Ok();
}

BOOL AlsaInit(int device, DWORD freq, DWORD chans, DWORD flags, float buffer, float period, ALSAPROC proc, void* user)
{
    Alsa& a = alsa();
    std::lock_guard<std::mutex> g(a.lock);
    if (a.pcm)
        return Fail(ERROR_ALREADY);
    if (!proc)
        return Fail(ERROR_ILLPARAM);
    if (a.devices.empty())
        ListDevices(a);
    if (device < 0)
        device = 0;
    if (size_t(device) >= a.devices.size())
        return Fail(ERROR_DEVICE);
    const std::string& id = a.devices[size_t(device)].id;
    const bool exclusive = flags & ALSA_EXCLUSIVE;
    if (exclusive && id.rfind("hw:", 0) != 0)
        return Fail(ERROR_DEVICE);  // exclusive use is direct hardware access only
    if (snd_pcm_open(&a.pcm, id.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        a.pcm = nullptr;
        return Fail(ERROR_DEVICE);
    }
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    snd_pcm_hw_params_any(a.pcm, hw);
    snd_pcm_hw_params_set_access(a.pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    snd_pcm_hw_params_set_rate_resample(a.pcm, hw, exclusive ? 0 : 1);
    const std::pair<snd_pcm_format_t, DWORD> formats[] = {{SND_PCM_FORMAT_FLOAT_LE, ALSA_FORMAT_FLOAT},
                                                          {SND_PCM_FORMAT_S32_LE, ALSA_FORMAT_32BIT},
                                                          {SND_PCM_FORMAT_S24_3LE, ALSA_FORMAT_24BIT},
                                                          {SND_PCM_FORMAT_S16_LE, ALSA_FORMAT_16BIT}};
    bool formatOk = false;
    for (const auto& [f, code] : formats)
        if (snd_pcm_hw_params_test_format(a.pcm, hw, f) == 0 && snd_pcm_hw_params_set_format(a.pcm, hw, f) == 0) {
            a.format = f;
            a.fmtCode = code;
            formatOk = true;
            break;
        }
    unsigned ch = chans ? chans : 2, rate = freq ? freq : 48000;
    unsigned bufferUs = unsigned(std::clamp(buffer, 0.01f, 2.0f) * 1e6f);
    unsigned periodUs = unsigned(std::clamp(period > 0 ? period : buffer / 4, 0.002f, 0.5f) * 1e6f);
    if (!formatOk || snd_pcm_hw_params_set_channels_near(a.pcm, hw, &ch) < 0 || ch > unsigned(kMaxChans)
        || snd_pcm_hw_params_set_rate_near(a.pcm, hw, &rate, nullptr) < 0
        || snd_pcm_hw_params_set_buffer_time_near(a.pcm, hw, &bufferUs, nullptr) < 0
        || snd_pcm_hw_params_set_period_time_near(a.pcm, hw, &periodUs, nullptr) < 0 || snd_pcm_hw_params(a.pcm, hw) < 0) {
        snd_pcm_close(a.pcm);
        a.pcm = nullptr;
        return Fail(ERROR_FORMAT);
    }
    a.canPause = snd_pcm_hw_params_can_pause(hw);
    a.paused = false;
    snd_pcm_hw_params_get_period_size(hw, &a.period, nullptr);
    snd_pcm_hw_params_get_buffer_size(hw, &a.buffer);
    a.rate = rate;
    a.chans = ch;
    a.flags = flags;
    a.proc = proc;
    a.user = user;
    a.period = std::max<snd_pcm_uframes_t>(a.period, 32);
    return Ok();
}

BOOL AlsaFree()
{
    Alsa& a = alsa();
    std::lock_guard<std::mutex> g(a.lock);
    if (!a.pcm)
        return Fail(ERROR_INIT);
    Close(a);
    return Ok();
}

BOOL AlsaGetInfo(AlsaInfo* info)
{
    Alsa& a = alsa();
    std::lock_guard<std::mutex> g(a.lock);
    if (!a.pcm)
        return Fail(ERROR_INIT);
    if (!info)
        return Fail(ERROR_ILLPARAM);
    info->initflags = a.flags;
    info->freq = a.rate;
    info->chans = a.chans;
    info->format = a.fmtCode;
    info->buflen = DWORD(a.buffer * a.chans * (snd_pcm_format_physical_width(a.format) / 8));
    return Ok();
}

BOOL AlsaStart()
{
    Alsa& a = alsa();
    std::lock_guard<std::mutex> g(a.lock);
    if (!a.pcm)
        return Fail(ERROR_INIT);
    if (a.running.load())
        return Ok();
    if (!a.paused || snd_pcm_pause(a.pcm, 0) < 0)
        snd_pcm_prepare(a.pcm);
    a.paused = false;
    a.xruns.store(0);
    a.running.store(true);
    a.writer = std::thread(Writer);
    return Ok();
}

BOOL AlsaStop(BOOL reset)
{
    Alsa& a = alsa();
    std::lock_guard<std::mutex> g(a.lock);
    if (!a.pcm)
        return Fail(ERROR_INIT);
    a.running.store(false);
    if (a.writer.joinable())
        a.writer.join();
    // without reset the device keeps what it has queued and goes on with it at the next start
    a.paused = !reset && a.canPause && snd_pcm_pause(a.pcm, 1) == 0;
    if (!a.paused) {
        snd_pcm_drop(a.pcm);
        snd_pcm_prepare(a.pcm);
    }
    return Ok();
}

DWORD testing::AlsaXruns() { return alsa().xruns.load(); }

}  // namespace audio
