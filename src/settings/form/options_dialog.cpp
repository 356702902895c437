// The options dialog's logic: the layout per mode, activation, the hot-key recorder, the three-state
// boxes, the page markers and what OK, Cancel and closing do with them.
#include "settings/form/options_form.h"

#include "lang/language_table.h"
#include "metadata/versefind.h"
#include "platform/folder_list.h"
#include "platform/message.h"
#include "settings/options_logic.h"
#include "shell/form/main_form.h"

#include <QDir>
#include <QFileInfo>

#include <tuple>

using settings::OptionsPanel;

namespace {

// The window's title for each panel, in OptionsPanel's order.
QString PanelTitle(OptionsPanel panel, platform::UiLanguage language)
{
    using M = lang::Message;
    // Indexed by int(panel), so the order must match OptionsPanel's enumerators and every
    // enumerator needs an entry; there are seven.
    static constexpr M titles[] = {M::AddFolderTitle, M::EqualiserTitle,   M::AppearanceTitle, M::OptionsTitle,
                                   M::FindTitle,      M::AutoExecuteTitle, M::LayoutTitle};
    return lang::MessageText(titles[int(panel)], language);
}

// Without a main window the default is the relative path plugins/lyrics/.
QString DefaultLrcDir() { return (MainForm ? MainForm->AppDir : QString()) + QStringLiteral("plugins/lyrics/"); }

// The committed lyrics folder as its edit shows it.
QString ShownLrcDir()
{
    // An empty committed folder is shown as the default one.
    return MainForm && !MainForm->LrcDir.isEmpty() ? MainForm->LrcDir : DefaultLrcDir();
}

}  // namespace

platform::UiLanguage TForm1::Language()
{
    // With no main window the dialog falls back to English.
    return MainForm ? MainForm->UiLang : platform::UiLanguage::English;
}

void TForm1::SetClientSize(int width, int height)
{
    // While the page radios show, the width is at least the radio row plus a margin on each side:
    // a row of 400 and a margin of 8 give at least 416.
    if (rbHk.visible() && RadioRowWidth)
        width = std::max(width, RadioRowWidth() + 2 * kMargin);
    ClientWidth = width;
    ClientHeight = height;
    // The size is fixed, then OnClientSize, when set, is told of it.
    setFixedSize(width, height);
    if (OnClientSize)
        OnClientSize();
}

void TForm1::BindDialogControls()
{
    // Memo1Enter clears the Enter shortcut and Memo1Exit puts it back, so Enter can start lines in
    // the address box.
    pmOK.ShortCut = QStringLiteral("Enter");
    pmCancel.ShortCut = QStringLiteral("Esc");
    btnOk.OnClick = [this](Button*) { btnOkClick(); };
    btnCancel.OnClick = [this](Button*) { btnCancelClick(); };
    pmOK.OnClick = [this](MenuItem*) { btnOkClick(); };
    pmCancel.OnClick = [this](MenuItem*) { btnCancelClick(); };
    btnAddfile.OnClick = [this](Button*) { btnAddfileClick(); };
    btnBrowse.OnClick = [this](Button*) { btnBrowseClick(); };
    // Each page radio runs rbPageClick with itself as sender, which picks the page to show.
    for (RadioButton* rb : pageButtons_)
        rb->OnClick = [this](RadioButton* sender) { rbPageClick(sender); };
    cbGlobal.OnClick = [this](CheckBox*) { cbGlobalClick(); };
    cbFormFitImage.OnClick = [this](CheckBox*) { cbFormFitImageClick(); };
    cbNextPage.OnClick = [this](CheckBox*) { cbNextPageClick(); };
    for (CheckBox* b : {&cbByDir, &cbSubdir, &cbRename})
        b->OnClick = [this](CheckBox* sender) { cbSubdirClick(sender); };
    // These boxes and lists only mark the General page; their values are read from OptionBoxes and
    // OptionLists when OK commits it.
    for (CheckBox* b : {&cbMicroResize, &cbAdd2List, &cbDel2Recycle, &cbPlayFollowCursor, &cbTaskbarProgress,
                        &cbReadOnly, &cbSavePos, &cbAutoplay, &cbButton, &cbWheelTran, &cbSystray, &cbSideHide,
                        &cbDownLrc, &cbDownCover, &cbLocalVol, &cbGesture, &cbGtIncList, &cbLrcDir, &cbTrayClk,
                        &cbTrayDblClk, &cbClick, &cbDblClick, &cbRight, &cbLeft, &cbUp, &cbDown})
        b->OnClick = [this](CheckBox*) { cbReadOnlyClick(); };
    for (ComboBox* c : {&cmbClick, &cmbDblClick, &cmbTrayClk, &cmbTrayDblClk, &cmbRight, &cmbLeft, &cmbUp, &cmbDown})
        c->OnChange = [this](ComboBox*) { cbReadOnlyClick(); };
    BindGesturePage();
    // The seek and volume edits mark the Steps page, which OK checks against their ranges.
    for (Edit* e : {&edPos, &edVolume})
        e->OnChange = [this](Edit*) { edPosChange(); };
    edBuffer.OnChange = [this](Edit*) { edBufferChange(); };
    edLrcDir.OnChange = [this](Edit*) { edLrcDirChange(); };

    // the pages' rectangles: the add page and the folder tree, the option pages below the radio row
    pnAddFolder.setBounds(kMargin, 300, 306, 136);
    // The tree starts with zero height; ShowOptionsPage and btnBrowseClick size it before showing
    // it.
    ShellView.setBounds(kMargin, kMargin, 306, 0);
    for (Panel* p : {&pnHotkey, &pnHotkey2, &pnDevice, &pnGeneral, &pnFileAss})
        p->setBounds(kMargin, kPageTop, kOptionsPageWidth, kPageHeight);
    pnFind.setBounds(kMargin, kMargin, 306, 52);
    pnSetFont.setBounds(kMargin, kMargin, 306, 262);
    pnLayout.setBounds(kMargin, kMargin, 306, 96);
    btnOk.setBounds(0, 0, 70, 24);
    btnCancel.setBounds(0, 0, 70, 24);
    ShellView.setVisible(false);
}

// Eighteen edits against seventeen labels: Edit2_ has no label, which matches Edit3KeyDown
// recording it with no label. OK copies both lists into their hints, and the restore reads them
// back.
std::vector<Edit*> TForm1::HotKeyEdits()
{
    return {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6, &Edit7, &Edit8, &Edit9,
            &Edit10, &Edit11, &Edit12, &Edit1_, &Edit2_, &Edit3_, &Edit4_, &Edit5_, &Edit6_};
}

std::vector<Label*> TForm1::HotKeyLabels()
{
    return {&lbHk1, &lbHk2, &lbHk3, &lbHk4, &lbHk5, &lbHk6, &lbHk7, &lbHk8, &lbHk9,
            &lbHk10, &lbHk11, &lbHk12, &lbHk1_, &lbHk3_, &lbHk4_, &lbHk5_, &lbHk6_};
}

// --- the layout per mode ---

void TMainForm::ShowOptionsPage()
{
    // Every panel is hidden first, so only the one the mode's plan names is shown.
    TForm1& d = *Form1;
    for (controls::Control* c : std::initializer_list<controls::Control*>{
             &d.ShellView, &d.pnAddFolder, &d.btnPortable, &d.btnAddfile, &d.pnEQ, &d.cbNextPage, &d.cbGlobal,
             &d.lbLocal, &d.pnHotkey, &d.pnHotkey2, &d.pnDevice, &d.pnFileAss, &d.pnGeneral, &d.pnFind, &d.pnSetFont,
             &d.pnAutoshut, &d.pnLayout})
        c->setVisible(false);
    // The lyrics and cover downloads need the finder's file in AppDir; without it both boxes are
    // disabled and both options forced off, which marks the settings changed.
    const bool finder = !metadata::VersefindFile(AppDir).isEmpty();
    d.cbDownLrc.setEnabled(finder);
    d.cbDownCover.setEnabled(finder);
    if (!finder
        && (Options.downloadLyrics || Options.downloadCover || d.cbDownLrc.checked() || d.cbDownCover.checked())) {
        Options.downloadLyrics = Options.downloadCover = false;
        d.cbDownLrc.setChecked(false);
        d.cbDownCover.setChecked(false);
        SettingsChanged = true;
    }

    const settings::OptionsPagePlan plan = settings::PlanOptionsPage(d.Mode());
    d.setWindowTitle(PanelTitle(plan.panel, UiLang));
    Panel* shown = nullptr;
    switch (plan.panel) {
    case OptionsPanel::Equaliser: shown = &d.pnEQ; break;
    case OptionsPanel::SetFont: shown = &d.pnSetFont; break;
    case OptionsPanel::Find: shown = &d.pnFind; break;
    case OptionsPanel::AutoShut: shown = &d.pnAutoshut; break;
    case OptionsPanel::Layout: shown = &d.pnLayout; break;
    case OptionsPanel::RadioButtonsOnly:
    case OptionsPanel::AddFolder: break;
    }
    // The height is the panel's height plus twice its top, so the margin below equals the margin
    // above: pnFind, placed at kMargin with height 52, gives 52 + 2 * kMargin.
    int height = 0;
    if (shown) {
        shown->setVisible(true);
        height = shown->Height() + 2 * shown->Top();
    }
    // The first set of colour controls shows only for ViewMode 1 and the second only for higher
    // modes, so ViewMode 0 shows neither.
    if (plan.panel == OptionsPanel::SetFont) {
        for (controls::Control* c : std::initializer_list<controls::Control*>{
                 &d.lbBack1, &d.lbFore1, &d.lbPlaying1, &d.lbSelected1, &d.lbHighlight1, &d.SliderTrans1})
            c->setVisible(ViewMode == 1);
        for (controls::Control* c : std::initializer_list<controls::Control*>{&d.lbBack2, &d.lbFore2, &d.lbPlaying2,
                                                                             &d.lbSelected2, &d.lbHighlight2,
                                                                             &d.lbShadow, &d.SliderTrans2})
            c->setVisible(ViewMode > 1);
    } else if (plan.panel == OptionsPanel::RadioButtonsOnly) {
        // The radio-only layout is only as tall as the radio row plus a margin; FormActivate then
        // shows the chosen page below it.
        height = TForm1::kRadioTop + TForm1::kRadioHeight + TForm1::kMargin;
    } else if (plan.panel == OptionsPanel::Layout) {
        // The layout page shows the lyrics panel style as on when the menu item is checked, or
        // when the airplay style shows with the lyrics panel chosen.
        SetStyleShown(Options.lrcPanel, pmLrcPanel.checked() || (Options.airplay.shown && Options.lrcPanel.chosen));
    } else if (plan.panel == OptionsPanel::AddFolder) {
        // The tree takes the add panel's width and ends 10 pixels above it.
        d.ShellView.setBounds(d.ShellView.Left(), d.ShellView.Top(), d.pnAddFolder.Width(),
                              d.pnAddFolder.Top() - d.ShellView.Top() - 10);
        for (controls::Control* c : std::initializer_list<controls::Control*>{&d.ShellView, &d.pnAddFolder,
                                                                             &d.btnPortable, &d.btnAddfile})
            c->setVisible(true);
        height = d.pnAddFolder.Top() + d.pnAddFolder.Height();
    }
    for (RadioButton* rb : {&d.rbHk, &d.rbDev, &d.rbGen, &d.rbFa})
        rb->setVisible(plan.radioButtons);
    d.btnOk.setVisible(plan.okCancel);
    d.btnCancel.setVisible(plan.okCancel);
    // The width comes from the shown panel, otherwise from pnDevice for the radio layout or pnEQ:
    // the panel's width plus its left offset on both sides.
    const Panel& measured = shown ? *shown : plan.radioButtons ? d.pnDevice : d.pnEQ;
    d.SetClientSize(measured.Width() + 2 * measured.Left(), height);
}

void TMainForm::BindOptionsCommands()
{
    // Each command and its twin open the same page.
    pmOption.OnClick = pmOption_.OnClick = [this](MenuItem* s) { pmOptionClick(s); };
    pmEQ.OnClick = pmEQ_.OnClick = [this](MenuItem* s) { pmEQClick(s); };
}

void TMainForm::ApplyLocalShortCuts()
{
    TForm1& d = *Form1;
    // Each label's caption becomes its menu item's shortcut; lbHk5_ is handled apart below because
    // its caption carries the channel prefix.
    const std::pair<Label*, MenuItem*> keySlots[] = {
        {&d.lbHk1, &pmNextLs_},    {&d.lbHk2, &pmPlay_},     {&d.lbHk3, &pmStop_},      {&d.lbHk4, &pmRewind_},
        {&d.lbHk5, &pmForward_},   {&d.lbHk6, &pmPrev_},     {&d.lbHk7, &pmNext_},      {&d.lbHk8, &pmVolumeUp_},
        {&d.lbHk9, &pmVolumeDn_},  {&d.lbHk10, &pmMute_},    {&d.lbHk11, &pmMini_},     {&d.lbHk12, &pmMinimize_},
        {&d.lbHk1_, &pmPower_},    {&d.lbHk3_, &pmRandom_},  {&d.lbHk4_, &pmTrackPlay_}, {&d.lbHk6_, &pmTsForm_},
    };
    for (auto [label, item] : keySlots)
        item->ShortCut = label->Caption;
    constexpr int kChannelPrefixLength = 7;  // "(Alt+) "
    // With a caption of "(Alt+) F5", pmVision_ gets "F5" and pmChange_, with "(" and ") " removed,
    // gets "Alt+F5".
    pmVision_.ShortCut = d.lbHk5_.Caption.mid(kChannelPrefixLength);
    pmChange_.ShortCut = QString(d.lbHk5_.Caption).remove(u'(').remove(QStringLiteral(") "));
}

void TMainForm::pmOptionClick(MenuItem*)
{
    // Global hot keys are released while the options dialog is open; ApplyOptions registers them
    // again when it closes.
    SetPopupOpen(false);
    Form1->SetMode(settings::omOptions);
    ShowOptionsPage();
    if (Form1->cbGlobal.checked())
        UnregisterHotKeys();
    ShowOptionsForm();
}

void TMainForm::pmEQClick(MenuItem*)
{
    // A hidden equaliser command opens nothing.
    if (!pmEQ.visible())
        return;
    Form1->SetMode(settings::omEqualiser);
    ShowOptionsPage();
    ShowOptionsForm();
    RedrawAll();
}

void TMainForm::ShowOptionsForm()
{
    // The flag is reset so that the first FormActivate of this opening clears the page markers;
    // pending association lookups are finished before the dialog shows.
    Form1->MarkersClearedThisOpening = false;
    CheckAssociationTypes();
    ListAllOutputs();
    Form1->ShowDialog();
}

// --- activation ---

void TForm1::rbPageClick(RadioButton* sender)
{
    // All option pages are hidden first, and exactly one is shown: hot keys, devices,
    // associations, or the general page for rbGen or any other sender.
    for (controls::Control* c : std::initializer_list<controls::Control*>{&cbNextPage, &cbGlobal, &lbLocal, &pnHotkey,
                                                                         &pnHotkey2, &pnDevice, &pnFileAss, &pnGeneral})
        c->setVisible(false);
    if (sender == &rbHk) {
        for (controls::Control* c : std::initializer_list<controls::Control*>{&cbNextPage, &cbGlobal, &lbLocal})
            c->setVisible(true);
        (cbNextPage.checked() ? pnHotkey2 : pnHotkey).setVisible(true);
    } else if (sender == &rbDev) {
        pnDevice.setVisible(true);
    } else if (sender == &rbFa) {
        pnFileAss.setVisible(true);
    } else {
        pnGeneral.setVisible(true);
    }
    if (OptionsActive)
        SettingsEdited();
}

void TForm1::FormActivate()
{
    if (!MainForm)
        return;
    if (Mode() == settings::omOptions) {
        // The checked radio picks the page, with the general page when none of the others is
        // checked.
        RadioButton* page = rbHk.checked() ? &rbHk : rbDev.checked() ? &rbDev : rbFa.checked() ? &rbFa : &rbGen;
        rbPageClick(page);
        // The lyrics folder edit is reset to the committed folder on each activation.
        edLrcDir.setText(ShownLrcDir());
    } else if (Mode() == settings::omAdd && MainForm->OpenDialog1.TreePositionedFor != TMainForm::ftAdding) {
        if (PositionFolderTree && QFileInfo(MainForm->OpenDialog1.InitialDir).isDir())
            PositionFolderTree(MainForm->OpenDialog1.InitialDir);
        MainForm->OpenDialog1.TreePositionedFor = TMainForm::ftAdding;
    }
    if (pnEQ.visible())
        btnEQCancelClick();
    // Only the first activation of an opening starts the pages afresh: a visit to the main window
    // must not lose the edits still shown.
    if (!MarkersClearedThisOpening) {
        // The General marker is not among these and is not cleared here.
        for (Edited e : {Edited::HotKeys, Edited::Buffer, Edited::Steps, Edited::Associations, Edited::LyricsFolder})
            MarkEdited(e, false);
        MarkersClearedThisOpening = true;
    }
    // Set only after the markers are cleared, so from now on the handlers mark the user's edits.
    OptionsActive = true;
    MainForm->SetPopupOpen(true);
}

// --- the hot-key recorder and the three-state boxes ---

void TForm1::Edit3KeyDown(Edit* sender, int key, int modifiers)
{
    // Indexed by HotKeyRow, which must yield 0 to 11 for a label to be chosen.
    Label* rowLabels[] = {&lbHk1, &lbHk2, &lbHk3, &lbHk4, &lbHk5, &lbHk6, &lbHk7, &lbHk8, &lbHk9, &lbHk10, &lbHk11, &lbHk12};
    Label* label = nullptr;
    settings::RecorderLabel kind = settings::RecorderLabel::Row;
    // Edit5_ records a channel key, Edit2_ records with no label, and every other edit records a
    // row key.
    if (sender == &Edit5_) {
        label = &lbHk5_;
        kind = settings::RecorderLabel::Channel;
    } else if (sender == &Edit1_ || sender == &Edit3_ || sender == &Edit4_ || sender == &Edit6_) {
        label = sender == &Edit1_ ? &lbHk1_ : sender == &Edit3_ ? &lbHk3_ : sender == &Edit4_ ? &lbHk4_ : &lbHk6_;
    } else if (sender == &Edit2_) {
        kind = settings::RecorderLabel::None;
    } else if (const int row = HotKeyRow(*sender); row >= 0 && row < 12) {
        label = rowLabels[row];
    }
    // The hint passed along holds the committed text, which OK copies from each edit.
    const settings::RecordedKey r = settings::RecordHotKey(key, modifiers, sender->text(), sender->Hint, kind);
    sender->setText(r.text);
    // The label changes only when the recorder returns a caption and the edit has a label.
    if (r.label && label)
        label->setCaption(*r.label);
    if (r.marked)
        MarkEdited(Edited::HotKeys);
}

void TForm1::cbGlobalClick()
{
    // The box shows checked for every state above hkLocal; the caption is the full hint for the
    // without-wheel state and otherwise the hint cut before its first "(", so "Global (no wheel)"
    // becomes "Global ".
    SetGlobalKeys(settings::NextTriState(GlobalKeys()));
    const bool checked = GlobalKeys() > TForm1::hkLocal;
    cbGlobal.setCheckedQuietly(checked);
    cbGlobal.setCaption(GlobalKeys() == TForm1::hkGlobalWithoutWheel ? lbLocal.Hint : lbLocal.Hint.section(u'(', 0, 0));
    MarkEdited(Edited::HotKeys);
}

void TForm1::ShowCoverFit(int fit)
{
    // The fit is kept in Tag, and the box shows checked for any fit above cfNone.
    cbFormFitImage.Tag = fit;
    cbFormFitImage.setCheckedQuietly(fit > settings::cfNone);
}

void TForm1::cbFormFitImageClick()
{
    ShowCoverFit(settings::NextTriState(CoverFitShown()));
    // Caption and hint swap on each step to a fit other than cfWindowFitsImage.
    if (CoverFitShown() != settings::cfWindowFitsImage) {
        const QString caption = cbFormFitImage.Caption;
        cbFormFitImage.setCaption(cbFormFitImage.Hint);
        cbFormFitImage.Hint = caption;
    }
    if (MainForm) {
        // the window shows the fit at once; OK keeps it, Cancel goes back
        MainForm->CoverFitTried = CoverFitShown();
        if (CoverFitShown() == settings::cfWindowFitsImage)
            MainForm->RefreshCoverDisplay();
        MainForm->RedrawAll();
    }
    MarkEdited(Edited::General);
}

// --- the small handlers ---

void TForm1::cbReadOnlyClick()
{
    // The OptionsActive check in these handlers keeps writes made by the program, as ShowOptions
    // and the restore do, from marking a page.
    if (OptionsActive)
        MarkEdited(Edited::General);
}

void TForm1::edPosChange()
{
    if (OptionsActive)
        MarkEdited(Edited::Steps);
}

void TForm1::edBufferChange()
{
    if (OptionsActive)
        MarkEdited(Edited::Buffer);
}

void TForm1::edLrcDirChange()
{
    if (OptionsActive)
        MarkEdited(Edited::LyricsFolder);
}

void TForm1::cbNextPageClick()
{
    // The two hot-key panels switch only while the hot-key page is the one shown.
    if (rbHk.checked() && cbNextPage.visible()) {
        pnHotkey.setVisible(!cbNextPage.checked());
        pnHotkey2.setVisible(cbNextPage.checked());
    }
    if (OptionsActive)
        SettingsEdited();
}

void TForm1::cbSubdirClick(CheckBox* sender)
{
    // Grouping by folder forces subfolders on, and turning subfolders off turns grouping by folder
    // off; turning grouping off while the library menu is checked clicks that menu when active and
    // only unchecks it otherwise.
    if (OptionsActive)
        SettingsEdited();
    if (sender == &cbByDir && cbByDir.checked()) {
        cbSubdir.setChecked(true);
    } else if (sender == &cbByDir && MainForm && MainForm->pmMLib.checked()) {
        if (OptionsActive)
            MainForm->pmMLib.click();
        else
            MainForm->pmMLib.setChecked(false);
    } else if (sender == &cbSubdir && !cbSubdir.checked()) {
        cbByDir.setChecked(false);
    }
}

void TForm1::Memo1Enter()
{
    Memo1.Focused = true;
    pmOK.ShortCut.clear();  // Enter starts a new line in the box
}

void TForm1::Memo1Exit()
{
    Memo1.Focused = false;
    pmOK.ShortCut = QStringLiteral("Enter");
}

void TForm1::btnAddfileClick()
{
    // The mode tells ApplyOptions to open the file dialog after this closing.
    SetMode(settings::orAddFiles);
    CloseDialog();
}

void TForm1::btnBrowseClick()
{
    setWindowTitle(lang::MessageText(lang::Message::BrowseFolder, Language()));
    EnsureFolderTree();
    // The tree is positioned once for the lyrics folder, from the edit's path when that is a
    // folder.
    if (MainForm && MainForm->OpenDialog1.TreePositionedFor != TMainForm::ftLyricsFolder) {
        if (PositionFolderTree && QFileInfo(edLrcDir.text()).isDir())
            PositionFolderTree(edLrcDir.text());
        MainForm->OpenDialog1.TreePositionedFor = TMainForm::ftLyricsFolder;
    }
    // The tree fills the client area, leaving its left and top offsets as margins on every side.
    ShellView.setBounds(ShellView.Left(), ShellView.Top(), ClientWidth - 2 * ShellView.Left(),
                        ClientHeight - 2 * ShellView.Top());
    ShellView.setVisible(true);
    if (FocusControl)
        FocusControl(ShellView);
    pnGeneral.setVisible(false);
    for (RadioButton* rb : pageButtons_)
        rb->setVisible(false);
}

void TForm1::LeaveBrowse()
{
    // The title goes back to the options page's title, whatever mode was shown before.
    setWindowTitle(PanelTitle(settings::PlanOptionsPage(settings::omOptions).panel, Language()));
    ShellView.setVisible(false);
    pnGeneral.setVisible(true);
    for (RadioButton* rb : pageButtons_)
        rb->setVisible(true);
}

// --- OK, Cancel, closing ---

void TForm1::btnOkClick()
{
    if (!MainForm)
        return;
    TMainForm& m = *MainForm;
    // While browsing, OK only takes the tree's selected folder, with a trailing slash, into the
    // edit and leaves the browse; the dialog stays open.
    if (Browsing()) {
        const QString folder = QFileInfo(ShellView.Hint).isDir() ? platform::WithSlash(ShellView.Hint) : QString();
        if (!folder.isEmpty() && folder != edLrcDir.text())
            edLrcDir.setText(folder);
        LeaveBrowse();
        return;
    }
    if (Mode() == settings::omOptions) {
        // The edits' texts and labels' captions become their hints, which the restore reads back
        // as the committed values.
        if (IsEdited(Edited::HotKeys)) {
            SetCommittedGlobalKeys(GlobalKeys());
            for (Edit* e : HotKeyEdits())
                e->Hint = e->text();
            for (Label* l : HotKeyLabels())
                l->Hint = l->Caption;
            m.ApplyLocalShortCuts();
            SettingsEdited();
        }
        if (IsEdited(Edited::Steps)) {
            using O = settings::Options;
            // Seek steps range from 1 to 600 and volume steps from 1 to 50; when CheckedStep
            // yields 0, the default from a fresh Options is stored and shown in the edit.
            for (auto [edit, step, lo, hi] :
                 {std::tuple{&edPos, &O::seekStep, 1, 600}, std::tuple{&edVolume, &O::volumeStep, 1, 50}}) {
                const int v = settings::CheckedStep(edit->text(), lo, hi, 0);
                m.Options.*step = v ? v : O{}.*step;
                if (!v)
                    edit->setText(QString::number(m.Options.*step));
            }
            SettingsEdited();
        }
        if (IsEdited(Edited::General))
            CommitGeneralPage();
        if (IsEdited(Edited::LyricsFolder))
            CommitLrcDir();
    } else if (Mode() == settings::omAdd) {
        // A focused address box adds its lines; otherwise the tree's folder is compared with the
        // start folder ignoring case, and a selection that is no folder leaves an empty start
        // folder, so AddFromOptions adds nothing.
        if (Memo1.Focused) {
            SetMode(settings::orAddLines);
        } else {
            const QString folder = QFileInfo(ShellView.Hint).isDir() ? ShellView.Hint : QString();
            if (folder.toUpper() != m.OpenDialog1.InitialDir.toUpper()) {
                m.OpenDialog1.InitialDir = folder;
                SettingsEdited();
            }
            SetMode(settings::orAddFolder);
        }
    } else if (Mode() == settings::omFind) {
        btFindClick();
    }
    CloseDialog();
}

std::vector<TForm1::OptionBox> TForm1::OptionBoxes()
{
    using O = settings::Options;
    // ShowOptions and CommitGeneralPage both walk these pairs, so a new box needs an entry here
    // and a binding in BindDialogControls to mark the General page.
    return {{&cbMicroResize, &O::microResize},
            {&cbAdd2List, &O::addToList},
            {&cbDel2Recycle, &O::deleteToTrash},
            {&cbPlayFollowCursor, &O::playFollowsCursor},
            {&cbReadOnly, &O::readOnlyLists},
            {&cbSavePos, &O::savePosition},
            {&cbAutoplay, &O::autoPlay},
            {&cbTaskbarProgress, &O::taskbarProgress},
            {&cbButton, &O::bottomButtons},
            {&cbWheelTran, &O::wheelTransparent},
            {&cbSystray, &O::trayIcon},
            {&cbSideHide, &O::sideHide},
            {&cbDownLrc, &O::downloadLyrics},
            {&cbDownCover, &O::downloadCover},
            {&cbLocalVol, &O::ownVolume},
            {&cbClick, &O::clickOn},
            {&cbDblClick, &O::doubleClickOn},
            {&cbTrayClk, &O::trayClickOn},
            {&cbTrayDblClk, &O::trayDoubleClickOn},
            {&cbGesture, &O::gestures},
            {&cbGtIncList, &O::gesturesOverList},
            {&cbRight, &O::gestureRightOn},
            {&cbLeft, &O::gestureLeftOn},
            {&cbUp, &O::gestureUpOn},
            {&cbDown, &O::gestureDownOn},
            {&cbLrcDir, &O::lyricsFolder}};
}

// In the order the lists are shown again: a gesture list chosen mirrors its opposite, which is
// set after it.
std::vector<TForm1::OptionList> TForm1::OptionLists()
{
    using O = settings::Options;
    return {{&cmbClick, &O::clickAction},        {&cmbDblClick, &O::doubleClickAction},
            {&cmbTrayClk, &O::trayClickAction},  {&cmbTrayDblClk, &O::trayDoubleClickAction},
            {&cmbRight, &O::gestureRightAction}, {&cmbLeft, &O::gestureLeftAction},
            {&cmbUp, &O::gestureUpAction},       {&cmbDown, &O::gestureDownAction}};
}

void TForm1::ShowOptions(const settings::Options& options)
{
    // Shows stored values without committing anything; the handlers these writes may run mark
    // nothing while OptionsActive is false.
    for (auto [edit, number] :
         {std::pair{&edBuffer, options.bufferMs}, {&edPos, options.seekStep}, {&edVolume, options.volumeStep}})
        edit->setText(QString::number(number));
    for (const auto& [box, option] : OptionBoxes())
        box->setChecked(options.*option);
    for (const auto& [list, option] : OptionLists())
        list->setItemIndex(options.*option);
    ShowCoverFit(options.coverFit);
    ShowStyles(options);
}

void TForm1::CommitGeneralPage()
{
    using O = settings::Options;
    TMainForm& m = *MainForm;
    // The copy taken before lets only the options that changed run their effects below.
    const O before = m.Options;
    for (const auto& [box, option] : OptionBoxes())
        m.Options.*option = box->checked();
    for (const auto& [list, option] : OptionLists())
        m.Options.*option = list->itemIndex();
    m.Options.coverFit = CoverFitShown();
    // The fit is now committed, so the tried value that Cancel would undo is dropped.
    m.CoverFitTried.reset();
    // committed first: what a change starts (a lyrics download) reads the committed value
    struct Effect {
        bool O::*option;
        void (TMainForm::*apply)();
    };
    for (const Effect& e :
         {Effect{&O::taskbarProgress, &TMainForm::ClearTaskbarProgress},
          Effect{&O::bottomButtons, &TMainForm::ShowBottomButtons}, Effect{&O::trayIcon, &TMainForm::UpdateTrayIcon},
          Effect{&O::downloadLyrics, &TMainForm::LrcOptionChanged},
          Effect{&O::downloadCover, &TMainForm::CoverOptionChanged}})
        if (m.Options.*e.option != before.*e.option)
            (m.*e.apply)();
    SettingsEdited();
}

void TForm1::CommitLrcDir()
{
    TMainForm& m = *MainForm;
    QString path = edLrcDir.text();
    // An existing folder gets a trailing slash; a missing one is created only if the user answers
    // OK and mkpath succeeds, and is otherwise cleared to fall back to the default.
    if (!path.isEmpty() && QFileInfo(path).isDir()) {
        path = platform::WithSlash(path);
    } else if (!path.isEmpty()) {
        const platform::UiLanguage lang = Language();
        const int answer
            = platform::ShowMessage(lang::MessageText(lang::Message::CreateFolderQuestion, lang),
                                    lang::MessageText(lang::Message::InformationCaption, lang), platform::MB_OKCANCEL);
        if (answer == platform::IDOK && QDir().mkpath(path))
            path = platform::WithSlash(path);
        else
            path.clear();
    }
    // An empty or refused path becomes the default folder, which the edit then shows.
    if (path.isEmpty()) {
        path = DefaultLrcDir();
        edLrcDir.setText(path);
    }
    if (path != m.LrcDir) {  // folders are compared exactly: Linux names are case-sensitive
        m.LrcDir = path;
        SettingsEdited();
    }
}

void TForm1::btnCancelClick()
{
    if (!FormCloseQuery())  // browsing for the lyrics folder: Cancel leaves the browse only
        return;
    // Only the options mode becomes cancelled; in other modes the mode is kept, and ApplyOptions
    // does nothing for a mode such as omAdd.
    if (Mode() == settings::omOptions)
        SetMode(settings::orCancelled);
    CloseDialog();
}

// Behaves like Cancel, except that it calls FormClose directly rather than CloseDialog.
void TForm1::CloseBox()
{
    if (!FormCloseQuery())
        return;
    // the close box in the options mode gives the edits up, as Cancel does
    if (Mode() == settings::omOptions)
        SetMode(settings::orCancelled);
    FormClose();
}

bool TForm1::FormCloseQuery()
{
    // While browsing, a close only leaves the browse and is refused.
    if (Browsing()) {
        LeaveBrowse();
        return false;
    }
    return true;
}

// Puts the committed values back on each marked page: hot keys from their hints and the committed
// global state, numbers from Options, association boxes from ShowHint, the general page through
// ShowOptions and the lyrics folder from the committed folder.
void TForm1::RestoreMarkedPages()
{
    TMainForm* m = MainForm;
    if (IsEdited(Edited::HotKeys)) {
        cbGlobal.setCheckedQuietly(CommittedGlobalKeys() > TForm1::hkLocal);
        cbGlobal.setCaption(CommittedGlobalKeys() == TForm1::hkGlobalWithoutWheel ? lbLocal.Hint : lbLocal.Hint.section(u'(', 0, 0));
        SetGlobalKeys(CommittedGlobalKeys());
        for (Edit* e : HotKeyEdits())
            e->setText(e->Hint);
        for (Label* l : HotKeyLabels())
            l->setCaption(l->Hint);
    }
    if (IsEdited(Edited::Buffer) && m)
        edBuffer.setText(QString::number(m->Options.bufferMs));
    if (IsEdited(Edited::Steps) && m) {
        edPos.setText(QString::number(m->Options.seekStep));
        edVolume.setText(QString::number(m->Options.volumeStep));
    }
    if (IsEdited(Edited::Associations))
        for (CheckBox* b : AssociationBoxes())
            b->setChecked(b->ShowHint);
    if (IsEdited(Edited::General) && m) {
        ShowOptions(m->Options);
        // An undone general page also clears the taskbar progress and drops the cover fit tried
        // while the dialog was open.
        m->ClearTaskbarProgress();
        if (m->CoverFitTried) {
            m->CoverFitTried.reset();
            m->RedrawAll();
        }
    }
    // These two markers are cleared because ApplyOptions, called right after, applies the buffer
    // and associations only when they are marked.
    MarkEdited(Edited::Buffer, false);
    MarkEdited(Edited::Associations, false);
    if (IsEdited(Edited::LyricsFolder))
        edLrcDir.setText(ShownLrcDir());
}

void TForm1::FormClose()
{
    // Switching back to omOptions sends the cancelled closing through ApplyOptions' options
    // branch, so the hot keys are registered again.
    if (Mode() == settings::orCancelled) {
        SetMode(settings::omOptions);
        OptionsActive = false;  // the restoring writes must not mark the pages again
        RestoreMarkedPages();
    }
    // After closing, no handler marks a page until the next activation.
    OptionsActive = false;
    if (MainForm)
        MainForm->ApplyOptions();
}

// Returns the control that carries each page's marker: the buffer's marker sits on pnDevice and
// the lyrics folder's on ShellView; a value outside the enumerators falls back to rbHk.
controls::Control& TForm1::EditMark(Edited what)
{
    switch (what) {
    case Edited::HotKeys: return rbHk;
    case Edited::Steps: return rbDev;
    case Edited::Buffer: return pnDevice;
    case Edited::General: return rbGen;
    case Edited::Associations: return rbFa;
    case Edited::LyricsFolder: return ShellView;
    }
    return rbHk;
}
