// Channels: reading their data (decoded, or what is being heard), their information and tags.
#include "engine/audio/channel_parts.h"
#include "engine/audio/pcm16.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace audio {

using namespace detail;

namespace {

// Reads frames of a decode channel that no mixer holds, on the caller's thread.
int DirectRead(Chan& c, float* out, int frames)
{
    // A source may return fewer frames than asked, so it is asked again until frames are filled. A
    // mixer's short pull, kWouldBlock or 0 ends the loop and keeps what came; a 0 also marks the
    // end.
    int got = 0;
    while (got < frames) {
        int n;
        if (c.kind == Kind::Mixer)
            n = MixerPull(c, out + size_t(got) * c.chans, frames - got);
        else
            n = c.src->Read(out + size_t(got) * c.chans, frames - got);
        if (n == kWouldBlock || n == 0 || (c.kind == Kind::Mixer && n < frames - got)) {
            if (n > 0)
                got += n;
            if (n == 0)
                c.eof.store(true);
            break;
        }
        // Any other negative count is a decode error, and the channel is marked both failed and
        // ended.
        if (n < 0) {
            c.failed.store(true);
            c.eof.store(true);
            break;
        }
        got += n;
    }
    // Only reads from a source advance consumed; mixer pulls are not counted.
    if (c.kind != Kind::Mixer)
        c.consumed.fetch_add(got);
    // The chain runs only over the frames actually got. For a mixer, volume is applied after the
    // chain, in the same order the real-time path in ChannelGetData uses.
    RunChain(c, out, got);
    if (c.kind == Kind::Mixer)
        ApplyVolume(c, out, got);
    return got;
}

// Frames of what is being heard (playing channels) ending at the heard position.
void ReadHeard(Chan& c, float* out, size_t frames)
{
    const uint64_t written = c.histWritten.load(std::memory_order_acquire);
    uint64_t end = 0;
    double heard = 0;
    Output* o = c.out.load(std::memory_order_acquire);
    // When the output can report the heard position, that is the end, capped at what was written.
    // Otherwise the end is the written count minus the output's delay, floored at 0.
    if (o && c.state.load(std::memory_order_acquire) == ACTIVE_PLAYING && o->HeardNow(&heard)) {
        end = std::min(written, uint64_t(std::max(heard, 0.0)));
    } else {
        const double lat = o ? o->DelayFrames() : 0.0;
        end = written > uint64_t(lat) ? written - uint64_t(lat) : 0;
    }
    const uint64_t oldest = written > c.histFrames ? written - c.histFrames : 0;
    const size_t cap = c.histFrames * c.chans;
    // For example, with histFrames 1000, written 5000, end 4800 and frames 1024: first is 3776,
    // oldest is 4000, so the first 224 frames are silence. With end 300, first is -724 and lost is
    // at least 724.
    const int64_t first = int64_t(end) - int64_t(frames);
    // frames older than what is kept (or before the start) read as silence
    const size_t lost = size_t(std::clamp<int64_t>(int64_t(oldest) - first, first < 0 ? -first : 0, int64_t(frames)));
    std::fill_n(out, lost * c.chans, 0.0f);
    // the rest in at most two runs: up to the end of the history ring, then from its start
    size_t at = size_t((uint64_t(first + int64_t(lost)) * c.chans) % cap), i = lost * c.chans;
    const size_t total = frames * c.chans;
    while (i < total) {
        const size_t run = std::min(total - i, cap - at);
        for (size_t k = 0; k < run; ++k)
            out[i + k] = float(std::atomic_ref<std::int16_t>(c.hist[at + k]).load(std::memory_order_relaxed)) / kS16Scale;
        i += run;
        at = 0;
    }
}

}  // namespace

DWORD ChannelGetData(DWORD handle, void* buffer, DWORD length)
{
    // A pull output asks its mixer from a real-time thread: no lock on the way.
    {
        // Keeps g_rtInside raised while the pointer from the lock-free lookup is in use;
        // RtWithdraw waits for that count to drop.
        RtSection rt;
        if (Chan* m = RtLookup(handle); m && m->kind == Kind::Mixer && m->Decode()) {
            // FFT and DATA_AVAILABLE requests are not served on the real-time path.
            if (!buffer || (length & DATA_FFT1024) == DATA_FFT1024 || length == DATA_AVAILABLE)
                return Fail(ERROR_NOTAVAIL), DWORD(-1);
            // The low 28 bits are the byte count, read as 4-byte floats per sample, and at most
            // kBlock*16 frames are read per call.
            const DWORD bytes = length & 0x0FFFFFFF;
            const int frames = int(std::min<DWORD>(bytes / (4 * m->chans), kBlock * 16));
            {
                // Raising epoch before and after leaves it odd while this thread is inside.
                // WaitOutputQuiet waits for an odd epoch to change before a replaced chain is
                // freed.
                m->epoch.fetch_add(1);
                float* out = static_cast<float*>(buffer);
                int got = 0;
                while (got < frames) {
                    const int n = std::min(frames - got, kBlock);
                    const int r = MixerPull(*m, out + size_t(got) * m->chans, n);
                    RunChain(*m, out + size_t(got) * m->chans, r);
                    ApplyVolume(*m, out + size_t(got) * m->chans, r);
                    got += r;
                    // A short pull ends the read, and the return counts only the bytes actually
                    // filled.
                    if (r < n)
                        break;
                }
                m->epoch.fetch_add(1);
                Ok();
                return DWORD(got) * 4 * m->chans;
            }
        }
    }
    ChanPtr c = Lookup(handle);
    if (!c)
        return DWORD(-1);
    const bool fft = (length & DATA_FFT1024) == DATA_FFT1024;
    // A high bit set without the full DATA_FFT1024 pattern is rejected as an unknown flag.
    if (length & 0x80000000u && !fft)
        return Fail(ERROR_ILLPARAM), DWORD(-1);
    if (!buffer && length != DATA_AVAILABLE)
        return Fail(ERROR_ILLPARAM), DWORD(-1);
    std::lock_guard<std::mutex> g(c->ctl);
    if (length == DATA_AVAILABLE) {
        Ok();
        // For a playing channel this reports the bytes decoded ahead in the ring, in the channel's
        // sample format; decode channels report 0.
        return c->Decode() ? 0 : DWORD(c->ring.Fill() / c->chans * c->BytesPerFrame());
    }
    const bool asFloat = fft || (length & DATA_FLOAT) || c->BytesPerSample() == 4;
    // For example, length 4096 on a 16-bit stereo channel gives 4096/2/2 = 1024 frames.
    const int frames = fft ? 1024 : int((length & 0x0FFFFFFF) / (asFloat ? 4 : 2) / c->chans);
    if (frames <= 0)
        return Ok(), 0;
    c->scratch.resize(size_t(frames) * c->chans);
    float* buf = c->scratch.data();
    int got = frames;
    // Decode channels are read straight from their source unless a mixer holds them; other
    // channels return what is being heard, taken from the history.
    if (c->Decode()) {
        if (c->mixer.load())
            return Fail(ERROR_NOTAVAIL), DWORD(-1);
        got = DirectRead(*c, buf, frames);
        if (got == 0)
            return Fail(ERROR_ENDED), DWORD(-1);
    } else {
        ReadHeard(*c, buf, size_t(frames));
    }
    Ok();
    if (fft) {
        // Zero-initialised, so frames past got stay silent when a decode read comes up short.
        float mono[1024] = {};
        if (c->chans == 2) {  // the usual case, in a loop the compiler vectorises; the same sums
            for (int f = 0; f < got; ++f)
                mono[f] = (buf[2 * f] + buf[2 * f + 1]) * 0.5f;
        } else {
            for (int f = 0; f < got; ++f) {
                float s = 0;
                for (int ch = 0; ch < c->chans; ++ch)
                    s += buf[f * c->chans + ch];
                mono[f] = s / c->chans;
            }
        }
        Fft1024(mono, static_cast<float*>(buffer));
        // Returns the bytes of input frames used, not the size of the FFT output.
        return DWORD(got) * c->BytesPerFrame();
    }
    const size_t n = size_t(got) * c->chans;
    if (asFloat) {
        std::memcpy(buffer, buf, n * 4);
        return DWORD(n * 4);
    }
    FloatToS16(buf, static_cast<int16_t*>(buffer), n);
    return DWORD(n * 2);
}

BOOL ChannelGetInfo(DWORD handle, ChannelInfo* info)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    if (!info)
        return Fail(ERROR_ILLPARAM);
    *info = ChannelInfo{};
    info->freq = DWORD(c->rate);
    info->chans = DWORD(c->chans);
    info->flags = c->flags;
    info->ctype = c->kind == Kind::Mixer ? CTYPE_STREAM_MIXER : c->src ? c->src->ctype : CTYPE_STREAM;
    // A channel without a source reports 32 bits of original resolution.
    info->origres = c->src ? c->src->origres : 32;
    info->filename = c->filename.empty() ? nullptr : c->filename.c_str();
    return Ok();
}

// Tag types 0 to 7 are accepted. Each block is cached per type in the channel, so the returned
// pointer stays valid until the next request for that same type replaces it.
const char* ChannelGetTags(DWORD handle, DWORD tags)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return nullptr;
    std::lock_guard<std::mutex> g(c->ctl);
    std::string block;
    if (tags >= 8 || !c->src || !c->src->Tags(tags, &block))
        return Fail(ERROR_NOTAVAIL), nullptr;
    c->tagCache[tags] = std::move(block);
    Ok();
    return c->tagCache[tags].c_str();
}

}  // namespace audio
