// The sidebar: two columns of text buttons at the right of the list, each running one command when
// the left button that went down on it comes up; the repeat cycle, the lyric selector and the small
// commands the buttons share with the menus.
#include "shell/form/main_form.h"

#include "presentation/label_buttons.h"
#include "settings/form/options_form.h"
#include "settings/options_logic.h"

#include <algorithm>

// The order here must match presentation::kSidebarButtons, because SidebarMouseUp picks each
// command by its label's index in this array. The r_ row comes first, then the r2_ row.
std::array<Label*, presentation::kSidebarButtonCount> TMainForm::SidebarLabels() const
{
    // the labels are the form's own; handing them out mutable is the form's business
    TMainForm& f = *const_cast<TMainForm*>(this);
    return {&f.r_random,  &f.r_del,     &f.r_add,     &f.r_prev,     &f.r_play,     &f.r_next,
            &f.r_more,    &f.r_vision,  &f.r_view,    &f.r_lrc,      &f.r_ontop,    &f.r_power,
            &f.r2_repeat, &f.r2_clear,  &f.r2_newlist, &f.r2_list,   &f.r2_locate,  &f.r2_eq,
            &f.r2_win8,   &f.r2_chskin, &f.r2_setfont, &f.r2_sellrc, &f.r2_mini,    &f.r2_hide};
}

void TMainForm::SetupSidebarButtons()
{
    const auto labels = SidebarLabels();
    for (size_t i = 0; i < labels.size(); ++i) {
        // Every button starts hidden; UpdateSidebarVisibility shows them.
        labels[i]->setVisible(false);
        // a button whose caption or visibility changes is painted anew, as an invalidated label is
        labels[i]->addListener([this] {
            // The listener asks for a repaint only while the sidebar is on.
            if (!pmWin8.checked())
                return;
            SidebarRepaint = true;
            QueueFormPaint();
        });
    }
    // The menu's two copies of the sidebar and power items share one handler.
    pmWin8.OnClick = pmWin8_.OnClick = [this](MenuItem* s) { pmWin8Click(s); };
    pmSetFont.OnClick = [this](MenuItem* s) { pmSetFontClick(s); };
    pmPower.OnClick = pmPower_.OnClick = [this](MenuItem* s) { pmPowerClick(s); };
    pmChange_.OnClick = [this](MenuItem* s) { pmChange_Click(s); };
}

void TMainForm::UpdateSidebarVisibility()
{
    // The buttons show with the sidebar on, except when MList is visible while its panel is
    // hidden.
    const bool shown = pmWin8.checked() && !(!MListPanel.visible() && MList.visible());
    for (Label* l : SidebarLabels())
        l->setVisible(shown);
}

void TMainForm::LayoutSidebarButtons()
{
    // The returned rectangles follow the labels' order, one for each of the kSidebarButtonCount
    // labels.
    const auto rects = presentation::LayoutSidebarButtons(width(), UiScale, Geometry.lbProgress.height(), RowHeight,
                                                          IsChinese());
    const auto labels = SidebarLabels();
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i]->Bounds = rects[i];
    // The sidebar's left edge is taken from r_random, the first label.
    Geometry.SidebarLeft = r_random.Left();
}

void TMainForm::pmWin8Click(MenuItem*)
{
    Step("pmWin8Click");
    // Once the UI is ready a click toggles the check, and does nothing in all-in-one mode or with
    // the list shown without its panel. Before that, the current check is applied as it stands.
    if (UiReady) {
        if (pmAllInOne.checked() || (MList.visible() && !MListPanel.visible()))
            return;
        SetPopupOpen(false);
        pmWin8.setChecked(!pmWin8.checked());
        if (StreamOpen)
            UpdateTrayTip();
    }
    // With the sidebar on, the window surface loses its popup menu.
    AttachWindowMenu(!pmWin8.checked());
    // The sidebar excludes the all-in-one layout, the lyric panel and the airplay and win10
    // styles.
    if (pmWin8.checked()) {
        pmAllInOne.setChecked(false);
        pmLrcPanel.setChecked(false);
        SetAllInOneChosen(false);
        for (Style* style : {&Options.airplay, &Options.win10})
            SetStyleChosen(*style, false);
    }
    lbBottom.setVisible(pmWin8.checked());
    // The bottom buttons show only without the sidebar.
    const bool buttons = MList.visible() && Options.bottomButtons && !pmWin8.checked();
    for (Label* b : {&l_prev, &l_play, &l_stop, &l_next})
        b->setVisible(buttons);
    UpdateSidebarVisibility();
    if (UiReady) {
        // Turning the sidebar on enforces the minimum size; turning it off rearranges the layout.
        if (pmWin8.checked())
            EnforceMinimumSize();
        else
            ArrangeLayout();
        UpdatePositionMarkers();
        RedrawAll();
        SettingsChanged = true;
    }
    FitTitleWidth();
}

void TMainForm::AttachWindowMenu(bool attached)
{
    // lbMove's menu stands for the whole surface: the list frame and the grips included
    for (Label* l : {&lbMove, &lbProgress, &lbResiz7, &lbResiz8})
        l->PopupMenu = attached ? &PopupMenu1 : nullptr;
}

void TMainForm::r_nextMouseDown(Label*, int button, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    // The press position is kept until a handled release sets PressX back to -1.
    PressX = x;
    PressY = y;
}

void TMainForm::SidebarMouseUp(Label* sender, int button)
{
    if (button != Qt::LeftButton)
        return;
    using C = presentation::SidebarCommand;
    const auto labels = SidebarLabels();
    // A sender that is not a sidebar label is ignored; otherwise its index selects the command.
    const auto at = std::find(labels.begin(), labels.end(), sender);
    if (at == labels.end())
        return;
    switch (presentation::kSidebarButtons[size_t(at - labels.begin())].command) {
    case C::Random: pmRandomClick(&pmRandom); break;
    case C::Delete: pmDel_Click(&pmDel_); break;
    case C::Add: pmAddClick(&pmAdd); break;
    case C::Prev: pmPrevClick(nullptr); break;
    case C::Play: pmPlayClick(&pmPlay); break;
    case C::NextOrResume:
        // the sidebar's next resumes a paused track instead of skipping it
        if (IsPaused())
            pmPlayClick(&pmPlay);
        else
            pmNextClick(nullptr);
        break;
    case C::More: r_moreMouseUp(); break;
    case C::Vision: pmVisionClick(&pmVision); break;
    case C::View: pmTransp_Click(&pmTransp_); break;
    case C::Lyrics:
        pmLrcClick(&pmLrc);
        SidebarRepaint = true;
        break;
    case C::OnTop: pmOnTopClick(&pmOnTop); break;
    case C::Power: pmPowerClick(&pmPower); break;
    // The repeat cycle returns at once because r2_repeatMouseUp resets PressX itself.
    case C::RepeatCycle: r2_repeatMouseUp(sender); return;
    case C::Clear: pmDel_Click(&pmClear_); break;
    case C::NewList: pmNewlistClick(&pmNewlist); break;
    case C::Playlists: pmListClick(&pmList); break;
    case C::Locate: pmLocateClick(nullptr); break;
    case C::Equaliser: pmEQClick(nullptr); break;
    case C::Sidebar: pmWin8Click(&pmWin8); break;
    case C::ChangeSkin: pmChSkinClick(&pmChSkin); break;
    case C::SetFont: pmSetFontClick(&pmSetFont); break;
    case C::LyricSelector:
        // without an open stream the selector does nothing, not even a repaint
        if (!StreamOpen)
            return;
        if (pmLrc.checked())
            pmSelLrcClick(&pmSelLrc);
        else
            pmLrcClick(&pmLrc);
        SidebarRepaint = true;
        break;
    case C::Mini: pmMiniClick(&pmMini); break;
    case C::Hide: pmMinimizeClick(&pmMinimize); break;
    }
    // The lyric selector's early return, taken without a stream, leaves PressX as the press set
    // it.
    PressX = -1;
}

void TMainForm::r2_repeatMouseUp(Label* sender)
{
    // With a null sender only the caption is refreshed and the marks do not cycle.
    if (sender) {
        const presentation::RepeatMarks next =
            presentation::NextRepeatMarks({pmRepeat.checked(), pmTrackPlay.checked()});
        pmRepeat.setChecked(next.repeat);
        pmTrackPlay.setChecked(next.trackPlay);
        // pmSwitch is clicked once when the cycle lands on track play without repeat while it is
        // checked.
        if (pmSwitch.checked() && next.trackPlay && !next.repeat)
            pmSwitchClick(&pmSwitch);
        SettingsChanged = true;
    }
    const int language = int(UiLang);
    // The caption follows the new marks in the interface language, passed as its index.
    r2_repeat.setCaption(presentation::RepeatCaption({pmRepeat.checked(), pmTrackPlay.checked()}, language));
    SidebarRepaint = true;
    PressX = -1;
}

void TMainForm::pmSetFontClick(MenuItem*)
{
    SetPopupOpen(false);
    // Without the options form only the popup closes.
    if (!Form1)
        return;
    Form1->SetMode(settings::omAppearance);
    ShowOptionsPage();
    ShowOptionsForm();
}

void TMainForm::pmPowerClick(MenuItem*)
{
    Step("pmPowerClick");
    SetPopupOpen(false);
    // The window closes only once the UI is ready.
    if (UiReady)
        close();
}

void TMainForm::pmChange_Click(MenuItem* sender)
{
    // The vision panel takes precedence; failing that, the playlists panel toggles when the list
    // panel shows, and otherwise nothing happens.
    if (VisPanel.visible())
        pmChangeClick(sender);
    else if (MListPanel.visible())
        TogglePlaylistsPanel();
}
