#include "engine/equaliser_model.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace engine {

void EqualiserModel::SetOn(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    Notify(EqChange::Switch, -1);
}

float EqualiserModel::Gain(int band) const
{
    return band >= 0 && band < kEqBandCount ? gains_[size_t(band)] : 0.0f;
}

void EqualiserModel::SetGain(int band, float gain, bool byUser)
{
    if (band < 0 || band >= kEqBandCount)
        return;
    if (byUser)
        SetPreset(-1);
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
    for (size_t b = 0; b < gains.size() && b < gains_.size(); ++b) {
        const float g = ClampEqGain(float(gains[b]));
        changed = changed || !EqGainUnchanged(gains_[b], g);
        gains_[b] = g;
    }
    if (changed)
        Notify(EqChange::Gain, -1);
}

void EqualiserModel::Reset()
{
    SetPreset(-1);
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

int EqualiserModel::AddListener(Listener listener)
{
    listeners_.emplace_back(nextId_, std::move(listener));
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
    for (const auto& [id, listener] : listeners)
        listener(what, band);
}

}  // namespace engine
