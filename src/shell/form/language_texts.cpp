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
        return index({&lbNext, &r_lrc, &r_del, &r2_sellrc, &pnList, &pmPlay_, &mnOption, &pmOption, &pmChange,
                      &pmVision, &pmWin8, &pmTsForm, &pmToDesktop, &pmOnTop, &pmRadio, &pmTaskbar, &pmEQ, &mnView,
                      &pmSelLrc, &pmView, &pmChSkin, &pmSetFont, &pmAllInOne, &pmMini, &pmDesktopLrc,
                      &pmMinimalist, &pmLrcPanel, &pmMaximize, &pmFullScr, &pmShowCover, &pmLrc, &mnList, &pmList,
                      &pmAdd, &pmNewlist, &pmDelete, &pmRefresh, &pmLocate, &pmFind, &pmSort, &pmRandom,
                      &pmTrackPlay, &pmRepeat, &pmSwitch, &pmGroup, &pmListGroup, &pmSortRating, &pmMLib, &pmPrev,
                      &pmStop, &pmPlay, &pmNext, &pmMinimize, &pmPower, &pmTrueDel__, &pmShow___});
    case shell::TextWindow::Options:
        if (!Form1)
            return nullptr;
        return index({&Form1->lbLocal, &Form1->cbGlobal, &Form1->cbFormFitImage, &Form1->cbClick,
                      &Form1->cbDblClick, &Form1->cmbClick, &Form1->cmbTrayClk, &Form1->cmbRight, &Form1->cmbUp});
    case shell::TextWindow::Vst:
        return nullptr;  // the editor window's caption is its title
    }
    return nullptr;
}

void TMainForm::ApplyTextTable(int language, bool mainOnly)
{
    const auto lang = platform::UiLanguage(language);
    for (const shell::LanguageRow& row : shell::LanguageTable()) {
        if (mainOnly && row.window != shell::TextWindow::Main)
            continue;
        QString text = shell::RowText(row, lang);
        if (text.isEmpty() && !row.copyFrom.isEmpty())
            if (controls::Control* source = TextComponent(int(shell::TextWindow::Main), row.copyFrom))
                text = TextOf(*source, row.property);
        if (row.window == shell::TextWindow::Vst) {
            if (vstForm)
                vstForm->setWindowTitle(text);
        } else if (controls::Control* c = TextComponent(int(row.window), row.component)) {
            AssignText(*c, row, text);
        }
    }
}

void TMainForm::ApplyLanguageTexts()
{
    Step("ApplyLanguageTexts");
    if (IsSimplifiedChinese)
        ApplyTextTable(int(platform::UiLanguage::SimplifiedChinese), false);
    else if (IsTraditionalChinese)
        ApplyTextTable(int(platform::UiLanguage::TraditionalChinese), false);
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
    const std::pair<MenuItem*, MenuItem*> copies[] = {
        {&pmSort__, &pmSort},         {&pmSwitch__, &pmSwitch},       {&pmGroup__, &pmGroup},
        {&pmListGroup__, &pmListGroup}, {&pmMLib__, &pmMLib},         {&pmStop__, &pmStop},
        {&pmShowCover__, &pmShowCover}, {&pmAutoShut__, &pmAutoShut}, {&pmTsForm___, &pmTsForm},
        {&pmToDesktop___, &pmToDesktop}, {&pmOnTop___, &pmOnTop},     {&pmTaskbar___, &pmTaskbar},
        {&pmStop___, &pmStop},        {&pmPlay___, &pmPlay},          {&pmNext___, &pmNext}};
    for (auto [copy, item] : copies)
        copy->setCaption(item->Caption);
}
