#pragma once
// The ten-band equaliser's fixed data and the arithmetic its window glue shares.
#include <QString>

#include <array>

namespace engine {

// A band: its centre in Hz and its bandwidth in semitones.
struct EqBand {
    float centre = 0, bandwidth = 0;
};
inline constexpr int kEqBandCount = 10;
inline constexpr float kEqMaxGain = 15.0f;
// A slider's value is its gain in dB plus this.
inline constexpr int kEqSliderOffset = 15;
// Gains this close are the same setting: the effect is not touched again.
inline constexpr float kEqGainTolerance = 0.001f;

// The bands as the player starts with them.
const std::array<EqBand, kEqBandCount>& DesignEqBands();
// A requested gain limited to -15..+15 dB.
float ClampEqGain(float gain);
bool EqGainUnchanged(float current, float stored);
// A menu caption compared without its accelerator marks ("&&" is a literal "&").
QString WithoutAccelerators(const QString& caption);

}  // namespace engine
