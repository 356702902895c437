#pragma once
// Float samples as signed 16-bit ones, the one converter of every 16-bit sample the player hands
// on (ALSA's S16, PulseAudio's s16 sinks, the record of what is heard, 16-bit data reads, the
// visualisation feed): times 32768, the decoders' own scale, so that a 16-bit file comes out bit
// for bit; limited to -32768..32767 (+1.0 clips to 32767), rounded to nearest (ties to even), no
// dither. A NaN becomes silence.
#include <cstddef>
#include <cstdint>

namespace audio {

// Full scale: a 16-bit sample s is the float s / kS16Scale.
constexpr float kS16Scale = 32768.0f;

// Converts samples floats from in to out. out may be in itself (converted in place).
void FloatToS16(const float* in, std::int16_t* out, std::size_t samples);

}  // namespace audio
