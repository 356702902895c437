// The start-up texts: the main window takes the table's English column at construction, and a
// Chinese interface assigns its column at start; then the texts that follow the menus.
#include "shell/form/main_form.h"
#include "shell/language_table.h"

#include "engine/form/vst_form.h"
#include "settings/form/options_form.h"

namespace {

void AssignText(controls::Control& c, const shell::LanguageRow& row, const QString& text)
{
    switch (row.property) {
    case shell::TextProperty::Caption: c.setCaption(text); break;
    case shell::TextProperty::Hint: c.Hint = text; break;
    case shell::TextProperty::Item:
        if (auto* combo = dynamic_cast<ComboBox*>(&c); combo && row.item < combo->Items.size()) {
            // the list keeps its selection; only the shown text follows
            combo->Items[row.item] = text;
            if (combo->itemIndex() == row.item)
                combo->Text = text;
            combo->changed();
        }
        break;
    }
}

QString TextOf(const controls::Control& c, shell::TextProperty p)
{
    return p == shell::TextProperty::Hint ? c.Hint : c.Caption;
}

}  // namespace

controls::Control* TMainForm::TextComponent(int window, const QString& name)
{
    // one name index per form, made on first use
    auto index = [&name](std::initializer_list<controls::Control*> all) -> controls::Control* {
        for (controls::Control* c : all)
            if (c->Name == name)
                return c;
        return nullptr;
    };
    switch (shell::TextWindow(window)) {
    case shell::TextWindow::Main:
        return index({&lbNext, &r_random, &r_del, &r_add, &r_prev, &r_play, &r_next, &r_more, &r_vision, &r_lrc,
                      &r_view, &r_ontop, &r_power, &r2_repeat, &r2_clear, &r2_newlist, &r2_list, &r2_locate, &r2_eq,
                      &r2_win8, &r2_setfont, &r2_sellrc, &r2_chskin, &r2_mini, &r2_hide, &pnList, &pmPlay_,
                      &mnOption, &pmOption, &pmChange, &pmVision, &pmWin8, &pmTsForm, &pmToDesktop, &pmOnTop,
                      &pmRadio, &pmTaskbar, &pmEQ, &pmAutoShut, &mnView, &pmSelLrc, &pmView, &pmChSkin, &pmSetFont,
                      &pmAllInOne, &pmMini, &pmDesktopLrc, &pmMinimalist, &pmLrcPanel, &pmMaximize, &pmFullScr,
                      &pmShowCover, &pmLrc, &mnList, &pmList, &pmAdd, &pmNewlist, &pmDelete, &pmRefresh, &pmLocate,
                      &pmFind, &pmSort, &pmRandom, &pmTrackPlay, &pmRepeat, &pmSwitch, &pmGroup, &pmListGroup,
                      &pmSortRating, &pmMLib, &pmPrev, &pmStop, &pmPlay, &pmNext, &pmMinimize, &pmPower,
                      &pmTrueDel__, &pmClearAll__, &pmShow___});
    case shell::TextWindow::Options: {
        if (!Form1)
            return nullptr;
        TForm1& o = *Form1;
        return index({&o.lbLocal, &o.btnPortable, &o.btnAddfile, &o.btnOk, &o.btnCancel, &o.rbHk, &o.rbDev, &o.rbGen, &o.rbFa, &o.cbByDir,
                      &o.cbSubdir, &o.cbRename, &o.cbNextPage, &o.cbGlobal, &o.lbName1, &o.lbName2, &o.lbName3,
                      &o.lbName4, &o.lbName5, &o.lbName6, &o.lbName7, &o.lbName8, &o.lbName9, &o.lbName10,
                      &o.lbName11, &o.lbName12, &o.lbName1_, &o.lbName2_, &o.lbName3_, &o.lbName4_, &o.lbName5_,
                      &o.lbName6_, &o.lbName7_, &o.lbName8_, &o.lbName9_, &o.lbName10_, &o.lbName11_, &o.lbName12_,
                      &o.cmbDevice, &o.edBuffer, &o.cbExclusive, &o.cbDSDNative, &o.btnConfig, &o.btnStart,
                      &o.btnStop, &o.cbVST, &o.lbPos, &o.lbPosUnit, &o.lbVolume, &o.cbMicroResize, &o.cbFormFitImage,
                      &o.cbAdd2List, &o.cbDel2Recycle, &o.cbPlayFollowCursor, &o.cbTaskbarProgress, &o.cbReadOnly,
                      &o.cbSavePos, &o.cbAutoplay, &o.cbButton, &o.cbWheelTran, &o.cbSystray, &o.cbSideHide,
                      &o.cbDownLrc, &o.cbDownCover, &o.cbLocalVol, &o.gbMouseClk, &o.cbClick, &o.cmbClick,
                      &o.cbDblClick, &o.cmbTrayClk, &o.cbRight, &o.cmbRight, &o.cbLeft, &o.cbUp, &o.cmbUp, &o.cbDown,
                      &o.cbGesture, &o.cbGtIncList, &o.cbLrcDir, &o.btnBrowse, &o.btnEQPreset, &o.btnEQReset,
                      &o.btnEQOk, &o.btnEQCancel, &o.cbEQ, &o.btFind, &o.lbBack1, &o.lbPlaying1, &o.lbFore1,
                      &o.lbSelected1, &o.lbHighlight1, &o.lbShadow, &o.cbRoundRect, &o.btPreset, &o.cbIncList,
                      &o.lbDay, &o.lbHour, &o.lbMin, &o.cbAutostop, &o.cbAutoshut, &o.cbMinutes, &o.cbShowCover,
                      &o.cbLrcPanel, &o.cbList, &o.cbRatio, &o.cbLeftRight, &o.cbDoubanFm, &o.cbAirplay, &o.cbWin10, &o.EQ_Classic,
                      &o.EQ_Loudness, &o.EQ_Pop, &o.EQ_Rock, &o.pmEQSave, &o.pmEQDel});
    }
    case shell::TextWindow::Vst:
        return nullptr;  // the editor window's caption is its title
    }
    return nullptr;
}

void TMainForm::ApplyTextTable(int language, bool mainWindow, bool otherWindows)
{
    const auto lang = platform::UiLanguage(language);
    for (const shell::LanguageRow& row : shell::LanguageTable()) {
        if (!(row.window == shell::TextWindow::Main ? mainWindow : otherWindows))
            continue;
        QString text = shell::RowText(row, lang);
        if (text.isEmpty() && !row.copyFrom.isEmpty())
            if (controls::Control* source = TextComponent(int(shell::TextWindow::Main), row.copyFrom))
                text = TextOf(*source, row.property);
        if (row.window == shell::TextWindow::Vst) {
            if (vstForm)
                vstForm->setWindowTitle(text);
        } else if (controls::Control* c = TextComponent(int(row.window), row.component)) {
            if (row.storedName && TForm1::PresetChanged(*c))
                continue;
            AssignText(*c, row, text);
        }
    }
}

void TMainForm::ApplyLanguageTexts()
{
    Step("ApplyLanguageTexts");
    // the main window took the design texts at construction; the other windows take them here
    ApplyTextTable(int(platform::UiLanguage::English), false, true);
    if (IsChinese())
        ApplyTextTable(int(UiLang), true, true);
}

void TMainForm::ApplyMenuTexts()
{
    Step("ApplyMenuTexts");
    r2_sellrc.setCaption(r2_sellrc.Hint);
    l_prev.Hint = pmPrev.Caption;
    l_stop.Hint = pmStop.Caption;
    l_play.Hint = pmPlay.Caption;
    l_next.Hint = pmNext.Caption;
    // the panel menu's and the tray menu's copies of the main pop-up menu's items
    for (auto [copy, item] : MenuCopies())
        copy->setCaption(item->Caption);
}
