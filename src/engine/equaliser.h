#pragma once
// The ten-band equaliser's fixed data and the arithmetic its window glue shares.
#include <QString>

#include <array>
#include <vector>

namespace engine {

// A band: its centre in Hz and its bandwidth in semitones.
struct EqBand {
    float centre = 0, bandwidth = 0;
};
inline constexpr int kEqBandCount = 10;
inline constexpr float kEqMaxGain = 15.0f;
// A slider's value is its gain in dB plus this; its range is 0..kEqSliderMax.
inline constexpr int kEqSliderOffset = 15;
inline constexpr int kEqSliderMax = 2 * kEqSliderOffset;
inline constexpr int EqSliderPosition(int gain) { return gain + kEqSliderOffset; }
inline constexpr int EqGainOfSlider(int position) { return position - kEqSliderOffset; }

// The presets the player comes with, in menu order: their menu items, whose rows in the language
// table give their names, and their gains ("g1,...,g10" in dB).
inline constexpr int kBuiltInEqPresets = 4;
inline constexpr std::array<const char*, kBuiltInEqPresets> kBuiltInEqPresetItems{"EQ_Classic", "EQ_Loudness", "EQ_Pop",
                                                                                  "EQ_Rock"};
inline constexpr std::array<const char*, kBuiltInEqPresets> kBuiltInEqPresetGains{
    "3,-1,-4,-1,1,3,4,5,6,6",
    "6,3,1,0,0,0,2,4,6,7",
    "0,2,3,2,1,0,0,0,0,0",
    "4,2,0,-2,-1,1,3,4,5,5",
};
// Gains this close are the same setting: the effect is not touched again.
inline constexpr float kEqGainTolerance = 0.001f;

// The bands as the player starts with them.
const std::array<EqBand, kEqBandCount>& DesignEqBands();
// A requested gain limited to -15..+15 dB.
float ClampEqGain(float gain);
bool EqGainUnchanged(float current, float stored);
// A preset's gains text ("g1,...,g10") as numbers; a part that is no number counts as 0.
std::vector<int> ParseEqGains(const QString& text);
// A menu caption compared without its accelerator marks ("&&" is a literal "&").
QString WithoutAccelerators(const QString& caption);

}  // namespace engine
