// Channels: play, pause, stop and free, positions and lengths, attributes.
#include "engine/audio/channel_parts.h"

#include <algorithm>
#include <cmath>

namespace audio {

using namespace detail;

namespace {

double LatencyOf(Chan& c)
{
    if (Output* o = c.out.load(std::memory_order_acquire))
        return o->DelayFrames();
    if (c.mixer.load())
        return MixerLatencyFrames(c);
    return 0.0;
}

int64_t HeardFrame(Chan& c)
{
    if (c.pendingGen.load() != c.flushSeen.load())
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
        for (int i = 0; i < 200 && c->worker.joinable() && !c->eof.load() && c->ring.Fill() < c->ring.Capacity() / 4; ++i)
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
        if (c->mixer.load())
            return Drained(*c) ? ACTIVE_STOPPED : ACTIVE_PLAYING;
        return c->eof.load() ? ACTIVE_STOPPED : ACTIVE_PLAYING;
    }
    const DWORD s = c->state.load();
    if (s != ACTIVE_PLAYING)
        return s;
    if (c->kind == Kind::Mixer)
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
    WakeWorker(*c);
    for (int i = 0; i < 10000 && c->seekDone.load() != req; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    if (c->seekDone.load() != req || !c->seekOk.load())
        return Fail(ERROR_POSITION);
    // the output refills at once after its flush: let the worker get ahead so that it finds sound
    const uint64_t want = c->flushAt.load() + uint64_t(c->rate / 5) * c->chans;
    for (int i = 0; i < 200 && !c->eof.load() && c->ring.WriteIndex() < want && c->ring.Free() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    c->ended.store(false);
    if (Output* o = c->out.load())
        o->Flush();
    if (Chan* m = c->mixer.load())
        if (Output* o = m->out.load())
            o->Flush();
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
