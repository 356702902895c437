#pragma once
// The equaliser as the user sets it: on or off, the ten gains and the preset they came from. The
// options page shows it and sets it; the window applies every change to the playing channel's
// effects. Each gain is held here and nowhere else.
#include "engine/equaliser.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace engine {

enum class EqChange {
    Switch,  // on or off
    Gain,    // a band's gain; band -1: every band's
    Preset,  // the chosen preset
};

class EqualiserModel {
public:
    bool On() const { return on_; }
    void SetOn(bool on);

    // dB, -15..15; 0 for a band that is not there.
    float Gain(int band) const;
    // A band's gain, limited to -15..15 dB. A move by the user leaves the chosen preset.
    void SetGain(int band, float gain, bool byUser);
    // A preset's gains from the first band on (bands it lacks keep theirs); it becomes the choice.
    void ApplyPreset(int preset, const std::vector<int>& gains);
    // Flat, no preset chosen.
    void Reset();
    // The gains in whole dB, "g1,...,g10", as presets and the settings file keep them.
    QString GainsText() const;

    // The chosen preset's index in the preset list; -1 for gains of the user's own.
    int Preset() const { return preset_; }
    void SetPreset(int preset);
    // The name a preset is saved under: the typed text without its surrounding blanks. An empty
    // result is no name, and no preset is saved or read under it.
    static QString PresetName(const QString& typed);

    // Every change, once, after it is made; returns an id for RemoveListener.
    using Listener = std::function<void(EqChange what, int band)>;
    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    void Notify(EqChange what, int band);
    bool on_ = false;
    std::array<float, kEqBandCount> gains_{};
    int preset_ = -1;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

}  // namespace engine
