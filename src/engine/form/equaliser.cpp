// The equaliser: one peaking effect per band on the source channel, and its page in the options dialog.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "presentation/label_buttons.h"
#include "settings/form/options_form.h"

#include <cmath>

using engine::kEqBandCount;

namespace {

// f(band) for each band a gain change names: the one band, or every band for -1.
template <typename F>
void ForChangedBands(int band, F f)
{
    // A band of 0 or more calls f for that band only; any negative band calls it for every band, 0
    // to kEqBandCount - 1.
    if (band >= 0)
        return f(band);
    for (int b = 0; b < kEqBandCount; ++b)
        f(b);
}

}  // namespace

void TMainForm::InitEqualiserBands()
{
    Step("InitEqualiserBands");
    ResetEqualiserBands();
}

// An out-of-range band returns false before anything changes. Otherwise the model's gain is set
// first. The result is true only when the equaliser is on, the band has an effect handle, the
// effect's parameters can be read, and the effect's gain already counts as unchanged against the
// model's new gain.
bool TMainForm::SetEqBandGain(int band, float gain)
{
    if (band < 0 || band >= kEqBandCount)
        return false;
    Equaliser.SetGain(band, gain, false);
    const std::uint32_t fx = EqFxHandles[size_t(band)];
    audio::PeakEqParams p;
    return Equaliser.On() && fx && audio::FXGetParameters(fx, &p)
        && engine::EqGainUnchanged(p.fGain, Equaliser.Gain(band));
}

void TMainForm::ApplyEqBand(int band)
{
    // The band indexes EqFxHandles without a check, so it must lie between 0 and kEqBandCount - 1,
    // as ForChangedBands supplies. Nothing is written while the equaliser is off, when the band
    // has no effect, or when its parameters cannot be read.
    const std::uint32_t fx = EqFxHandles[size_t(band)];
    audio::PeakEqParams p;
    if (!Equaliser.On() || !fx || !audio::FXGetParameters(fx, &p))
        return;
    if (engine::EqGainUnchanged(p.fGain, Equaliser.Gain(band)))
        return;
    // The whole parameter set for the band is rewritten, not only the gain.
    p = EqBandParams(band);
    audio::FXSetParameters(fx, &p);
}

void TMainForm::EqualiserChanged(engine::EqChange what, int band)
{
    switch (what) {
    case engine::EqChange::Switch:
        presentation::SwapStateText(r2_eq);
        pmEQ.setChecked(Equaliser.On());
        // ApplyEqualizer adds or removes the band effects to match the new switch state.
        ApplyEqualizer();
        break;
    case engine::EqChange::Gain: ForChangedBands(band, [this](int b) { ApplyEqBand(b); }); break;
    // Preset changes need no engine work here; new gains arrive as Gain changes.
    case engine::EqChange::Preset:
    case engine::EqChange::Presets: break;
    }
}

void TMainForm::ApplyEqualizer()
{
    const bool on = Equaliser.On();
    // Only bands below both EqCount and kEqBandCount are touched. When switching off, a handle is
    // cleared only if its removal succeeded, so a failed removal keeps the handle for the next
    // try.
    for (int i = 0; i < EqCount && i < kEqBandCount; ++i) {
        std::uint32_t& fx = EqFxHandles[size_t(i)];
        if (!on) {
            if (fx && audio::ChannelRemoveFX(SourceStream, fx))
                fx = 0;
            continue;
        }
        // A missing effect is created; then every handle that exists, including a just-created
        // one, gets the band's parameters.
        if (!fx)
            fx = audio::ChannelSetFX(SourceStream, audio::FX_DX8_PARAMEQ, i + 1);
        if (fx) {
            const audio::PeakEqParams p = EqBandParams(i);
            audio::FXSetParameters(fx, &p);
        }
    }
}

// --- the page ---

namespace {

// PresetItems takes every popup item before these three, so new user items must be inserted ahead
// of pmSplit.
constexpr int kFixedPresetItems = 3;  // pmSplit, pmEQSave, pmEQDel end the preset menu

void markChanged(TForm1& d)
{
    // Edits count as changed settings only while the options dialog is active.
    if (d.OptionsActive)
        d.SettingsEdited();
}

void ShowNameEditor(TForm1& d, bool shown)
{
    d.EditEQ.setVisible(shown);
    d.btnEQOk.setVisible(shown);
    d.btnEQCancel.setVisible(shown);
}

// The page shows a change of its model.
void ShowEqualiser(TForm1& d, engine::EqChange what, int band)
{
    // This is only reached through the listener or BindEqualiser, both after a non-null model is
    // set.
    const engine::EqualiserModel& model = *d.Equaliser;
    switch (what) {
    case engine::EqChange::Switch: d.cbEQ.setChecked(model.On()); break;
    case engine::EqChange::Gain:
        ForChangedBands(band, [&](int b) {
            // The gain is rounded to the nearest integer before it becomes a slider position; the
            // sliders are numbered from 1, hence b + 1.
            d.EqSlider(b + 1)->setPosition(engine::EqSliderPosition(int(std::nearbyint(model.Gain(b)))));
        });
        break;
    case engine::EqChange::Preset: d.ShowChosenPreset(); break;
    case engine::EqChange::Presets: d.ShowPresets(); break;
    }
}

}  // namespace

void TForm1::BindEqualiser(engine::EqualiserModel* model)
{
    // The old model's listener is removed before switching, so it no longer updates this page; a
    // null model leaves the page unbound.
    if (Equaliser)
        Equaliser->RemoveListener(equaliserListener_);
    Equaliser = model;
    if (!model)
        return;
    // the page shows the model; the widgets' handlers set it
    equaliserListener_
        = model->AddListener([this](engine::EqChange what, int band) { ShowEqualiser(*this, what, band); });
    // Replaying every change with band -1 shows the whole state. Presets comes before Preset so
    // the menu items exist before one is checked.
    for (const engine::EqChange what :
         {engine::EqChange::Switch, engine::EqChange::Gain, engine::EqChange::Presets, engine::EqChange::Preset})
        ShowEqualiser(*this, what, -1);
}

void TForm1::BindEqualiserPage()
{
    lbHz.Caption = QStringLiteral("80     170    310   600     1K     3K      6K    10K    12K    14K");
    // Each slider's handler finds its band again in Slider1Change.
    for (int band = 1; band <= kEqBandCount; ++band)
        EqSlider(band)->OnChange = [this](TrackBar* s) { Slider1Change(s); };
    cbEQ.OnClick = [this](CheckBox* b) { cbEQClick(b); };
    btnEQReset.OnClick = [this](Button*) { btnEQResetClick(); };
    btnEQPreset.OnClick = [this](Button*) { btnEQPresetClick(); };
    btnEQOk.OnClick = [this](Button*) { btnEQOkClick(); };
    btnEQCancel.OnClick = [this](Button*) { btnEQCancelClick(); };
    EditEQ.OnChange = [this](Edit*) { EditEQChange(); };
    pmEQSave.OnClick = [this](MenuItem*) { pmEQSaveClick(); };
    pmEQDel.OnClick = [this](MenuItem*) { pmEQDelClick(); };
    // the page's rectangles, inside pnEQ; the name editor's row lies below the band captions
    btnEQReset.setBounds(160, 0, 70, 22);
    btnEQPreset.setBounds(236, 0, 70, 22);
    lbHz.setBounds(0, 182, 306, 16);
    btnEQOk.setBounds(160, 206, 70, 24);
    btnEQCancel.setBounds(236, 206, 70, 24);
    pnEQ.setBounds(8, 8, 306, lbHz.Top() + lbHz.Height());
    ShowNameEditor(*this, false);
}

std::array<MenuItem*, engine::kBuiltInEqPresets> TForm1::BuiltInPresetItems()
{
    // The order of these items is the order of the built-in presets' indices.
    return {&EQ_Classic, &EQ_Loudness, &EQ_Pop, &EQ_Rock};
}

std::vector<MenuItem*> TForm1::PresetItems() const
{
    std::vector<MenuItem*> items;
    // With fewer than kFixedPresetItems items, the loop does not run and the list is empty.
    for (int i = 0; i < PopupMenu2.Count() - kFixedPresetItems; ++i)
        items.push_back(PopupMenu2.Item(i));
    return items;
}

MenuItem* TForm1::CheckedPresetItem() const
{
    const std::vector<MenuItem*> items = PresetItems();
    const int chosen = Equaliser ? Equaliser->Preset() : -1;
    // With no model, or a preset index outside the items, the result is nullptr, so no item gets
    // checked.
    return chosen >= 0 && chosen < int(items.size()) ? items[size_t(chosen)] : nullptr;
}

int TForm1::PresetIndex(const MenuItem* item) const
{
    const std::vector<MenuItem*> items = PresetItems();
    const auto at = std::find(items.begin(), items.end(), item);
    // Returns -1 for any item not among the preset items, such as the three fixed ones.
    return at == items.end() ? -1 : int(at - items.begin());
}

void TForm1::ShowChosenPreset()
{
    const MenuItem* chosen = CheckedPresetItem();
    for (MenuItem* i : PresetItems())
        i->setChecked(i == chosen);
}

void TForm1::ShowPresets()
{
    if (!Equaliser)
        return;
    const std::vector<engine::EqPreset>& presets = Equaliser->Presets();
    std::vector<MenuItem*> items = PresetItems();
    // the built-in items are the designer's; the user's are made and dropped at the end to match
    while (items.size() > presets.size()) {
        PopupMenu2.Remove(items.back());
        items.pop_back();
    }
    while (items.size() < presets.size()) {
        auto made = std::make_unique<MenuItem>(
            QStringLiteral("EQ_User%1").arg(int(items.size()) - engine::kBuiltInEqPresets + 1));
        made->OnClick = [this](MenuItem* sender) { EQ_ClassicClick(sender); };
        items.push_back(PopupMenu2.Insert(PopupMenu2.IndexOf(&pmSplit), std::move(made)));
    }
    // Captions and visibility come from the presets by position, which is why the counts were
    // matched first.
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->setCaption(presets[i].name);
        items[i]->setVisible(!presets[i].hidden);
    }
    ShowChosenPreset();
}

void TForm1::Slider1Change(TrackBar* sender)
{
    // The hint shows the integer gain in the slider's units. The model is only told when a model
    // is bound and the slider maps to a band from 1 to kEqBandCount.
    const int gain = engine::EqGainOfSlider(sender->position());
    if (ShowHintAtCursor)
        ShowHintAtCursor(QString::number(gain));
    const int band = SliderBand(*sender);
    if (Equaliser && band >= 1 && band <= kEqBandCount)
        Equaliser->SetGain(band - 1, float(gain), sender->userMoving());
    markChanged(*this);
}

void TForm1::cbEQClick(CheckBox*)
{
    if (!Equaliser)
        return;
    // The model takes the box's state; the page's switch display comes back through the listener.
    Equaliser->SetOn(cbEQ.checked());
    markChanged(*this);
}

void TForm1::btnEQResetClick()
{
    if (Equaliser)
        Equaliser->Reset();
    // Unlike markChanged, this is gated on MainForm rather than on OptionsActive.
    if (MainForm)
        SettingsEdited();
}

void TForm1::btnEQPresetClick()
{
    if (PopupPresetMenu)
        PopupPresetMenu();
}

void TForm1::pmEQSaveClick()
{
    const int chosen = Equaliser ? Equaliser->Preset() : -1;
    // The editor starts with the chosen preset's name, and OK is enabled only when such a name
    // exists. The panel then grows to the bottom of btnEQOk (206 + 24 = 230), and the client
    // height becomes 2 × 8 + 230 = 246.
    const bool named = chosen >= 0 && chosen < int(Equaliser->Presets().size());
    EditEQ.setText(named ? Equaliser->Presets()[size_t(chosen)].name : QString());
    btnEQOk.setEnabled(named);
    ShowNameEditor(*this, true);
    if (FocusControl)
        FocusControl(EditEQ);
    pnEQ.setBounds(pnEQ.Left(), pnEQ.Top(), pnEQ.Width(), btnEQOk.Top() + btnEQOk.Height());
    SetClientSize(ClientWidth, 2 * pnEQ.Top() + pnEQ.Height());
}

void TForm1::EditEQChange()
{
    // OK is enabled only when the name, once passed through PresetName, is not empty.
    btnEQOk.setEnabled(!engine::EqualiserModel::PresetName(EditEQ.text()).isEmpty());
}

void TForm1::btnEQOkClick()
{
    // A failed save leaves the editor open; a successful save closes it through the cancel path.
    if (!Equaliser || !Equaliser->SavePreset(EditEQ.text()))
        return;
    btnEQCancelClick();
    if (MainForm)
        SettingsEdited();
}

void TForm1::btnEQCancelClick()
{
    ShowNameEditor(*this, false);
    // The panel shrinks back to 198, so the client height becomes 2 × 8 + 198 = 214.
    pnEQ.setBounds(pnEQ.Left(), pnEQ.Top(), pnEQ.Width(), lbHz.Top() + lbHz.Height());
    SetClientSize(ClientWidth, 2 * pnEQ.Top() + pnEQ.Height());
}

void TForm1::pmEQDelClick()
{
    if (Equaliser)
        Equaliser->DeleteChosenPreset();
    // The reset that follows also marks the settings edited.
    btnEQResetClick();
}
