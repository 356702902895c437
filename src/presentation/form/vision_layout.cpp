// The vision view and the way back to the list: the layouts, "Vision" (pmVision) and the list and
// vision toggle (pmVision_, key C), and "Stay on top" (key T).
#include "shell/form/main_form.h"

#include "presentation/view_modes.h"
#include "settings/form/options_form.h"

#include <QFileInfo>

// Wires the vision and stay-on-top menu items and the two timers to their handlers. The vision
// panel starts hidden, so the first ShowVisionLayout decides its visibility from pmVision_ and the
// stream state. BindVisualisation then sets up the plug-in timers and the frame notification.
void TMainForm::BindVisionCommands()
{
    VisPanel.setVisible(false);
    pmVision.OnClick = [this](MenuItem* s) { pmVisionClick(s); };
    pmVision_.OnClick = [this](MenuItem* s) { pmVision_Click(s); };
    // The three stay-on-top items share one handler, which gets the clicked item as its sender.
    for (MenuItem* item : {&pmOnTop, &pmOnTop_, &pmOnTop___})
        item->OnClick = [this](MenuItem* s) { pmOnTopClick(s); };
    EdgeSlideTimer.OnTimer = [this] { EdgeSlideTimerTimer(); };
    PageRepeatTimer.OnTimer = [this] { PageRepeatTimerTimer(); };
    BindVisualisation();
}

// Hides or shows the list-only commands as a group. Even with shown true, refresh also needs
// pmMLib unchecked and find also needs the track list's scroll marks, so those two can stay
// hidden.
void TMainForm::ShowListMenuItems(bool shown)
{
    for (MenuItem* m : {&pmAdd, &pmNewlist, &pmLocate, &pmSort, &pmGroup, &pmListGroup, &pmSortRating})
        m->setVisible(shown);
    pmRefresh.setVisible(shown && !pmMLib.checked());
    pmFind.setVisible(shown && Geometry.trackScrollMarks);
}

// Recomputes the backdrop and animated-cover flags from the view mode, the mini state, the vision
// panel and composition. Both layout switches call it before their redraw, so the painter sees
// flags that match the new layout.
void TMainForm::UpdateBackdropFlags()
{
    const presentation::ViewFlags flags =
        presentation::DeriveViewFlags(ViewMode, pmMini_.checked(), VisPanel.visible(), DwmComposition);
    BackdropFillsClient = flags.backdropFillsClient;
    BlurBackdrop = flags.blurBackdrop;
    AnimatedCoverShown
        = presentation::AnimatedCoverShownFor(!CoverImage.isNull(), CoverAnimated, VisPanel.visible(),
                                              pmMini_.checked(), ViewMode, CoverShown, Options.airplay.shown);
}

void TMainForm::ShowVisionLayout()
{
    Step("ShowVisionLayout");
    // the panel follows the request (pmVision_): pmVision only reports that the panel shows
    VisPanel.setVisible(pmVision_.checked() && (AudioStreamOpen || VideoMode));
    const bool vision = VisPanel.visible();
    // the header style keeps its list beside the lyrics: only the lyrics panel comes back
    if (!vision && Options.win10.shown && Options.lrcPanel.chosen) {
        pmLrcPanel.setChecked(true);
        SetStyleShown(Options.lrcPanel, true);
        ArrangeLayout();
        if (CoverFit() == settings::cfWindowFitsImage)
            RefreshCoverDisplay();
        RedrawAll();
        return;
    }
    // From here on, both the vision case and the no-stream case hide the list panel and clear the
    // geometry flag that mirrors it.
    MListPanel.setVisible(false);
    Geometry.modes.listPanelVisible = false;
    if (pmWin8.checked()) {
        SpanProgressStrip();
        UpdateSidebarVisibility();
        AttachWindowMenu(true);
        lbBottom.setVisible(false);
    }
    if (vision) {
        // The capture stream is created only when a capture output is chosen. The spectrum is
        // active only for the built-in modes below vmFirstPlugin, because plug-ins draw their own
        // picture.
        if (AudioStreamOpen && CaptureOutputChosen())
            CreateVisStream();
        SpectrumActive = AudioStreamOpen && VisMode < presentation::vmFirstPlugin;
        WakeTimerFFT();
        // StopVisualisation clears VisIsAvs and VisIsMilkdrop. The lines below set them again from
        // the plug-in's file name: an exact case-insensitive match for AVS and a case-insensitive
        // prefix match for Milkdrop.
        if (VisRunning)
            StopVisualisation();
        if (VisMode >= presentation::vmFirstPlugin) {
            const QString name = QFileInfo(VisPluginFile()).fileName();
            VisIsAvs = name.compare(presentation::kVisAvsFile, Qt::CaseInsensitive) == 0;
            VisIsMilkdrop = name.startsWith(presentation::kVisMilkPrefix, Qt::CaseInsensitive);
        }
        lbTitle.setVisible(false);
        pmTransp_Click(nullptr);
        SpanProgressStrip();
        Geometry.splitterVisible2 = Geometry.splitterVisible6 = false;
        SetupSpectrum();
    }
    // In both cases the list commands are hidden here. The view, skin and font items are offered
    // only in layered mode.
    ShowListMenuItems(false);
    for (MenuItem* m : {&pmView, &pmChSkin, &pmSetFont})
        m->setVisible(LayeredMode);
    pmShowCover.setVisible(!vision);
    SetStyleShown(Options.lrcPanel, Options.lrcPanel.chosen && !vision);
    pmLrcPanel.setChecked(Options.lrcPanel.shown);
    // Now-playing is checked only when a source stream is open, now-playing is chosen, and vision
    // is not showing.
    pmPlaying.setChecked(SourceStream && NowPlayingChosen() && !vision);
    pmVision.setChecked(vision);
    pmChange.setVisible(vision);
    pmWin8.setVisible(false);
    // the panel layouts keep only the cover style with its lyrics, and the header style's lyrics;
    // the chosen styles come back with the list
    if (!(!vision && Options.airplay.shown && Options.lrcPanel.shown)) {
        if (!Options.lrcPanel.shown || !Options.doubanFm.chosen) {
            pmAllInOne.setChecked(false);
            SetStyleShown(Options.doubanFm, false);
        } else if (!pmAllInOne.checked()) {
            SetStyleShown(Options.doubanFm, true);
            ArrangeLayout();
            ApplyDoubanFmMode();
        }
        SetStyleShown(Options.airplay, false);
        SetStyleShown(Options.win10, false);
    }
    ShowBottomButtons();
    // Before UiReady only state changes. The visualisation region is repainted after the full
    // redraw only while the spectrum is active.
    if (UiReady) {
        UpdateBackdropFlags();
        ShowAnimatedCover();
        RedrawAll();
        if (SpectrumActive)
            PaintRegion(VisPanel.Bounds, presentation::PartVisualisation);
    }
}

// Leaves vision for the list. It clears the vision state and restores the list menus and the
// stored layout style, then selects the playing row, scrolls it into view and gives the track list
// the focus.
void TMainForm::ShowListLayout()
{
    Step("ShowListLayout");
    VisPanel.setVisible(false);
    SpectrumActive = false;
    VisIsAvs = VisIsMilkdrop = false;
    ControlsShown = false;
    // The header style keeps its list, so choosing win10 shows the list even when the list-panel
    // style is not shown.
    const bool listShown = Options.listPanel.shown || Options.win10.chosen;
    if (listShown) {
        ShowListMenuItems(true);
        pmWin8.setVisible(!pmAllInOne.checked());
    }
    for (MenuItem* m : {&pmView, &pmChSkin, &pmSetFont, &pmShowCover})
        m->setVisible(true);
    pmPlaying.setChecked(false);
    pmVision.setChecked(false);
    pmChange.setVisible(false);
    // small zoom steps fill a maximised window with rows as high as the title strip
    if (ZoomStep < 4 && (pmFullScr.checked() || pmMaximize.checked())) {
        RowHeight = Geometry.lbProgress.height();
        Geometry.RowHeight = RowHeight;
    }
    pmTransp_Click(nullptr);
    if (VisRunning)
        StopVisualisation();
    lbTitle.setVisible(true);
    if (listShown) {
        MListPanel.setVisible(true);
        Geometry.modes.listPanelVisible = true;
        SetStyleShown(Options.lrcPanel, Options.lrcPanel.chosen);
        pmLrcPanel.setChecked(Options.lrcPanel.shown);
        // the all-in-one style the vision view set aside comes back
        if (pmAllInOne.checked()) {
            ArrangeLayout();
        } else if (Options.doubanFm.chosen) {
            SetStyleShown(Options.doubanFm, true);
            ApplyDoubanFmMode();
        } else if (Options.airplay.chosen) {
            SetStyleShown(Options.airplay, true);
            ApplyAirplayMode();
        } else if (Options.win10.chosen) {
            SetStyleShown(Options.win10, true);
            ApplyWin10Mode();
        } else {
            pmAllInOne.setChecked(false);
            if (!pmWin8.checked())
                ArrangeLayout();
        }
        ShowBottomButtons();
        // These reverse the win8 steps ShowVisionLayout took: the minimum size is enforced again,
        // the sidebar is updated, the menu is detached and the bottom label returns.
        if (pmWin8.checked()) {
            EnforceMinimumSize();
            UpdateSidebarVisibility();
            AttachWindowMenu(false);
            lbBottom.setVisible(true);
        }
    } else {
        ArrangeLayout();
    }
    UpdateBackdropFlags();
    ShowAnimatedCover();
    RedrawAll();
    // Runs after the redraw, and only when the visible list has rows.
    if (MListPanel.visible() && MList.Count() > 0) {
        // the playing row is the one the list shows selected and in view
        const int playing = PlayingItem && PlayingItem->Owner() == &MList ? PlayingItem->Index() : -1;
        if (playing >= 0) {
            MList.SetItemIndex(playing);
            MListSelectItem(&MList);  // and the next row, which the star keys rate
            ScrollIntoView(&MList, playing);
        }
        FocusedList = &MList;
        PlaylistsFocused = false;
        UpdateThumb(&MList);
        UpdateThumb(&ListView1);
    }
}

// Video and the built-in modes only rearrange the layout. A plug-in mode starts the plug-in
// instead (StartVisualisation calls ShowVisionLayout itself) and then passes it the song title.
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
    // Menu clicks, which have a non-null sender, are ignored unless the vision item is visible and
    // a stream is open. Calls with a null sender skip this check.
    if (sender && !(pmVision.visible() && StreamOpen))
        return;
    SetPopupOpen(false);
    SettingsChanged = true;
    // In mini mode the request is only recorded. pmMiniClick then sets pmVision from pmVision_,
    // and LeaveCompactMode shows vision when pmVision is checked.
    if (pmMini_.checked()) {
        pmVision_.setChecked(true);
        pmMiniClick(nullptr);
        return;
    }
    pmVision_.setChecked(!pmVision_.checked());
    if (pmVision_.checked()) {
        ShowVision();
    } else if (Options.listPanel.shown || Options.win10.chosen) {
        ShowListLayout();
    } else {
        VisPanel.setVisible(false);
        SpectrumActive = false;
        VisIsMilkdrop = false;
        if (VisRunning)
            StopVisualisation();
        pmTransp_Click(nullptr);
        lbTitle.setVisible(true);
        for (MenuItem* m : {&pmView, &pmChSkin, &pmShowCover})
            m->setVisible(true);
        // the panels the stored style keeps come back: the lyrics panel, the now-playing view
        SetStyleShown(Options.lrcPanel, Options.lrcPanel.chosen);
        pmLrcPanel.setChecked(Options.lrcPanel.shown);
        pmPlaying.setChecked(NowPlayingChosen());
        pmVision.setChecked(false);
        pmChange.setVisible(false);
        if (Options.doubanFm.chosen) {
            SetStyleShown(Options.doubanFm, true);
            ApplyDoubanFmMode();
        } else if (Options.airplay.chosen) {
            SetStyleShown(Options.airplay, true);
            ApplyAirplayMode();
        } else {
            ArrangeLayout();
            RedrawAll();
        }
    }
    // a lyrics panel brought back with the lyrics off would be empty: it closes
    if (pmLrcPanel.checked() && !pmLrc.checked())
        pmLrcPanelClick(&pmLrc);
}

// The list and vision toggle. While the list shows, it goes to the view VisionReturnView
// remembered. Otherwise it first stores where to come back to and then opens the list.
void TMainForm::pmVision_Click(MenuItem* sender)
{
    if (MListPanel.visible()) {
        switch (VisionReturnView()) {
        case vrNowPlaying:
            pmPlayingClick(sender);
            break;
        case vrMini:
            pmMiniClick(nullptr);
            break;
        default:
            // The default case turns vision on only when a stream is open and vision is offered;
            // otherwise the key does nothing.
            if (StreamOpen && pmVision.visible()) {
                pmVision_.setChecked(true);
                SettingsChanged = true;
                ShowVision();
            }
            break;
        }
        return;
    }
    // Preference order: vision if it shows, else now-playing if chosen, else mini. Example: the
    // list opened from the now-playing view with vision off returns to now-playing on the next
    // press.
    SetVisionReturnView(pmVision.checked() ? vrVision : NowPlayingChosen() ? vrNowPlaying : vrMini);
    pmListClick(sender);
}
