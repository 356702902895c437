#pragma once
// Float samples as signed 16-bit ones, the one converter of the outputs that hand a device 16-bit
// samples (ALSA's S16, PulseAudio's s16 sinks): limited to -1..1, times 32767, rounded to nearest
// (ties to even), no dither. A NaN becomes silence.
#include <cstddef>
#include <cstdint>

namespace audio::detail {

// Full scale: a 16-bit sample s is the float s / kS16Scale.
constexpr float kS16Scale = 32767.0f;

// Converts samples floats from in to out. out may be in itself (converted in place).
void FloatToS16(const float* in, std::int16_t* out, std::size_t samples);

}  // namespace audio::detail
