#pragma once
// TForm1: the options dialog. Created at start and kept until exit. The options of the tuning and
// general pages are committed to the window's settings::Options, which the boxes show; the other
// pages' controls still keep their committed values (text in Hint, on/off in ShowHint, a number or
// an index in Tag).
//
// The designer names and what they stand for:
//   Form1             the one options dialog (global, options_form.cpp); MainForm the player window
//   rbHk, rbDev,      the options mode's page buttons: hot keys, device, general, file associations;
//   rbGen, rbFa       the other modes (equaliser, add, find, fonts, auto execute, layout) are one panel
//   pn...             a page's panel: pnHotkey, pnHotkey2, pnDevice, pnGeneral, pnFileAss, pnAddFolder,
//                     pnEQ, pnFind, pnSetFont, pnAutoshut, pnLayout; ShellView the folder tree
//   Edit1..Edit12     the global hot keys, row by row; lbHk1..lbHk12 the same rows' local shortcuts
//   cmbDevice         the output device list; its Tag: the item whose output is open
//   VSTList, DSPList  the LV2 and LADSPA effect lists; DSPModules the chosen LADSPA library's effects
//   Slider1..Slider10 the equaliser's bands, low to high; cbEQ its switch; both show the window's
//                     engine::EqualiserModel (Equaliser)
//   PopupMenu2        the equaliser's preset menu (not the window's PopupMenu2), a view of the
//                     equaliser model's presets: EQ_Classic, EQ_Loudness, EQ_Pop, EQ_Rock, the
//                     user's EQ_User1..., then pmSplit, pmEQSave, pmEQDel
//   EditEQ            the name a preset is saved under, with btnEQOk and btnEQCancel
//   Memo1             the add page's address box; btnOk, btnCancel (pmOK, pmCancel: Enter and Escape)
#include "controls/control.h"
#include "controls/list_view.h"
#include "engine/effects.h"
#include "engine/equaliser.h"
#include "engine/equaliser_model.h"
#include "platform/codepage.h"
#include "settings/options.h"
#include "settings/options_logic.h"

#include <QElapsedTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TMainForm;

using controls::CheckBox;
using controls::ComboBox;
using controls::Edit;
using controls::Label;
using controls::MenuItem;
using controls::RadioButton;
using controls::TrackBar;
// A panel is a rectangle that shows or hides its page; a push button is a captioned rectangle with a
// click handler. The label control carries both.
using Panel = controls::Label;
using Button = controls::Label;

// The items of a pop-up menu in order; items made at run time are owned here.
class PopupMenuItems {
public:
    int Count() const { return int(items_.size()); }
    MenuItem* Item(int i) const { return i >= 0 && i < Count() ? items_[size_t(i)] : nullptr; }
    int IndexOf(const MenuItem* item) const;
    void Add(MenuItem* item) { items_.push_back(item); }
    // Inserts an item made at run time before index; the menu owns it.
    MenuItem* Insert(int index, std::unique_ptr<MenuItem> item);
    // Takes an item out; one made at run time is freed.
    void Remove(MenuItem* item);
    // Runs when items come or go, so a view rebuilds its menu.
    std::function<void()> OnItemsChanged;

private:
    std::vector<MenuItem*> items_;
    std::vector<std::unique_ptr<MenuItem>> owned_;
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up fix-ups of captions and item lists that follow other controls.
    void ApplyStartFixups();
    // A hand-over from a later instance that reached this window.
    void WMCopyData(const QString& path);

    // The dialog is active: handlers that mark pages or settings do so only then, so that the
    // settings readers' writes into the controls at start mark nothing.
    bool OptionsActive = false;
    // A setting was edited or committed here: the window, which binds this, saves the settings.
    std::function<void()> OnSettingsEdited;
    void SettingsEdited()
    {
        if (OnSettingsEdited)
            OnSettingsEdited();
    }

    // --- all-in-one layout page ---
    CheckBox cbShowCover{"cbShowCover"}, cbLrcPanel{"cbLrcPanel"}, cbList{"cbList"}, cbDoubanFm{"cbDoubanFm"};
    CheckBox cbAirplay{"cbAirplay"}, cbWin10{"cbWin10"}, cbRatio{"cbRatio"}, cbLeftRight{"cbLeftRight"};
    // The cover box shows the cover in Checked and keeps it chosen in Tag.
    static bool StyleChosen(const CheckBox& box) { return box.Tag == 1; }
    static void SetStyleChosen(CheckBox& box, bool chosen) { box.Tag = chosen ? 1 : 0; }
    // The style boxes show the window's Options: a click sets the style there at once (OK and
    // Cancel leave it) and the window applies it; a style the window switches shows here.
    using StyleBox = std::pair<CheckBox*, settings::Options::Style settings::Options::*>;
    std::vector<StyleBox> StyleBoxes();
    void ShowStyles(const settings::Options& options);
    void StyleClicked(const CheckBox& box, settings::Options::Style settings::Options::*style,
                      void (TMainForm::*apply)());
    // The page's handlers: the boxes' captions and clicks (a "mouse up" runs for a user's click only,
    // never for a program's check).
    void BindLayoutPage();
    void cbRatioClick();
    void cbShowCoverMouseUp();
    void cbDoubanFmMouseUp();
    void cbAirplayMouseUp();
    void cbWin10MouseUp();
    void cbLrcPanelMouseUp();
    void cbListMouseUp();

    // --- appearance page ---
    ComboBox cmbFont{"cmbFont"};
    Label lbFore1{"lbFore1"}, lbFore2{"lbFore2"}, lbLocal{"lbLocal"}, lbShadow{"lbShadow"};
    Label lbBack1{"lbBack1"}, lbPlaying1{"lbPlaying1"}, lbSelected1{"lbSelected1"}, lbHighlight1{"lbHighlight1"};
    Label lbBack2{"lbBack2"}, lbPlaying2{"lbPlaying2"}, lbSelected2{"lbSelected2"}, lbHighlight2{"lbHighlight2"};
    CheckBox cbRoundRect{"cbRoundRect"}, cbHighlightEnabled{"cbHighlightEnabled"}, cbIncList{"cbIncList"};
    // The colour labels keep their colour as 0xRRGGBB, or -1 when none is set.
    static int LabelColour(const Label& label) { return label.Tag; }
    static void SetLabelColour(Label& label, int colour) { label.Tag = colour; }
    Label btAlignment{"btAlignment"};
    // the title's alignment: 0 left, 1 centre, 2 right
    int Alignment() const { return btAlignment.Tag; }
    void SetAlignment(int alignment) { btAlignment.Tag = alignment; }
    Button btPreset{"btPreset"}, btFontSize{"btFontSize"};  // btFontSize: the zoom step's percentage
    TrackBar SliderTrans1{"SliderTrans1"}, SliderTrans2{"SliderTrans2"};
    TrackBar SliderImgTrans{"SliderImgTrans"}, SliderImgBlur{"SliderImgBlur"};
    // Shared change handler of the four sliders: keeps the image transparency at or above both
    // window transparencies and shows the value in the slider's Hint.
    void SliderTrans1Change(TrackBar* sender);
    // The name of a transparency or blur slider in the interface language: its hint's prefix and
    // its caption on the appearance page.
    QString SliderName(const TrackBar* slider) const;
    // The interface language the window shows: the main window's.
    static platform::UiLanguage Language();
    // --- language texts (shell/form/language_texts.cpp) ---
    // The component the language table names; null when the window has none of that name.
    controls::Control* TextComponent(const QString& name);
    // Assigns the language table's column to this window's rows.
    void TakeTableTexts(platform::UiLanguage language);
    // The page's handlers (presentation/form/appearance_page.cpp). The colour dialog starts with the
    // label's colour; no colour (cancelled) changes nothing. Tests replace it.
    std::function<std::optional<QColor>(QColor initial)> ChooseColour;
    void BindAppearancePage();
    void lbBack1Click(Label* sender);
    void lbPlaying1Click(Label* sender);
    void lbFore1Click(Label* sender);
    void lbShadowClick();
    void lbSelected1Click(Label* sender);
    void lbHighlight1Click(Label* sender);
    void cbHighlightEnabledClick();
    void btPresetClick();
    void btFontSizeClick();
    void cmbFontSelect();
    // Advances the title alignment while the dialog is open; always shows it.
    void btAlignmentClick();
    // The title's text samples follow the window's zoom: its font height, and at the large steps
    // bottom-aligned and taller.
    void ShapeTextSamples(int fontHeight, int zoomStep);

    // --- add page ---
    CheckBox cbByDir{"cbByDir"}, cbSubdir{"cbSubdir"}, cbRename{"cbRename"};
    CheckBox btnPortable{"btnPortable"};  // a toggle button: Checked is "down"

    // --- equaliser page: a view of the window's engine::EqualiserModel ---
    // The model the page shows and sets (null: none); its changes reach the widgets through here.
    engine::EqualiserModel* Equaliser = nullptr;
    void BindEqualiser(engine::EqualiserModel* model);
    CheckBox cbEQ{"cbEQ"};
    // the equaliser was on when the settings were read; it is switched on once the engine is ready
    bool EqualiserOnAtStart() const { return cbEQ.Tag == 1; }
    void SetEqualiserOnAtStart(bool on) { cbEQ.Tag = on ? 1 : 0; }
    TrackBar Slider1{"Slider1"}, Slider2{"Slider2"}, Slider3{"Slider3"}, Slider4{"Slider4"}, Slider5{"Slider5"};
    TrackBar Slider6{"Slider6"}, Slider7{"Slider7"}, Slider8{"Slider8"}, Slider9{"Slider9"}, Slider10{"Slider10"};
    TrackBar* EqSlider(int band);  // band 1..engine::kEqBandCount
    // The band (1..engine::kEqBandCount) a slider sets; 0 for a slider of no band.
    static int SliderBand(const TrackBar& slider) { return slider.Tag; }
    static void SetSliderBand(TrackBar& slider, int band) { slider.Tag = band; }
    // The preset menu: the four built-in presets, the user's presets, then pmSplit, pmEQSave, pmEQDel.
    MenuItem EQ_Classic{"EQ_Classic"}, EQ_Loudness{"EQ_Loudness"}, EQ_Pop{"EQ_Pop"}, EQ_Rock{"EQ_Rock"};
    MenuItem pmSplit{"pmSplit"}, pmEQSave{"pmEQSave"}, pmEQDel{"pmEQDel"};
    PopupMenuItems PopupMenu2;
    // A preset item clicked: the model chooses that preset and applies its gains.
    void EQ_ClassicClick(MenuItem* sender);
    Panel pnEQ{"pnEQ"};
    Button btnEQReset{"btnEQReset"}, btnEQPreset{"btnEQPreset"}, btnEQOk{"btnEQOk"}, btnEQCancel{"btnEQCancel"};
    Edit EditEQ{"EditEQ"};  // the name editor of a saved preset
    Label lbHz{"lbHz"};
    // The model's chosen preset as its item, and an item's place in the model's preset list (-1: none).
    MenuItem* CheckedPresetItem() const;
    int PresetIndex(const MenuItem* item) const;
    // The check marks follow the model's choice; the items, their names and shown state follow its
    // list (one item per preset, in the model's order).
    void ShowChosenPreset();
    void ShowPresets();
    // The built-in presets' items in menu order, and every preset item (built-in, then the user's).
    std::array<MenuItem*, engine::kBuiltInEqPresets> BuiltInPresetItems();
    std::vector<MenuItem*> PresetItems() const;
    void Slider1Change(TrackBar* sender);
    void cbEQClick(CheckBox* sender);
    void btnEQResetClick();
    void btnEQPresetClick();
    void pmEQSaveClick();
    void EditEQChange();
    void btnEQOkClick();
    void btnEQCancelClick();
    void pmEQDelClick();
    void BindEqualiserPage();
    // The dialog's client area; the pages' plan sets it and the window takes it as its fixed size.
    int ClientWidth = 322, ClientHeight = 415;
    void SetClientSize(int width, int height);
    // What the window shows when it exists: a hint at the mouse cursor, the preset menu under its
    // button, the focus on a control.
    std::function<void(const QString& hint)> ShowHintAtCursor;
    std::function<void()> PopupPresetMenu;
    std::function<void(controls::Control& control)> FocusControl;

    // --- hot-key pages ---
    CheckBox cbNextPage{"cbNextPage"}, cbGlobal{"cbGlobal"};
    // Where the hot keys work: cbGlobal shows it, lbLocal keeps the committed one.
    enum HotKeyScope : int { hkLocal, hkGlobal, hkGlobalWithoutWheel };
    int GlobalKeys() const { return cbGlobal.Tag; }
    void SetGlobalKeys(int scope) { cbGlobal.Tag = scope; }
    int CommittedGlobalKeys() const { return lbLocal.Tag; }
    void SetCommittedGlobalKeys(int scope) { lbLocal.Tag = scope; }
    Edit Edit1{"Edit1"}, Edit2{"Edit2"}, Edit3{"Edit3"}, Edit4{"Edit4"}, Edit5{"Edit5"}, Edit6{"Edit6"};
    Edit Edit7{"Edit7"}, Edit8{"Edit8"}, Edit9{"Edit9"}, Edit10{"Edit10"}, Edit11{"Edit11"}, Edit12{"Edit12"};
    Edit Edit1_{"Edit1_"}, Edit2_{"Edit2_"}, Edit3_{"Edit3_"}, Edit4_{"Edit4_"}, Edit5_{"Edit5_"}, Edit6_{"Edit6_"};
    Label lbHk1{"lbHk1"}, lbHk2{"lbHk2"}, lbHk3{"lbHk3"}, lbHk4{"lbHk4"}, lbHk5{"lbHk5"}, lbHk6{"lbHk6"};
    Label lbHk7{"lbHk7"}, lbHk8{"lbHk8"}, lbHk9{"lbHk9"}, lbHk10{"lbHk10"}, lbHk11{"lbHk11"}, lbHk12{"lbHk12"};
    Label lbHk1_{"lbHk1_"}, lbHk2_{"lbHk2_"}, lbHk3_{"lbHk3_"}, lbHk4_{"lbHk4_"}, lbHk5_{"lbHk5_"}, lbHk6_{"lbHk6_"};
    // Edit1..Edit12 keep their row, which names their label lbHk1..lbHk12.
    static int HotKeyRow(const Edit& edit) { return edit.Tag; }
    static void SetHotKeyRow(Edit& edit, int row) { edit.Tag = row; }

    // --- device, effects and tuning page ---
    ComboBox cmbDevice{"cmbDevice"};
    // The device list's item of the output that is open.
    Edit edBuffer{"edBuffer"};
    CheckBox cbExclusive{"cbExclusive"}, cbDSDNative{"cbDSDNative"}, cbVST{"cbVST"}, cbWadsp{"cbWadsp"};
    // The disabled placeholder in the mode boxes' place while a PulseAudio sink is chosen.
    CheckBox cbTmp{"cbTmp"};
    // the open device can play DSD natively, so cbDSDNative is offered
    bool DsdNativeOffered() const { return cbDSDNative.Tag == 1; }
    void SetDsdNativeOffered(bool offered) { cbDSDNative.Tag = offered ? 1 : 0; }
    controls::ListView VSTList{"VSTList"}, DSPList{"DSPList"}, DSPModules{"DSPModules"};
    // VSTList's and DSPList's plug-in runs, or is to be started once the engine is ready.
    static bool PluginRunning(const controls::ListView& list) { return list.Tag == 1; }
    static void SetPluginRunning(controls::ListView& list, bool running) { list.Tag = running ? 1 : 0; }
    bool AnyPluginRunning() const { return PluginRunning(VSTList) || PluginRunning(DSPList); }
    // btnStart: the plug-ins were started on the playing channel's mixer.
    bool EffectsStarted() const { return btnStart.Tag == 1; }
    void SetEffectsStarted(bool started) { btnStart.Tag = started ? 1 : 0; }
    // DSPModules: the module the stored settings chose, taken when the list is filled out of sight.
    int StoredDspModule() const { return DSPModules.Tag; }
    // The effect plug-ins (engine/form/effects.cpp). A VSTList row's SubItems[0] is what the host
    // loads: the bundle, with "#" and the plug-in's URI when the bundle holds several.
    Panel gbDsp{"gbDsp"};
    Label DSPDescript{"DSPDescript"};
    Button btnConfig{"btnConfig"}, btnStart{"btnStart"}, btnStop{"btnStop"};
    void cbWadspClick(CheckBox* sender);
    void VSTListSelectItem();
    void DSPListSelectItem();
    void ListDspModules();
    void btnStartClick(QObject* sender);
    void btnConfigClick();
    void ApplyVstState(std::uint32_t handle, const engine::TVstState& state);
    void ReadVstState(std::uint32_t handle, engine::TVstState& state);
    void BindEffectControls();
    // The effect group on the device page, from top down to the page's bottom.
    void BuildEffectWidgets(QWidget* page, int top);
    Edit edPos{"edPos"}, edVolume{"edVolume"};
    CheckBox cbMicroResize{"cbMicroResize"}, cbFormFitImage{"cbFormFitImage"}, cbAdd2List{"cbAdd2List"};
    // The cover fit (a settings::CoverFitMode) cbFormFitImage shows: the window tries it at once,
    // OK commits it.
    int CoverFitShown() const { return cbFormFitImage.Tag; }
    void ShowCoverFit(int fit);
    CheckBox cbDel2Recycle{"cbDel2Recycle"}, cbPlayFollowCursor{"cbPlayFollowCursor"};
    CheckBox cbTaskbarProgress{"cbTaskbarProgress"};

    // --- general page ---
    CheckBox cbReadOnly{"cbReadOnly"}, cbSavePos{"cbSavePos"}, cbAutoplay{"cbAutoplay"}, cbButton{"cbButton"};
    CheckBox cbWheelTran{"cbWheelTran"}, cbSystray{"cbSystray"}, cbSideHide{"cbSideHide"}, cbDownLrc{"cbDownLrc"};
    CheckBox cbDownCover{"cbDownCover"}, cbLocalVol{"cbLocalVol"};
    // The boxes and lists that edit a committed option: OK writes them to it, Cancel shows it again.
    using OptionBox = std::pair<CheckBox*, bool settings::Options::*>;
    using OptionList = std::pair<ComboBox*, int settings::Options::*>;
    std::vector<OptionBox> OptionBoxes();
    std::vector<OptionList> OptionLists();
    // Shows the committed options on the tuning and general pages' boxes and lists.
    void ShowOptions(const settings::Options& options);
    // the player's own volume is muted
    bool LocalMuted() const { return cbLocalVol.Tag == 1; }
    void SetLocalMuted(bool muted) { cbLocalVol.Tag = muted ? 1 : 0; }
    CheckBox cbTrayClk{"cbTrayClk"}, cbTrayDblClk{"cbTrayDblClk"}, cbClick{"cbClick"}, cbDblClick{"cbDblClick"};
    ComboBox cmbClick{"cmbClick"}, cmbDblClick{"cmbDblClick"}, cmbTrayClk{"cmbTrayClk"}, cmbTrayDblClk{"cmbTrayDblClk"};
    CheckBox cbGesture{"cbGesture"}, cbGtIncList{"cbGtIncList"};
    CheckBox cbRight{"cbRight"}, cbLeft{"cbLeft"}, cbUp{"cbUp"}, cbDown{"cbDown"};
    ComboBox cmbRight{"cmbRight"}, cmbLeft{"cmbLeft"}, cmbUp{"cmbUp"}, cmbDown{"cmbDown"};
    // The gesture page keeps left and right, up and down mirrored (shell/form/gesture_page.cpp).
    void cmbRightChange();
    void cmbLeftChange();
    void cmbUpChange();
    void cmbDownChange();
    void cbRightClick();
    void cbLeftClick();
    void cbUpClick();
    void cbDownClick();
    void BindGesturePage();
    CheckBox cbLrcDir{"cbLrcDir"};
    Edit edLrcDir{"edLrcDir"};  // Hint: the committed lyrics folder

    // --- auto execute page (committed times in Hint) ---
    CheckBox cbMinutes{"cbMinutes"};
    Edit EditMinutes{"EditMinutes"}, edDay{"edDay"}, edHour{"edHour"}, edMin{"edMin"};
    // the fields' texts are being set by the program, so their change handler stays out
    bool AutoFieldsBeingSet() const { return EditMinutes.Tag == 1; }
    void SetAutoFieldsBeingSet(bool set) { EditMinutes.Tag = set ? 1 : 0; }
    CheckBox cbAutostop{"cbAutostop"}, cbAutoshut{"cbAutoshut"};
    // The page's handlers (engine/form/auto_execute.cpp); the binding gives the boxes and edits theirs.
    void BindAutoExecutePage();
    void cbAutostopClick(CheckBox* sender);
    void cbMinutesClick(CheckBox* sender);
    void EditMinutesChange(Edit* sender);
    // A day, hour or minute typed since the fields were last left: a time already past today turns
    // into tomorrow only when the user leaves them (AutoMomentLeft) or closes the page with OK, so
    // the order in which they are typed does not matter.
    bool AutoMomentTyped = false;
    void AutoMomentLeft();

    // --- find page ---
    Edit edFind{"edFind"};
    Button btFind{"btFind"};

    // --- file associations page ---
    CheckBox cbAddon{"cbAddon"}, cbVideo{"cbVideo"}, cbOther{"cbOther"};
    CheckBox cbApe{"cbApe"}, cbFlac{"cbFlac"}, cbWavPack{"cbWavPack"}, cbMp3{"cbMp3"}, cbOgg{"cbOgg"};
    CheckBox cbTta{"cbTta"}, cbMusepack{"cbMusepack"}, cbAac{"cbAac"}, cbAc3{"cbAc3"}, cbWma{"cbWma"};
    CheckBox cbWav{"cbWav"}, cbCd{"cbCd"}, cbTak{"cbTak"}, cbAlac{"cbAlac"}, cbAiff{"cbAiff"}, cbMod{"cbMod"};
    CheckBox cbMidi{"cbMidi"}, cbCue{"cbCue"}, cbPlaylist{"cbPlaylist"}, cbAll{"cbAll"};
    // Captions, enabled states and handlers of the boxes (settings/form/file_associations_page.cpp).
    void SetupAssociationBoxes();
    void cbApeClick(CheckBox* sender);
    void cbAllClick();

    // --- the options mode's pages ---
    RadioButton rbHk{"rbHk"}, rbDev{"rbDev"}, rbGen{"rbGen"}, rbFa{"rbFa"};

    // --- the dialog's frame: the pages, OK and Cancel, and the keys Enter and Escape ---
    Panel pnAddFolder{"pnAddFolder"}, pnHotkey{"pnHotkey"}, pnHotkey2{"pnHotkey2"}, pnDevice{"pnDevice"};
    Panel pnGeneral{"pnGeneral"}, pnFileAss{"pnFileAss"}, pnFind{"pnFind"}, pnSetFont{"pnSetFont"};
    Panel pnAutoshut{"pnAutoshut"}, pnLayout{"pnLayout"};
    Panel ShellView{"ShellView"};  // the folder tree; Hint: its selected folder

    // What the user edited since the dialog opened, to be committed by OK (each kept in a Tag).
    enum class Edited { HotKeys, Steps, Buffer, General, Associations, LyricsFolder };
    bool IsEdited(Edited what) const { return const_cast<TForm1*>(this)->EditMark(what).Tag == 1; }
    void MarkEdited(Edited what, bool edited = true) { EditMark(what).Tag = edited ? 1 : 0; }
    controls::Control& EditMark(Edited what);
    Button btnOk{"btnOk"}, btnCancel{"btnCancel"}, btnAddfile{"btnAddfile"}, btnBrowse{"btnBrowse"};
    MenuItem pmOK{"pmOK"}, pmCancel{"pmCancel"};  // carry Enter and Escape
    // The address box: its lines, and whether it has the focus.
    struct Memo {
        QStringList Lines;
        bool Focused = false;
        std::function<void()> OnLinesSet;
        void setLines(const QStringList& lines) { Lines = lines; if (OnLinesSet) OnLinesSet(); }
    } Memo1;
    void Memo1Enter();
    void Memo1Exit();

    // The mode's layout, the activation, the closing.
    void FormActivate();
    // False when closing is refused (the lyrics-folder browse is left instead).
    bool FormCloseQuery();
    void FormClose();
    void btnOkClick();
    void btnCancelClick();
    // The recorder: key is the player's key code (0 for a modifier alone), modifiers its bits.
    void Edit3KeyDown(Edit* sender, int key, int modifiers);
    std::vector<Edit*> HotKeyEdits();
    std::vector<Label*> HotKeyLabels();  // lbHk1..lbHk12, lbHk1_, lbHk3_..lbHk6_
    void cbGlobalClick();
    void cbFormFitImageClick();
    void cbReadOnlyClick();
    void edPosChange();
    void edBufferChange();
    void edLrcDirChange();
    void cbNextPageClick();
    void cbSubdirClick(CheckBox* sender);
    void btnAddfileClick();
    void btnBrowseClick();
    void rbPageClick(RadioButton* sender);
    void LeaveBrowse();
    // Stops a running effect plug-in; a null sender keeps its running marks.
    void btnStopClick(QObject* sender = nullptr);
    // Find the next match (the find page).
    void btFindClick();
    // The window's close box (closeEvent): in the options mode it gives the edits up, as Cancel does.
    void CloseBox();
    // Shows the dialog modeless, transient for the main window, and activates it; the pages are
    // built at the first show.
    void ShowDialog();
    // In panel order; cbAll, no group, is the last.
    std::vector<CheckBox*> AssociationBoxes();
    bool Browsing() const { return ShellView.visible() && Tag == settings::omOptions; }
    // The form's mode or result (a settings::OptionsMode).
    int Tag = 0;
    int Mode() const { return Tag; }
    void SetMode(int mode) { Tag = mode; }
    // Closes the window (or, before it was ever shown, runs the closing alone).
    void CloseDialog();
    // What the window does when it exists: position the folder tree and scroll to its selection.
    std::function<void(const QString& folder)> PositionFolderTree;
    bool MarkersClearedThisOpening = false;

    std::function<void()> OnClientSize;
    // The width the radio row's captions take in the current language (the options mode widens to it).
    std::function<int()> RadioRowWidth;
    // Where the pages sit: the global-keys row above them, the radio row of the options mode below.
    static constexpr int kMargin = 8, kPageTop = 36, kPageHeight = 356, kRadioHeight = 20;
    // The options mode's pages: two columns of mouse actions and device names need more than the
    // other modes' width.
    static constexpr int kOptionsPageWidth = 480;
    static constexpr int kButtonWidth = 70, kButtonHeight = 24, kButtonGap = 4;
    // OK and Cancel get a row of their own under the page, so no page's last controls lie beneath them
    static constexpr int kRadioTop = kPageTop + kPageHeight + kButtonHeight + kButtonGap + kMargin;

    // --- labels that carry only their start-up texts (shell/form/language_texts.cpp) ---
    Label lbName1{"lbName1"}, lbName2{"lbName2"}, lbName3{"lbName3"}, lbName4{"lbName4"}, lbName5{"lbName5"};
    Label lbName6{"lbName6"}, lbName7{"lbName7"}, lbName8{"lbName8"}, lbName9{"lbName9"}, lbName10{"lbName10"};
    Label lbName11{"lbName11"}, lbName12{"lbName12"}, lbName1_{"lbName1_"}, lbName2_{"lbName2_"};
    Label lbName3_{"lbName3_"}, lbName4_{"lbName4_"}, lbName5_{"lbName5_"}, lbName6_{"lbName6_"};
    Label lbName7_{"lbName7_"}, lbName8_{"lbName8_"}, lbName9_{"lbName9_"}, lbName10_{"lbName10_"};
    Label lbName11_{"lbName11_"}, lbName12_{"lbName12_"};
    Label lbPos{"lbPos"}, lbPosUnit{"lbPosUnit"}, lbVolume{"lbVolume"}, lbDay{"lbDay"}, lbHour{"lbHour"};
    Label lbMin{"lbMin"};
    Panel gbMouseClk{"gbMouseClk"};

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void BuildPages();
    void EnsureFolderTree();
    std::map<const controls::Control*, QWidget*> focusable_;
    int equaliserListener_ = 0;  // the page's listener on Equaliser
    bool pagesBuilt_ = false;
    QElapsedTimer shownAt_;
    bool closingByButton_ = false;
    QObject* memo_ = nullptr;
    std::vector<RadioButton*> pageButtons_;
    void BindDialogControls();
    void CommitGeneralPage();
    void CommitLrcDir();
    void RestoreMarkedPages();
};

extern TForm1* Form1;
