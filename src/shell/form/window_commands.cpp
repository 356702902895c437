// The commands that change how and where the main window shows: hide and show, the visualisation
// cycle and the video size, the interface font, the lyrics switch, and the open-menu bookkeeping.
#include "shell/form/main_form.h"
#include "engine/form/output_routes.h"
#include "shell/window_rules.h"

#include "settings/form/options_form.h"
#include "settings/settings_rules.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

namespace {

// The list panel part numbers of PaintRegion.
enum PaintPart : int { ppClient = 0, ppTrackList = 1, ppPlaylists = 2, ppVision = 3 };

}  // namespace

// VideoSize and TrayHostExists are bound as callbacks, so their users test them before calling.
void TMainForm::BindWindowCommands()
{
    for (MenuItem* m : {&pmMinimize, &pmMinimize_, &pmShow___})
        m->OnClick = [this](MenuItem* s) { pmMinimizeClick(s); };
    for (MenuItem* m : {&pmChange, &pmChange_})
        m->OnClick = [this](MenuItem* s) { pmChangeClick(s); };
    pmChange.setVisible(false);  // the menu offers it with the visualisation panel (its key works always)
    pmLrc.OnClick = [this](MenuItem* s) { pmLrcClick(s); };
    pmSelLrc.OnClick = [this](MenuItem* s) { pmSelLrcClick(s); };
    pmPower.OnClick = pmPower_.OnClick = [this](MenuItem* s) { pmPowerClick(s); };
    VideoSize = [this] { return PlayingVideoSize(); };
    // The tray's presence is asked of Qt on every call, not cached.
    TrayHostExists = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
}

void TMainForm::pmMinimizeClick(MenuItem*)
{
    SetPopupOpen(false);
    // It is sampled before ShowHideMainWindow, which decides by it whether a visible window is
    // hidden or brought forward.
    PlayerWasInFront = IsPlayerInFront();
    ShowHideMainWindow();
    // The global-key check runs only when the window ended up hidden.
    if (!Form1 || isVisible())
        return;
    TForm1& o = *Form1;
    // hidden with no way back but a hot key: switch global keys on, without the tray wheel
    if (shell::ShouldSwitchOnGlobalKeys(o.GlobalKeys(), Options.trayIcon, TrayHostExists && TrayHostExists())) {
        o.cbGlobal.setChecked(true);
        o.SetGlobalKeys(TForm1::hkGlobalWithoutWheel);
        // The mode is stored as both current and committed before the hot keys are registered.
        o.SetCommittedGlobalKeys(TForm1::hkGlobalWithoutWheel);
        o.cbGlobal.setCaption(o.lbLocal.Hint);
        RegisterHotKeys();
        SettingsChanged = true;
    }
}

// A visible window that is in front, or pinned to the desktop, goes to the tray. Any other window
// is shown by ShowMainWindow, a hidden one after preparing its start mode, cover and layered
// paint.
void TMainForm::ShowHideMainWindow()
{
    if (isVisible()) {
        if (PlayerWasInFront || (pmToDesktop.visible() && pmToDesktop.checked())) {
            ClickValid = true;
            HideToTray();
            return;
        }
    } else {
        if (!(pmTaskbar.checked() && StartMode() == smMinimised)) {
            if (StartMode() == smMinimised || StartMode() == smInTray)
                SetStartMode(StartMode() + smMinimisedShown - smMinimised);
            const bool coverWanted =
                (pmShowCover.checked() && (pmMinimalist.checked() || pmTaskbar.checked()))
                || (pmShowCover.visible() && (pmShowCover.checked() || (ViewMode == 4 && !CoverShown)));
            if (coverWanted) {
                if (CoverSearchNeeded && Form1 && !Form1->cbByDir.checked())
                    ScanCoverFolder(false);
                FindCover();
            }
        }
        if (pmMini_.checked() && StartMode() == smInTrayShown)
            MListPanel.setVisible(false);
        // Layered windows repaint before showing. While the spectrum runs, the whole client is
        // painted as the visualisation. Full-panel views repaint the whole client. Otherwise the
        // top strip of progress height is painted, plus the list panels down to the bottom.
        if (LayeredMode) {
            const QRect client = rect();
            if (SpectrumActive) {
                PaintRegion(client, ppVision);
            } else if (VisPanelShown() || pmMini_.checked() || NowPlayingChosen()
                       || (pmLrcPanel.checked() && !Options.win10.shown)) {
                PaintRegion(client, ppClient);
            } else {
                PaintRegion(QRect(0, 0, client.width(), lbProgress.Height()), ppClient);
                if (MListPanel.visible()) {
                    if (pnList.visible())
                        PaintRegion(QRect(pnList.Left(), pnList.Top(), pnList.Width(), client.height() - pnList.Top()),
                                    ppPlaylists);
                    PaintRegion(QRect(MListPanel.Left(), MListPanel.Top(), MListPanel.Width(),
                                      client.height() - MListPanel.Top()),
                                ppTrackList);
                }
            }
        }
    }
    ShowMainWindow();
}

void TMainForm::pmChangeClick(MenuItem*)
{
    SetPopupOpen(false);
    if (!VideoMode) {
        // Cycles to the next visualisation; the check lets it skip plugin files that no longer
        // exist.
        const auto next = shell::NextVisualisation({VisMode, VisSubStyle}, int(VisPlugins.size()), [this](int i) {
            return QFileInfo::exists(VisPlugins[i]);
        });
        VisMode = next.mode;
        VisSubStyle = next.subStyle;
        // Stopping comes before capture is decided, so CaptureWanted sees the new mode.
        StopVisualisation();
        engine_form::CaptureOn = engine_form::CaptureWanted(*this);
        if (VisMode >= shell::vmFirstPlugin) {
            StartVisPending = true;
            StartVisualisation();
            UpdateAppTitle();
        } else {
            SetupSpectrum();
            if (VisMode == shell::vmSpectrogram && !VisPlugins.isEmpty())
                ShowVisionLayout();
        }
        SettingsChanged = true;
        return;
    }
    if (pmFullScr.checked() || pmMaximize.checked())
        return;
    const QSize video = VideoSize ? VideoSize() : QSize();
    // With video, the normal window is fitted to the video within the work area. An empty result
    // leaves everything as it was.
    const auto r = shell::VideoWindowRect(video.width(), video.height(), WorkArea(),
                                          QRect(NormalLeft, NormalTop, NormalClientWidth, NormalClientHeight));
    if (!r)
        return;
    NormalLeft = r->left();
    NormalTop = r->top();
    NormalClientWidth = r->width();
    NormalClientHeight = r->height();
    setGeometry(*r);
    // The back buffer follows the new size.
    RecreateBackBuffer();
    SettingsChanged = true;
}

void TMainForm::SetupFonts()
{
    Step("SetupFonts");
    CjkFontKind = 0;
    if (!Form1)
        return;
    TForm1& o = *Form1;
    // The family list is filled from the system only once.
    if (o.cmbFont.Items.isEmpty())
        o.cmbFont.setItems(QFontDatabase::families());
    const auto f = shell::ChooseInterfaceFont(o.cmbFont.Text, o.cmbFont.Items, UiLang,
                                              font().family(), settings::ZoomFactor(ZoomStep));
    // A choice the chooser rejects is cleared. A kept one selects its family's index, which is -1
    // if the family is not listed. Empty text then takes the chosen family.
    if (f.clearChoice)
        o.cmbFont.Text.clear();
    else if (!o.cmbFont.Text.isEmpty())
        o.cmbFont.setItemIndex(int(o.cmbFont.Items.indexOf(f.family)));
    if (o.cmbFont.Text.isEmpty())
        o.cmbFont.Text = f.family;
    CjkFontKind = f.kind;
    FontHeightTag = f.pixelSize;
    QFont formFont(f.family);
    formFont.setPixelSize(f.zoomedSize);
    // The form uses the zoomed pixel size; the options form keeps its own point size with the new
    // family.
    setFont(formFont);
    o.setFont(QFont(f.family, o.font().pointSize()));
    // List metrics and redraw wait until the interface is ready.
    if (UiReady) {
        ComputeListMetrics();
        RedrawAll();
    }
}

void TMainForm::pmLrcClick(MenuItem*)
{
    SetPopupOpen(false);
    pmLrc.setChecked(!pmLrc.checked());
    pmSelLrc.setVisible(PlayStarted && pmLrc.checked() && !VideoMode);
    if (StreamOpen) {
        if (!pmLrc.checked()) {
            LyricsLoaded = false;
            LyricLine = -1;
            PrevLyricLine = -1;
            lbTitle.setCaption(CurrentTitle);
            UpdateAppTitle();
            if (MListPanel.visible())
                RedrawAll();
            r2_sellrc.setCaption(r_lrc.Hint);
        } else if (LyricsLoaded) {
            // The candidate number is padded to two digits; candidate 3 gives the hint followed by
            // "03".
            r2_sellrc.setCaption(pmLrc.Hint + QStringLiteral("%1").arg(LyricCandidate(), 2, 10, QLatin1Char('0')));
        } else {
            ReloadLyrics();
        }
    } else {
        r2_sellrc.setCaption(pmLrc.checked() ? r2_sellrc.Hint : r_lrc.Hint);
    }
    // Turning lyrics off also closes the lyrics panel through its own handler.
    if (pmLrcPanel.checked() && !pmLrc.checked())
        pmLrcPanelClick(&pmLrc);
    SidebarRepaint = true;
    SettingsChanged = true;
}

void TMainForm::PopupMenu1Popup(controls::PopupMenu* sender)
{
    SetPopupOpen(true);
    if (sender == &PopupMenu1) {
        // Delete shows only when a right-click on the list opened the menu. The flag is reset so
        // the next opening starts without it.
        pmDelete.setVisible(ListRightClicked);
        ListRightClicked = false;
    }
}

void TMainForm::FormKeyUp(int key)
{
    // These keys close a popup, so the open flag is cleared on their release.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
        SetPopupOpen(false);
}
