// The vision view and the way back to the list: the layouts, "Vision" (pmVision) and the list and
// vision toggle (pmVision_, key C), and "Stay on top" (key T).
#include "shell/form/main_form.h"

#include "settings/form/options_form.h"

#include <QFileInfo>

namespace {
// pmVision_.Tag: the view the toggle returns to from the list.
enum VisionReturn : int { vrVision = 0, vrNowPlaying = 1, vrMini = 2 };
}  // namespace

void TMainForm::BindVisionCommands()
{
    VisPanel.setVisible(false);
    pmVision.OnClick = [this](MenuItem* s) { pmVisionClick(s); };
    pmVision_.OnClick = [this](MenuItem* s) { pmVision_Click(s); };
    for (MenuItem* item : {&pmOnTop, &pmOnTop_, &pmOnTop___})
        item->OnClick = [this](MenuItem* s) { pmOnTopClick(s); };
    EdgeSlideTimer.OnTimer = [this] { EdgeSlideTimerTimer(); };
    PageRepeatTimer.OnTimer = [this] { PageRepeatTimerTimer(); };
    BindVisualisation();
}

void TMainForm::ShowVisionLayout()
{
    Step("ShowVisionLayout");
    // the panel follows the request (pmVision_): pmVision only reports that the panel shows
    VisPanel.setVisible(pmVision_.checked() && (AudioStreamOpen || VideoMode));
    MListPanel.setVisible(false);
    Geometry.modes.listPanelVisible = false;
    if (VisPanel.visible()) {
        if (AudioStreamOpen && CaptureOutputChosen())
            CreateVisStream();
        SpectrumActive = AudioStreamOpen && VisMode < presentation::vmFirstPlugin;
        WakeTimerFFT();
        if (VisRunning)
            StopVisualisation();
        if (VisMode >= presentation::vmFirstPlugin) {
            const QString name = QFileInfo(VisPlugins.value(VisMode - presentation::vmFirstPlugin)).fileName();
            VisIsAvs = name.compare(presentation::kVisAvsFile, Qt::CaseInsensitive) == 0;
            VisIsMilkdrop = name.startsWith(presentation::kVisMilkPrefix, Qt::CaseInsensitive);
        }
        lbTitle.setVisible(false);
        SetupSpectrum();
    }
    pmVision.setChecked(VisPanel.visible());
    pmShowCover.setVisible(!VisPanel.visible());
    pmChange.setVisible(VisPanel.visible());
    if (UiReady) {
        RedrawAll();
        if (SpectrumActive)
            PaintRegion(VisPanel.Bounds, presentation::PartVisualisation);
    }
}

void TMainForm::ShowListLayout()
{
    Step("ShowListLayout");
    VisPanel.setVisible(false);
    SpectrumActive = false;
    VisIsAvs = VisIsMilkdrop = false;
    ControlsShown = false;
    pmPlaying.setChecked(false);
    pmVision.setChecked(false);
    pmShowCover.setVisible(true);
    pmChange.setVisible(false);
    pmTransp_Click(nullptr);
    lbTitle.setVisible(true);
    if (Form1 && (Form1->cbList.checked() || Form1->cbWin10.Tag == 1)) {
        MListPanel.setVisible(true);
        Geometry.modes.listPanelVisible = true;
    }
    ArrangeLayout();
    RedrawAll();
}

void TMainForm::ShowVision()
{
    if (VideoMode || VisMode < presentation::vmFirstPlugin) {
        ShowVisionLayout();
    } else {
        StartVisualisation();
        UpdateAppTitle();
    }
}

void TMainForm::pmVisionClick(MenuItem* sender)
{
    if (sender && !(pmVision.visible() && StreamOpen))
        return;
    SettingsChanged = true;
    if (pmMini_.checked()) {
        pmVision_.setChecked(true);
        pmMiniClick(nullptr);
        return;
    }
    pmVision_.setChecked(!pmVision_.checked());
    if (pmVision_.checked()) {
        ShowVision();
        return;
    }
    if (Form1 && (Form1->cbList.checked() || Form1->cbWin10.Tag != 0)) {
        ShowListLayout();
        return;
    }
    VisPanel.setVisible(false);
    SpectrumActive = false;
    VisIsMilkdrop = false;
    if (VisRunning)
        StopVisualisation();
    pmTransp_Click(nullptr);
    lbTitle.setVisible(true);
    pmShowCover.setVisible(true);
    pmChange.setVisible(false);
    pmPlaying.setChecked(pmPlaying.Tag == 1);
    pmVision.setChecked(false);
    ArrangeLayout();
    RedrawAll();
}

void TMainForm::pmVision_Click(MenuItem* sender)
{
    if (MListPanel.visible()) {
        switch (pmVision_.Tag) {
        case vrNowPlaying:
            pmPlayingClick(sender);
            break;
        case vrMini:
            pmMiniClick(nullptr);
            break;
        default:
            if (StreamOpen && pmVision.visible()) {
                pmVision_.setChecked(true);
                SettingsChanged = true;
                ShowVision();
            }
            break;
        }
        return;
    }
    pmVision_.Tag = pmVision.checked() ? vrVision : pmPlaying.Tag == 1 ? vrNowPlaying : vrMini;
    pmListClick(sender);
}
