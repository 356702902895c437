#pragma once
// TMainForm: the player's one main window. It owns nearly all player state; its methods keep the
// player's names and are defined in the form/ folder of the subsystem they belong to.
#include "controls/control.h"
#include "controls/list_view.h"
#include "controls/timer.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class TForm1;
class TForm2;
class TvstForm;

namespace shell {
class SingleInstance;
}

using controls::CheckBox;
using controls::ComboBox;
using controls::Label;
using controls::ListItem;
using controls::ListView;
using controls::MenuItem;

class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // --- life cycle (shell/form/main_form.cpp) ---
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();
    void ApplicationEvents1Exception(const QString& what);
    void OpenExternalFile(const QString& path);
    // Receives a hand-over from a later instance (the WM_COPYDATA handlers of the three forms).
    void WMCopyData(const QString& path);

    // Start-up steps are recorded here when a test asks, to check their order.
    std::vector<QString>* StepLog = nullptr;
    void Step(const QString& name) { if (StepLog) StepLog->push_back(name); }

    // --- shell state ---
    QString AppDir;
    QString ProgramDir;
    bool IsSimplifiedChinese = false;
    bool IsTraditionalChinese = false;
    bool SettingsChanged = false;
    bool EngineStarted = false;
    bool Running = false;
    bool UiReady = false;
    bool FirstActivationDone = false;
    bool ClickValid = false;
    bool CentreOnShow = false;
    bool LowMinimumAlpha = false;
    bool StartVisPending = false;
    bool DwmComposition = false;
    bool LayeredMode = false;
    float LocalVolume = 1.0f;
    int ZoomStep = 1;
    int ViewMode = 1;
    int VisMode = -1;
    int VisSubStyle = 0;
    int VisPluginCount = 0;
    QString AudioExts, VideoExts, PluginExts, AddonExts;
    QString OpenDialogFilter;
    int HotKeyIds[25] = {};
    QStringList CommandLine;  // arguments after the program name

    // --- playing state ---
    bool StreamOpen = false;
    int NextIndex = -1;
    int CurrentIndex = -1;
    ListItem* PlayingItem = nullptr;
    QString CurrentPath;
    QString CurrentTitle;
    int OpenError = 0;

    // --- list state ---
    QString PlaylistFile;
    bool PlaylistChanged = false;
    int ListIndex = -1;
    int PlayingListIndex = -1;
    int OrderPos = -1;
    int ListOrderPos = -1;
    int ListMode = 0;
    bool ListBusy = false;

    // --- lyric state ---
    int LyricLine = -1;
    int PrevLyricLine = -1;
    int LyricOffset = 0;
    int LoadedLyricOffset = 0;
    int MouseHookMode = -1;

    // --- window state ---
    int MiniLeft = 0, MiniTop = 0;
    int NormalLeft = 0, NormalTop = 0, NormalClientWidth = 480, NormalClientHeight = 270;
    bool CoverSearchNeeded = false;

    // --- components ---
    controls::Timer Timer1{100, true};
    controls::Timer Timer2{1000, true};
    controls::Timer Timer3{100, true};
    controls::Timer TimerFFT{33, true};
    ListView MList{"MList"};
    ListView ListView1{"ListView1"};
    Label lbAbout{"lbAbout"}, lbTitle{"lbTitle"}, r2_sellrc{"r2_sellrc"};
    Label l_prev{"l_prev"}, l_stop{"l_stop"}, l_play{"l_play"}, l_next{"l_next"};
    Label MListPanel{"MListPanel"}, pnList{"pnList"}, VisBox{"VisBox"};
    MenuItem pmPlay{"pmPlay"}, pmStop{"pmStop"}, pmPrev{"pmPrev"}, pmNext{"pmNext"};
    MenuItem pmLrc{"pmLrc"}, pmMinimize{"pmMinimize"}, pmTaskbar{"pmTaskbar"}, pmRandom{"pmRandom"};
    MenuItem pmSwitch{"pmSwitch"}, pmWin8{"pmWin8"}, pmFullScr{"pmFullScr"}, pmMaximize{"pmMaximize"};
    MenuItem pmMini{"pmMini"}, pmMini_{"pmMini_"}, pmList{"pmList"}, pmGroup{"pmGroup"};
    MenuItem pmTransp_{"pmTransp_"}, pmTsForm{"pmTsForm"}, pmToDesktop{"pmToDesktop"}, pmShow___{"pmShow___"};
    MenuItem pmOnTop{"pmOnTop"};

    // The owned dialogs (created by the program entry in this order after the main window).
    TForm1* Form1 = nullptr;
    TForm2* BackdropForm = nullptr;
    TvstForm* vstForm = nullptr;

    // --- entry points of the other subsystems, called by the start-up and shut-down steps ---
    // engine
    void BuildOutputDevices();
    void LoadFormatAddons();
    void LoadMidiAndVideoAddons();
    void ListVisPlugins();
    void InitEqualiserBands();
    void ListEffectPlugins();
    void OpenChosenOutputDevice();
    void OpenSystemVolume();
    void StopEffects();
    void StopStream();
    void FreeMixerAndOutputs();
    void UpdatePlayButton();
    void pmPlayClick(MenuItem* sender);
    void pmRandomClick(MenuItem* sender);
    void UnloadEngineAddons();
    void UnloadEffectHosts();
    // library
    void LoadPlaylists();
    bool SavePlaylist();
    void OpenShellFile(const QString& path);
    int GetFileKind(const QString& path);
    void pmSwitchClick(MenuItem* sender);
    void ShowEmptyState();
    void TogglePlaylistsPanel();
    void pmGroupClick(MenuItem* sender);
    void StopFolderWatch();
    // settings
    void LoadViewSettings();
    void LoadSettings();
    bool SaveSettings();
    void CheckFileAssociations();
    // shell
    void CreateTrayWindow();
    void RegisterHotKeys();
    void UnregisterHotKeys();
    void SetupFonts();
    void ApplyLanguageTexts();
    void ApplyMenuTexts();
    void pmTaskbarClick(MenuItem* sender);
    void SetupTaskbar();
    void RemoveTrayIcon();
    void RemoveMouseHook();
    void SetAppTopmost();
    // presentation
    void PickWallpaper();
    void ApplyColourScheme();
    void SetupSpectrum();
    void UpdateViewCaptions();
    void pmFullScrClick(MenuItem* sender);
    void pmDouble_Click(MenuItem* sender);
    void pmMiniClick(Label* sender);
    void RecreateBackBuffer();
    void FitTitleWidth();
    void ShowVisionLayout();
    void pmTransp_Click(MenuItem* sender);
    void pmTsFormClick(MenuItem* sender);
    void pmWin8Click(MenuItem* sender);
    void r2_repeatMouseUp(Label* sender);
    void RedrawAll();
    void ShowAnimatedCover();
    void StartVisualisation();
    void StopVisualisation();
    void UpdateAppTitle();
    void FreeGraphics();
    void DetachScrollBars();
    // metadata
    void SaveLyrics();
    void UnloadVersefind();

    // The back buffer: paintEvent only copies it.
    QImage BackBuffer;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ReportStartFailure();
    bool shown_ = false;
    bool closing_ = false;
};

// The one main window of the process (set by its constructor).
extern TMainForm* MainForm;
