// The main window's life: creation, first show, first activation, close query and close, each
// step in its fixed order (later steps rely on what earlier ones built).
#include "shell/form/main_form.h"

#include "shell/form/hand_over.h"

#include "engine/audio/audio.h"
#include "engine/form/early_sound.h"
#include "platform/address.h"
#include "platform/app_paths.h"
#include "platform/background_write.h"
#include "platform/codepage.h"
#include "platform/file_name.h"
#include "platform/message.h"
#include "platform/mpris.h"
#include "platform/runtime.h"
#include "platform/x11_window.h"
#include "settings/form/options_form.h"
#include "engine/form/vst_form.h"
#include "presentation/form/backdrop_form.h"
#include "lang/language_table.h"
#include "shell/test_trace.h"
#include "shell/window_rules.h"
#include "library/cue_sheet.h"
#include "library/form/decoded_file.h"
#include "library/start_list.h"
#include "library/track_rows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QWindowStateChangeEvent>
#include <QMoveEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <functional>

TMainForm* MainForm = nullptr;

namespace {
// the options dialog's size in a Chinese interface
constexpr int kChineseOptionsPointSize = 9;
}  // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::Window)
{
    MainForm = this;
    ListView::KeepParked([this] { return PlayingItem; });
    ListState::MList = &MList;
    Player::AddListener([this](library::PlayChange what) { PlayStateChanged(what); });
    ListState::ListView1 = &ListView1;
    ListView1.OnSelectItem = [this](ListView*, ListItem*, bool selected) {
        if (selected)
            ListView1SelectItem();
    };
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    lbAbout.Caption = QStringLiteral("Tavix");
    ApplyTextTable(int(platform::UiLanguage::English), true, false);
    pmTaskbar.setChecked(true);
    VisBox.setEnabled(true);
    // nothing is open yet: no progress thumb, no A-B marks
    Gauge1.setVisible(false);
    Gauge1_.setVisible(false);
    Gauge2_.setVisible(false);
    StartOutputProbes();
    BindTimers();
    BindSystemVolume();
    BindTransportCommands();
    SetupKeyMenu();
    BindPlayModeCommands();
    BindVisionCommands();
    BindBackdropCommands();
    BindWindowSizeCommands();
    BindViewCommands();
    SetupSidebarButtons();
    BindAutoExecuteCommands();
    BindListCommands();
    BindOptionsCommands();
    BindWindowCommands();
    BindTrayCommands();
    BindListViewCommands();
    BuildPopupMenus();
    Equaliser.AddListener([this](engine::EqChange what, int band) { EqualiserChanged(what, band); });
    if (Form1)
        Form1->BindEqualiser(&Equaliser);
}

TMainForm::~TMainForm()
{
    if (Form1 && Form1->Equaliser == &Equaliser)
        Form1->BindEqualiser(nullptr);
    if (Form1)
        Form1->OnSettingsEdited = nullptr;
    if (MainForm == this) {
        MainForm = nullptr;
        ListView::KeepParked({});
    }
}

namespace {

// The window a show is starting, and the one whose lists come after it maps: from its show until
// they are in, its first activation waits.
QPointer<TMainForm> g_showing, g_listsPending;

// The timers run and the first activation comes once the start's steps are done.
void startRunning(TMainForm& f)
{
    for (controls::Timer* t : {&f.Timer1, &f.Timer2, &f.Timer3, &f.TimerFFT, &f.LyricTimer})
        t->setLive(true);
    // the edge slide's steps and a held scroll bar's paging run on timers of their own
    for (controls::Timer* t : {&f.EdgeSlideTimer, &f.PageRepeatTimer})
        t->setLive(true);
    QMetaObject::invokeMethod(
        &f, [&f] { f.FormActivate(); }, Qt::QueuedConnection);
}

}  // namespace

void TMainForm::FormCreate()
{
    // what the options dialog edits or commits is saved with the window's settings
    if (Form1)
        Form1->OnSettingsEdited = [this] { SettingsChanged = true; };
    Step("ZoomStep");
    ZoomStep = 1;
    resize(480, 270);
    ClickValid = true;
    CentreOnShow = true;
    pmLrc.setChecked(true);
    Step("AppDir");
    const platform::AppPaths& paths = platform::CurrentAppPaths();
    AppDir = paths.appDir;
    DriveRoot = paths.driveRoot;
    ProgramDir = paths.programDir;
    Step("Randomize");
    platform::SeedRng(std::random_device{}());
    Step("LowMinimumAlpha");
    LowMinimumAlpha = !QGuiApplication::primaryScreen() || QGuiApplication::primaryScreen()->depth() >= 24;
    ViewMode = 1;
    Step("Language");
    UiLang = platform::CurrentUiLanguage();
    NextIndex = CurrentIndex = ListIndex = PlayingListIndex = OrderPos = ListOrderPos = -1;
    LyricLine = PrevLyricLine = MouseHookMode = -1;
    CurrentTitle.clear();
    CurrentPath.clear();
    PlayingItem = nullptr;
    VisMode = -1;
    LocalVolume = 1.0f;
    LoadViewSettings();
    Step("ApplicationTitle");
    QGuiApplication::setApplicationDisplayName(QString());
    setWindowTitle(lbAbout.Caption);
    Step("PaintedInput");
    SetupPaintedInput();
    Step("ApplicationEvents");
}

void TMainForm::ReportStartFailure()
{
    platform::ShowMessage(lang::MessageText(lang::Message::CantInitDevice, UiLang),
                          lang::MessageText(lang::Message::InformationCaption, UiLang), platform::MB_OK);
    resize(0, 0);
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TMainForm::FormShow()
{
    shown_ = true;
    Step("AudioStart");
    audio::SetConfig(audio::CONFIG_DEV_DEFAULT, 1);
    audio::SetConfig(audio::CONFIG_NET_PLAYLIST, 1);
    if (!engine_form::EarlyEngineUp() && !audio::Init(0, 44100, 0, nullptr, nullptr)) {
        Step("StartFailure");
        ReportStartFailure();
        return;
    }
    EngineStarted = true;
    BuildOutputDevices();
    LoadFormatAddons();
    LoadMidiAndVideoAddons();
    ListVisPlugins();
    Step("VisMode");
    if (FitVisionToPlugins())
        SettingsChanged = true;
    InitEqualiserBands();
    Step("Running");
    Running = true;
    LayeredMode = true;
    CreateTrayWindow();
    Step("TaskbarButton");
    if (!pmTaskbar.checked() || StartMode() == smInTray)
        HideTaskbarButton();
    Step("SharedFlacReader");
    OpenSystemVolume();
    LoadSettings();
    Step("HotKeyAtoms");
    for (int i = 0; i <= 21; ++i)
        HotKeyIds[i] = i + 1;
    RegisterHotKeys();
    ListEffectPlugins();
    OpenChosenOutputDevice();
    PickWallpaper();
    ApplyColourScheme();
    SetupSpectrum();
    Step("ProductName");
    lbTitle.Caption = lbAbout.Caption;
    if (Form1) {
        Form1->lbFore1.Caption = lbAbout.Caption;
        Form1->lbFore2.Caption = lbAbout.Caption;
    }
    SetupFonts();
    Step("ChineseFont");
    if (IsChinese() && Form1) {
        // the same face the interface font rule picks, from the installed list SetupFonts filled
        const QString wanted = shell::ChineseInterfaceFamily(
            Form1->cmbFont.Items, UiLang);
        if (!wanted.isEmpty())
            Form1->setFont(QFont(wanted, kChineseOptionsPointSize));
    }
    ApplyLanguageTexts();
    ApplyMenuTexts();
    Step("OptionsFixups");
    if (Form1)
        Form1->ApplyStartFixups();
    Step("StoredModes");
    if (pmRandom.checked())
        pmRandomClick(&pmRandom);
    r2_repeatMouseUp(nullptr);
    if (pmSwitch.checked())
        pmSwitchClick(&pmSwitch);
    if (!pmTaskbar.checked())
        pmTaskbarClick(&pmTaskbar);
    Step("CentreOnShow");
    if (CentreOnShow) {
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                              : QRect(0, 0, 1024, 768);
        move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);
        MiniLeft = x();
        MiniTop = y();
    }
    NormalLeft = x();
    NormalTop = y();
    NormalClientWidth = width();
    NormalClientHeight = height();
    pmDouble_Click(nullptr);
    Step("ExtensionMasks");
    AudioExts = QStringLiteral("*.mp3;*.wav;*.cue;") + PluginExts;
    if (!AudioExts.contains(QLatin1String("*.ogg;"), Qt::CaseInsensitive))
        AudioExts += QStringLiteral("*.ogg;");
    AudioExts += QStringLiteral("*.mp3pro;*.mp2;*.mp1;*.mpa;*.aif;*.aifc;*.aiff;");
    AudioExts += QStringLiteral("*.MO3;*.IT;*.XM;*.S3M;*.MTM;*.MOD;*.UMX;");
    Kinds.PluginExts = PluginExts;
    // a sheet's files are opened for their lengths off the window's thread, by a reader that holds
    // its own copy of the formats
    library::SetFileLengthReaderMaker([self = QPointer<TMainForm>(this)]() -> library::FileLengthReader {
        if (!self)
            return nullptr;
        return [root = self->DriveRoot, exts = self->AudioExts, dts = self->DtsLoaded, dsd = self->DsdAvailable](
                   const QString& location) { return DecodedFileTenths(location, root, exts, dts, dsd); };
    });
    Step("VideoMasks");
    ApplyVideoMasks();
    Step("AddonMasks");
    if (!AddonExts.isEmpty() && Form1) {
        QString shown = AddonExts;
        shown.remove(QStringLiteral("*."));
        Form1->cbAddon.setCaption(Form1->cbAddon.Caption + u'(' + shown + u')');
        Form1->cbAddon.setEnabled(true);
    }
    Step("OpenDialogFilter");
    {
        auto text = [this](lang::Message m) { return lang::MessageText(m, UiLang); };
        OpenDialogFilter = text(lang::Message::AudioFiles) + u'(' + AudioExts + QStringLiteral(")|") + AudioExts;
        if (!VideoExts.isEmpty())
            OpenDialogFilter
                += u'|' + text(lang::Message::VideoFiles) + u'(' + VideoExts + QStringLiteral(")|") + VideoExts;
        OpenDialogFilter += u'|' + text(lang::Message::AllFiles) + QStringLiteral("(*.*)|*.*");
    }
    CheckFileAssociations();
    Step("Sidebar");
    if (pmWin8.checked())
        pmWin8Click(nullptr);
    Step("CommandLine");
    bool listGiven = false;
    if (!CommandLine.isEmpty()) {
        const QString arg = CommandLine.first();
        // a name that is neither an existing file nor an address is ignored
        if (platform::IsRegularFile(arg) || platform::IsAddress(arg)) {
            listGiven = GetFileKind(arg) == library::fkPlaylist;
            if (listGiven)
                AdoptCommandLinePlaylist(arg);
            else
                ListMode = library::lmTemporary;
        }
    }
    Step("TrayIcon");
    ShowTrayIconAtStart();
    Step("Composition");
    DwmComposition = platform::CompositorRunning();
    SetupTaskbar();
    Step("DesktopFolderView");
    pmToDesktop.setVisible(platform::SupportsStateBelow());
    pmToDesktop___.setVisible(pmToDesktop.visible());
    UpdateViewCaptions();
    Step("FullScreenOrMaximize");
    if (StartsFullScreen())
        pmFullScrClick(&pmFullScr);
    else if (StartsMaximised())
        pmFullScrClick(&pmMaximize);
    Step("BackBuffer");
    if (BackBuffer.isNull())
        RecreateBackBuffer();
    Step("MiniMode");
    if (pmMini_.checked())
        pmMiniClick(&MListPanel);
    // the lists, the entry to play, the panels and the view
    const auto showLists = [this] {
        LoadPlaylists();
        if (!Running)
            return;  // closed while a list was read
        Step("StartEntry");
        if (ListMode == library::lmTemporary && !CommandLine.isEmpty()) {
            CueTrackStart = 0;  // the stored resume position is the stored entry's, not this file's
            OpenShellFile(CommandLine.first());
        } else if (!CommandLine.isEmpty() && platform::IsFolder(CommandLine.first())
                   && OpenShellFolder(CommandLine.first())) {
            // the folder's first new row plays; one that added nothing starts as without it
        } else if (MList.Count() > 0) {
            ListItem* sel = MList.Selected();
            const bool autoplay = Options.autoPlay;
            if (autoplay && sel && !platform::IsAddress(library::SubItem(sel, library::tsLocation)))
                pmPlayClick(&pmPlay);
            else if (!(Options.listPanel.shown || Options.win10.shown))
                ShowVisionLayout();
        } else if (ListView1.Count() > 1) {
            if (!PlaylistsShown()) {
                SetPlaylistsShown(true);
                SettingsChanged = true;
            }
        } else {
            ShowEmptyState();
        }
        engine_form::DropEarlySound();
        library::DropStartList();
        FitTitleWidth();
        Step("PlaylistsPanel");
        if (PlaylistsShown())
            TogglePlaylistsPanel();
        else
            MarkPlaylistsForRefresh();
        Step("ViewMode");
        if (!StartVisPending)
            pmTransp_Click(nullptr);
        if (pmTsForm.checked())
            pmTsFormClick(&pmTsForm);
    };
    if (g_showing == this && listGiven) {
        // a long list takes a while to read and to make rows of: the window maps first (its entry
        // sounds already), and commands wait meanwhile as while any list loads
        g_listsPending = this;
        ListBusy = true;
        QMetaObject::invokeMethod(
            this,
            [this, showLists] {
                ListBusy = false;
                if (Running)  // not closed before
                    showLists();
                g_listsPending = nullptr;
                if (Running)
                    startRunning(*this);
            },
            Qt::QueuedConnection);
        return;
    }
    showLists();
}

void TMainForm::FormActivate()
{
    if (FirstActivationDone || !EngineStarted || g_listsPending == this)
        return;
    FirstActivationDone = true;
    Step("UiReady");
    UiReady = true;
    if (StartMode() != smNormal) {
        Step("StartMinimised");
        // without a tray icon a hidden window has no way back: it waits minimised instead
        if ((pmTaskbar.checked() && StartMode() == smMinimised) || !TrayIconShown())
            showMinimized();
        else
            hide();
        CoverSearchNeeded = true;
        pmShow___.setChecked(false);
        if (pmToDesktop.visible() && pmToDesktop.checked())
            PinWhenShown();
    } else {
        Step("NormalStart");
        if (pmOnTop.checked())
            SetAppTopmost();
        if (StartVisPending) {
            StartVisualisation();
            UpdateAppTitle();
        }
        ShowAnimatedCover();
        RedrawAll();
        Timer2.setInterval(cmAfterActivation);
    }
    Step("MediaLibrary");
    // the list follows its folder from the start (at the first showing, when the window starts hidden)
    if (pmMLib.checked()) {
        FolderWatch.markChanged();
        RefreshMediaLibrary(library::RefreshSender::Activation);
    }
    Step("Grouping");
    if (MList.Count() > 0
        && !ArrangedAsModesAsk(GroupTag(), pmGroup.checked()))
        pmGroupClick(&ListView1);
}

bool TMainForm::FormCloseQuery()
{
    if (!VisBox.enabled())
        return false;
    Step("StopRunning");
    Running = false;
    StopFolderWatch();
    Step("StopTimers");
    TimerFFT.setEnabled(false);
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    Timer3.setEnabled(false);
    if (StreamOpen) {
        StreamOpen = false;
        StopEffects();
        StopStream();
        FreeMixerAndOutputs();
        StopVisualisation();
    }
    if (SettingsChanged)
        SaveSettings();
    if (PlaylistChanged)
        SavePlaylist();
    platform::WaitForBackgroundWrites();  // an earlier save still in flight is told of before closing
    UiReady = false;
    return true;
}

void TMainForm::FormClose()
{
    StopSummaryWorker();
    AbandonConnect();  // the program's end does not wait out a connection
    if (!EngineStarted)
        return;
    FreeGraphics();
    RemoveMouseHook();
    if (LyricOffset != LoadedLyricOffset)
        SaveLyrics();
    Step("ReleaseBackBuffer");
    BackBuffer = QImage();
    UnloadVersefind();
    DetachScrollBars();
    Step("FreeSpectrumAndFlacReader");
    UnloadEngineAddons();
    Step("AudioFree");
    audio::Free();
    UnloadEffectHosts();
    UnregisterHotKeys();
    RemoveTrayIcon();
    Step("AutoShutdownTimer");
    DisarmAutoExecute();
    EngineStarted = false;
}

void TMainForm::ApplicationEvents1Exception(const QString& /*what*/)
{
    if (SettingsChanged)
        SaveSettings();
}

namespace {

int HandOversWaiting = 0;

// Opened once nothing waits on the user or the list: an open run inside a message box's loop or a
// list operation would change the list and the playing state under the code that waits. A closing
// player refuses it, so that the later start knows the file was not taken.
void TakeHandOver(TMainForm& f, const QString& path, const std::function<void(bool)>& done)
{
    constexpr int kHandOverRetryMs = 50;
    const bool refused = f.Closed() || platform::MessagesEnded();
    if (!refused && (QApplication::activeModalWidget() || f.CommandsMustWait() || f.AddingFiles)) {
        QTimer::singleShot(kHandOverRetryMs, &f, [&f, path, done] { TakeHandOver(f, path, done); });
        return;
    }
    --HandOversWaiting;
    if (!refused)
        f.OpenExternalFile(path);
    if (done)
        done(!refused);
}

}  // namespace

bool shell::HandOverWaiting()
{
    return HandOversWaiting > 0;
}

void TMainForm::WMCopyData(const QString& path, std::function<void(bool)> done)
{
    ++HandOversWaiting;
    TakeHandOver(*this, path, done);
}

void TMainForm::OpenExternalFile(const QString& path)
{
    shell::TestTrace(QStringLiteral("OpenExternalFile ") + path);
    const bool isPlaylist = GetFileKind(path) == library::fkPlaylist;
    const QString folder = path.left(path.lastIndexOf(u'/') + 1);
    if (isPlaylist && folder == AppDir + QStringLiteral("playlists/")) {
        for (int i = 0; i < ListView1.Count(); ++i) {
            if (library::SubItem(ListView1.Item(i), library::psFile) == path) {
                PlayingListIndex = -1;
                ListView1.SetItemIndex(i);
                break;
            }
        }
        return;
    }
    if (SettingsChanged && !isPlaylist)
        SaveSettings();
    if (platform::IsFolder(path)) {
        // a folder joins the list as on a first start with it, and its first new row plays
        OpenShellFolder(path);
        return;
    }
    if (StreamOpen) {
        StreamOpen = false;
        StopStream();
        if (IsPaused())
            SetPaused(false);
        else
            UpdatePlayButton();
    }
    ListMode = library::lmTemporary;
    OpenShellFile(path);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown_) {
        g_showing = this;
        FormShow();
        g_showing = nullptr;
        if (EngineStarted && g_listsPending != this)
            startRunning(*this);
    }
    WakeTimerFFT();
    PresetWindowStates();
}

void TMainForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && UiReady && isMinimized()
        && !(static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized)) {
        // a window pinned to the desktop stays there: the minimise is undone before anything follows
        auto pinned = [this] { return pmToDesktop.visible() && pmToDesktop.checked(); };
        if (pinned()) {
            QMetaObject::invokeMethod(
                this,
                [this, pinned] {
                    if (pinned() && isMinimized())
                        showNormal();
                },
                Qt::QueuedConnection);
            return;
        }
        pmShow___.setChecked(false);
    }
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange)
        WakeTimerFFT();
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    ApplicationEvent(event);
}

void TMainForm::CloseOnSignal()
{
    // the plug-in's stop ends within its deadline, so the tries end too
    constexpr int kCloseRetryMs = 50;
    // Nobody is left to answer a box. One that is open is ended, and the close waits until the code
    // that waited on it has gone on: closing under it would free what that code still uses.
    platform::EndMessages();
    if (EndOpenDialogs() || !close())
        QTimer::singleShot(kCloseRetryMs, this, [this] { CloseOnSignal(); });
}

bool TMainForm::EndOpenDialogs()
{
    bool open = platform::MessageShowing();
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        open = true;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog && dialog->isVisible() && dialog->isModal()) {
            dialog->reject();
            open = true;
        }
    }
    return open;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
        // a close asked again (a second SIGTERM) still ends a loop that missed the first quit
        QCoreApplication::quit();
        return;
    }
    if (EngineStarted && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    closing_ = true;
    FormClose();
    shell::TestTrace(QStringLiteral("Closed"));
    event->accept();
    QCoreApplication::quit();
}

void TMainForm::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    WMMove();
    // A move by the window manager (title bar, keyboard, another program) is kept like the
    // player's own drags, so the window comes back where the user left it.
    if (!UiReady || isMinimized() || pmMaximize.checked() || pmFullScr.checked())
        return;
    int& left = pmMini_.checked() ? MiniLeft : NormalLeft;
    int& top = pmMini_.checked() ? MiniTop : NormalTop;
    if (left == x() && top == y())
        return;
    left = x();
    top = y();
    SettingsChanged = true;
    CentreOnShow = false;
}
