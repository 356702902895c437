/*
 * Builds the options dialog and keeps the menu-item container its equaliser preset menu uses.
 * PopupMenuItems lists items in order, owns the ones inserted at run time, and calls
 * OnItemsChanged so a view can rebuild its menu. The TForm1 constructor sets every page's
 * fresh-start values, fills the combo boxes and the preset menu, and then attaches the page
 * handlers. The shared slider handler keeps the image transparency at or above both window
 * transparencies, and it refreshes the main window only while the dialog is active. The destructor
 * first deletes the page widgets, then detaches from the equaliser.
 */
#include "settings/form/options_form.h"

#include "engine/equaliser.h"
#include "lang/language_table.h"
#include "settings/form/settings_table.h"
#include "settings/settings_rules.h"
#include "shell/form/main_form.h"

// Set by the constructor. The destructor clears it only if it still points at the dying form.
TForm1* Form1 = nullptr;

int PopupMenuItems::IndexOf(const MenuItem* item) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[size_t(i)] == item)
            return i;
    return -1;
}

// The raw pointer is taken before the move, which empties the unique_ptr. An index below 0 or past
// the end appends; for example, with 3 items, index 5 becomes 3.
MenuItem* PopupMenuItems::Insert(int index, std::unique_ptr<MenuItem> item)
{
    MenuItem* raw = item.get();
    owned_.push_back(std::move(item));
    index = index < 0 || index > Count() ? Count() : index;
    items_.insert(items_.begin() + index, raw);
    if (OnItemsChanged)
        OnItemsChanged();
    return raw;
}

// The owned copy is freed even when the item is not listed. The change callback runs only when an
// item actually left the list.
void PopupMenuItems::Remove(MenuItem* item)
{
    const int i = IndexOf(item);
    if (i >= 0)
        items_.erase(items_.begin() + i);
    for (auto it = owned_.begin(); it != owned_.end(); ++it)
        if (it->get() == item) {
            owned_.erase(it);
            break;
        }
    if (i >= 0 && OnItemsChanged)
        OnItemsChanged();
}

namespace {

// Hint holds the committed copy of the text, so the shown and committed values start out equal.
void designEdit(Edit& edit, const QString& text)
{
    edit.setText(text);
    edit.Hint = text;
}

}  // namespace

TForm1::~TForm1()
{
    // the page widgets drive this form's control states (an edited font box commits as it loses
    // the focus): they go while the states still exist
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // Runs after the page widgets are gone, so none of them reaches the model while the listener
    // is being removed.
    BindEqualiser(nullptr);
    if (Form1 == this)
        Form1 = nullptr;
}

TForm1::TForm1(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    // The global is set before any binding below, so code that reaches the dialog through Form1
    // during construction already finds it.
    Form1 = this;
    TakeTableTexts(platform::UiLanguage::English);
    setWindowTitle(QStringLiteral("Options"));
    resize(322, 415);
    SetupAssociationBoxes();

    cbRatio.setChecked(true);

    // appearance: no colours chosen, the slider positions of a fresh start
    for (Label* l : {&lbBack1, &lbPlaying1, &lbFore1, &lbSelected1, &lbHighlight1, &lbBack2, &lbPlaying2, &lbFore2,
                     &lbShadow, &lbSelected2, &lbHighlight2})
        SetLabelColour(*l, -1);
    cbIncList.setChecked(true);
    for (TrackBar* s : {&SliderTrans1, &SliderTrans2, &SliderImgTrans, &SliderImgBlur}) {
        s->Min = 0;
        s->Max = 100;
    }
    SliderTrans1.setPosition(75);
    SliderImgTrans.setPosition(100);
    SliderImgBlur.setPosition(100);
    // The handler is attached only after the start positions are set, so setting them does not run
    // it.
    for (TrackBar* s : {&SliderTrans1, &SliderTrans2, &SliderImgTrans, &SliderImgBlur})
        s->OnChange = [this](TrackBar* sender) { SliderTrans1Change(sender); };

    // add page
    cbSubdir.setChecked(true);

    // equaliser: flat sliders, the built-in presets
    for (int band = 1; band <= engine::kEqBandCount; ++band) {
        TrackBar* s = EqSlider(band);
        s->Min = 0;
        s->Max = engine::kEqSliderMax;
        s->setPosition(engine::EqSliderPosition(0));
        // The band number goes into the slider's Tag, so one change handler can tell the sliders
        // apart.
        SetSliderBand(*s, band);
    }
    for (MenuItem* item : BuiltInPresetItems()) {
        item->OnClick = [this](MenuItem* sender) { EQ_ClassicClick(sender); };
        PopupMenu2.Add(item);
    }
    // The "-" caption marks the separator between the presets and the save and delete items.
    pmSplit.Caption = QStringLiteral("-");
    PopupMenu2.Add(&pmSplit);
    PopupMenu2.Add(&pmEQSave);
    PopupMenu2.Add(&pmEQDel);
    BindEqualiserPage();
    // Without a main window the page stays unbound, and Equaliser stays null.
    if (MainForm)
        BindEqualiser(&MainForm->Equaliser);

    // hot keys: global text in the edits, local shortcut in the labels; committed copies in Hint
    struct HotKeyRow {
        Edit* edit;
        const char* key;
        Label* label;
    } rows[] = {
        {&Edit1, "hk_nextlist", &lbHk1},     {&Edit2, "hk_play", &lbHk2},          {&Edit3, "hk_stop", &lbHk3},
        {&Edit4, "hk_rewind", &lbHk4},       {&Edit5, "hk_forward", &lbHk5},       {&Edit6, "hk_prev", &lbHk6},
        {&Edit7, "hk_next", &lbHk7},         {&Edit8, "hk_volume+", &lbHk8},       {&Edit9, "hk_volume-", &lbHk9},
        {&Edit10, "hk_mute", &lbHk10},       {&Edit11, "hk_minimode", &lbHk11},    {&Edit12, "hk_minimize", &lbHk12},
        {&Edit1_, "hk_exit", &lbHk1_},       {&Edit2_, "hk_true_delete", &lbHk2_}, {&Edit3_, "hk_random", &lbHk3_},
        {&Edit4_, "hk_track_play", &lbHk4_}, {&Edit5_, "hk_channel", &lbHk5_},     {&Edit6_, "hk_transparent", &lbHk6_},
    };
    int row = 0;
    for (const HotKeyRow& r : rows) {
        const settings::HotKeyValue def = DefaultHotKey(r.key);
        designEdit(*r.edit, def.global);
        // the physical delete's local key is fixed; the vision key's Alt variant changes the view
        QString local = def.local;
        if (r.edit == &Edit2_)
            local = QStringLiteral("(Shift+) Del");
        else if (r.edit == &Edit5_)
            local = QStringLiteral("(Alt+) ") + local;
        r.label->Caption = r.label->Hint = local;
        // Only Edit1..Edit12 (rows 0..11) get a row. The six underscored edits keep whatever Tag
        // they had.
        if (row < 12)
            SetHotKeyRow(*r.edit, row);
        ++row;
    }

    // device and tuning: the mode boxes wait for the first choice of an output
    cbTmp.setEnabled(false);
    cbExclusive.setVisible(false);
    cbDSDNative.setVisible(false);

    // mouse clicks and gestures: the double-click and opposite lists are their partners' copies
    auto items = [](const char* combo) {
        return lang::TableItems(lang::TextWindow::Options, QString::fromLatin1(combo), platform::UiLanguage::English);
    };
    const QStringList clickActions = items("cmbClick"), trayActions = items("cmbTrayClk"),
                      sideGestures = items("cmbRight"), upDownGestures = items("cmbUp");
    for (auto [box, list] : {std::pair{&cmbClick, &clickActions},
                             {&cmbDblClick, &clickActions},
                             {&cmbTrayClk, &trayActions},
                             {&cmbTrayDblClk, &trayActions},
                             {&cmbRight, &sideGestures},
                             {&cmbLeft, &sideGestures},
                             {&cmbUp, &upDownGestures},
                             {&cmbDown, &upDownGestures}})
        box->setItems(*list);
    // the boxes of the committed options start as the options do
    ShowOptions(settings::Options{});

    // auto execute
    designEdit(EditMinutes, QStringLiteral("60"));
    designEdit(edDay, QStringLiteral("1"));
    designEdit(edHour, QStringLiteral("8"));
    designEdit(edMin, QStringLiteral("0"));
    BindAutoExecutePage();
    BindEffectControls();
    BindLayoutPage();
    BindAppearancePage();
    btFind.OnClick = [this](Button*) { btFindClick(); };

    // The four buttons share this vector as their group, and checking rbHk makes hot keys the
    // first page.
    pageButtons_ = {&rbHk, &rbDev, &rbGen, &rbFa};
    for (RadioButton* rb : pageButtons_)
        rb->setGroup(&pageButtons_);
    rbHk.setChecked(true);
    BindDialogControls();
}

TrackBar* TForm1::EqSlider(int band)
{
    TrackBar* const sliders[] = {&Slider1, &Slider2, &Slider3, &Slider4, &Slider5,
                                 &Slider6, &Slider7, &Slider8, &Slider9, &Slider10};
    static_assert(std::size(sliders) == engine::kEqBandCount);
    // Any band outside 1..kEqBandCount, such as 0 or 11, gives nullptr.
    return band >= 1 && band <= engine::kEqBandCount ? sliders[band - 1] : nullptr;
}

void TForm1::EQ_ClassicClick(MenuItem* sender)
{
    // PresetIndex maps the clicked item to its place in the model's list, and gives -1 for an item
    // that is not a preset.
    if (Equaliser)
        Equaliser->ChoosePreset(PresetIndex(sender));
    // Start-up writes and clicks without a main window mark nothing for saving.
    if (OptionsActive && MainForm)
        SettingsEdited();
}

QString TForm1::SliderName(const TrackBar* slider) const
{
    const platform::UiLanguage lang = Language();
    if (slider == &SliderImgTrans)
        return lang::MessageText(lang::Message::ImageTransparency, lang);
    if (slider == &SliderImgBlur)
        return lang::MessageText(lang::Message::ImageBlur, lang);
    // SliderTrans1, SliderTrans2 and any other slider all get the plain transparency name.
    return lang::MessageText(lang::Message::Transparency, lang);
}

void TForm1::SliderTrans1Change(TrackBar* sender)
{
    const QString prefix = SliderName(sender) + QStringLiteral(": ");
    // The sliders are kept so that the image transparency is never below either window
    // transparency. For example, moving SliderImgTrans to 40 while SliderTrans1 is at 75 pulls
    // SliderTrans1 down to 40, and raising SliderTrans2 to 90 pushes SliderImgTrans up to 90.
    if (sender == &SliderImgTrans) {
        for (TrackBar* t : {&SliderTrans1, &SliderTrans2})
            if (t->position() > SliderImgTrans.position())
                t->setPosition(SliderImgTrans.position());
    } else if (sender == &SliderTrans1 || sender == &SliderTrans2) {
        if (SliderImgTrans.position() < sender->position())
            SliderImgTrans.setPosition(sender->position());
    }
    sender->Hint = prefix + QString::number(sender->position());
    if (OptionsActive && MainForm) {
        if (ShowHintAtCursor)
            ShowHintAtCursor(sender->Hint);
        // The cover is redrawn only when an image is loaded and a slider other than SliderTrans1
        // moved.
        if (!MainForm->CoverImage.isNull() && sender != &SliderTrans1)
            MainForm->RenderCover();
        MainForm->RedrawAll();
        SettingsEdited();
    }
}

void TForm1::ApplyStartFixups()
{
    // The without-wheel scope takes its caption from lbLocal's Hint.
    if (GlobalKeys() == TForm1::hkGlobalWithoutWheel)
        cbGlobal.setCaption(lbLocal.Hint);
    if (EqualiserOnAtStart())
        cbEQ.setChecked(true);
    // In the image-fits-window mode, the caption and the Hint swap, so the other text is the one
    // shown.
    if (CoverFitShown() == settings::cfImageFitsWindow) {
        const QString caption = cbFormFitImage.Caption;
        cbFormFitImage.setCaption(cbFormFitImage.Hint);
        cbFormFitImage.Hint = caption;
    }
    cbTrayClk.setCaption(cbClick.Caption);
    cbTrayDblClk.setCaption(cbDblClick.Caption);
    // The chosen index is read before the items are replaced and put back afterwards, so the
    // partner box keeps its choice.
    auto copyItems = [](ComboBox& to, const ComboBox& from) {
        const int keep = to.itemIndex();
        to.setItems(from.Items);
        to.setItemIndex(keep);
    };
    copyItems(cmbDblClick, cmbClick);
    copyItems(cmbTrayDblClk, cmbTrayClk);
    copyItems(cmbLeft, cmbRight);
    copyItems(cmbDown, cmbUp);
    // The second colour labels share the first set's hints, and the highlight box shares
    // lbSelected1's hint.
    lbBack2.Hint = lbBack1.Hint;
    lbPlaying2.Hint = lbPlaying1.Hint;
    lbFore2.Hint = lbFore1.Hint;
    lbSelected2.Hint = lbSelected1.Hint;
    lbHighlight2.Hint = lbHighlight1.Hint;
    cbHighlightEnabled.Hint = lbSelected1.Hint;
}

void TForm1::WMCopyData(const QString& path)
{
    // The path is passed on only when a main window exists; otherwise it is dropped.
    if (MainForm)
        MainForm->OpenExternalFile(path);
}
