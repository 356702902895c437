// The layout styles: all-in-one in three styles (a now-playing panel beside, a header above with a
// cover tile, or a header with the cover as its background), the lyrics panel, the now-playing view
// and the compact variants. The check boxes hold the shown state in Checked and the committed one in Tag.
#include "shell/form/main_form.h"

#include "presentation/layout.h"
#include "settings/form/options_form.h"
#include "settings/options_logic.h"

namespace {

void SetBox(CheckBox& box, bool on)
{
    box.setChecked(on);
    box.Tag = on ? 1 : 0;
}

}  // namespace

bool TMainForm::StyleChangeBlocked() const { return !Form1 || pmMini_.checked() || pmWin8.checked(); }

void TMainForm::LeaveNowPlaying()
{
    if (pmPlaying.Tag == 1)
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
    pmAllInOne.Tag = style.checked() ? 1 : 0;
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
        d.cbDoubanFm.Tag = 1;
        if (d.cbList.checked() && !pmShowCover.checked() && !pmLrcPanel.checked())
            pmShowCoverClick(&pmShowCover);
        EnforceMinimumSize();
    } else {
        d.cbDoubanFm.Tag = 0;
    }
    if (!(pmShowCover.checked() && pmLrcPanel.checked())) {
        if (!d.cbDoubanFm.checked() && !pmShowCover.checked())
            SetLyricsPanel(false);
    } else if (MListPanel.visible()) {
        ShowVisionLayout();
    }
    if (!d.cbDoubanFm.checked())
        ArrangeLayout();
    if (d.cbFormFitImage.Tag == 1)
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
        d.cbAirplay.Tag = 1;
        if (d.cbLrcPanel.Tag == 1) {
            d.cbLrcPanel.setChecked(true);
            pmLrcPanel.setChecked(true);
        }
        if (MListPanel.visible() && !d.cbList.checked())
            ShowVisionLayout();
        EnforceMinimumSize();
    } else {
        d.cbAirplay.Tag = 0;
        if (d.cbLrcPanel.checked() && d.cbList.checked())
            SetLyricsPanel(false);
        ArrangeLayout();
    }
    if (d.cbFormFitImage.Tag == 1)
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
        d.cbWin10.Tag = 1;
        LeaveNowPlaying();
        SetBox(d.cbDoubanFm, false);
        SetBox(d.cbAirplay, false);
        // a header split too high is forgotten, so the layout puts the header at half the height
        const int top = Geometry.lbResiz6.top();
        if (top < height() / 3 || (top < 90 && UiScale == 2) || (top < 120 && UiScale > 2))
            Geometry.lbResiz6.moveTop(0);
    } else {
        d.cbWin10.Tag = 0;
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
    if (d.cbFormFitImage.Tag == 1)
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
    if (pmLrcPanel.Tag == 1) {
        pmLrcPanelClick(sender);
        return;
    }
    PopupMenu1.Tag = 0;
    if (!Form1)
        return;
    Form1->Tag = settings::omLayout;
    ShowOptionsPage();
    ShowOptionsForm();
}

void TMainForm::pmLrcPanelClick(MenuItem* sender)
{
    Step("pmLrcPanelClick");
    if (!Form1)
        return;
    TForm1& d = *Form1;
    PopupMenu1.Tag = 0;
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
    if (d.cbLrcPanel.Tag != 0) {
        d.cbLrcPanel.Tag = 0;
        if (!pmAllInOne.checked() && sender == &pmList)
            pmLrcPanel.Tag = 1;
    } else {
        d.cbLrcPanel.Tag = 1;
        pmLrcPanel.Tag = 0;
    }
    if (on) {
        if (!pmLrc.checked())
            pmLrcClick(&pmLrc);
        pmPlaying.Tag = 0;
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
        if (d.cbFormFitImage.Tag == 1)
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
    pmPlaying.Tag = pmPlaying.Tag == 1 ? 0 : 1;
    pmPlaying.setChecked(PlayStarted && pmPlaying.Tag == 1);
    if (Form1) {
        Form1->cbList.Tag = pmPlaying.Tag == 1 ? 0 : 1;
        Form1->cbList.setChecked(Form1->cbList.Tag == 1);
    }
    SettingsChanged = true;
    if (pmPlaying.Tag == 1)
        ShowVisionLayout();
    else
        ShowListLayout();
}

void TMainForm::ChooseCompactVariant(MenuItem& variant, MenuItem& other, controls::Control* sender)
{
    PopupMenu1.Tag = 0;
    variant.setChecked(!variant.checked());
    if (variant.checked()) {
        variant.Tag = 1;
        pmMini_.setChecked(false);
        other.setChecked(false);
        other.Tag = 0;
    }
    pmMiniClick(sender);
}

void TMainForm::pmMinimalistClick(MenuItem* sender) { ChooseCompactVariant(pmMinimalist, pmDesktopLrc, sender); }

void TMainForm::pmDesktopLrcClick(MenuItem* sender) { ChooseCompactVariant(pmDesktopLrc, pmMinimalist, sender); }
