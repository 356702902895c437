// Channels: play, pause, stop and free, positions and lengths, attributes.
#include "engine/audio/channel_parts.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace audio {

using namespace detail;

namespace {

// How long a seek's call waits for the worker to answer: longer than a seek the demuxer or the
// packets' headers find takes, shorter than a stand-still a user notices.
constexpr auto kSeekAnswerWait = std::chrono::milliseconds(100);

double LatencyOf(Chan& c)
{
    if (Output* o = c.out.load(std::memory_order_acquire))
        return o->DelayFrames();
    if (c.mixer.load())
        return MixerLatencyFrames(c);
    return 0.0;
}

// A seek the worker has not answered yet, or whose new data the output has not reached yet: the
// place asked for stands for the position, and the channel does not end meanwhile.
bool SeekInFlight(const Chan& c)
{
    return c.seekReq.load() != c.seekDone.load() || c.pendingGen.load() != c.flushSeen.load();
}

int64_t HeardFrame(Chan& c)
{
    if (SeekInFlight(c))
        return c.pendingFrame.load();
    int64_t base = 0, consumed = 0, pad = 0;
    double lat = 0;
    auto read = [&] {
        base = c.base.load();
        consumed = c.consumed.load();
        pad = c.pad.load();
        lat = LatencyOf(c);
    };
    if (Output* o = c.out.load(std::memory_order_acquire))
        o->Locked(read);
    else
        read();
    const double unheard = std::max(0.0, lat - double(pad));
    return std::max<int64_t>(base, base + consumed - int64_t(std::llround(unheard)));
}

}  // namespace

namespace {
// A channel that plays through an output (a decoding one cannot be played, paused or stopped);
// null with the error set otherwise.
ChanPtr LookupPlayable(DWORD handle)
{
    ChanPtr c = Lookup(handle);
    if (c && c->Decode()) {
        Fail(ERROR_DECODE);
        return nullptr;
    }
    return c;
}
}  // namespace

BOOL ChannelPlay(DWORD handle, BOOL restart)
{
    ChanPtr c = LookupPlayable(handle);
    if (!c)
        return 0;
    if (restart && c->kind != Kind::Push && c->kind != Kind::Callback && c->kind != Kind::Mixer)
        if (!ChannelSetPosition(handle, 0, POS_BYTE))
            return 0;
    std::lock_guard<std::mutex> g(c->ctl);
    if (c->state.load() != ACTIVE_PLAYING) {
        if (!OpenOutput(*c))
            return 0;
        // the first block comes from the worker: give it a moment so that playback starts with sound
        for (int i = 0; i < 200 && c->worker.joinable() && !c->eof.load() && !SeekInFlight(*c)
             && c->ring.Fill() < c->ring.Capacity() / 4;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        c->state.store(ACTIVE_PLAYING);
        if (!c->out.load()->Start()) {
            c->state.store(ACTIVE_STOPPED);
            return Fail(ERROR_START);
        }
    }
    return Ok();
}

BOOL ChannelPause(DWORD handle)
{
    ChanPtr c = LookupPlayable(handle);
    if (!c)
        return 0;
    std::lock_guard<std::mutex> g(c->ctl);
    if (c->state.load() != ACTIVE_PLAYING)
        return Fail(c->state.load() == ACTIVE_PAUSED ? ERROR_ALREADY : ERROR_NOPLAY);
    c->out.load()->Pause();
    c->state.store(ACTIVE_PAUSED);
    return Ok();
}

BOOL ChannelStop(DWORD handle)
{
    ChanPtr c = LookupPlayable(handle);
    if (!c)
        return 0;
    std::lock_guard<std::mutex> g(c->ctl);
    Output* o = c->out.load();
    if (o)
        o->Pause();
    c->state.store(ACTIVE_STOPPED);
    if (o)
        o->Flush();
    return Ok();
}

BOOL ChannelFree(DWORD handle)
{
    ChanPtr c = Unregister(handle);
    if (!c)
        return 0;
    DestroyChannel(std::move(c));
    return Ok();
}

DWORD ChannelIsActive(DWORD handle)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return ACTIVE_STOPPED;
    Ok();
    if (c->Decode()) {
        if (SeekInFlight(*c))
            return ACTIVE_PLAYING;
        if (c->mixer.load())
            return Drained(*c) ? ACTIVE_STOPPED : ACTIVE_PLAYING;
        return c->eof.load() ? ACTIVE_STOPPED : ACTIVE_PLAYING;
    }
    const DWORD s = c->state.load();
    if (s != ACTIVE_PLAYING)
        return s;
    if (c->kind == Kind::Mixer || SeekInFlight(*c))
        return ACTIVE_PLAYING;
    const bool heardAll = c->pad.load() > 0 && double(c->pad.load()) >= c->out.load()->DelayFrames();
    if (c->ended.load() && heardAll)
        return ACTIVE_STOPPED;
    if (c->ring.Fill() == 0 && heardAll && c->pad.load() > 0)
        return ACTIVE_STALLED;
    return ACTIVE_PLAYING;
}

QWORD ChannelGetPosition(DWORD handle, DWORD mode)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return QWORD(-1);
    if (mode != POS_BYTE)
        return Fail(ERROR_NOTAVAIL), QWORD(-1);
    if (c->kind == Kind::Mixer)
        return Fail(ERROR_NOTAVAIL), QWORD(-1);
    std::lock_guard<std::mutex> g(c->ctl);
    Ok();
    return QWORD(HeardFrame(*c)) * c->BytesPerFrame();
}

BOOL ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    if (mode != POS_BYTE && mode != POS_END)
        return Fail(ERROR_NOTAVAIL);
    if (c->kind == Kind::Push || c->kind == Kind::Callback || c->kind == Kind::Mixer)
        return Fail(ERROR_NOTAVAIL);
    std::lock_guard<std::mutex> g(c->ctl);
    if (mode == POS_END) {
        c->endFrame.store(pos == QWORD(-1) ? INT64_MAX : int64_t(pos / c->BytesPerFrame()), std::memory_order_release);
        // an end moved on past the point the output stopped at plays on
        if (!Drained(*c))
            c->ended.store(false);
        return Ok();
    }
    const int64_t frame = int64_t(pos / c->BytesPerFrame());
    const int64_t len = c->src->Length();
    if (len >= 0 && c->src->LengthExact() && frame > len)
        return Fail(ERROR_POSITION);
    if (!c->worker.joinable()) {
        if (!c->src->Seek(frame))
            return Fail(ERROR_POSITION);
        c->base.store(frame);
        c->consumed.store(0);
        c->eof.store(false);
        return Ok();
    }
    c->pendingFrame.store(frame);
    c->seekFrame.store(frame);
    const uint32_t req = c->seekReq.fetch_add(1) + 1;
    c->landOwed.store(0);
    WakeWorker(*c);
    // A seek that decodes its way to the place may take seconds: the caller (the window) is not held
    // that long; such a seek lands when the worker answers (which then flushes the output), and a
    // failed one leaves the stream where it was.
    const auto until = std::chrono::steady_clock::now() + kSeekAnswerWait;
    while (c->seekDone.load() != req && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    if (c->seekDone.load() != req) {
        c->landOwed.store(req);
        WakeWorker(*c);
        return Ok();
    }
    if (!c->seekOk.load())
        return Fail(ERROR_POSITION);
    LandSeek(*c, true);
    return Ok();
}

QWORD ChannelGetLength(DWORD handle, DWORD mode)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return QWORD(-1);
    if (mode != POS_BYTE)
        return Fail(ERROR_NOTAVAIL), QWORD(-1);
    const int64_t len = c->src ? c->src->Length() : -1;
    if (len < 0)
        return Fail(ERROR_NOTAVAIL), QWORD(-1);
    Ok();
    return QWORD(len) * c->BytesPerFrame();
}

BOOL ChannelLengthExact(DWORD handle)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    Ok();
    return !c->src || c->src->LengthExact();
}

double ChannelBytes2Seconds(DWORD handle, QWORD pos)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return -1;
    if (pos == QWORD(-1))
        return Fail(ERROR_ILLPARAM), -1;
    Ok();
    return double(pos / c->BytesPerFrame()) / c->rate;
}

QWORD ChannelSeconds2Bytes(DWORD handle, double pos)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return QWORD(-1);
    if (!(pos >= 0))
        return Fail(ERROR_ILLPARAM), QWORD(-1);
    Ok();
    return QWORD(std::llround(pos * c->rate)) * c->BytesPerFrame();
}

BOOL ChannelGetAttribute(DWORD handle, DWORD attrib, float* value)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    if (!value)
        return Fail(ERROR_ILLPARAM);
    switch (attrib) {
    case ATTRIB_VOL: *value = c->volume.load(); return Ok();
    case ATTRIB_FREQ: *value = float(c->rate); return Ok();
    default: return Fail(ERROR_ILLTYPE);
    }
}

BOOL ChannelSetAttribute(DWORD handle, DWORD attrib, float value)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    if (attrib != ATTRIB_VOL)
        return Fail(attrib == ATTRIB_FREQ ? ERROR_NOTAVAIL : ERROR_ILLTYPE);
    if (!(value >= 0.0f))
        value = 0.0f;  // NaN and negatives are silence
    c->volume.store(std::min(value, 100.0f));
    return Ok();
}

}  // namespace audio
