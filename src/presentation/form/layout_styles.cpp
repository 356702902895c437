// The layout styles: all-in-one in three styles (a now-playing panel beside, a header above with a
// cover tile, or a header with the cover as its background), the lyrics panel, the now-playing view
// and the compact variants. Options holds each style, shown apart from chosen; the dialog's boxes
// show it.
#include "shell/form/main_form.h"

#include "presentation/layout.h"
#include "settings/form/options_form.h"
#include "settings/options_logic.h"

// Style changes are refused while the compact mode (pmMini_) or the sidebar mode (pmWin8) is
// checked; every Apply*Mode and UpdateAllInOnePanels then returns at once, leaving flags and
// layout as they were.
bool TMainForm::StyleChangeBlocked() const
{
    return pmMini_.checked() || pmWin8.checked();
}

// Only a change of what is shown refreshes the dialog's boxes, and only while the dialog exists;
// SetStyleChosen sets its flag with no refresh.
void TMainForm::SetStyleShown(Style& style, bool shown)
{
    style.shown = shown;
    if (Form1)
        Form1->ShowStyles(Options);
}

void TMainForm::SetStyleChosen(Style& style, bool chosen)
{
    style.chosen = chosen;
}

// Chosen is set before shown, so the one dialog refresh that SetStyleShown makes already sees both
// flags.
void TMainForm::SetStyle(Style& style, bool on)
{
    SetStyleChosen(style, on);
    SetStyleShown(style, on);
}

// Styles are matched by address, so kept must be the Style inside Options itself; a copy would be
// turned off with the rest.
void TMainForm::LeaveOtherAllInOneStyles(const Style& kept)
{
    for (Style* style : Options.allInOneStyles())
        if (style != &kept)
            SetStyle(*style, false);
}

// pmPlayingClick toggles the now-playing view, so it is called only while that view is chosen;
// called otherwise it would turn the view on.
void TMainForm::LeaveNowPlaying()
{
    if (NowPlayingChosen())
        pmPlayingClick(&pmPlaying);
}

void TMainForm::SetLyricsPanel(bool on)
{
    pmLrcPanel.setChecked(on);
    SetStyle(Options.lrcPanel, on);
}

void TMainForm::FollowAllInOne(const Style& style)
{
    pmAllInOne.setChecked(style.shown);
    SetAllInOneChosen(style.shown);
}

void TMainForm::ApplyDoubanFmMode()
{
    if (StyleChangeBlocked())
        return;
    SettingsChanged = true;
    // Entering the style leaves now-playing; if the airplay style is still shown with neither
    // cover nor a visible list panel, the list is brought up before that style is cleared.
    if (Options.doubanFm.shown) {
        LeaveNowPlaying();
        if (Options.airplay.shown) {
            if (!pmShowCover.checked() && !MListPanel.visible()) {
                SetStyle(Options.listPanel, true);
                ShowListLayout();
            }
        }
        LeaveOtherAllInOneStyles(Options.doubanFm);
        // Cover and list are read only after the list may have been shown and the other styles
        // cleared, so the cases below see that state.
        const bool cover = pmShowCover.checked(), list = Options.listPanel.shown;
        // Three cases: cover, lyrics panel and list together drop the lyrics panel; no cover and
        // no list shows the list; no cover with the list on but the lyrics panel off turns the
        // lyrics panel on.
        if (cover && pmLrcPanel.checked() && list)
            SetLyricsPanel(false);
        else if (!cover && !list)
            SetStyle(Options.listPanel, true);
        else if (!cover && !pmLrcPanel.checked())
            SetLyricsPanel(true);
    }
    FollowAllInOne(Options.doubanFm);
    if (Options.doubanFm.shown) {
        SetStyleChosen(Options.doubanFm, true);
        // pmShowCoverClick toggles, so the cover is asked for only while unchecked: a list with
        // neither cover nor lyrics panel gets the cover.
        if (Options.listPanel.shown && !pmShowCover.checked() && !pmLrcPanel.checked())
            pmShowCoverClick(&pmShowCover);
        EnforceMinimumSize();
    } else {
        SetStyleChosen(Options.doubanFm, false);
    }
    // Without both cover and lyrics panel, leaving the style with no cover drops the lyrics panel;
    // with both, a visible list panel switches to the vision layout.
    if (!(pmShowCover.checked() && pmLrcPanel.checked())) {
        if (!Options.doubanFm.shown && !pmShowCover.checked())
            SetLyricsPanel(false);
    } else if (MListPanel.visible()) {
        ShowVisionLayout();
    }
    // Only leaving the style rearranges here; entering calls EnforceMinimumSize instead.
    if (!Options.doubanFm.shown)
        ArrangeLayout();
    if (CoverFit() == settings::cfWindowFitsImage)
        RefreshCoverDisplay();
    ShowAnimatedCover();
    RedrawAll();
}

void TMainForm::ApplyAirplayMode()
{
    if (StyleChangeBlocked())
        return;
    SettingsChanged = true;
    if (Options.airplay.shown) {
        LeaveNowPlaying();
        LeaveOtherAllInOneStyles(Options.airplay);
        // The style keeps a panel: with neither lyrics nor list shown, the list is turned on.
        if (!Options.lrcPanel.shown && !Options.listPanel.shown)
            SetStyle(Options.listPanel, true);
    }
    FollowAllInOne(Options.airplay);
    if (Options.airplay.shown) {
        SetStyleChosen(Options.airplay, true);
        // A lyrics panel chosen earlier comes back as shown, its chosen flag untouched.
        if (Options.lrcPanel.chosen) {
            SetStyleShown(Options.lrcPanel, true);
            pmLrcPanel.setChecked(true);
        }
        // A visible list panel whose list style is off gives way to the vision layout.
        if (MListPanel.visible() && !Options.listPanel.shown)
            ShowVisionLayout();
        EnforceMinimumSize();
    } else {
        SetStyleChosen(Options.airplay, false);
        // Leaving with both panels shown drops the lyrics panel, so only the list remains.
        if (Options.lrcPanel.shown && Options.listPanel.shown)
            SetLyricsPanel(false);
        ArrangeLayout();
    }
    if (CoverFit() == settings::cfWindowFitsImage)
        RefreshCoverDisplay();
    else if (ViewMode >= 1 && ViewMode <= 3 && !Options.airplay.shown && pmShowCover.checked() && !CoverImage.isNull())
        RecreateBackBuffer();
    ShowAnimatedCover();
    RedrawAll();
}

void TMainForm::ApplyWin10Mode()
{
    if (StyleChangeBlocked())
        return;
    SettingsChanged = true;
    if (Options.win10.shown) {
        // Chosen is set before the other styles are cleared, whereas the other two modes set it
        // after FollowAllInOne.
        SetStyleChosen(Options.win10, true);
        LeaveNowPlaying();
        LeaveOtherAllInOneStyles(Options.win10);
        // a header split too high is forgotten, so the layout puts the header at half the height
        const int top = Geometry.lbResiz6.top();
        // Example: in a window 600 high a split at top 150 is under 200 and is reset to 0; at
        // UiScale 2 a top of 80 resets at any height, and above 2 the limit is 120.
        if (top < height() / 3 || (top < 90 && UiScale == 2) || (top < 120 && UiScale > 2))
            Geometry.lbResiz6.moveTop(0);
    } else {
        SetStyleChosen(Options.win10, false);
        // After these branches exactly one of the lyrics and list panels is shown: both become
        // list off, neither becomes list on, one alone stays.
        if (Options.lrcPanel.shown && Options.listPanel.shown)
            SetStyle(Options.listPanel, false);
        else if (!Options.lrcPanel.shown && !Options.listPanel.shown)
            SetStyle(Options.listPanel, true);
    }
    FollowAllInOne(Options.win10);
    if (Options.win10.shown) {
        if (pmLrcPanel.checked())
            ShowListLayout();
        EnforceMinimumSize();
    } else if (pmLrcPanel.checked()) {
        ShowVisionLayout();
    } else {
        ArrangeLayout();
    }
    if (CoverFit() == settings::cfWindowFitsImage)
        RefreshCoverDisplay();
    ShowAnimatedCover();
    RedrawAll();
}

void TMainForm::UpdateAllInOnePanels()
{
    if (StyleChangeBlocked())
        return;
    SettingsChanged = true;
    // Only the lyrics panel alone takes the vision layout; any other mix, neither panel included,
    // takes the list layout.
    if (!Options.lrcPanel.shown || Options.listPanel.shown) {
        ShowListLayout();
    } else {
        ShowVisionLayout();
        ArrangeLayout();
    }
    ShowAnimatedCover();
    RedrawAll();
}

void TMainForm::pmAllInOneClick(MenuItem* sender)
{
    Step("pmAllInOneClick");
    // another mode is left first; only a use outside all of them opens the dialog's page
    if (pmMini_.checked()) {
        pmMiniClick(sender);
        return;
    }
    if (VisPanel.visible()) {
        pmVisionClick(sender);
        return;
    }
    if (pmWin8.checked()) {
        pmWin8Click(sender);
        return;
    }
    // The mark left when pmLrcPanelClick hid the panel from pmList reopens the panel here, and
    // that click, finding the panel unchosen, clears the mark.
    if (LyricsPanelToReturn()) {
        pmLrcPanelClick(sender);
        return;
    }
    SetPopupOpen(false);
    if (!Form1)
        return;
    Form1->SetMode(settings::omLayout);
    ShowOptionsPage();
    ShowOptionsForm();
}

void TMainForm::pmLrcPanelClick(MenuItem* sender)
{
    Step("pmLrcPanelClick");
    SetPopupOpen(false);
    pmLrcPanel.setChecked(!pmLrcPanel.checked());
    SettingsChanged = true;
    SetStyleShown(Options.lrcPanel, pmLrcPanel.checked());
    const bool on = pmLrcPanel.checked();
    // With the doubanFm style and cover, hiding the lyrics panel with no list shows the list;
    // showing the lyrics panel under doubanFm, or outside all-in-one, hides the list.
    if (Options.doubanFm.shown && pmShowCover.checked() && !on && !Options.listPanel.shown)
        SetStyle(Options.listPanel, true);
    else if (on && Options.listPanel.shown && (Options.doubanFm.shown || !pmAllInOne.checked()))
        SetStyle(Options.listPanel, false);
    // The airplay style takes its own path and skips the chosen bookkeeping below.
    if (Options.airplay.shown) {
        ApplyAirplayLyricsPanel();
        return;
    }
    if (Options.lrcPanel.chosen) {
        SetStyleChosen(Options.lrcPanel, false);
        // Hiding a chosen panel from pmList outside all-in-one leaves the mark that makes
        // pmAllInOneClick reopen it.
        if (!pmAllInOne.checked() && sender == &pmList)
            SetLyricsPanelToReturn(true);
    } else {
        SetStyleChosen(Options.lrcPanel, true);
        SetLyricsPanelToReturn(false);
    }
    if (on) {
        // pmLrcClick toggles, so lyrics are turned on only when off; the now-playing view is
        // cleared as the panel takes its place.
        if (!pmLrc.checked())
            pmLrcClick(&pmLrc);
        SetNowPlayingChosen(false);
        pmPlaying.setChecked(false);
        if (Options.doubanFm.shown && !pmShowCover.checked()) {
            pmShowCoverClick(&pmShowCover);
            ArrangeLayout();
        }
        ShowVisionLayout();
    } else if (Options.doubanFm.shown) {
        if (pmShowCover.checked()) {
            ShowListLayout();
        } else {
            pmShowCoverClick(&pmShowCover);
            ArrangeLayout();
        }
    } else if (Options.win10.shown) {
        ArrangeLayout();
        if (CoverFit() == settings::cfWindowFitsImage)
            RefreshCoverDisplay();
    } else if (pmAllInOne.checked() || Options.listPanel.shown) {
        ShowListLayout();
    } else {
        // With no all-in-one and no list, hiding the lyrics panel falls back to the now-playing
        // view.
        pmPlayingClick(&pmPlaying);
    }
    ShowAnimatedCover();
    RedrawAll();
}

// The cover-tile style keeps its panels: the lyrics on with the panel, the list back without it.
void TMainForm::ApplyAirplayLyricsPanel()
{
    // Chosen follows shown here, where pmLrcPanelClick flips it instead.
    SetStyleChosen(Options.lrcPanel, Options.lrcPanel.shown);
    if (Options.lrcPanel.shown) {
        if (!pmLrc.checked())
            pmLrcClick(nullptr);
    } else {
        // Only shown is set for the list, so its chosen flag stays as it was.
        SetStyleShown(Options.listPanel, true);
    }
    pmLrcPanel.setChecked(Options.lrcPanel.shown);
    UpdateAllInOnePanels();
}

void TMainForm::ApplyLyricsPanelStyle()
{
    // The null sender means pmLrcPanelClick never leaves the return mark, which needs pmList as
    // sender.
    if (Options.airplay.shown)
        ApplyAirplayLyricsPanel();
    else
        pmLrcPanelClick(nullptr);
}

void TMainForm::ApplyListPanelStyle()
{
    // Each branch either settles the layout itself and returns, or ends in pmLrcPanelClick, which
    // toggles the lyrics panel.
    SetStyleChosen(Options.listPanel, Options.listPanel.shown);
    if (Options.airplay.shown) {
        // the cover-tile style shows the lyrics in the list's place
        if (!Options.listPanel.shown) {
            SetStyle(Options.lrcPanel, true);
            pmLrcPanel.setChecked(true);
            if (!pmLrc.checked())
                pmLrcClick(nullptr);
        }
        UpdateAllInOnePanels();
        return;
    }
    if (Options.doubanFm.shown) {
        if (!pmShowCover.checked()) {
            pmShowCoverClick(nullptr);
            return;
        }
    } else if (!Options.win10.shown) {
        // Outside the all-in-one styles: with all-in-one checked nothing more happens, and with
        // the lyrics panel off the now-playing view is toggled.
        if (pmAllInOne.checked())
            return;
        if (!Options.lrcPanel.shown) {
            pmPlayingClick(nullptr);
            return;
        }
    }
    pmLrcPanelClick(nullptr);
}

void TMainForm::pmPlayingClick(MenuItem*)
{
    Step("pmPlayingClick");
    // The menu check shows now-playing only once playback has started, while the list panel is
    // shown exactly when now-playing is not chosen.
    SetNowPlayingChosen(!NowPlayingChosen());
    pmPlaying.setChecked(PlayStarted && NowPlayingChosen());
    SetStyle(Options.listPanel, !NowPlayingChosen());
    SettingsChanged = true;
    if (NowPlayingChosen())
        ShowVisionLayout();
    else
        ShowListLayout();
}

void TMainForm::ChooseCompactVariant(MenuItem& variant, MenuItem& other, controls::Control* sender)
{
    SetPopupOpen(false);
    // The variant toggles; only turning it on clears pmMini_ and the other variant, and
    // pmMiniClick runs either way.
    variant.setChecked(!variant.checked());
    if (variant.checked()) {
        SetVariantChosen(variant, true);
        pmMini_.setChecked(false);
        other.setChecked(false);
        SetVariantChosen(other, false);
    }
    pmMiniClick(sender);
}

void TMainForm::pmMinimalistClick(MenuItem* sender) { ChooseCompactVariant(pmMinimalist, pmDesktopLrc, sender); }

void TMainForm::pmDesktopLrcClick(MenuItem* sender) { ChooseCompactVariant(pmDesktopLrc, pmMinimalist, sender); }
