// The all-in-one layout page: its boxes choose the layout style and which panels it shows; the
// styles themselves are the main window's.
#include "settings/form/options_form.h"

#include "shell/form/main_form.h"

void TForm1::BindLayoutPage()
{
    // Both boxes share one handler, because either one changes the arrangement.
    cbRatio.OnClick = cbLeftRight.OnClick = [this](CheckBox*) { cbRatioClick(); };
}

void TForm1::cbRatioClick()
{
    // OptionsActive is false while the dialog's values are being set by the program, so only a
    // user's click rearranges the main window.
    if (!OptionsActive || !MainForm)
        return;
    MainForm->ArrangeLayout();
    // Only the window-fits-image mode has its cover redrawn, because there the window's size
    // depends on the layout.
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

// Sets the shown flag of the style reached through the member pointer to the box's state, then
// calls the main window's apply method for that style; each MouseUp handler passes only its box,
// style and method.
void TForm1::StyleClicked(const CheckBox& box, settings::Options::Style settings::Options::*style,
                          void (TMainForm::*apply)())
{
    if (!MainForm)
        return;
    MainForm->SetStyleShown(MainForm->Options.*style, box.checked());
    (MainForm->*apply)();
}

void TForm1::cbDoubanFmMouseUp()
{
    StyleClicked(cbDoubanFm, &settings::Options::doubanFm, &TMainForm::ApplyDoubanFmMode);
}

void TForm1::cbAirplayMouseUp()
{
    StyleClicked(cbAirplay, &settings::Options::airplay, &TMainForm::ApplyAirplayMode);
}

void TForm1::cbWin10MouseUp()
{
    StyleClicked(cbWin10, &settings::Options::win10, &TMainForm::ApplyWin10Mode);
}

void TForm1::cbLrcPanelMouseUp()
{
    StyleClicked(cbLrcPanel, &settings::Options::lrcPanel, &TMainForm::ApplyLyricsPanelStyle);
}

void TForm1::cbListMouseUp()
{
    StyleClicked(cbList, &settings::Options::listPanel, &TMainForm::ApplyListPanelStyle);
}

std::vector<TForm1::StyleBox> TForm1::StyleBoxes()
{
    using O = settings::Options;
    // The pairs that ShowStyles walks; a new style box needs an entry here as well as its own
    // MouseUp handler.
    return {{&cbDoubanFm, &O::doubanFm},
            {&cbAirplay, &O::airplay},
            {&cbWin10, &O::win10},
            {&cbLrcPanel, &O::lrcPanel},
            {&cbList, &O::listPanel}};
}

void TForm1::ShowStyles(const settings::Options& options)
{
    // The quiet setter keeps the style handlers from running while stored options are only being
    // shown.
    for (const auto& [box, style] : StyleBoxes())
        box->setCheckedQuietly((options.*style).shown);
    // the tiles style always lists
    cbList.setEnabled(!options.win10.shown);
}
