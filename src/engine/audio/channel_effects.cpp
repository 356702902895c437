// Channels: the effect chain, its effects and DSP procedures by handle.
#include "engine/audio/channel_parts.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace audio {

namespace detail {
namespace {

// Records the owning channel so removal can check that an effect belongs to the given channel, and
// freeing a channel can drop all of its effects.
struct FxRef {
    DWORD chan;
    std::shared_ptr<Effect> fx;
};
std::mutex g_fxLock;
// Maps effect handles to their owner and effect; g_fxLock guards it.
std::unordered_map<DWORD, FxRef> g_fx;

}  // namespace

void ForgetChannelEffects(DWORD channel)
{
    std::lock_guard<std::mutex> g(g_fxLock);
    // erase returns the next iterator, which keeps the loop valid while removing entries.
    for (auto it = g_fx.begin(); it != g_fx.end();)
        it = it->second.chan == channel ? g_fx.erase(it) : std::next(it);
}

}  // namespace detail

using namespace detail;

namespace {

// Publishes a copy of the channel's chain with `e` added under a new handle; the caller holds the
// channel's control lock.
DWORD AppendToChain(Chan& c, ChainEntry e, int priority)
{
    // Copy on write: the published chain is never edited in place, since an output thread may be
    // running it. A channel with no chain yet starts from an empty one.
    auto next = std::make_unique<Chain>(c.chainOwner ? *c.chainOwner : Chain{});
    e.priority = priority;
    e.handle = NewSubHandle();
    next->entries.push_back(e);
    PublishChain(c, std::move(next));
    return e.handle;
}

}  // namespace

HFX ChannelSetFX(DWORD handle, DWORD type, int priority)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    // FX_DX8_PARAMEQ is the only type accepted, and it is served by a peak EQ.
    if (type != FX_DX8_PARAMEQ)
        return Fail(ERROR_ILLTYPE), 0;
    std::lock_guard<std::mutex> g(c->ctl);
    ChainEntry e;
    e.fx = MakePeakEq();
    const DWORD added = AppendToChain(*c, e, priority);
    // g_fxLock is taken while ctl is held, the same order ChannelRemoveFX uses.
    std::lock_guard<std::mutex> f(g_fxLock);
    g_fx[added] = FxRef{c->handle, e.fx};
    Ok();
    return added;
}

BOOL ChannelRemoveFX(DWORD handle, HFX fx)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    std::lock_guard<std::mutex> g(c->ctl);
    {
        std::lock_guard<std::mutex> f(g_fxLock);
        auto it = g_fx.find(fx);
        // The effect handle must belong to this channel, or removal fails with ERROR_HANDLE.
        if (it == g_fx.end() || it->second.chan != handle)
            return Fail(ERROR_HANDLE);
        g_fx.erase(it);
    }
    if (!c->chainOwner)
        return Fail(ERROR_HANDLE);
    auto next = std::make_unique<Chain>(*c->chainOwner);
    std::erase_if(next->entries, [fx](const ChainEntry& e) { return e.handle == fx; });
    PublishChain(*c, std::move(next));
    return Ok();
}

namespace {

// The effect behind a handle, held beyond the lock so a parameter call never waits on the table.
std::shared_ptr<Effect> FindEffect(HFX handle)
{
    std::lock_guard<std::mutex> f(g_fxLock);
    auto it = g_fx.find(handle);
    return it == g_fx.end() ? nullptr : it->second.fx;
}

}  // namespace

BOOL FXGetParameters(HFX handle, void* params)
{
    std::shared_ptr<Effect> fx = FindEffect(handle);
    if (!fx)
        return Fail(ERROR_HANDLE);
    if (!params)
        return Fail(ERROR_ILLPARAM);
    // A failure from the effect's own Get is reported as ERROR_ILLPARAM.
    return fx->Get(params) ? Ok() : Fail(ERROR_ILLPARAM);
}

BOOL FXSetParameters(HFX handle, const void* params)
{
    std::shared_ptr<Effect> fx = FindEffect(handle);
    if (!fx)
        return Fail(ERROR_HANDLE);
    if (!params)
        return Fail(ERROR_ILLPARAM);
    // A failure from the effect's own Set is reported as ERROR_ILLPARAM.
    return fx->Set(params) ? Ok() : Fail(ERROR_ILLPARAM);
}

// DSP procedures share the chain and its handle space with effects but are not entered in g_fx, so
// the FX parameter calls cannot find them.
HDSP ChannelSetDSP(DWORD handle, DSPPROC proc, void* user, int priority)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    if (!proc)
        return Fail(ERROR_ILLPARAM), 0;
    std::lock_guard<std::mutex> g(c->ctl);
    ChainEntry e;
    e.proc = proc;
    e.user = user;
    const DWORD added = AppendToChain(*c, e, priority);
    Ok();
    return added;
}

BOOL ChannelRemoveDSP(DWORD handle, HDSP dsp)
{
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    std::lock_guard<std::mutex> g(c->ctl);
    if (!c->chainOwner)
        return Fail(ERROR_HANDLE);
    auto next = std::make_unique<Chain>(*c->chainOwner);
    const size_t before = next->entries.size();
    // Only entries with a proc are erased, so an effect handle passed here removes nothing. With
    // no match, nothing is published and the call fails with ERROR_HANDLE.
    std::erase_if(next->entries, [dsp](const ChainEntry& e) { return e.handle == dsp && e.proc; });
    if (next->entries.size() == before)
        return Fail(ERROR_HANDLE);
    PublishChain(*c, std::move(next));
    return Ok();
}

}  // namespace audio
