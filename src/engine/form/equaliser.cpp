// The equaliser: one peaking effect per band on the source channel, and its page in the options dialog.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "presentation/label_buttons.h"
#include "settings/form/options_form.h"

using engine::kEqBandCount;

void TMainForm::InitEqualiserBands()
{
    Step("InitEqualiserBands");
    ResetEqualiserBands();
}

bool TMainForm::SetEqBandGain(int band, float gain)
{
    if (!StoreEqGain(band, gain))
        return false;
    const std::uint32_t fx = EqFxHandles[size_t(band)];
    audio::PeakEqParams p;
    if (!Form1 || !Form1->cbEQ.checked() || !fx || !audio::FXGetParameters(fx, &p))
        return false;
    if (engine::EqGainUnchanged(p.fGain, EqGains[size_t(band)]))
        return true;
    p = EqBandParams(band);
    return audio::FXSetParameters(fx, &p);
}

void TMainForm::ApplyEqualizer()
{
    const bool on = Form1 && Form1->cbEQ.checked();
    for (int i = 0; i < EqCount && i < kEqBandCount; ++i) {
        std::uint32_t& fx = EqFxHandles[size_t(i)];
        if (!on) {
            if (fx && audio::ChannelRemoveFX(SourceStream, fx))
                fx = 0;
            continue;
        }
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

constexpr int kFixedPresetItems = 3;  // pmSplit, pmEQSave, pmEQDel end the preset menu

void markChanged(const TForm1& d)
{
    if (d.OptionsActive && MainForm)
        MainForm->SettingsChanged = true;
}

void ShowNameEditor(TForm1& d, bool shown)
{
    d.EditEQ.setVisible(shown);
    d.btnEQOk.setVisible(shown);
    d.btnEQCancel.setVisible(shown);
}

}  // namespace

void TForm1::BindEqualiserPage()
{
    lbHz.Caption = QStringLiteral("80     170    310   600     1K     3K      6K    10K    12K    14K");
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
    return {&EQ_Classic, &EQ_Loudness, &EQ_Pop, &EQ_Rock};
}

std::vector<MenuItem*> TForm1::PresetItems() const
{
    std::vector<MenuItem*> items;
    for (int i = 0; i < PopupMenu2.Count() - kFixedPresetItems; ++i)
        items.push_back(PopupMenu2.Item(i));
    return items;
}

MenuItem* TForm1::CheckedPresetItem() const
{
    for (MenuItem* item : PresetItems())
        if (item->checked())
            return item;
    return nullptr;
}

bool TForm1::IsBuiltInPreset(const MenuItem* item) const
{
    const auto builtIn = const_cast<TForm1*>(this)->BuiltInPresetItems();
    return std::find(builtIn.begin(), builtIn.end(), item) != builtIn.end();
}

void TForm1::CheckPresetItem(const MenuItem* item)
{
    for (MenuItem* i : PresetItems())
        i->setChecked(i == item);
}

QString TForm1::SliderGains()
{
    QStringList gains;
    for (int band = 1; band <= kEqBandCount; ++band)
        gains << QString::number(engine::EqGainOfSlider(EqSlider(band)->position()));
    return gains.join(u',');
}

void TForm1::SetSliderGains(const std::vector<int>& gains)
{
    for (size_t b = 0; b < gains.size() && b < size_t(kEqBandCount); ++b) {
        TrackBar* s = EqSlider(int(b) + 1);
        s->setPosition(engine::EqSliderPosition(gains[b]));
        s->Hint = QString::number(engine::EqGainOfSlider(s->position()));
    }
}

void TForm1::Slider1Change(TrackBar* sender)
{
    const int gain = engine::EqGainOfSlider(sender->position());
    sender->Hint = QString::number(gain);
    if (ShowHintAtCursor)
        ShowHintAtCursor(sender->Hint);
    if (sender->userMoving())
        CheckPresetItem(nullptr);
    const int band = SliderBand(*sender);
    if (MainForm && band >= 1 && band <= kEqBandCount) {
        MainForm->EqSliderGains[size_t(band - 1)] = float(gain);
        MainForm->SetEqBandGain(band - 1, float(gain));
    }
    markChanged(*this);
}

void TForm1::cbEQClick(CheckBox*)
{
    if (!MainForm)
        return;
    presentation::SwapStateText(MainForm->r2_eq);
    MainForm->pmEQ.setChecked(cbEQ.checked());
    MainForm->ApplyEqualizer();
    markChanged(*this);
}

void TForm1::btnEQResetClick()
{
    for (int band = 1; band <= kEqBandCount; ++band)
        EqSlider(band)->setPosition(engine::EqSliderPosition(0));
    CheckPresetItem(nullptr);
    if (MainForm)
        MainForm->SettingsChanged = true;
}

void TForm1::btnEQPresetClick()
{
    if (PopupPresetMenu)
        PopupPresetMenu();
}

void TForm1::pmEQSaveClick()
{
    const MenuItem* checked = CheckedPresetItem();
    EditEQ.setText(checked ? checked->Caption : QString());
    btnEQOk.setEnabled(checked != nullptr);
    ShowNameEditor(*this, true);
    if (FocusControl)
        FocusControl(EditEQ);
    pnEQ.setBounds(pnEQ.Left(), pnEQ.Top(), pnEQ.Width(), btnEQOk.Top() + btnEQOk.Height());
    SetClientSize(ClientWidth, 2 * pnEQ.Top() + pnEQ.Height());
}

void TForm1::EditEQChange() { btnEQOk.setEnabled(!EditEQ.text().isEmpty()); }

void TForm1::btnEQOkClick()
{
    const QString name = EditEQ.text();
    if (MenuItem* checked = CheckedPresetItem()) {
        checked->setCaption(name);
        if (IsBuiltInPreset(checked))
            SetPresetChanged(*checked, true);
    } else {
        MenuItem* item = nullptr;
        const QString wanted = engine::WithoutAccelerators(name);
        for (MenuItem* preset : PresetItems())
            if (!item && engine::WithoutAccelerators(preset->Caption).compare(wanted, Qt::CaseInsensitive) == 0)
                item = preset;
        if (!item || !item->visible()) {
            auto made = std::make_unique<MenuItem>(QStringLiteral("EQ_User"));
            made->Caption = name;
            made->OnClick = [this](MenuItem* sender) { EQ_ClassicClick(sender); };
            item = PopupMenu2.Insert(PopupMenu2.IndexOf(&pmSplit), std::move(made));
        }
        item->Hint = SliderGains();
        if (IsBuiltInPreset(item))
            SetPresetChanged(*item, true);
        CheckPresetItem(item);
    }
    btnEQCancelClick();
    if (MainForm)
        MainForm->SettingsChanged = true;
}

void TForm1::btnEQCancelClick()
{
    ShowNameEditor(*this, false);
    pnEQ.setBounds(pnEQ.Left(), pnEQ.Top(), pnEQ.Width(), lbHz.Top() + lbHz.Height());
    SetClientSize(ClientWidth, 2 * pnEQ.Top() + pnEQ.Height());
}

void TForm1::pmEQDelClick()
{
    if (MenuItem* checked = CheckedPresetItem()) {
        if (IsBuiltInPreset(checked)) {
            checked->setVisible(false);
            checked->setChecked(false);
        } else {
            PopupMenu2.Remove(checked);
        }
    }
    btnEQResetClick();
}
