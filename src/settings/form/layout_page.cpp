// The all-in-one layout page: its boxes choose the layout style and which panels it shows; the
// styles themselves are the main window's.
#include "settings/form/options_form.h"

#include "shell/form/main_form.h"

void TForm1::BindLayoutPage()
{
    cbRatio.OnClick = cbLeftRight.OnClick = [this](CheckBox*) { cbRatioClick(); };
}

void TForm1::cbRatioClick()
{
    if (!OptionsActive || !MainForm)
        return;
    MainForm->ArrangeLayout();
    if (MainForm->CoverFit() == settings::cfWindowFitsImage)
        MainForm->RefreshCoverDisplay();
    MainForm->ShowAnimatedCover();
    MainForm->RedrawAll();
    SettingsEdited();
}

void TForm1::cbShowCoverMouseUp()
{
    if (MainForm)
        MainForm->pmShowCoverClick(nullptr);
}

void TForm1::cbDoubanFmMouseUp()
{
    cbList.setEnabled(true);
    if (MainForm)
        MainForm->ApplyDoubanFmMode();
}

void TForm1::cbAirplayMouseUp()
{
    cbList.setEnabled(true);
    if (MainForm)
        MainForm->ApplyAirplayMode();
}

void TForm1::cbWin10MouseUp()
{
    cbList.setEnabled(!cbWin10.checked());
    if (MainForm)
        MainForm->ApplyWin10Mode();
}

namespace {

// The lyrics come on with the lyrics panel when they are off.
void LyricsOn(TMainForm& m)
{
    if (!m.pmLrc.checked())
        m.pmLrcClick(nullptr);
}

}  // namespace

void TForm1::cbLrcPanelMouseUp()
{
    if (!MainForm)
        return;
    TMainForm& m = *MainForm;
    if (!cbAirplay.checked()) {
        m.pmLrcPanelClick(nullptr);
        return;
    }
    if (cbLrcPanel.checked()) {
        SetStyleChosen(cbLrcPanel, true);
        LyricsOn(m);
    } else {
        SetStyleChosen(cbLrcPanel, false);
        cbList.setChecked(true);
    }
    m.pmLrcPanel.setChecked(cbLrcPanel.checked());
    m.UpdateAllInOnePanels();
}

void TForm1::cbListMouseUp()
{
    SetStyleChosen(cbList, cbList.checked());
    if (!MainForm)
        return;
    TMainForm& m = *MainForm;
    if (cbAirplay.checked()) {
        if (!cbList.checked()) {
            cbLrcPanel.setChecked(true);
            SetStyleChosen(cbLrcPanel, true);
            m.pmLrcPanel.setChecked(true);
            LyricsOn(m);
        }
        m.UpdateAllInOnePanels();
        return;
    }
    if (cbDoubanFm.checked()) {
        if (!m.pmShowCover.checked()) {
            m.pmShowCoverClick(nullptr);
            return;
        }
    } else if (!cbWin10.checked()) {
        if (m.pmAllInOne.checked())
            return;
        if (!cbLrcPanel.checked()) {
            m.pmPlayingClick(nullptr);
            return;
        }
    }
    m.pmLrcPanelClick(nullptr);
}
