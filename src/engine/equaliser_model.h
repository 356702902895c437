#pragma once
// The equaliser as the user sets it: on or off, the ten gains, the presets and the one they came
// from. The options page shows it and sets it; the window applies every change to the playing
// channel's effects; the settings file loads and saves it. Each gain and preset is held here and
// nowhere else.
#include "engine/equaliser.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace engine {

enum class EqChange {
    Switch,   // on or off
    Gain,     // a band's gain; band -1: every band's
    Preset,   // the chosen preset
    Presets,  // the list: a preset added, removed, hidden or renamed
};

// A named set of gains. The built-in presets come first, in their fixed order; a deleted one is
// hidden, not removed, so the places after it keep their meaning in the settings file.
struct EqPreset {
    QString name;
    QString gains;  // "g1,...,g10" in whole dB, kept as it was saved or stored
    bool builtIn = false;
    bool changed = false;  // a built-in the user renamed or gave other gains: its name is no longer the language's
    bool hidden = false;   // a deleted built-in
    int storedNumber = 0;  // a user's preset read from the settings file: the number of its key; 0 otherwise
};

class EqualiserModel {
public:
    // Flat and off, the built-in presets named in English.
    EqualiserModel();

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

    // Every preset, the built-in ones first; an index into it is a preset's index everywhere.
    const std::vector<EqPreset>& Presets() const { return presets_; }
    // A preset picked: its gains are applied and it becomes the choice.
    void ChoosePreset(int preset);
    // Saves under a typed name. With a preset chosen, it is only renamed; without, the gains go to a
    // visible preset of that name (case and accelerator marks ignored) or to a new one, which
    // becomes the choice. False, and nothing saved, when the typed text is no name.
    bool SavePreset(const QString& typed);
    // The chosen preset is deleted (a built-in hidden) and none is chosen.
    void DeleteChosenPreset();
    // A built-in preset's name in the interface's language; one the user renamed keeps its own.
    void SetBuiltInName(int preset, const QString& name);

    // The settings file's forms of the list: a built-in shown or hidden, a built-in the user
    // changed, a user's preset read from key number `number` (false when it is no preset: no name
    // or no gains), and the preset a stored choice (counted from 1) names: a built-in by its
    // place, a user's by its key, so a preset that was not read leaves no other in its place.
    void SetBuiltInShown(int preset, bool shown);
    void ChangeBuiltIn(int preset, const QString& name, const QString& gains);
    bool AddStoredPreset(const QString& name, const QString& gains, int number);
    int StoredPreset(int chosen) const;

    // Every change, once, after it is made; returns an id for RemoveListener.
    using Listener = std::function<void(EqChange what, int band)>;
    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    void Notify(EqChange what, int band);
    bool ValidPreset(int preset) const { return preset >= 0 && preset < int(presets_.size()); }
    bool on_ = false;
    std::array<float, kEqBandCount> gains_{};
    int preset_ = -1;
    std::vector<EqPreset> presets_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

}  // namespace engine
