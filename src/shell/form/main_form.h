#pragma once
// TMainForm: the player's one main window. It owns nearly all player state; its methods keep the
// player's names and are defined in the form/ folder of the subsystem they belong to.
#include "controls/control.h"
#include "controls/list_view.h"
#include "controls/popup_menu.h"
#include "controls/timer.h"
#include "library/folder_watch.h"
#include "engine/equaliser.h"
#include "library/in_place_rename.h"
#include "library/list_state.h"
#include "library/list_gesture.h"
#include "metadata/cover_finder.h"
#include "metadata/lyrics.h"
#include "metadata/track_info.h"
#include "metadata/versefind_api.h"
#include "presentation/backdrop.h"
#include "platform/codepage.h"
#include "platform/global_keys.h"
#include "platform/wheel_watch.h"
#include "presentation/cover_decode.h"
#include "presentation/cover_render.h"
#include "presentation/lyric_panel.h"
#include "presentation/painter.h"
#include "presentation/edge_hide.h"
#include "presentation/skin_scroll_bar.h"
#include "presentation/spectrum.h"
#include "presentation/vis_host.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TForm1;
class TForm2;
class TvstForm;
class QTimer;
namespace platform {
class MprisService;
}

namespace shell {
class SingleInstance;
}

using controls::CheckBox;
using controls::ComboBox;
using controls::Label;
using controls::ListItem;
using controls::ListView;
using controls::MenuItem;

// The list and play state is a base, so its fields keep their names on the window; the window is
// also the list logic's one host (library/form/list_host.cpp).
class TMainForm : public QWidget, public library::ListState, public library::ListHost {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // --- life cycle (shell/form/main_form.cpp) ---
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    // A close asked by the system (SIGTERM): the window's own close, tried again while a
    // visualisation start or stop holds it, so the player always ends.
    void CloseOnSignal();
    // The window was closed: the program ends once control is back in its event loop.
    bool Closed() const { return closing_; }
    void FormClose();
    void ApplicationEvents1Exception(const QString& what);
    void OpenExternalFile(const QString& path);
    // Receives a hand-over from a later instance (the WM_COPYDATA handlers of the three forms).
    void WMCopyData(const QString& path);

    // Start-up steps are recorded here when a test asks, to check their order; OnStep lets a test
    // look at the window as a step runs.
    std::vector<QString>* StepLog = nullptr;
    std::function<void(const QString&)> OnStep;
    void Step(const QString& name)
    {
        if (StepLog)
            StepLog->push_back(name);
        if (OnStep)
            OnStep(name);
    }

    // --- shell state ---
    QString ProgramDir;
    // The interface language, one value from the locale at start.
    platform::UiLanguage UiLang = platform::UiLanguage::English;
    bool IsSimplifiedChinese() const { return UiLang == platform::UiLanguage::SimplifiedChinese; }
    bool IsTraditionalChinese() const { return UiLang == platform::UiLanguage::TraditionalChinese; }
    bool IsChinese() const { return UiLang != platform::UiLanguage::English; }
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
    QString VideoExts, PluginExts, AddonExts;  // AudioExts and AppDir are the list state's
    QString OpenDialogFilter;
    int HotKeyIds[25] = {};
    QStringList CommandLine;  // arguments after the program name
    int MouseHookMode = -1;

    // --- position ticker, command timer and transport (shell/form/position_ticker.cpp,
    //     command_timer.cpp, transport_commands.cpp) ---
    int Position = 0;    // tenths last shown by the ticker or set by SeekTo
    // Tenths into the track of what is being heard now (Position only follows it once a second).
    int HeardPosition() const;
    int SecondTick = 0;  // 0..9: the once-a-second work runs on 0
    // Timer1 rests while no stream plays, and through the ticks before the next shown second when
    // none of them can change anything (shell/form/position_ticker.cpp); a jump in the position or
    // a change of the play state wakes it.
    int QuietPositionTicks(int position) const;
    void RestPositionTicker(int ticks);
    void WakePositionTicker();
    void WakePositionTickerIfNeeded();
    bool PositionFollowed() const;  // a playing stream whose position the window shows
    QTimer* PositionWake = nullptr;
    int ClickTicks = 0;  // ticks a click command has waited; 0 = none waits
    int PressX = -1, PressY = -1;
    int DragAxis = 0;
    bool ControlsShown = false;
    // The progress strip's hover look (lbProgress not transparent): the pointer is over it while a
    // thumb shows and the player is active.
    bool ProgressHover = false;
    QPoint LastCursor{-1, -1};
    // TimerFFT, every 33 ms: the pointer watch that shows the on-window controls while the pointer
    // moves over the window and lets the command timer hide them after three quiet seconds.
    void TimerFFTTimer();
    void WatchPointer(QPoint local, bool active);
    Label Gauge1{"Gauge1"}, Gauge1_{"Gauge1_"}, Gauge2_{"Gauge2_"}, lbProgress{"lbProgress"};
    Label lbNext{"lbNext"}, lbMove{"lbMove"};
    // The system's output volume (PulseAudio default sink; ALSA "Master" as fallback); tests replace it.
    struct SystemVolumeControl {
        std::function<bool(float*)> get;
        std::function<bool(float)> set;
        std::function<bool()> toggleMute;
    } SystemVolume;
    void Timer1Timer();
    // Ticker step for the title: the lyric line at position p (tenths), or the track's title.
    void FollowLyricLine(int p);
    void Timer2Timer();
    void lbProgressMouseUp(int button, int x, int y);
    void SeekTo(int tenths);
    void ChangeVolume(int kind);
    // Whether ChangeVolume of this kind acts on the channel's own volume, not the system's.
    bool VolumeTargetIsLocal(int kind) const;
    void pmPrevClick(MenuItem* sender);
    // The previous-track command would go back: the playing entry is not the first of the order.
    bool CanStepBack() const;
    void pmForward_Click(MenuItem* sender);
    void pmRewind_Click(MenuItem* sender);
    void pmVolumeUp_Click(MenuItem* sender);
    void pmVolumeDn_Click(MenuItem* sender);
    // The progress hint as the ticker and SeekTo refresh it, and the long-title hint on lbMove.
    void RefreshProgressHint();
    void RefreshTitleHint();
    // Shows the hint that applies at the cursor as a tool tip: the title's when it is on, else the
    // progress strip's while the pointer is over it.
    void ShowHintAtCursor();
    // A-B points: "Set pos 1" and "Set pos 2" (Ctrl+1, Ctrl+2), and the markers placed from them.
    void pmSetPos1_Click(MenuItem* sender);
    void pmSetPos2_Click(MenuItem* sender);
    void UpdatePositionMarkers();
    // The options dialog's Tags the transport reads: the seek step in seconds, the volume step in
    // percent, and the mute of the channel's own volume (cbLocalVol.Tag 1).
    int SeekStep() const;
    int VolumeStep() const;
    bool LocalMuted() const;
    void SetLocalMuted(bool muted);
    // What the constructor binds: the timers' ticks, the system volume, the transport commands' items.
    void BindTimers();
    void BindSystemVolume();
    void BindTransportCommands();
    // The key menu (shell/form/key_menu.cpp): its items with their design shortcuts, and the key
    // press that clicks the item whose shortcut it is (false when none takes the key).
    void SetupKeyMenu();
    std::vector<MenuItem*> KeyMenuItems();
    bool KeyMenuKeyDown(int qtKey, Qt::KeyboardModifiers modifiers);

    // --- window state ---
    // pmMinimize.Tag: how the window started; the first show turns 1 and 2 into 3 and 4
    enum StartModeMark : int { smNormal, smMinimised, smInTray, smMinimisedShown, smInTrayShown };
    int StartMode() const { return pmMinimize.Tag; }
    // pmToDesktop.Tag 1: the window is pinned to the desktop again when it is next shown
    void PinWhenShown() { pmToDesktop.Tag = 1; }
    // pmFullScr.Tag and pmMaximize.Tag 1: the window was left in full screen or maximised
    bool StartsFullScreen() const { return pmFullScr.Tag == 1; }
    bool StartsMaximised() const { return pmMaximize.Tag == 1; }
    int MiniLeft = 0, MiniTop = 0;
    int NormalLeft = 0, NormalTop = 0, NormalClientWidth = 480, NormalClientHeight = 270;
    bool CoverSearchNeeded = false;

    // Timer2, the command timer: its interval names the command its next tick runs.
    enum CommandTimerMode : int {
        cmAfterActivation = 31,
        cmTrayClick = 99,
        cmRename = 100,  // the in-place rename editor opens
        cmWindowClick = 101,
        cmProgressClick = 102,
        cmListRepaint = 500,
        cmIdle = 1000,
        cmHideControls = 3000,  // the transport glyphs and the thumb are hidden again
    };

    // --- components ---
    controls::Timer Timer1{100, true};
    controls::Timer Timer2{cmIdle, true};
    controls::Timer Timer3{100, true};
    controls::Timer TimerFFT{33, true};
    MenuItem pmMinimize{"pmMinimize"}, pmTaskbar{"pmTaskbar"}, pmMini{"pmMini"}, pmMini_{"pmMini_"};
    MenuItem pmOnTop{"pmOnTop"}, pmShow___{"pmShow___"}, pmToDesktop{"pmToDesktop"};
    MenuItem pmPrev_{"pmPrev_"}, pmRewind_{"pmRewind_"}, pmForward_{"pmForward_"}, pmVolumeUp_{"pmVolumeUp_"};
    MenuItem pmVolumeDn_{"pmVolumeDn_"}, pmMinimize_{"pmMinimize_"}, pmTaskbar___{"pmTaskbar___"};
    MenuItem pmSetPos1_{"pmSetPos1_"}, pmSetPos2_{"pmSetPos2_"};
    Label lbAbout{"lbAbout"};

    // The owned dialogs (created by the program entry in this order after the main window).
    TForm1* Form1 = nullptr;
    TForm2* BackdropForm = nullptr;
    TvstForm* vstForm = nullptr;

    // --- shell entry points ---
    void CreateTrayWindow();
    void RegisterHotKeys();
    void UnregisterHotKeys();
    // A grabbed hot key was pressed (the id of its slot in HotKeyIds).
    void WMHotKey(int id);
    std::unique_ptr<platform::GlobalKeys> GlobalHotKeys;
    // The media controls on the session bus and the launcher's progress (shell/form/media_controls.cpp).
    std::unique_ptr<platform::MprisService> MediaControls;
    QTimer* MediaControlsTimer = nullptr;
    int MediaControlsTicks = 0;
    int MediaTrackNumber = 0;
    QString MediaTrackKey, MediaArtUrl;
    void UpdateMediaControls();
    // A state the bus shows changed: it sees it once the current event is done, not at the next tick.
    void MediaStateChanged();
    bool MediaUpdateQueued = false;
    // Runs f now, or once no list operation is busy and no message box waits for an answer
    // (commands from outside wait them out).
    void RunWhenListIdle(std::function<void()> f);
    bool CommandsMustWait() const;
    // Runs f after the current event, as RunWhenListIdle does: the caller never waits for it.
    void QueueCommand(std::function<void()> f);
    void SendLauncherProgress(bool visible);
    void SetupFonts();
    void ApplyLanguageTexts();
    void ApplyMenuTexts();
    void pmTaskbarClick(MenuItem* sender);
    void SetupTaskbar();
    void RemoveTrayIcon();
    void RemoveMouseHook();
    void SetAppTopmost();
    // Whether a tray icon stands for the window, so that it may hide without being lost.
    bool TrayIconShown() const;
    void HideTaskbarButton();
    void OpenSystemVolume();

    // Each subsystem declares its own members and methods of the main window in its form/ folder.
#include "engine/form/main_form_engine.inc"
#include "library/form/main_form_library.inc"
#include "settings/form/main_form_settings.inc"
#include "presentation/form/main_form_presentation.inc"
#include "metadata/form/main_form_metadata.inc"
#include "shell/form/main_form_shell.inc"
#include "shell/form/main_form_tray.inc"

    // The back buffer: paintEvent only copies it.
    QImage BackBuffer;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;
    // the painted labels take the mouse (presentation/form/window_mouse.cpp)
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // drops of local files and folders (library/form/list_add.cpp)
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // the grips' anchors and the resize handler (presentation/form/size_grips_form.cpp)
    void resizeEvent(QResizeEvent* event) override;

private:
    void ReportStartFailure();
    bool shown_ = false;
    bool closing_ = false;
};

// The one main window of the process (set by its constructor).
extern TMainForm* MainForm;
