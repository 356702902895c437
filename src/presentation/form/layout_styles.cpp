// The layout styles: all-in-one in three styles (a now-playing panel beside, a header above with a
// cover tile, or a header with the cover as its background), the lyrics panel, the now-playing view
// and the compact variants. The check boxes hold the shown state in Checked apart from the chosen one.
#include "shell/form/main_form.h"

#include "presentation/layout.h"
#include "settings/form/options_form.h"
#include "settings/options_logic.h"

namespace {

void SetBox(CheckBox& box, bool on)
{
    box.setChecked(on);
    TForm1::SetStyleChosen(box, on);
}

}  // namespace

bool TMainForm::StyleChangeBlocked() const { return !Form1 || pmMini_.checked() || pmWin8.checked(); }

void TMainForm::LeaveNowPlaying()
{
    if (NowPlayingChosen())
        pmPlayingClick(&pmPlaying);
}

void TMainForm::SetLyricsPanel(bool on)
{
    pmLrcPanel.setChecked(on);
    SetBox(Form1->cbLrcPanel, on);
}

void TMainForm::FollowAllInOne(const CheckBox& style)
{
    pmAllInOne.setChecked(style.checked());
    SetAllInOneChosen(style.checked());
}

void TMainForm::ApplyDoubanFmMode()
{
    if (StyleChangeBlocked())
        return;
    TForm1& d = *Form1;
    SettingsChanged = true;
    if (d.cbDoubanFm.checked()) {
        LeaveNowPlaying();
        if (d.cbAirplay.checked()) {
            if (!pmShowCover.checked() && !MListPanel.visible()) {
                SetBox(d.cbList, true);
                ShowListLayout();
            }
            SetBox(d.cbAirplay, false);
        }
        SetBox(d.cbWin10, false);
        const bool cover = pmShowCover.checked(), list = d.cbList.checked();
        if (cover && pmLrcPanel.checked() && list)
            SetLyricsPanel(false);
        else if (!cover && !list)
            SetBox(d.cbList, true);
        else if (!cover && !pmLrcPanel.checked())
            SetLyricsPanel(true);
    }
    FollowAllInOne(d.cbDoubanFm);
    if (d.cbDoubanFm.checked()) {
        TForm1::SetStyleChosen(d.cbDoubanFm, true);
        if (d.cbList.checked() && !pmShowCover.checked() && !pmLrcPanel.checked())
            pmShowCoverClick(&pmShowCover);
        EnforceMinimumSize();
    } else {
        TForm1::SetStyleChosen(d.cbDoubanFm, false);
    }
    if (!(pmShowCover.checked() && pmLrcPanel.checked())) {
        if (!d.cbDoubanFm.checked() && !pmShowCover.checked())
            SetLyricsPanel(false);
    } else if (MListPanel.visible()) {
        ShowVisionLayout();
    }
    if (!d.cbDoubanFm.checked())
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
    TForm1& d = *Form1;
    SettingsChanged = true;
    if (d.cbAirplay.checked()) {
        LeaveNowPlaying();
        SetBox(d.cbDoubanFm, false);
        SetBox(d.cbWin10, false);
        if (!d.cbLrcPanel.checked() && !d.cbList.checked())
            SetBox(d.cbList, true);
    }
    FollowAllInOne(d.cbAirplay);
    if (d.cbAirplay.checked()) {
        TForm1::SetStyleChosen(d.cbAirplay, true);
        if (TForm1::StyleChosen(d.cbLrcPanel)) {
            d.cbLrcPanel.setChecked(true);
            pmLrcPanel.setChecked(true);
        }
        if (MListPanel.visible() && !d.cbList.checked())
            ShowVisionLayout();
        EnforceMinimumSize();
    } else {
        TForm1::SetStyleChosen(d.cbAirplay, false);
        if (d.cbLrcPanel.checked() && d.cbList.checked())
            SetLyricsPanel(false);
        ArrangeLayout();
    }
    if (CoverFit() == settings::cfWindowFitsImage)
        RefreshCoverDisplay();
    else if (ViewMode >= 1 && ViewMode <= 3 && !d.cbAirplay.checked() && pmShowCover.checked() && !CoverImage.isNull())
        RecreateBackBuffer();
    ShowAnimatedCover();
    RedrawAll();
}

void TMainForm::ApplyWin10Mode()
{
    if (StyleChangeBlocked())
        return;
    TForm1& d = *Form1;
    SettingsChanged = true;
    if (d.cbWin10.checked()) {
        TForm1::SetStyleChosen(d.cbWin10, true);
        LeaveNowPlaying();
        SetBox(d.cbDoubanFm, false);
        SetBox(d.cbAirplay, false);
        // a header split too high is forgotten, so the layout puts the header at half the height
        const int top = Geometry.lbResiz6.top();
        if (top < height() / 3 || (top < 90 && UiScale == 2) || (top < 120 && UiScale > 2))
            Geometry.lbResiz6.moveTop(0);
    } else {
        TForm1::SetStyleChosen(d.cbWin10, false);
        if (d.cbLrcPanel.checked() && d.cbList.checked())
            SetBox(d.cbList, false);
        else if (!d.cbLrcPanel.checked() && !d.cbList.checked())
            SetBox(d.cbList, true);
    }
    FollowAllInOne(d.cbWin10);
    if (d.cbWin10.checked()) {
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
    if (!Form1->cbLrcPanel.checked() || Form1->cbList.checked()) {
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
    if (!Form1)
        return;
    TForm1& d = *Form1;
    SetPopupOpen(false);
    pmLrcPanel.setChecked(!pmLrcPanel.checked());
    SettingsChanged = true;
    d.cbLrcPanel.setChecked(pmLrcPanel.checked());
    const bool on = pmLrcPanel.checked();
    if (d.cbDoubanFm.checked() && pmShowCover.checked() && !on && !d.cbList.checked())
        SetBox(d.cbList, true);
    else if (on && d.cbList.checked() && (d.cbDoubanFm.checked() || !pmAllInOne.checked()))
        SetBox(d.cbList, false);
    // the cover-tile style keeps its panels by the dialog's own rule: lyrics on with the panel, the list back without it
    if (d.cbAirplay.checked()) {
        d.cbLrcPanelMouseUp();
        return;
    }
    if (TForm1::StyleChosen(d.cbLrcPanel)) {
        TForm1::SetStyleChosen(d.cbLrcPanel, false);
        if (!pmAllInOne.checked() && sender == &pmList)
            SetLyricsPanelToReturn(true);
    } else {
        TForm1::SetStyleChosen(d.cbLrcPanel, true);
        SetLyricsPanelToReturn(false);
    }
    if (on) {
        if (!pmLrc.checked())
            pmLrcClick(&pmLrc);
        SetNowPlayingChosen(false);
        pmPlaying.setChecked(false);
        if (d.cbDoubanFm.checked() && !pmShowCover.checked()) {
            pmShowCoverClick(&pmShowCover);
            ArrangeLayout();
        }
        ShowVisionLayout();
    } else if (d.cbDoubanFm.checked()) {
        if (pmShowCover.checked()) {
            ShowListLayout();
        } else {
            pmShowCoverClick(&pmShowCover);
            ArrangeLayout();
        }
    } else if (d.cbWin10.checked()) {
        ArrangeLayout();
        if (CoverFit() == settings::cfWindowFitsImage)
            RefreshCoverDisplay();
    } else if (pmAllInOne.checked() || d.cbList.checked()) {
        ShowListLayout();
    } else {
        pmPlayingClick(&pmPlaying);
    }
    ShowAnimatedCover();
    RedrawAll();
}

void TMainForm::pmPlayingClick(MenuItem*)
{
    Step("pmPlayingClick");
    SetNowPlayingChosen(!NowPlayingChosen());
    pmPlaying.setChecked(PlayStarted && NowPlayingChosen());
    if (Form1) {
        TForm1::SetStyleChosen(Form1->cbList, !NowPlayingChosen());
        Form1->cbList.setChecked(TForm1::StyleChosen(Form1->cbList));
    }
    SettingsChanged = true;
    if (NowPlayingChosen())
        ShowVisionLayout();
    else
        ShowListLayout();
}

void TMainForm::ChooseCompactVariant(MenuItem& variant, MenuItem& other, controls::Control* sender)
{
    SetPopupOpen(false);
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
