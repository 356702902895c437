#pragma once
// TMainForm: the player's one main window. It owns nearly all player state; its methods keep the
// player's names and are defined in the form/ folder of the subsystem they belong to.
//
// The designer names and what they stand for:
//   MainForm          the one TMainForm (global, main_form.cpp); Form1 the one options dialog, TForm1
//                     (global, options_form.h); BackdropForm the backdrop window, vstForm the effect editor
//   Timer1            100 ms: the position ticker (progress, title, lyrics) while a stream plays
//   Timer2            the command timer: clicks waiting out the double-click time, the idle jobs
//   Timer3            100 ms: the backdrop's refresh while there is a backdrop
//   TimerFFT          33 ms: the spectrum, the edge hide and the pointer watch (the on-window controls)
//   Gauge1            the progress thumb; its Tag holds the track's length (Gauge1_, Gauge2_ its edges)
//   lbProgress        the progress strip the thumb runs on; lbMove the title strip that moves the window
//   MList             the track list's rows (the playing list); ListView1 the playlists, one row per file
//   PopupMenu1        the main pop-up menu (sub-menus mnOption, mnView, mnList); its Tag: a menu is open
//   PopupMenu2        the hidden key menu (items with a "_" suffix): the shortcuts the window answers
//   PopupMenu3        the sidebar's "More" menu (suffix "__"); PopupMenu4 the tray menu (suffix "___")
//   pm...             menu items (pmPlay, pmNext...); cb... check boxes; lb... painted labels; r2_...
//                     the sidebar's captioned buttons
#include "controls/control.h"
#include "controls/list_view.h"
#include "controls/popup_menu.h"
#include "controls/timer.h"
#include "library/folder_watch.h"
#include "engine/effects_state.h"
#include "engine/playback_state.h"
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
#include "presentation/cover_render.h"
#include "presentation/cover_state.h"
#include "presentation/lyric_panel.h"
#include "presentation/painter.h"
#include "presentation/edge_hide.h"
#include "presentation/skin_scroll_bar.h"
#include "presentation/spectrum_state.h"
#include "settings/options.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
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

// Each subsystem's data is a base, so its fields keep their names on the window: the list and play
// order, the playing entry, the equaliser and effects, the lyrics, the cover and the spectrum. The
// window is also the list logic's one host (library/form/list_host.cpp).
class TMainForm : public QWidget, public library::ListState, public library::ListHost, public engine::PlaybackState,
                  public engine::EffectsState, public metadata::LyricState, public presentation::CoverState,
                  public presentation::SpectrumState {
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
    // visualisation start or stop holds it, so the player always ends. Open boxes are ended first
    // and no later message waits on the user (platform::EndMessages).
    void CloseOnSignal();
    // Ends open modal dialogs and pop-up menus; true while one was open (its loop has yet to return).
    bool EndOpenDialogs();
    // The window was closed: the program ends once control is back in its event loop.
    bool Closed() const { return closing_; }
    void FormClose();
    void ApplicationEvents1Exception(const QString& what);
    void OpenExternalFile(const QString& path);
    // Receives a hand-over from a later instance (the WM_COPYDATA handlers of the three forms).
    // done, when given, says whether the file was opened: a closing player does not open it.
    void WMCopyData(const QString& path, std::function<void(bool)> done = {});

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
    bool IsChinese() const { return UiLang != platform::UiLanguage::English; }
    bool SettingsChanged = false;
    // The options as committed: what the window and the subsystems act on (the dialog edits a copy).
    settings::Options Options;
    // A cover fit the user is trying in the open dialog, shown until OK commits it or Cancel drops it.
    std::optional<int> CoverFitTried;
    int CoverFit() const { return CoverFitTried.value_or(Options.coverFit); }
    bool EngineStarted = false;
    bool Running = false;
    bool UiReady = false;
    bool FirstActivationDone = false;
    bool ClickValid = false;
    bool CentreOnShow = false;
    bool LowMinimumAlpha = false;
    bool DwmComposition = false;
    bool LayeredMode = false;
    float LocalVolume = 1.0f;
    int ZoomStep = 1;
    int ViewMode = 1;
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
    // Tenths into the track at a position of the audio file, and the reverse (a CUE track's own
    // start is in the file).
    int TrackPositionAt(double fileSeconds) const;
    double TrackSeconds(int tenths) const;
    // A guessed length grows with the position (the track plays to its last sample) and is made the
    // decoded length once the decode has reached the end.
    void FollowGuessedLength(int position);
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
    // The mute of the channel's own volume, kept by the options dialog.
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
    // how the window started (kept in pmMinimize); the first show turns 1 and 2 into 3 and 4
    enum StartModeMark : int { smNormal, smMinimised, smInTray, smMinimisedShown, smInTrayShown };
    int StartMode() const { return pmMinimize.Tag; }
    void SetStartMode(int mode) { pmMinimize.Tag = mode; }
    // the window is pinned to the desktop again when it is next shown
    void PinWhenShown() { pmToDesktop.Tag = 1; }
    bool PinsWhenShown() const { return pmToDesktop.Tag == 1; }
    void ClearPinWhenShown() { pmToDesktop.Tag = 0; }
    // the window was left in full screen or maximised
    bool StartsFullScreen() const { return pmFullScr.Tag == 1; }
    bool StartsMaximised() const { return pmMaximize.Tag == 1; }
    void MarkStartsFullScreen() { pmFullScr.Tag = 1; }
    void MarkStartsMaximised() { pmMaximize.Tag = 1; }
    int MiniLeft = 0, MiniTop = 0;
    int NormalLeft = 0, NormalTop = 0, NormalClientWidth = 480, NormalClientHeight = 270;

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

    // The owned dialogs (created by the program entry in this order after the main window; the
    // options dialog is the global Form1, options_form.h).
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

    // Each subsystem's members and methods follow under its heading; their definitions are in that
    // subsystem's form/ folder.
    // ===== the audio engine (engine/form/) =====
    // NextIndex, CurrentIndex, StreamOpen, PlayingItem and PlayingRow are ListState's.
public:
    // --- playing state: engine::PlaybackState, a base (CurrentPath, SourceStream, OpenError, the A-B
    // points...) ---

    // --- outputs and capabilities ---
    bool MixerAvailable = false, AsioLibLoaded = false, WasapiLibLoaded = false;
    bool DtsLoaded = false, DsdAvailable = false, MidiLoaded = false;
    bool DShowLoaded = false, DShowReady = false, VstLibLoaded = false, WadspReady = false;
    bool AsioReady = false, WasapiReady = false;
    std::uint32_t MidiFont = 0;
    std::uint32_t AsioBufferLength = 0;
    std::vector<int> OutputTypes, OutputDevices;
    int OpenOutputItem = 0;          // the item of these lists whose output is open (the first, before one opens)
    QStringList FormatBoxesEnabled;  // association boxes the built-in formats enable
    QString JackDeviceName;
    // The stored output and device ("output", "device") when no item of the list is that output at
    // this start (its server does not answer, its device is gone): written back as they were until
    // the user chooses another output, and named in an open error on the output standing in.
    struct StoredOutput {
        int type = 0, device = 0;
    };
    std::optional<StoredOutput> UnavailableOutput;

    MenuItem pmPlay{"pmPlay"}, pmPlay_{"pmPlay_"}, pmPause_{"pmPause_"}, pmPlay___{"pmPlay___"};
    MenuItem pmStop{"pmStop"}, pmStop_{"pmStop_"}, pmStop__{"pmStop__"}, pmStop___{"pmStop___"};
    MenuItem pmPrev{"pmPrev"}, pmNext{"pmNext"}, pmNext_{"pmNext_"}, pmNext___{"pmNext___"};
    MenuItem pmNextLs_{"pmNextLs_"}, pmRandom{"pmRandom"}, pmRandom_{"pmRandom_"}, pmRepeat{"pmRepeat"};
    MenuItem pmTrackPlay{"pmTrackPlay"}, pmTrackPlay_{"pmTrackPlay_"}, pmQueue_{"pmQueue_"};
    MenuItem pmMute_{"pmMute_"}, pmPlayEnter_{"pmPlayEnter_"}, pmRadio{"pmRadio"}, pmAutoShut{"pmAutoShut"};
    MenuItem pmVision{"pmVision"}, pmVision_{"pmVision_"}, pmEQ{"pmEQ"}, pmSelLrc{"pmSelLrc"};

    // What the Tags of these items mean (the Tags stay the storage).
    bool IsPaused() const { return pmPlay.Tag == 1; }  // the pause mark
    void SetPaused(bool paused) { pmPlay.Tag = paused ? 1 : 0; }
    bool RadioPaused() const { return pmRadio.Tag == 1; }  // the pause was made by the time signal
    void ClearRadioPause() { pmRadio.Tag = 0; }
    void ResetLyricCandidate() { pmSelLrc.Tag = 0; }  // the lyric candidate the next "Select LRC" asks for
    // the track's length in tenths, which Gauge1 (the progress thumb) spans; 0 when unknown
    int TrackLength() const { return Gauge1.Tag; }
    void SetTrackLength(int tenths) { Gauge1.Tag = tenths; }

    // --- equaliser: one effect per band on the source channel; its state is engine::EffectsState, a
    // base (Equaliser, the model the options page shows; EqBands, EqFxHandles) ---
    // The band's gain set on the model (limited to -15..15); false when the equaliser is off, the band
    // has no effect or the effect does not carry the gain.
    bool SetEqBandGain(int band, float gain);
    // Every change of the model, applied to the playing source's effects and the window's marks.
    void EqualiserChanged(engine::EqChange what, int band);
    // The band's effect given the model's gain, when it differs.
    void ApplyEqBand(int band);
    // Puts one effect per band on the source when the equaliser is on; removes them when it is off.
    void ApplyEqualizer();

    // start-up and shut-down
    void BuildOutputDevices();
    void LoadFormatAddons();
    void LoadMidiAndVideoAddons();
    void InitEqualiserBands();
    void ListEffectPlugins();
    void OpenChosenOutputDevice();
    void StopEffects();
    void FreeMixerAndOutputs();
    void UnloadEngineAddons();
    void UnloadEffectHosts();
    // --- effect plug-ins (engine/form/effects.cpp); their handles and the LV2 listing are
    // engine::EffectsState's ---
    void ShowVstEffects(const std::vector<ListedEffect>& effects);
    // Shows the worker's list once, waiting for it when it is not there yet (the worker's queued call;
    // tests that need the list at once).
    void TakeVstList();

    // Whether a JACK server answers: asked on a worker as soon as the window exists, since a JACK
    // client takes tens of milliseconds to connect and the answer is first needed by the device list.
    void StartOutputProbes();
    struct OutputProbes;
    std::shared_ptr<OutputProbes> Probes;
    // The outputs listed by their default device alone are listed whole; the selection and the open
    // device keep their entries.
    void ListAllOutputs();
    bool AllOutputsListed = false;

    // output device selection (the options dialog's device page calls these)
    void cmbDeviceSelect();
    void cbDSDNativeClick();
    void cbExclusiveClick();
    // The playing entry opened again on new output settings, at position (tenths).
    void ReopenPlayingEntry(int position);
    // JACK and ALSA pull through these; user is the channel to read.
    static std::uint32_t AsioProc(int input, std::uint32_t channel, void* buffer, std::uint32_t length, void* user);
    static std::uint32_t WasapiProc(void* buffer, std::uint32_t length, void* user);
    // The visualisation stream's samples: 16-bit from the mixer or the capture buffer.
    std::uint32_t VisStreamData(std::int16_t* out, std::uint32_t samples);

    // opening and playing
    // Opens the current entry and then runs then: at once for a file, when it answers for an address
    // (Connecting meanwhile); an abandoned connection never runs it.
    void OpenStream(std::function<void()> then);
    // The open once the source channel is there (0: none could be made); playingOn: the channel
    // played the CUE track before this one and goes on where it is; startedThere: the channel already
    // sounds from startPosition (the early start's).
    void OpenStreamWith(std::uint32_t channel, int startPosition, bool playingOn = false, bool startedThere = false);
    // A CUE track ends at its sample; where the next track of its file follows in the play order,
    // the channel plays on into it instead (CueFollower), and the hand-over keeps it (Held).
    void FollowCueTrackEnd();
    // The follower's row (-1: none) and, into followerEnd, where it ends.
    int CueFollowerRow(qint64* followerEnd = nullptr) const;
    void HoldChannelForFollower();
    void ReleaseHeldChannel();
    // Stop, a later open or the close while an address connects: its answer is dropped.
    void AbandonConnect();
    // What a play asked for, kept until its open answers, which may come later from the event loop.
    struct PlayAsked {
        bool stoppedShown = false;  // the stopped state shows while an address connects
        bool back = false;          // Previous asked: an entry that fails is passed backwards
        bool atStart = false;       // the start's own play, before the window was first activated
    };
    // PlayIndex from the opened stream on.
    void PlayOpened(const PlayAsked& asked);
    void ReportPlayError(bool atStart);
    // The all-in-one style a failed first open at start had left unapplied.
    void RestoreSetAsideStyle();
    void FreePlayingChannel();
    void PlayIndex();
    // After an entry failed to open and was reported: the list goes on with the entry after it (before
    // it while going back), until every entry failed once in a row.
    void GoPastFailedEntry(bool back);
    void PlaySelected();
    void StopStream();
    // The end of a track: the player decides under the menus' play modes, the window does it.
    void AdvanceAfterTrack();
    void AdvanceAfterTrack(library::AfterTrack decided);
    // The play modes as the menus and the options set them now.
    library::PlayModes PlayModesSet();
    // Next and Previous: the playing entry stops, the player steps (backwards with back).
    void StepTrack(bool back);
    // The window's side of the player's changes.
    void PlayStateChanged(library::PlayChange what);
    void UpdatePlayButton();
    void pmPlayClick(MenuItem* sender);
    void pmStopClick(MenuItem* sender);
    void pmNextClick(MenuItem* sender);
    void pmNextLs_Click(MenuItem* sender);
    void pmRandomClick(MenuItem* sender);
    void pmRepeatClick(MenuItem* sender);
    void pmTrackPlayClick(MenuItem* sender);
    void pmQueue_Click(MenuItem* sender);
    void pmMute_Click(MenuItem* sender);
    void pmPlayEnter_Click(MenuItem* sender);
    void BindPlayModeCommands();  // the play-mode and queue items' clicks

    // Entry points of other subsystems that playback calls (defined in the subsystems' form folders).
    void ShowStoppedState();
    void UpdateTrayTip();
    void UpdateNowPlayingInfo() override;
    void FindCover();
    void ShowTimeInMini();
    void SelectNextPlaylist();
    void ShowMainWindow() override;
    void pmAddClick(MenuItem* sender);

    // List flags playback honours, set by the list operations.
    bool GroupingBusy = false;
    bool InPlaceEditing = false;
    bool RenamePending = false;
    // The chosen PulseAudio sink could not be opened: the no-sound device stands in, opens report it.
    bool OutputInitFailed = false;

    // --- auto execute and the hourly time signal (engine/form/auto_execute.cpp, time_signal.cpp) ---
    MenuItem pmAutoShut__{"pmAutoShut__"};
    qint64 AutoShutStart = 0;   // seconds of the countdown clock at the arming
    qint64 AutoShutLength = 0;  // seconds; -1: the list has ended, the next idle tick acts
    void UpdateAutoExecuteState();
    void pmAutoShutClick(MenuItem* sender);
    // What the options dialog's closing in mode 5 does: arms the checked action as a timed countdown
    // (by minutes, nothing open, or paused) and takes the sleep inhibitor; anything else disarms.
    void ArmAutoExecute();
    void DisarmAutoExecute();
    bool AutoExecuteArmed() const;
    bool SleepInhibited() const;
    // the pause was made by the time signal
    void MarkRadioPause() { pmRadio.Tag = 1; }
    // The idle tick's auto action; true when it acted (the time signal then skips that tick).
    bool AutoExecuteTick();
    // Step 4 of the play, pause and stop commands: a manual command cancels an armed stop and a
    // shutdown that is not timed.
    void DisarmOnManualCommand();
    // The options dialog laid out for its mode, and shown (settings).
    // Radio mode: the schedule step of the idle tick, the tone, the menu command.
    void TimeSignalStep();
    void PlayTone(int frequency, int milliseconds, double amplitude);
    // The tone has been heard (or its output went away); EndTone frees it and puts the entry's
    // channel back where the tone took it out.
    bool ToneDone();
    void EndTone();
    void pmRadioClick(MenuItem* sender);
    // Playlists as the list's end and the next-playlist command count them: two of which one has no
    // file count as one.
    int CountedPlaylists();
    // Play or pause without the manual command's disarm (the time signal's pause); false when the
    // command stopped before acting.
    bool PlayPause(MenuItem* sender);
    qint64 RadioPauseHour = -1;  // the hour whose signal pause was made
    bool RadioToneDone = false;
    std::uint32_t ToneStream = 0;
    struct AutoExecuteRuntime;
    std::shared_ptr<AutoExecuteRuntime> AutoRuntime;
    AutoExecuteRuntime& autoRuntime();
    void BindAutoExecuteCommands();

    // --- video (engine/form/video_form.cpp) ---
    QImage VideoFrame;  // the video's newest picture at the panel's size (region 3)
    // The add-on's masks (step 31 of the start); nothing without the add-on.
    void ApplyVideoMasks();
    // Step 7 of an open: the video channel, its picture placed in the vision panel; 0 on failure.
    std::uint32_t OpenVideoChannel(const QString& path);
    // Step 16 for a video: the vision view chosen on a first run, then shown.
    void ShowVideoLayout();
    void ShowVideoFrame();
    // The picture follows the vision panel's size.
    void ResizeVideo();
    // The playing video's display size; 0 x 0 without one.
    QSize PlayingVideoSize() const;

    // ===== the playlists (library/form/) =====
public:
    // The list and play state is library::ListState, a base of TMainForm (PlaylistFile, ListIndex,
    // PlayOrder, NextIndex, PlayingItem...); its MList and ListView1 pointers point at these rows.
    ListView MList{"MList"};
    ListView ListView1{"ListView1"};
    MenuItem pmSwitch{"pmSwitch"}, pmList{"pmList"}, pmGroup{"pmGroup"};
    MenuItem pmSwitch__{"pmSwitch__"}, pmGroup__{"pmGroup__"}, pmSort{"pmSort"}, pmSort__{"pmSort__"};
    MenuItem pmSortRating{"pmSortRating"}, pmListGroup{"pmListGroup"}, pmListGroup__{"pmListGroup__"};
    MenuItem pmMLib{"pmMLib"}, pmMLib__{"pmMLib__"}, pmRefresh{"pmRefresh"};
    MenuItem pmRefresh_{"pmRefresh_"}, pmAdd{"pmAdd"}, pmAdd_{"pmAdd_"}, pmNewlist{"pmNewlist"}, pmNewList_{"pmNewList_"};
    MenuItem pmClearAll{"pmClearAll"}, pmClearAll_{"pmClearAll_"}, pmDel_{"pmDel_"}, pmTrueDel_{"pmTrueDel_"};
    MenuItem pmClear_{"pmClear_"}, pmDelete{"pmDelete"}, pmTrueDel__{"pmTrueDel__"};
    // the list of playlists has the keyboard focus: "Delete" deletes the selected list
    bool PlaylistsFocused = false;

    // the list of playlists is shown beside the tracks, and whether it waits for a refresh
    bool PlaylistsShown() const { return pmList.Tag == 1; }
    void SetPlaylistsShown(bool shown) { pmList.Tag = shown ? 1 : 0; }
    void MarkPlaylistsForRefresh() { pnList.Tag = 1; }
    bool PlaylistsAwaitRefresh() const { return pnList.Tag == 1; }
    void ClearPlaylistsRefresh() { pnList.Tag = 0; }

    void LoadPlaylists();
    // Switching the current list when a row of ListView1 is selected.
    void ListView1SelectItem();
    // A playlist named on the command line is copied into the playlists folder and becomes current.
    void AdoptCommandLinePlaylist(const QString& path);
    // A playlist from outside copied into the playlists folder under a free name (one already
    // there is itself); empty when the copy failed.
    QString CopyPlaylistIn(const QString& path);
    bool SavePlaylist();
    void OpenShellFile(const QString& path);
    library::TFileKind GetFileKind(const QString& path);
    void pmSwitchClick(MenuItem* sender);
    void ShowEmptyState() override;
    // The list menu's commands that only a player with lists shows.
    std::vector<MenuItem*> ListCommands();
    void TogglePlaylistsPanel();
    // Sender: either "Grouping" item toggles; nullptr re-applies and drops the play order; any other
    // (the list of playlists; the track list's panel for rows added while another list plays)
    // re-applies keeping it.
    void pmGroupClick(controls::Control* sender);
    void StopFolderWatch();

    // --- adding, the list of playlists, deleting, the folder watch (library/form/list_*.cpp) ---
    int AddFiles(const QStringList& paths, bool noFolderList);
    int AddFolder(const QString& folder, bool noRecurse);
    void AddToCurrentList(const QString& path);
    // What the window does with dropped local paths (the drop event's URL list).
    void DropFiles(const QStringList& names);
    // A folder named on the command line, added as a dropped one is; its first new row plays. False
    // when it added nothing.
    bool OpenShellFolder(const QString& folder);
    // Rows from before on were just added: renamed, regrouped with the first (or, into an idle empty
    // list with Random on, a random) one selected, and played when play is set.
    bool TakeAddedRows(int before, bool wasIdle, bool play);
    // A dropped picture or lyrics file for the playing track; false when the drop is not one.
    bool DropSideFile(const QString& name);
    void pmListClick(MenuItem* sender);
    void pmNewlistClick(MenuItem* sender);
    void pmClearAll_Click(MenuItem* sender);
    void pmDel_Click(controls::Control* sender);
    void pmDeleteClick(MenuItem* sender);
    void pmTrueDel__Click(MenuItem* sender);
    void RefreshMediaLibrary(library::RefreshSender sender);
    void pmMLibClick(MenuItem* sender);
    void pmRefreshClick(MenuItem* sender);
    void BindListCommands();

    // --- sorting, grouping and rating (library/form/sorting.cpp) ---
    // the star items, keys 0 to 5; each Hint holds its list-form marker
    MenuItem pmStar0_{"pmStar0_"}, pmStar1_{"pmStar1_"}, pmStar2_{"pmStar2_"}, pmStar3_{"pmStar3_"};
    MenuItem pmStar4_{"pmStar4_"}, pmStar5_{"pmStar5_"}, pmLocate{"pmLocate"};
    void SortTrackList();
    void pmSortClick(MenuItem* sender);
    void pmListGroupClick(MenuItem* sender);
    void pmSortRatingClick(MenuItem* sender);
    void pmStar5_Click(MenuItem* sender);
    void pmLocateClick(MenuItem* sender);
    void BindSortCommands();

    // --- finding entries (library/form/find.cpp) ---
    MenuItem pmFind{"pmFind"}, pmFind_{"pmFind_"}, pmFind__{"pmFind__"}, pmFindNext_{"pmFindNext_"};
    QChar LastFindLetter;  // the letter of the last Shift+letter jump; null: the next starts at the top
    void pmFindClick(MenuItem* sender);
    void pmFindNext_Click(MenuItem* sender);
    // The key-down of the list that has the focus (Shift+letter jumps); true when it took the key.
    bool MListKeyDown(ListView* list, int qtKey, Qt::KeyboardModifiers modifiers);
    void BindFindCommands();
    library::FolderWatch FolderWatch;
    // The painter's first look at a track row: imports the CUE sheet embedded in its file and keeps
    // playback on its row. True when rows were added (the regrouping repaints).
    bool ExamineRowForEmbeddedCue(ListItem* row);

    // --- the list host: what the list logic asks of the window (library/form/list_host.cpp) ---
    bool IsRunning() override;
    bool WindowUp() override;
    void ProcessMessages() override;
    int ShowMessage(const QString& text, const QString& caption, int flags) override;
    bool RandomOn() override;
    bool FollowCursor() override;
    bool ModFilenames() override;
    bool GroupingOn() override;
    bool SortOn() override;
    bool SortByRating() override;
    bool PortableOn() override;
    bool ByDirectories() override;
    bool AddNewFilesToList() override;
    bool MediaLibraryOn() override;
    bool TrackListVisible() override;
    int GroupTag() override;
    void SetGroupTag(int tag) override;
    void SetSettingsChanged() override;
    bool ReadTagInfo(const QString& path, QString* artist, QString* title) override;
    double GetEntryDuration(const QString& location) override;
    double FileDuration(const QString& path) override;
    void ShowListControls() override;
    void RepaintList() override;
    void RefreshMediaLibrary() override;
    void ScrollIntoView(ListView* list, int row) override;
    void FixTitleColumnWidth() override;
    void SortPlaylists() override;
    void ForgetCoverCandidates() override;
    void DeleteSelectedPlaylist() override;
    bool IncludeSubdirs() override;
    QString OpenDialogFolder() override;
    void NewPlaylist() override;
    void ShowPlaylistsPanel() override;
    void StartFolderWatch(const QString& folder) override;

    // --- renaming in place (library/form/rename.cpp) ---
    // The row the editors were opened over, and the list it belongs to.
    ListItem* EditedRow = nullptr;
    ListView* RenameList = nullptr;  // the list whose click armed the rename
    QString EditorFirstText[2];      // each editor's opening text, forgotten at its first change
    int EditorCaret[2] = {0, 0};     // each editor's caret as its last move left it
    QString TitleOpeningText;        // the title editor's opening text, kept through edits
    // The editors are made at the first rename: a session that renames nothing keeps no edit boxes.
    void EnsureRenameEditors();
    // The command timer's code 100: the editors open over the selected row of RenameList.
    void OpenInPlaceEditor();
    // Target: the edited list commits, nullptr cancels.
    void EndInPlaceEdit(ListView* target);
    void ApplyTrackRename(ListItem* row, const library::EditInput& in, const library::EditResult& r);
    void ApplyPlaylistRename(ListItem* row, const library::EditInput& in, const library::EditResult& r);
    // The playing file's rename waits for its stream to close (RenamePending), whatever list is shown then.
    struct DeferredRename {
        QString from, to, listFile;
    } DeferredMove;
    void ApplyDeferredRename();
    // Keeps editor e's caret in view: the painter draws its text shifted by EditorTextOffset[e].
    void ScrollEditor(int e, int mode);

    // --- the list views' mouse, wheel and commands (library/form/list_views.cpp) ---
    MenuItem pmSelAll_{"pmSelAll_"}, pmPosition_{"pmPosition_"};
    struct ListClickState {
        QPoint press{-1, -1}, release{-1, -1};
        bool selectionChanged = false;  // the click changed the selection: it never renames
    } ListClick;
    // The list under a client point, or nullptr; the row there (-1 below the rows).
    ListView* ListAt(QPoint p);
    int ListRowAt(const ListView& list, QPoint p) const;
    // The window's mouse on a list; false when the event is not the list's.
    bool ListMouseDown(Qt::MouseButton button, QPoint p, Qt::KeyboardModifiers modifiers);
    bool ListMouseUp(QPoint p);
    bool ListDoubleClick(QPoint p);
    // Before the wheel or its scroll bar scrolls a list: an open edit is committed and the next row
    // re-selected, so that no editor is left over a row that scrolled away.
    void ListScrollStarts(ListView* list);
    void MListSelectItem(ListView* list);
    // Up, Down, Page Up and Page Down move the list's selection (Shift extends it); true when taken.
    bool ListKeyNavigate(ListView* list, int qtKey, Qt::KeyboardModifiers modifiers);
    void ScrollSelectionIntoView();
    void pmSelAll_Click(MenuItem* sender);
    void pmPosition_Click(MenuItem* sender);
    void BindListViewCommands();
    // The track list's drags and the window dragged from a list (library/form/list_gestures.cpp).
    bool ListWindowDrag = false;      // mouse moves with the left button drag the window
    bool ListMultiSelection = false;  // the press left two rows selected: its release is no gesture
    struct ListPagingState {
        controls::Timer timer{library::kPagingStepMs, false};
        std::vector<int> steps;  // the rows made visible one per tick
        size_t next = 0;
    } DragPaging;
    void BindListGestures();
    void ListPressArmsWindowDrag(Qt::KeyboardModifiers modifiers);
    // A key let go (Alt among them) ends the window drag that a list press or Alt armed.
    void MListKeyUp(bool autoRepeat);
    // A move of the left button over a list: true when it started dragging the window.
    bool ListDragMove(QPoint p, Qt::MouseButtons buttons);
    void MListGesture(QPoint press, QPoint release);
    void StartListPaging(bool up, int distance);
    void ListPagingStep();
    // A release passed on by either list: at its top or bottom edge the list is repainted.
    void MListMouseUp(ListView* list, QPoint p);

    // --- the list hints and the summary worker (library/form/list_hints.cpp) ---
    int HintedTrackRow = -1, HintedPlaylistRow = -1;
    QString ListHintText;  // the hint the pointer at rest shows; empty: none
    QString ListSummary;   // the current list's summary; empty: to be computed
    quint64 SummaryGeneration = 0;
    int SummaryRows = -1, SummaryListIndex = -1;  // the list the summary was made for
    std::shared_ptr<class SummaryWorker> Summaries;
    // The pointer moved over a list with these buttons down.
    void ListMouseMove(QPoint p, Qt::MouseButtons buttons);
    void MListMouseMove(int row, bool buttonDown);
    void ListView1MouseMove(int row, bool buttonDown);
    // Drops the cached summary (any change of the track list); a late result is then discarded.
    void DropListSummary();
    void StartListSummary();
    void ShowListHint(const QString& text);
    void StopSummaryWorker();
    // The lists' listeners of this block go before the members they read (members end in reverse order).
    struct ListenerRemoval {
        std::vector<std::pair<controls::Control*, int>> ids;
        ~ListenerRemoval()
        {
            for (auto& [control, id] : ids)
                control->removeListener(id);
        }
    } SummaryListeners;

    // ===== the settings (settings/form/) =====
public:
    void LoadViewSettings();
    void LoadSettings();
    // Writes every key; false when the file could not be written (SettingsChanged then stays set).
    bool SaveSettings();
    void CheckFileAssociations();
    // The part of the start's check that needs the desktop's type database, when it waited.
    void CheckAssociationTypes();
    bool AssociationTypesPending = false;

    // The file-open dialog's remembered state: its initial folder, and which use the options
    // dialog's folder tree was last positioned for.
    enum FolderTreeUse : int { ftNone, ftAdding, ftLyricsFolder };
    struct OpenDialogState {
        QString InitialDir;
        int TreePositionedFor = ftNone;
    } OpenDialog1;
    // A failed save is reported once per run, not at every later attempt.
    bool SaveFailureReported = false;
    // Design check marks of earlier-declared menu items that settings keys read, set before any
    // reader or the window's own constructor body runs.
    struct SettingsDesignValues {
        explicit SettingsDesignValues(TMainForm& f);
    };
    SettingsDesignValues settingsDesignValues_{*this};

    // --- the options dialog: its openers, its layout per mode, and what its closing applies ---
    void ShowOptionsPage();
    void BindOptionsCommands();  // the options and equaliser items' clicks
    // Shows the dialog modeless, above the main window, and activates it.
    void ShowOptionsForm();
    void pmOptionClick(MenuItem* sender);
    void pmEQClick(MenuItem* sender);
    void ApplyOptions();
    // The add page's result: the folder (-1), the address box's lines (-2) or the chosen files (-3).
    void AddFromOptions(int result, const QStringList& chosenFiles);
    void AddChosenFiles();
    MenuItem pmOption{"pmOption"}, pmOption_{"pmOption_"}, pmEQ_{"pmEQ_"};
    controls::PopupMenu PopupMenu1{"PopupMenu1"};
    // a pop-up menu or the options dialog is open
    bool PopupOpen() const { return PopupMenu1.Tag == 1; }
    void SetPopupOpen(bool open) { PopupMenu1.Tag = open ? 1 : 0; }
    // Entry points of other subsystems that applying the options calls.
    void RenameFilesToCaptions(int fromRow);
    void WriteFileAssociations();
    void ClearTaskbarProgress();
    void UpdateTrayIcon();
    void ShowBottomButtons();
    void PlaceBottomButtons();  // where the layout puts them, shown or not
    void SpanProgressStrip();   // the title strip across the whole window, as the vision view has it
    // The key menu's local shortcuts taken from the hot-key page's committed labels.
    void ApplyLocalShortCuts();

    // ===== the painted window (presentation/form/) =====
public:
    Label lbTitle{"lbTitle"}, r2_sellrc{"r2_sellrc"};
    Label l_prev{"l_prev"}, l_stop{"l_stop"}, l_play{"l_play"}, l_next{"l_next"};
    Label MListPanel{"MListPanel"}, pnList{"pnList"}, VisBox{"VisBox"};
    MenuItem pmWin8{"pmWin8"}, pmFullScr{"pmFullScr"}, pmMaximize{"pmMaximize"}, pmTransp_{"pmTransp_"};
    MenuItem pmTsForm{"pmTsForm"};
    MenuItem pmTsForm_{"pmTsForm_"}, pmTsForm___{"pmTsForm___"}, pmToDesktop___{"pmToDesktop___"};
    MenuItem pmOnTop___{"pmOnTop___"}, pmMinimalist{"pmMinimalist"}, pmDesktopLrc{"pmDesktopLrc"};
    MenuItem pmShowCover{"pmShowCover"}, pmShowCover__{"pmShowCover__"};
    MenuItem pmAllInOne{"pmAllInOne"}, pmLrcPanel{"pmLrcPanel"}, pmPlaying{"pmPlaying"};
    MenuItem pmChange_{"pmChange_"}, pmPower_{"pmPower_"};
    Label lbResiz2_{"lbResiz2_"}, lbResiz6{"lbResiz6"};  // the splitters between the panels
    QString WallpaperFile;  // BackgroundFile, the picture shown, is the cover's
    int ColourPreset1 = 1, ColourPreset2 = 1;

    // --- painting: the geometry carriers as plain rectangles, the layout values and the repaint requests ---
    presentation::Layout Geometry;
    float UiScale = 1.0f;
    int RowHeight = 19, RowTextOffset = 3, TitleTextOffset = 3, DurationWidth = 40, ScrollBarWidth = 19;
    QRect LyricsRect{0, 0, 480, 270};
    double TextWidthExcess = 0, TextLeadOffset = 0;
    bool SidebarRepaint = false, BottomRepaint = false;
    bool PaintHeld = false;        // a paint came while the window moved: the move's end repaints
    bool FormPaintQueued = false;  // a form paint waits for the current event to end
    bool AppActive = true;
    presentation::LyricAnimation LyricChange;

    void PaintRegion(const QRect& rect, int part);
    // Whether the window paints now (the back buffer made when missing), and one region painted
    // from a state made once per paint; the rows to examine for a CUE sheet are returned.
    bool PaintAllowed();
    std::vector<int> PaintRegionWith(const presentation::PaintState& s, const QRect& rect, int part);
    void FormPaint();
    // A painted label changed: the form paints once the current event is done (its own paint message).
    void QueueFormPaint();
    // True while a move or size runs, noting that a paint was held back.
    bool PaintHeldForMove();
    void MListCustomDraw(ListView* sender);
    void ArrangeLayout() override;
    // The whole rows that fit in a list's view (ScrollIntoView keeps a row among them).
    int VisibleRows(const ListView& list) const;
    void ComputeListMetrics();
    // The painter's view of the window (a plain state the painter draws from).
    presentation::PaintState MakePaintState() const;
    // Rows the painter saw unexamined are looked at for an embedded CUE sheet after the paint.
    void ExaminePaintedRows(const std::vector<int>& rows);

    // --- mouse on the painted labels: the window receives every press and release and hands each to
    //     the label under the press (it keeps the mouse until the buttons are up), else to the window ---
    Label* MouseCapture = nullptr;
    Label* MouseLabelAt(QPoint p);
    void WindowMousePress(int button, QPoint p, bool alt);
    // global: the release's screen position as the X server gave it (Qt's idea of the window's place
    // can lag behind the window manager's first placing of it); without it, p mapped to the screen.
    void WindowMouseRelease(int button, QPoint p, bool buttonsStillDown, std::optional<QPoint> global = {});
    void WindowMouseMove(QPoint p, int buttons, bool alt);
    // The lyric drag preview's axis for a left press: 0 none, 1 vertical, 2 horizontal.
    int LyricDragAxis(bool alt) const;
    bool IsSidebarLabel(const Label* l);
    void lbMoveMouseDown(Label* sender, int button, int x, int y);
    void l_prevMouseUp(int button);
    void l_playMouseUp(int button);
    void l_nextMouseUp(int button);
    void l_stopMouseUp(int button);

    // --- the two in-place rename editors: real edit boxes that paint nothing themselves; the painter
    //     draws their text and caret inside the list they edit (the rename module opens and closes them) ---
    class QLineEdit* TitleEditor = nullptr;  // over a row of MList or ListView1
    class QLineEdit* AlbumEditor = nullptr;  // always over MList
    ListView* TitleEditorList = nullptr;     // the list the title editor edits (its parent there)
    int EditorTextOffset[2] = {2, 2};        // where each editor's text starts, scrolled by the rename module
    bool ListRepaintQueued = false;  // a change of the lists' rows or selection waits for its repaint
    void SetupPaintedInput();
    void CreateRenameEditors();
    void RepaintEditedList();

    // --- the lyric panel's line change: five steps driven by a timer, never a sleep inside a paint ---
    controls::Timer LyricTimer{100, false};
    void StartLyricChange();
    void LyricTimerTimer();

    void ListVisPlugins();
    void PickWallpaper();
    void ApplyColourScheme();
    void SetupSpectrum();
    void UpdateViewCaptions();
    void pmFullScrClick(MenuItem* sender);
    void pmDouble_Click(MenuItem* sender);
    // sender: pmMini, pmMini_, a label (the start) or nothing
    void pmMiniClick(controls::Control* sender);
    void RecreateBackBuffer();
    void FitTitleWidth();
    void ShowVisionLayout();
    // The list menu's items that belong to the list layout.
    void ShowListMenuItems(bool shown);
    // The backdrop and animated-cover flags of the view mode in force.
    void UpdateBackdropFlags();
    void pmTransp_Click(MenuItem* sender);
    void pmTsFormClick(MenuItem* sender);
    void pmWin8Click(MenuItem* sender);
    // Whether a right-button release on the window's surface, its progress strip and its size grips
    // pops the main menu (in sidebar mode those clicks belong to the sidebar).
    void AttachWindowMenu(bool attached);
    void r2_repeatMouseUp(Label* sender);
    void RedrawAll();
    void ShowAnimatedCover();
    void StartVisualisation();
    void StopVisualisation();
    void UpdateAppTitle();
    void FreeGraphics();
    void DetachScrollBars();

    // --- the vision panel's built-in display and the 33 ms tick's window duties
    //     (presentation/form/spectrum_form.cpp) ---
    // The display's buffers, the mode and the plug-in are presentation::SpectrumState's.
    Label VisPanel{"VisPanel"};  // the whole client in the vision view
    MenuItem pmOnTop_{"pmOnTop_"};
    // The edge slide: one placement per tick of its own timer, TimerFFT held meanwhile.
    controls::Timer EdgeSlideTimer{presentation::kSlideStepMs, false};
    struct EdgeSlide {
        bool horizontal = true;
        int from = 0, to = 0, step = 0;
    } Slide;
    presentation::SlideRecord LastSlide;
    void ClearSpectrum();
    // Hides or shows the mouse pointer over the window; idempotent.
    bool PointerHidden = false;
    void ShowPointer(bool show);
    // The channel the display and a plug-in read: the capture stream on JACK and ALSA, the mixer
    // with effects or a video channel, else the source.
    std::uint32_t VisChannel();
    void CreateVisStream();
    // The capture stream is made for one mixer's rate and channels: it goes with its output.
    void FreeVisStream();
    void DrawSpectrumFrame();
    void EdgeHide();
    void EdgeSlideTimerTimer();
    void SwitchMouseHook();
    // The 33 ms tick rests while none of its duties can change anything; window events wake it.
    bool SpectrumShown() const;
    bool TimerFFTHasWork() const;
    void WakeTimerFFT();
    void WakeTimerFFTIfNeeded();
    // The pointer in window coordinates as the window's mouse events report it; (-1, -1) outside.
    QPoint PointerAt{-1, -1};
    void InstallMouseHook();
    bool IsPlayerInFront();
    void pmVisionClick(MenuItem* sender);
    void pmVision_Click(MenuItem* sender);
    // The view pmVision_ returns to from the list.
    enum VisionReturn : int { vrVision, vrNowPlaying, vrMini };
    int VisionReturnView() const { return pmVision_.Tag; }
    void SetVisionReturnView(int view) { pmVision_.Tag = view; }
    void pmOnTopClick(MenuItem* sender);
    void BindVisionCommands();
    // A JACK or ALSA output is selected: the display reads the visualisation stream.
    bool CaptureOutputChosen() const;
    // The vision as the menu shows it: the built-in display or a video, else a plug-in.
    void ShowVision();
    void ShowListLayout();
    void pmPlayingClick(MenuItem* sender);
    void pmToDesktopClick(MenuItem* sender);
    // Repaints only the parts of the panel the display's last frame changed.
    void PaintVisChanges();

    // --- the backdrop (glass or the blurred desktop) and the window switches that keep it with the
    //     window: click-through, pin, the application events (presentation/form/backdrop_window.cpp) ---
    bool BackdropFillsClient = false, BlurBackdrop = false;
    // The backdrop as the view mode now wants it.
    presentation::BackdropView CurrentBackdropView() const;
    // The client area on the screen (the window is frameless).
    QRect ClientOnScreen() const;
    // The view change's backdrop step: show, place and paint it, or hide it.
    void ApplyBackdrop();
    void PlaceBackdropForm();
    void WMMove();
    void Timer3Timer();
    void AppMinimize();
    void AppRestore();
    void AppDeactivate();
    // Flag 42: the system's look changed (the palette); flag 0: the display's colour depth changed.
    void AppSettingChange(int flag);
    // Hands the window's minimise, restore, deactivation and palette changes to the App handlers.
    void ApplicationEvent(QEvent* event);
    void BindBackdropCommands();
    void RestartVisualisation();
    void EndInPlaceEdit();

    // --- the visualisation plug-ins (presentation/form/visualisation.cpp) ---
    QTimer VisFeedTimer, VisStopTimer;
    void ResetVisualisation();
    void ResizeVisualisation();
    // The end of an open: start, keep or leave the plug-in as the new stream wants.
    void HandOverVisualisation();
    void BindVisualisation();
    void VisStopPoll();
    void FeedVisualisation();
    void ShowVisFrame();
    // A plug-in's or video's picture on its panel, painted or, in the opaque window, drawn as it is.
    void ShowPanelPicture(const QImage& picture);

    // --- the lists' painted scroll bars (presentation/form/scroll_bars_form.cpp) ---
    QRect MListThumbRect, PlaylistsThumbRect;  // in the list's own coordinates; empty: no scroll bar
    ListView* FocusedList = &MList;            // the list that takes the wheel (the keys' too, at start)
    ListView* ScrollBarList = nullptr;         // the list whose strip holds the mouse
    presentation::BarPaging ListPaging;
    presentation::ThumbDrag ListDrag;
    controls::Timer PageRepeatTimer{presentation::BarPaging::kFirstDelayMs, false};
    // A list's window rectangle in client coordinates.
    QRect ListWindowRect(const ListView& list) const;
    presentation::ScrollInfo ListScroll(const ListView& list) const;
    void UpdateThumb(ListView* list);
    // Recomputes a list's thumb; true when it changed.
    bool RefreshThumbRect(const ListView& list);
    // The strip's share of the window's mouse: true when the press or release was the strip's.
    bool ScrollBarMousePress(QPoint p);
    void ScrollBarMouseMove(QPoint p);
    bool ScrollBarMouseRelease(QPoint p);
    void PageRepeatTimerTimer();
    // The strip's use shows the hidden controls and keeps the command timer from hiding them.
    void ShowControlsOnBar();
    // A wheel turn over a list: false when it only gave the list the focus.
    bool ListWheel(QPoint p, int steps);

    // --- the rendered cover (its bitmaps and area are presentation::CoverState's) and its animation ---
    class QMovie* CoverAnimator = nullptr;
    void RenderCover();
    void UpdateCoverRect();
    void RefreshCoverDisplay();
    // Draws the animation's current frame into the back buffer's cover area (within area) under the
    // window's own pixels there, and shows that area.
    void PaintAnimatedCoverFrame(const QRect& area);
    // After a region paint: keeps the window's pixels of the cover area to lay over later frames.
    void KeepCoverOverlay(const QRect& painted);
    void StopCoverAnimator();
    // The file lies in the player's own wallpaper folder.
    bool IsWallpaperFile(const QString& path) const;
    bool VisPanelShown() const;

    // --- window size, zoom, full screen and moving (presentation/form/window_size_form.cpp) ---
    MenuItem pmDouble_{"pmDouble_"};
    Label lbTime{"lbTime"};  // the track length in plain mini mode
    Label lbResiz7{"lbResiz7"}, lbResiz8{"lbResiz8"};  // the bottom-left and bottom-right size grips
    // the window is moved or sized by the mouse
    bool WindowTracking() const { return lbMove.Tag == 1; }
    void SetWindowTracking(bool tracking) { lbMove.Tag = tracking ? 1 : 0; }
    QString TrayTip;  // plain text, as the tray shows it
    void SetTrayTip(const QString& title);
    // The window's own move: it follows the pointer from the press and snaps on release.
    struct WindowDragState {
        bool active = false;
        QPoint pressGlobal, origin;
    } WindowDrag;
    bool MiniListFocused = false;  // MList had the focus when a compact mode began
    void BindWindowSizeCommands();
    void EnforceMinimumSize();
    void DragMoveWindow();
    void WindowDragMove(QPoint global);
    void FinishWindowDrag();
    void lbMoveMouseMove(QPoint p, bool leftDown, bool alt);
    void HideToTray();
    // The work area and the screen of the window's own screen.
    QRect WorkArea() const;
    QRect ScreenRect() const;
    bool WideLayout() const;
    // The height rule of the current layout for a height h (mini: the strip alone).
    int MinimumHeightFor(int h, const QSize& table) const;
    void EnterCompactMode();
    void LeaveCompactMode();
    void UpdateCompactMenus();

    // --- the sidebar's text buttons, in creation order (presentation/form/sidebar_form.cpp) ---
    Label r_random{"r_random"}, r_del{"r_del"}, r_add{"r_add"}, r_prev{"r_prev"}, r_play{"r_play"};
    Label r_next{"r_next"}, r_more{"r_more"}, r_vision{"r_vision"}, r_view{"r_view"}, r_lrc{"r_lrc"};
    Label r_ontop{"r_ontop"}, r_power{"r_power"}, r2_repeat{"r2_repeat"}, r2_clear{"r2_clear"};
    Label r2_newlist{"r2_newlist"}, r2_list{"r2_list"}, r2_locate{"r2_locate"}, r2_eq{"r2_eq"};
    Label r2_win8{"r2_win8"}, r2_chskin{"r2_chskin"}, r2_setfont{"r2_setfont"}, r2_mini{"r2_mini"};
    Label r2_hide{"r2_hide"};
    MenuItem pmWin8_{"pmWin8_"}, pmSetFont{"pmSetFont"}, pmPower{"pmPower"}, pmChSkin{"pmChSkin"};
    std::array<Label*, 24> SidebarLabels() const;
    void SetupSidebarButtons();
    void UpdateSidebarVisibility();
    void LayoutSidebarButtons();
    void r_nextMouseDown(Label* sender, int button, int x, int y);
    // The release of a sidebar button: its command for the left button, nothing for the others.
    void SidebarMouseUp(Label* sender, int button);
    void r_moreMouseUp();
    void pmSetFontClick(MenuItem* sender);
    void pmPowerClick(MenuItem* sender);
    void pmChange_Click(MenuItem* sender);
    // sender: pmChSkin, the dialog's btPreset or nothing
    void pmChSkinClick(controls::Control* sender);

    // --- the layout styles (presentation/form/layout_styles.cpp) ---
    void ApplyDoubanFmMode();
    void ApplyAirplayMode();
    void ApplyWin10Mode();
    void UpdateAllInOnePanels();
    void pmAllInOneClick(MenuItem* sender);
    void pmLrcPanelClick(MenuItem* sender);
    void pmMinimalistClick(MenuItem* sender);
    void pmDesktopLrcClick(MenuItem* sender);
    // The appliers change nothing in a compact mode or the sidebar.
    bool StyleChangeBlocked() const;
    void LeaveNowPlaying();
    void SetLyricsPanel(bool on);
    // Options holds the styles; these set one there and the dialog's boxes follow at once.
    using Style = settings::Options::Style;
    void SetStyleShown(Style& style, bool shown);
    void SetStyleChosen(Style& style, bool chosen);
    void SetStyle(Style& style, bool on);  // shown and chosen
    // At most one all-in-one style: the others are left for the one kept.
    void LeaveOtherAllInOneStyles(const Style& kept);
    void FollowAllInOne(const Style& style);
    // What a click on the lyrics or list panel's box does, once Options shows the click.
    void ApplyLyricsPanelStyle();
    void ApplyListPanelStyle();
    void ApplyAirplayLyricsPanel();
    void ChooseCompactVariant(MenuItem& variant, MenuItem& other, controls::Control* sender);
    // The layouts chosen, which the check marks show only where they can be shown now.
    bool NowPlayingChosen() const { return pmPlaying.Tag == 1; }
    void SetNowPlayingChosen(bool chosen) { pmPlaying.Tag = chosen ? 1 : 0; }
    bool AllInOneChosen() const { return pmAllInOne.Tag == 1; }
    void SetAllInOneChosen(bool chosen) { pmAllInOne.Tag = chosen ? 1 : 0; }
    // the lyrics panel was left for the list, and the all-in-one command goes back to it
    bool LyricsPanelToReturn() const { return pmLrcPanel.Tag == 1; }
    void SetLyricsPanelToReturn(bool back) { pmLrcPanel.Tag = back ? 1 : 0; }
    // pmMinimalist or pmDesktopLrc: the compact variant the mini mode takes
    static bool VariantChosen(const MenuItem& variant) { return variant.Tag == 1; }
    static void SetVariantChosen(MenuItem& variant, bool chosen) { variant.Tag = chosen ? 1 : 0; }

    // --- the size grips and the splitters: the window's own tracking under the implicit grab, an
    //     outline while the button is down, the size applied on release (presentation/form/size_grips_form.cpp) ---
    struct SizeDragState {
        Label* sender = nullptr;  // lbResiz7, lbResiz8, lbResiz6 or lbResiz2_; null: no drag
        QPoint pressGlobal;
        QRect start;              // grips: the window's rectangle; splitters: the panel behind
        QRect outline;            // on the screen
        int split = 0;            // splitters: the panel's new height or width
    } SizeDrag;
    class QRubberBand* SizeOutline = nullptr;
    void lbResiz7MouseDown(Label* sender, int button, int x, int y);
    void lbResiz6MouseDown(Label* sender, int button, int x, int y);
    // A left press on a grip or a splitter starts its drag; true when it did.
    bool SizeDragPress(QPoint p);
    void SizeDragMove(QPoint global);
    void FinishSizeDrag(QPoint global);
    void ApplyGripSize(QSize dragged);
    // The grips keep to the bottom corners, as the window framework's anchors keep them.
    void AnchorSizeGrips();
    void FormResize();
    // --- the view modes, the palettes in effect and the wallpapers (presentation/form/view_modes_form.cpp) ---
    controls::UiColour Color;  // the background in effect
    MenuItem pmChSkin_{"pmChSkin_"};
    void BindViewCommands();
    // ColourPreset1 or ColourPreset2
    int& ColourPreset(int palette);
    void ApplyAppearance();
    // the appearance is being applied: the shown colours name the preset
    bool ApplyingAppearance() const { return pmSetFont.Tag == 1; }
    void SetApplyingAppearance(bool applying) { pmSetFont.Tag = applying ? 1 : 0; }
    // The painter's colours: the ones in effect on the window and the appearance page.
    presentation::Palette CurrentPalette() const;

    // ===== the track metadata (metadata/form/) =====
public:
    // --- lyrics: the lines and the plug-in's state are the base metadata::LyricState ---
    MenuItem pmLrc{"pmLrc"};
    // The "Select LRC" candidate number: 0 none asked for, n the plug-in's candidate n - 1.
    int LyricCandidate() const { return pmSelLrc.Tag; }
    void SetLyricCandidate(int n) { pmSelLrc.Tag = n; }

    // Asks whether to save lyrics whose offset changed, and writes them.
    void SaveLyrics();
    // The playing entry's lyrics, found or downloaded; FreshLoad starts a new round of candidates.
    void LoadLyrics(bool FreshLoad);
    // The lines of a lyrics file; a large one is read off the window's thread (Pending until then).
    metadata::LrcRead ReadLyricsFile(const QString& path);
    // Loads the lyrics again when none are loaded, with the stream marked closed so a download may start.
    void ReloadLyrics();
    // "Select LRC": the plug-in's next candidate.
    void pmSelLrcClick(MenuItem* Sender);
    // The options dialog changed "Download LRC".
    void LrcOptionChanged();
    // The plug-in's answers: the lyrics search (0x75C) and the cover search (0x75E) ended.
    void WMLrcSearchDone();
    void WMCoverSearchDone();
    // Loads plugins/Versefind.so once and hands it the window's post-back handle.
    bool LoadVersefind();
    // The handle the plug-in's searches post their answers through.
    const VersefindPostBack* VersefindWindowHandle();
    // At close: frees the plug-in unless one of its searches may still post back.
    void UnloadVersefind();
    // Lists the images of the playing entry's folder (Force: again, though listed before).
    void ScanCoverFolder(bool Force);

    // --- track information ---
    QString NowFormatLine;  // the playing row's format column, for the painter
    QString NowAlbumLine;   // the playing row's information column, for the painter
    void ReadTagInfo(const QString& location, metadata::TStreamInfo& info);
    bool WriteTagInfo(const QString& location, const metadata::TStreamInfo& info);

    // --- the cover: the picture, its source and the finder are the base presentation::CoverState ---
    // Loads the chosen picture into CoverImage; a picture not read yet is read off the window's
    // thread first, and this runs again then.
    void LoadCoverImage();
    void StartCoverDecode();
    // A picture was read: it is shown, or one that cannot be shown gives way as the choice says.
    void CoverDecodeDone();
    // Loads the chosen picture, through a rebuilt back buffer when the window fits the picture.
    void LoadFittedCover();
    // Stops the animation and drops the picture and its bytes.
    void DropCoverImage();
    void pmShowCoverClick(MenuItem* sender);
    void CoverOptionChanged();
    // The back buffer's rebuild reloads the picture; true when the rebuild is then not needed.
    bool ReloadCoverForBackBuffer();

    // ===== window and menu commands, click actions, gestures, pop-up menus, language texts (shell/form/) =====
public:
    // --- window commands (shell/form/window_commands.cpp) ---
    bool PlayerWasInFront = false;
    int CjkFontKind = 0;
    int FontHeightTag = 0;      // the form's Tag: the interface font's pixel height at zoom step 1
    bool ListRightClicked = false;
    MenuItem pmChange{"pmChange"};
    // The video's size from the engine; 0 x 0 without a video add-on. Tests replace it.
    std::function<QSize()> VideoSize;
    // When set, the work area WorkArea() answers (tests).
    std::function<QRect()> WorkAreaForTests;
    // Whether a tray host exists to show the tray icon (tests replace it).
    std::function<bool()> TrayHostExists;
    void pmMinimizeClick(MenuItem* sender);
    void ShowHideMainWindow();
    void pmChangeClick(MenuItem* sender);
    void pmLrcClick(MenuItem* sender);
    void PopupMenu1Popup(controls::PopupMenu* sender);
    void FormKeyUp(int key);
    void BindWindowCommands();

    // --- click actions and gestures (shell/form/click_actions.cpp) ---
    Label lbBottom{"lbBottom"};
    void lbMoveMouseUp(Label* sender, int button, int x, int y);
    // The point lies in a shown list, whose rows take their own clicks.
    bool ListPressAt(QPoint p) const;
    void RunClickAction(int action);
    void RunTrayClickAction(int action);
    // A gesture's action: vertical selects the up/down table; n is the drag's twelfths.
    void RunGestureAction(bool vertical, bool upOrLeft, int action, int n, int delta);

    // --- the pop-up menus (shell/form/menus.cpp) ---
    controls::PopupMenu PopupMenu3{"PopupMenu3"}, PopupMenu4{"PopupMenu4"}, PopupMenu2{"PopupMenu2"};
    controls::PopupMenu mnOption{"mnOption"}, mnView{"mnView"}, mnList{"mnList"};
    MenuItem pmView{"pmView"};
    void BuildPopupMenus();
    // Pops a menu up at a point of the screen; tests replace the view.
    std::function<void(controls::PopupMenu& menu, QPoint at)> ShowPopupMenu;
    void PopupAt(controls::PopupMenu& menu, QPoint globalPos);
    // the panel menu's and the tray menu's copies that no command's subsystem declares
    MenuItem pmRefresh__{"pmRefresh__"}, pmClearAll__{"pmClearAll__"}, pmMinimalist__{"pmMinimalist__"};
    MenuItem pmDesktopLrc__{"pmDesktopLrc__"}, pmLrcPanel__{"pmLrcPanel__"}, pmMaximize__{"pmMaximize__"};
    MenuItem pmFullScr__{"pmFullScr__"}, pmOption__{"pmOption__"}, pmOption___{"pmOption___"};
    MenuItem pmPrev___{"pmPrev___"}, pmPower___{"pmPower___"};
    controls::PopupMenu mnOption___{"mnOption___"};
    // Each copy with the main pop-up menu's item it follows (caption at start, check mark, command).
    std::vector<std::pair<controls::Control*, controls::Control*>> MenuCopies();
    // The view of a menu, made on first use and kept, so its actions follow their items.
    QMenu* MenuView(controls::PopupMenu& menu);

    // --- language texts (shell/form/language_texts.cpp) ---
    // The component of a window (lang::TextWindow) with that name; null when the window has none.
    controls::Control* TextComponent(int window, const QString& name);
    // Assigns the text table's column of a language (platform::UiLanguage) to the rows of the main
    // window, of the other windows, or both.
    void ApplyTextTable(int language, bool mainWindow, bool otherWindows);

    // ===== the tray icon, the wheel watch, the taskbar and stacking states (shell/form/tray.cpp) =====
public:
    class QSystemTrayIcon* TrayIcon = nullptr;
    std::unique_ptr<platform::WheelWatch> WheelHook;
    // Global keys on outside full screen: the watch runs, and a wheel turn over the icon acts.
    bool TrayWheelArmed = false;
    bool TrayPressed = false;
    MenuItem pmTaskbar_{"pmTaskbar_"};
    // "Taskbar" in the menus and the key menu (Ctrl+T).
    void BindTrayCommands();
    // The icon as the tray shows it: a click, the second click of a double click, the right or the
    // middle button (QSystemTrayIcon::ActivationReason).
    void TrayActivated(int reason);
    // The notification area that holds the icon, on the screen; empty when no tray shows it.
    QRect TrayIconGeometry() const;
    // A pointer button anywhere on the screen while the wheel watch runs (the hook's procedure).
    void MouseHookButton(int button, bool pressed);
    // The window keeps above others and off the taskbar as the menus say when it is next mapped.
    void PresetWindowStates();
    // The icon shows at start when the option is on, with the product name as its tip.
    void ShowTrayIconAtStart();

    // The window's pixels as painted. Once the window is shown on X11 this is a view of the
    // backing store's own memory, which the X server is sent from, so the pixels are held once;
    // otherwise (before the first paint, across a resize, elsewhere than X11) a buffer of its own
    // that paintEvent copies. (presentation/form/store_pixels.cpp)
    QImage BackBuffer;
    // True while BackBuffer is a view of the backing store's memory.
    bool BackBufferInStore() const;
    // BackBuffer's painted region reaches the screen: sent from the store, or by a paint event.
    void ShowPainted(const QRegion& region);
    // The store's memory, when the painter can draw into it as it draws into its own buffer.
    QImage* StoreImage();
    // The buffer takes the store's pixels before Qt repaints the store, which it clears first.
    void DetachBackBufferFromStore();
    // After a paint event has filled the store from the buffer, the buffer becomes the store.
    void AttachBackBufferToStore(const QRegion& painted);
    // A view of a store that is no longer there is let go, and the window painted again.
    void CheckBackBufferStore();
    void SendPendingShow();
    const uchar* StorePixels = nullptr;
    QRegion PendingShow;
    bool ShowQueued = false;
    QPointer<QWindow> ExposeWatched;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;
    // the window's expose events, which may repaint the store (presentation/form/store_pixels.cpp)
    bool eventFilter(QObject* watched, QEvent* event) override;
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
