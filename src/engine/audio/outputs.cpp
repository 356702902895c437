// The outputs the library has: one row per driver (output.h). The library's own devices (no
// sound, then the PulseAudio sinks), the JACK and ALSA roles and the device lists all come from here;
// a new output is one out_*.cpp file and one row.
#include "engine/audio/output.h"

#include <cstring>

namespace audio::detail {

const std::vector<const OutputDriver*>& OutputDrivers()
{
    static const std::vector<const OutputDriver*> table{&kNullOutput, &kPulseOutput, &kJackOutput, &kAlsaOutput};
    return table;
}

const OutputDriver* FindOutput(const char* name)
{
    for (const OutputDriver* d : OutputDrivers())
        if (std::strcmp(d->name, name) == 0)
            return d;
    return nullptr;
}

}  // namespace audio::detail
