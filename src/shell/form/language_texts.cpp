// The start-up texts: the main and options windows take the table's English column at construction,
// and a Chinese interface assigns its column at start; then the texts that follow the menus.
#include "shell/form/language_texts.h"
#include "shell/form/main_form.h"

#include "engine/form/vst_form.h"
#include "settings/form/options_form.h"

// The row's property picks the target: Caption goes through setCaption, Hint is assigned directly,
// and Item applies only to a combo box. A row whose component is not a combo box, or whose item
// index is past the end of the list, changes nothing.
void AssignTableText(controls::Control& c, const lang::LanguageRow& row, const QString& text)
{
    switch (row.property) {
    case lang::TextProperty::Caption: c.setCaption(text); break;
    case lang::TextProperty::Hint: c.Hint = text; break;
    case lang::TextProperty::Item:
        if (auto* combo = dynamic_cast<ComboBox*>(&c); combo && row.item < combo->Items.size()) {
            // the list keeps its selection; only the shown text follows
            combo->Items[row.item] = text;
            // The shown text is replaced only when the renamed entry is the selected one. Renaming
            // entry 2 while entry 0 is selected leaves the box showing entry 0's text.
            if (combo->itemIndex() == row.item)
                combo->Text = text;
            // This is called only after both the list entry and the shown text hold the new text.
            combo->changed();
        }
        break;
    }
}

namespace {

// Hint rows read the Hint. Caption and Item rows both read the Caption. Only the copyFrom fallback
// in ApplyTextTable uses this.
QString TextOf(const controls::Control& c, lang::TextProperty p)
{
    return p == lang::TextProperty::Hint ? c.Hint : c.Caption;
}

// This is a linear search by Name in list order, so if two controls share a name, the earlier one
// wins. It returns null when none matches.
controls::Control* Named(const QString& name, std::initializer_list<controls::Control*> all)
{
    for (controls::Control* c : all)
        if (c->Name == name)
            return c;
    return nullptr;
}

}  // namespace

// Only the components listed here can take an options-window text. A row naming any other
// component is skipped by its callers.
controls::Control* TForm1::TextComponent(const QString& name)
{
    return Named(name, {&lbLocal, &btnPortable, &btnAddfile, &btnOk, &btnCancel, &rbHk, &rbDev, &rbGen, &rbFa, &cbByDir,
                        &cbSubdir, &cbRename, &cbNextPage, &cbGlobal, &lbName1, &lbName2, &lbName3, &lbName4, &lbName5,
                        &lbName6, &lbName7, &lbName8, &lbName9, &lbName10, &lbName11, &lbName12, &lbName1_, &lbName2_,
                        &lbName3_, &lbName4_, &lbName5_, &lbName6_, &lbName7_, &lbName8_, &lbName9_, &lbName10_,
                        &lbName11_, &lbName12_, &cmbDevice, &edBuffer, &cbExclusive, &cbDSDNative, &btnConfig,
                        &btnStart, &btnStop, &cbVST, &lbPos, &lbPosUnit, &lbVolume, &cbMicroResize, &cbFormFitImage,
                        &cbAdd2List, &cbDel2Recycle, &cbPlayFollowCursor, &cbTaskbarProgress, &cbReadOnly, &cbSavePos,
                        &cbAutoplay, &cbButton, &cbWheelTran, &cbSystray, &cbSideHide, &cbDownLrc, &cbDownCover,
                        &cbLocalVol, &gbMouseClk, &cbClick, &cmbClick, &cbDblClick, &cmbTrayClk, &cbRight, &cmbRight,
                        &cbLeft, &cbUp, &cmbUp, &cbDown, &cbGesture, &cbGtIncList, &cbLrcDir, &btnBrowse, &btnEQPreset,
                        &btnEQReset, &btnEQOk, &btnEQCancel, &cbEQ, &btFind, &lbBack1, &lbPlaying1, &lbFore1,
                        &lbSelected1, &lbHighlight1, &lbShadow, &cbRoundRect, &btPreset, &cbIncList, &lbDay, &lbHour,
                        &lbMin, &cbAutostop, &cbAutoshut, &cbMinutes, &cbShowCover, &cbLrcPanel, &cbList, &cbRatio,
                        &cbLeftRight, &cbDoubanFm, &cbAirplay, &cbWin10, &EQ_Classic, &EQ_Loudness, &EQ_Pop, &EQ_Rock,
                        &pmEQSave, &pmEQDel});
}

// Only Options rows are applied here, with no copyFrom fallback. An empty column entry therefore
// sets an empty text.
void TForm1::TakeTableTexts(platform::UiLanguage language)
{
    for (const lang::LanguageRow& row : lang::LanguageTable())
        if (row.window == lang::TextWindow::Options)
            if (controls::Control* c = TextComponent(row.component))
                AssignTableText(*c, row, lang::RowText(row, language));
}

controls::Control* TMainForm::TextComponent(int window, const QString& name)
{
    // Main rows search the main window's list, and Options rows are handed to the options window.
    // Vst rows, and any number that is none of these, find nothing.
    switch (lang::TextWindow(window)) {
    case lang::TextWindow::Main:
        return Named(name, {&lbNext, &r_random, &r_del, &r_add, &r_prev, &r_play, &r_next, &r_more, &r_vision, &r_lrc,
                            &r_view, &r_ontop, &r_power, &r2_repeat, &r2_clear, &r2_newlist, &r2_list, &r2_locate,
                            &r2_eq, &r2_win8, &r2_setfont, &r2_sellrc, &r2_chskin, &r2_mini, &r2_hide, &pnList,
                            &pmPlay_, &mnOption, &pmOption, &pmChange, &pmVision, &pmWin8, &pmTsForm, &pmToDesktop,
                            &pmOnTop, &pmRadio, &pmTaskbar, &pmEQ, &pmAutoShut, &mnView, &pmSelLrc, &pmView, &pmChSkin,
                            &pmSetFont, &pmAllInOne, &pmMini, &pmDesktopLrc, &pmMinimalist, &pmLrcPanel, &pmMaximize,
                            &pmFullScr, &pmShowCover, &pmLrc, &mnList, &pmList, &pmAdd, &pmNewlist, &pmDelete,
                            &pmRefresh, &pmLocate, &pmFind, &pmSort, &pmRandom, &pmTrackPlay, &pmRepeat, &pmSwitch,
                            &pmGroup, &pmListGroup, &pmSortRating, &pmMLib, &pmPrev, &pmStop, &pmPlay, &pmNext,
                            &pmMinimize, &pmPower, &pmTrueDel__, &pmClearAll__, &pmShow___});
    // When no options window exists, Options rows find nothing and are skipped.
    case lang::TextWindow::Options: return Form1 ? Form1->TextComponent(name) : nullptr;
    case lang::TextWindow::Vst: return nullptr;  // the editor window's caption is its title
    }
    return nullptr;
}

void TMainForm::ApplyTextTable(int language, bool mainWindow, bool otherWindows)
{
    const auto lang = platform::UiLanguage(language);
    for (const lang::LanguageRow& row : lang::LanguageTable()) {
        // The flags pick rows by window: mainWindow takes Main rows, and otherWindows takes
        // Options and Vst rows. The constructor's call (English, true, false) thus sets only
        // main-window texts.
        if (!(row.window == lang::TextWindow::Main ? mainWindow : otherWindows))
            continue;
        QString text = lang::RowText(row, lang);
        // An empty text is borrowed from a main-window component's current text of the same
        // property. That text is whatever the source holds at this point in the pass, so a source
        // assigned later in the table gives its previous text.
        if (text.isEmpty() && !row.copyFrom.isEmpty())
            if (controls::Control* source = TextComponent(int(lang::TextWindow::Main), row.copyFrom))
                text = TextOf(*source, row.property);
        // The plug-in editor's row sets its window title directly, and only while that window
        // exists.
        if (row.window == lang::TextWindow::Vst) {
            if (vstForm)
                vstForm->setWindowTitle(text);
        } else if (row.storedName) {
            // a built-in preset's name: the equaliser keeps it, and keeps one the user gave instead
            const auto& items = engine::kBuiltInEqPresetItems;
            // The preset's index is its position in kBuiltInEqPresetItems, found by matching the
            // row's component name.
            const auto at = std::find_if(items.begin(), items.end(),
                                         [&](const char* item) { return row.component == QLatin1String(item); });
            Equaliser.SetBuiltInName(int(at - items.begin()), text);
        } else if (controls::Control* c = TextComponent(int(row.window), row.component)) {
            AssignTableText(*c, row, text);
        }
    }
}

// The English pass over the other windows runs first. A Chinese interface then applies its own
// column to every window, overwriting those texts.
void TMainForm::ApplyLanguageTexts()
{
    Step("ApplyLanguageTexts");
    // the other windows' combo lists were filled after construction: they take the English column here
    ApplyTextTable(int(platform::UiLanguage::English), false, true);
    if (IsChinese())
        ApplyTextTable(int(UiLang), true, true);
}

// Every text here is copied from texts the table passes have already set, so this must follow
// ApplyLanguageTexts, as FormShow calls it.
void TMainForm::ApplyMenuTexts()
{
    Step("ApplyMenuTexts");
    // The lyric button's caption is its own translated Hint.
    r2_sellrc.setCaption(r2_sellrc.Hint);
    // The transport buttons' hints repeat the main pop-up menu's captions.
    l_prev.Hint = pmPrev.Caption;
    l_stop.Hint = pmStop.Caption;
    l_play.Hint = pmPlay.Caption;
    l_next.Hint = pmNext.Caption;
    // the panel menu's and the tray menu's copies of the main pop-up menu's items
    for (auto [copy, item] : MenuCopies())
        copy->setCaption(item->Caption);
}
