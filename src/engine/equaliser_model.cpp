/*
 * Keeps the equaliser's switch, ten gains, chosen preset and preset list, and reports every actual
 * change to listeners through Notify. Setters compare before storing, so a call that changes
 * nothing sends nothing. The list grows only at its end and loses entries only when a user's
 * preset is deleted. A deleted built-in is hidden in place instead, so indices of later presets
 * stay valid.
 */
#include "engine/equaliser_model.h"

#include "lang/language_table.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace engine {

EqualiserModel::EqualiserModel()
{
    for (int i = 0; i < kBuiltInEqPresets; ++i) {
        EqPreset p;
        // Built-in names start in English; SetBuiltInName later replaces them with the interface
        // language's names.
        p.name = lang::TableText(lang::TextWindow::Options, QString::fromLatin1(kBuiltInEqPresetItems[size_t(i)]),
                                 lang::TextProperty::Caption, platform::UiLanguage::English);
        p.gains = QString::fromLatin1(kBuiltInEqPresetGains[size_t(i)]);
        p.builtIn = true;
        presets_.push_back(std::move(p));
    }
}

void EqualiserModel::SetOn(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    Notify(EqChange::Switch, -1);
}

float EqualiserModel::Gain(int band) const
{
    // An out-of-range band reads as 0 rather than indexing past the array.
    return band >= 0 && band < kEqBandCount ? gains_[size_t(band)] : 0.0f;
}

void EqualiserModel::SetGain(int band, float gain, bool byUser)
{
    if (band < 0 || band >= kEqBandCount)
        return;
    // The preset is dropped before the equality check, so a user's move that leaves the gain
    // unchanged still clears the choice.
    if (byUser)
        SetPreset(-1);
    // 20 dB becomes 15 before it is compared with the stored gain.
    const float clamped = ClampEqGain(gain);
    if (EqGainUnchanged(gains_[size_t(band)], clamped))
        return;
    gains_[size_t(band)] = clamped;
    Notify(EqChange::Gain, band);
}

void EqualiserModel::ApplyPreset(int preset, const std::vector<int>& gains)
{
    SetPreset(preset);
    bool changed = false;
    // A shorter list leaves the later bands alone, and extra entries are ignored: 3 gains change
    // only bands 0 to 2.
    for (size_t b = 0; b < gains.size() && b < gains_.size(); ++b) {
        const float g = ClampEqGain(float(gains[b]));
        // Only whether anything changed is recorded, so a single band -1 notice follows the loop
        // instead of one per band.
        changed = changed || !EqGainUnchanged(gains_[b], g);
        gains_[b] = g;
    }
    if (changed)
        Notify(EqChange::Gain, -1);
}

void EqualiserModel::Reset()
{
    SetPreset(-1);
    // Checked before fill, so resetting an already flat equaliser sends no Gain notice.
    const bool flat = std::all_of(gains_.begin(), gains_.end(), [](float g) { return g == 0.0f; });
    gains_.fill(0.0f);
    if (!flat)
        Notify(EqChange::Gain, -1);
}

QString EqualiserModel::GainsText() const
{
    QStringList parts;
    for (float g : gains_)
        parts << QString::number(int(std::nearbyint(g)));
    return parts.join(u',');
}

void EqualiserModel::SetPreset(int preset)
{
    // Every negative index becomes -1, so -5 and -1 are the same "no preset".
    preset = std::max(preset, -1);
    if (preset == preset_)
        return;
    preset_ = preset;
    Notify(EqChange::Preset, -1);
}

QString EqualiserModel::PresetName(const QString& typed)
{
    return typed.trimmed();
}

void EqualiserModel::ChoosePreset(int preset)
{
    if (ValidPreset(preset))
        ApplyPreset(preset, ParseEqGains(presets_[size_t(preset)].gains));
}

bool EqualiserModel::SavePreset(const QString& typed)
{
    const QString name = PresetName(typed);
    if (name.isEmpty())
        return false;
    // With a preset chosen, only its name changes; its stored gains stay as they were.
    if (ValidPreset(preset_)) {
        EqPreset& chosen = presets_[size_t(preset_)];
        chosen.name = name;
        // Renaming a built-in marks it changed, so SetBuiltInName no longer overwrites the user's
        // name.
        chosen.changed = chosen.builtIn;
        Notify(EqChange::Presets, -1);
        return true;
    }
    const QString wanted = WithoutAccelerators(name);
    const auto same = std::find_if(presets_.begin(), presets_.end(), [&](const EqPreset& p) {
        return WithoutAccelerators(p.name).compare(wanted, Qt::CaseInsensitive) == 0;
    });
    // a hidden preset of that name is a deleted one: the gains make a new preset instead
    EqPreset* target = same != presets_.end() && !same->hidden ? &*same : nullptr;
    if (!target) {
        EqPreset made;
        made.name = name;
        // emplace_back may reallocate, so target is taken from its result and not from the earlier
        // iterator.
        target = &presets_.emplace_back(std::move(made));
    }
    target->gains = GainsText();
    target->changed = target->builtIn;
    // The index is computed after any reallocation, by pointer difference from the current data.
    const int index = int(target - presets_.data());
    Notify(EqChange::Presets, -1);
    // Presets is sent before Preset, so listeners already have the new entry when the choice
    // points to it.
    SetPreset(index);
    return true;
}

void EqualiserModel::DeleteChosenPreset()
{
    if (!ValidPreset(preset_))
        return;
    EqPreset& chosen = presets_[size_t(preset_)];
    if (chosen.builtIn)
        chosen.hidden = true;
    else
        presets_.erase(presets_.begin() + preset_);
    preset_ = -1;
    Notify(EqChange::Presets, -1);
    Notify(EqChange::Preset, -1);
}

void EqualiserModel::SetBuiltInName(int preset, const QString& name)
{
    // A built-in the user changed keeps its own name.
    if (!ValidPreset(preset) || !presets_[size_t(preset)].builtIn || presets_[size_t(preset)].changed)
        return;
    if (presets_[size_t(preset)].name == name)
        return;
    presets_[size_t(preset)].name = name;
    Notify(EqChange::Presets, -1);
}

void EqualiserModel::SetBuiltInShown(int preset, bool shown)
{
    if (!ValidPreset(preset) || !presets_[size_t(preset)].builtIn || presets_[size_t(preset)].hidden == !shown)
        return;
    presets_[size_t(preset)].hidden = !shown;
    Notify(EqChange::Presets, -1);
}

void EqualiserModel::ChangeBuiltIn(int preset, const QString& name, const QString& gains)
{
    if (!ValidPreset(preset) || !presets_[size_t(preset)].builtIn)
        return;
    EqPreset& p = presets_[size_t(preset)];
    p.name = name;
    p.gains = gains;
    p.changed = true;
    Notify(EqChange::Presets, -1);
}

bool EqualiserModel::AddStoredPreset(const QString& name, const QString& gains, int number)
{
    // without a name or without gains ("eq_save1=:::") it is no preset: nothing to see or to apply
    EqPreset p;
    p.name = PresetName(name);
    if (p.name.isEmpty() || gains.trimmed().isEmpty())
        return false;
    p.gains = gains;
    p.storedNumber = number;
    presets_.push_back(std::move(p));
    Notify(EqChange::Presets, -1);
    return true;
}

int EqualiserModel::StoredPreset(int chosen) const
{
    // 1 to 4 name built-ins by place, so chosen 2 gives index 1. Larger values name a user's key:
    // chosen 6 looks for storedNumber 2 and gives -1 if no such preset was read.
    if (chosen >= 1 && chosen <= kBuiltInEqPresets)
        return chosen - 1;
    const int number = chosen - kBuiltInEqPresets;
    for (size_t i = kBuiltInEqPresets; i < presets_.size(); ++i)
        if (number >= 1 && presets_[i].storedNumber == number)
            return int(i);
    return -1;
}

int EqualiserModel::AddListener(Listener listener)
{
    listeners_.emplace_back(nextId_, std::move(listener));
    // Ids start at 1 and only increase, so a removed id is never handed out again.
    return nextId_++;
}

void EqualiserModel::RemoveListener(int id)
{
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void EqualiserModel::Notify(EqChange what, int band)
{
    // a listener may add or remove listeners (a view bound as the change shows)
    const auto listeners = listeners_;
    // Because of the copy, a listener removed during this call is still called this time.
    for (const auto& [id, listener] : listeners)
        listener(what, band);
}

}  // namespace engine
