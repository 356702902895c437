#pragma once
// What the channel files share: the callback source that creation makes and registration numbers,
// and the registry's calls that creation, transport and effects make.
#include "engine/audio/output.h"

#include <vector>

namespace audio::detail {

// A callback stream: the user's procedure is asked for data in the stream's format.
class CallbackSource : public Source {
public:
    int Read(float* dst, int frames) override
    {
        if (done)
            return 0;
        const int bps = isFloat ? 4 : 2;
        raw.resize(size_t(frames) * chans * bps);
        DWORD got = proc(handle, raw.data(), DWORD(raw.size()), user);
        if (got == DWORD(-1))
            return -1;
        if (got & STREAMPROC_END) {
            done = true;
            got &= ~STREAMPROC_END;
        }
        got = std::min<DWORD>(got, DWORD(raw.size()));
        const int n = int(got / (bps * chans));
        if (isFloat)
            std::memcpy(dst, raw.data(), size_t(n) * chans * 4);
        else
            for (int i = 0; i < n * chans; ++i) {
                int16_t v;
                std::memcpy(&v, raw.data() + 2 * i, 2);
                dst[i] = float(v) / 32768.0f;
            }
        if (n == 0)
            return done ? 0 : kWouldBlock;
        return n;
    }
    STREAMPROC proc = nullptr;
    void* user = nullptr;
    DWORD handle = 0;
    bool isFloat = false;
    bool done = false;
    std::vector<char> raw;
};

// Opens the channel's output on the library's device; under the channel's ctl.
bool OpenOutput(Chan& c);
// After a seek landed: once the worker is ahead, so that the output finds sound when it refills, what
// it held from before is dropped. With wait, a moment is given for that; without, false while the
// worker is not ahead yet. Under the channel's ctl.
bool LandSeek(Chan& c, bool wait);
// A new channel around a source: registered, given its output unless it is a decode channel.
DWORD Finish(std::unique_ptr<Source> src, DWORD flags, Kind kind, const std::string& name);
// False, with the error set, before the library is initialised.
bool NeedInit();
// Stops and unregisters a channel (its output, worker and effect handles go with it).
void DestroyChannel(ChanPtr c);
// Publishes a new chain and frees the old one once no output thread can be inside it.
void PublishChain(Chan& c, std::unique_ptr<Chain> next);
// Forgets the effect handles of a channel being destroyed (channel_effects.cpp).
void ForgetChannelEffects(DWORD channel);

}  // namespace audio::detail
