// The main window's start-up and shut-down run their steps in a fixed order; later steps rely on
// what earlier ones built.
#include "engine/audio/audio.h"
#include "engine/form/vst_form.h"
#include "platform/app_paths.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "settings/form/options_form.h"
#include "shell/form/main_form.h"
#include "support/test_support.h"

#include <QFile>
#include <QFontDatabase>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A bare main window with its options and effects forms. Unlike the started fixture, it installs
// no message handler and calls no start-up step itself, so each test runs exactly the steps it is
// about.
struct Forms {
    TMainForm main;
    TForm1 options;
    TvstForm vst;
    std::vector<QString> log;
    Forms()
    {
        main.vstForm = &vst;
        // Each step the window runs appends its name to log through StepLog; the tests read both
        // order and absence from it.
        main.StepLog = &log;
    }
    // Only the audio library is freed here, so a test that leaves a stream open stops it itself
    // before the end.
    ~Forms() { audio::Free(); }
};

}  // namespace

// A copy of a TrueType font under another family name: its family, full and typographic family names
// (name table ids 1, 4 and 16, Windows records in UTF-16) become family; records that cannot hold it
// are given an id that names nothing. Empty when the font cannot be read.
static QByteArray RenamedFont(const QString& path, const QString& family)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray font = f.readAll();
    // TrueType stores every integer big-endian, so these read and write at byte offsets straight
    // into the copy.
    auto u16 = [&](qsizetype at) { return qFromBigEndian<quint16>(font.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromBigEndian<quint32>(font.constData() + at); };
    auto put16 = [&](qsizetype at, quint16 v) { qToBigEndian(v, font.data() + at); };
    // The 12-byte offset table comes first, with the table count at offset 4.
    if (font.size() < 12)
        return {};
    qsizetype name = -1;
    // Table records are 16 bytes each from offset 12: a 4-byte tag, then the table's offset at +8.
    // For example, t = 2 starts at 44 and its offset is read at 52. The scan stops at the count or
    // at a record that would run past the data.
    for (int t = 0; t < u16(4) && 12 + 16 * (t + 1) <= font.size(); ++t)
        if (font.mid(12 + 16 * t, 4) == "name")
            name = qsizetype(u32(12 + 16 * t + 8));
    // The name table's own header is 6 bytes: format, record count at +2, string storage offset at
    // +4.
    if (name < 0 || name + 6 > font.size())
        return {};
    // Each record's string offset (at rec + 10) counts from here.
    const qsizetype strings = name + u16(name + 4);
    // Two big-endian bytes per UTF-16 code unit, so a five-character face gives 10 bytes.
    QByteArray utf16(family.size() * 2, 0);
    for (int i = 0; i < family.size(); ++i)
        qToBigEndian(family.at(i).unicode(), utf16.data() + 2 * i);
    constexpr quint16 kNoName = 0x7fff;
    // Name records are 12 bytes each from name + 6: platform at +0, name id at +6, length at +8,
    // offset at +10.
    for (int r = 0; r < u16(name + 2); ++r) {
        const qsizetype rec = name + 6 + 12 * r;
        const quint16 platformId = u16(rec), nameId = u16(rec + 6), length = u16(rec + 8);
        if (nameId != 1 && nameId != 4 && nameId != 16)
            continue;
        // The old string is overwritten with exactly utf16.size() bytes, so the font keeps its
        // size and no other offset moves. A record of length 20 with a 10-byte face gets 10 bytes
        // written and its length set to 10; the leftover bytes are no longer referenced.
        if (platformId == 3 && utf16.size() <= length) {
            font.replace(strings + u16(rec + 10), utf16.size(), utf16);
            put16(rec + 8, quint16(utf16.size()));
        } else {
            // Records too short, or on other platforms, are moved to an id no lookup asks for, so
            // the old family name cannot be found through them.
            put16(rec + 6, kNoName);
        }
    }
    return font;
}

// Where a step stands in the log; -1 when it did not run.
static int at(const std::vector<QString>& log, const char* step)
{
    // The first entry equal to the step counts, as an index into the log.
    const auto it = std::find(log.begin(), log.end(), QString::fromLatin1(step));
    return it == log.end() ? -1 : int(it - log.begin());
}

TEST(StartUp, SettingsComeBeforeTheDeviceAndTheDeviceBeforeTheFirstOpen)
{
    testsupport::TempDir dir;
    const QString tone = dir.file("tone.wav");
    // Half a second of 440 Hz stereo tone, a real file for the command line to open.
    ASSERT_EQ(testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", tone, "synth", "0.5", "sine", "440"}), 0);
    // the machine may have no output device: its message is not what this test is about
    auto old = platform::SetMessageHandler([](const QString&, const QString&, int) { return platform::IDOK; });
    Forms f;
    // The command line is set after FormCreate; the first show reads it when FormShow runs.
    f.main.FormCreate();
    f.main.CommandLine = QStringList{tone};
    bool visibleAtOpen = false;
    // Called for each step as it runs; it records whether the window was visible when the
    // command-line file was opened.
    f.main.OnStep = [&](const QString& step) {
        if (step == QLatin1String("OpenShellFile"))
            visibleAtOpen = f.main.isVisible();
    };
    // Cleared so that positions count from the show only.
    f.log.clear();
    f.main.show();  // the first show runs FormShow
    f.main.OnStep = nullptr;
    const std::vector<QString>& log = f.log;
    ASSERT_GE(at(log, "OpenShellFile"), 0) << "the command-line file is opened at start";
    EXPECT_LT(at(log, "LoadSettings"), at(log, "OpenChosenOutputDevice"));
    EXPECT_LT(at(log, "OpenChosenOutputDevice"), at(log, "OpenShellFile"));
    EXPECT_LT(at(log, "BuildOutputDevices"), at(log, "LoadSettings")) << "the stored device is looked up in the list";
    EXPECT_LT(at(log, "LoadSettings"), at(log, "LoadPlaylists"));
    EXPECT_TRUE(visibleAtOpen) << "the window is shown before the command-line file plays";
    EXPECT_EQ(f.main.ListMode, library::lmFilesAdded)
        << "with \"Add new files to list\" on, the command-line file starts a list of its folder";
    // Forms frees only the library. StreamOpen is cleared before StopStream, in the same order the
    // started fixture uses.
    if (f.main.StreamOpen) {
        f.main.StreamOpen = false;
        f.main.StopStream();
    }
    platform::SetMessageHandler(old);
}

// FormShow is called directly, so the window stays hidden while it starts.
TEST(StartUp, ShowAndFirstActivationLeaveTheWindowReady)
{
    Forms f;
    f.main.FormCreate();
    f.main.FormShow();
    EXPECT_TRUE(f.main.EngineStarted);
    EXPECT_TRUE(f.main.Running);
    EXPECT_EQ(f.main.VisMode, 2) << "no visualisation plug-ins: the built-in spectrum";
    EXPECT_EQ(f.main.lbTitle.Caption, QStringLiteral("Tavix"));
    EXPECT_TRUE(f.main.AudioExts.startsWith("*.mp3;*.wav;*.cue;"));
    EXPECT_TRUE(f.main.AudioExts.endsWith("*.MO3;*.IT;*.XM;*.S3M;*.MTM;*.MOD;*.UMX;"));
    // The filter is description|pattern pairs, joined by |.
    EXPECT_EQ(f.main.OpenDialogFilter, "Audio Files(" + f.main.AudioExts + ")|" + f.main.AudioExts + "|Video Files("
                                           + f.main.VideoExts + ")|" + f.main.VideoExts + "|All Files(*.*)|*.*");

    f.log.clear();
    // The first activation sets UiReady and switches Timer2 to its after-activation interval.
    f.main.FormActivate();
    EXPECT_TRUE(f.main.UiReady);
    EXPECT_EQ(f.main.Timer2.interval(), TMainForm::cmAfterActivation);
    f.log.clear();
    f.main.FormActivate();
    // A second activation must log nothing at all.
    EXPECT_TRUE(f.log.empty()) << "only the first activation does anything";
}

TEST(StartUp, ShutDownStopsTimersBeforeTheStreamAndReleasesInOrder)
{
    Forms f;
    f.main.FormCreate();
    f.main.FormShow();
    // These flags make stopping the stream and both saves due, so all three appear in the expected
    // order.
    f.main.StreamOpen = true;
    f.main.SettingsChanged = true;
    f.main.PlaylistChanged = true;
    f.log.clear();
    // A true answer allows the close. Every timer, the effects and the stream stop before anything
    // is saved.
    ASSERT_TRUE(f.main.FormCloseQuery());
    EXPECT_EQ(f.log, (std::vector<QString>{"StopRunning", "StopFolderWatch", "StopTimers", "StopEffects",
                                           "StopStream", "FreeMixerAndOutputs", "StopVisualisation",
                                           "SaveSettings", "SavePlaylist"}));
    EXPECT_FALSE(f.main.Timer1.enabled());
    EXPECT_FALSE(f.main.Timer2.enabled());
    EXPECT_FALSE(f.main.TimerFFT.enabled());
    EXPECT_FALSE(f.main.Timer3.enabled());
    EXPECT_FALSE(f.main.Running);
    EXPECT_FALSE(f.main.UiReady);
    f.log.clear();
    // The release steps run only on FormClose, after the close was allowed. Once AudioFree has
    // run, the library reports no device.
    f.main.FormClose();
    EXPECT_EQ(f.log, (std::vector<QString>{"FreeGraphics", "RemoveMouseHook", "ReleaseBackBuffer", "UnloadVersefind",
                                           "DetachScrollBars", "FreeSpectrumAndFlacReader", "UnloadEngineAddons",
                                           "AudioFree", "UnloadEffectHosts", "UnregisterHotKeys", "RemoveTrayIcon",
                                           "AutoShutdownTimer"}));
    EXPECT_EQ(audio::GetDevice(), -1);
}

TEST(StartUp, CloseIsRefusedWhileTheVisualisationPanelIsBusy)
{
    Forms f;
    f.main.FormCreate();
    f.main.FormShow();
    // A disabled visualisation panel stands for a busy one. The close is refused before any step
    // runs, and the player keeps running.
    f.main.VisBox.setEnabled(false);
    f.log.clear();
    EXPECT_FALSE(f.main.FormCloseQuery());
    EXPECT_TRUE(f.log.empty());
    EXPECT_TRUE(f.main.Running);
}

TEST(StartUp, FailureToStartTheAudioLibraryIsReportedInTheSystemLanguage)
{
    // The report's exact text and caption for each interface language.
    struct Case { platform::UiLanguage lang; const char* text; const char* caption; } cases[] = {
        {platform::UiLanguage::English, "Can't initialize device !", "Infomation"},
        {platform::UiLanguage::SimplifiedChinese, "声卡未安装或被占用, 不能运行 !", "提示"},
        {platform::UiLanguage::TraditionalChinese, "音效卡未安裝或被佔用, 無法運行 !", "提示"},
    };
    for (const auto& c : cases) {
        platform::SetUiLanguage(c.lang);
        QStringList shown;
        auto old = platform::SetMessageHandler([&](const QString& text, const QString& caption, int) {
            shown << text << caption;
            return platform::IDOK;
        });
        Forms f;
        f.main.FormCreate();
        f.log.clear();
        // Makes the library's next initialisation fail, so FormShow's AudioStart step fails.
        audio::testing::FailNextInit();
        f.main.FormShow();
        platform::SetMessageHandler(old);
        EXPECT_EQ(shown, (QStringList{QString::fromUtf8(c.text), QString::fromUtf8(c.caption)}));
        EXPECT_EQ(f.log, (std::vector<QString>{"AudioStart", "StartFailure"})) << "no other step may run";
        EXPECT_FALSE(f.main.EngineStarted);
        // The window is never given a size when the start fails.
        EXPECT_EQ(f.main.width(), 0);
        f.log.clear();
        f.main.FormClose();
        // With EngineStarted false, FormClose must run no release step.
        EXPECT_TRUE(f.log.empty()) << "nothing to release without a started engine";
    }
    // Restored so that later tests start in English.
    platform::SetUiLanguage(platform::UiLanguage::English);
}

TEST(StartUp, TheChineseOptionsDialogTakesTheInterfaceFontsFirstInstalledFace)
{
    // the preferred face installed beside WenQuanYi Micro Hei (a font named like it): the dialog
    // shows in the preferred face, as the interface font does, at 9 points
    const QString face = QString::fromUtf8("微軟正黑體");
    // When the face is not installed, one is made from DejaVu Sans under that name and added for
    // this process only.
    if (!QFontDatabase::families().contains(face)) {
        const QByteArray font = RenamedFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", face);
        ASSERT_FALSE(font.isEmpty()) << "DejaVu Sans (fonts-dejavu-core) is needed to make the face";
        // addApplicationFontFromData returns the new font's id, or -1 when the data is refused.
        ASSERT_GE(QFontDatabase::addApplicationFontFromData(font), 0);
    }
    ASSERT_TRUE(QFontDatabase::families().contains(face));
    platform::SetUiLanguage(platform::UiLanguage::TraditionalChinese);
    // Messages are swallowed, since the machine may have no output device.
    auto old = platform::SetMessageHandler([](const QString&, const QString&, int) { return platform::IDOK; });
    {
        Forms f;
        f.main.FormCreate();
        f.main.show();
        f.options.show();
        EXPECT_EQ(f.main.font().family(), face) << "the interface font";
        EXPECT_EQ(f.options.font().family(), face) << "the options dialog as it shows";
        EXPECT_EQ(f.options.font().pointSize(), 9);
        f.options.hide();
        f.main.hide();
    }
    platform::SetMessageHandler(old);
    platform::SetUiLanguage(platform::UiLanguage::English);
}

TEST(StartUp, AnEscapedExceptionSavesChangedSettingsOnly)
{
    Forms f;
    f.main.FormCreate();
    f.log.clear();
    // With SettingsChanged false, the exception handler saves nothing.
    f.main.ApplicationEvents1Exception("boom");
    EXPECT_TRUE(f.log.empty());
    f.main.SettingsChanged = true;
    f.main.ApplicationEvents1Exception("boom");
    // Only the settings are saved, and the flag is cleared after the save.
    EXPECT_EQ(f.log, (std::vector<QString>{"SaveSettings"}));
    EXPECT_FALSE(f.main.SettingsChanged);
}

TEST(StartUp, HandedOverPlaylistInsideThePlaylistsFolderOnlySelectsIt)
{
    Forms f;
    f.main.FormCreate();
    // The playlists folder is AppDir plus "playlists/"; each row's first sub-item holds a playlist
    // path.
    f.main.AppDir = "/app/";
    for (const char* name : {"/app/playlists/a.m3u8", "/app/playlists/b.m3u8"}) {
        ListItem* row = f.main.ListView1.Add();
        row->SubItems << name << "";
    }
    f.main.StreamOpen = true;
    f.main.SettingsChanged = true;
    f.log.clear();
    // A path that matches a listed row only selects it; the stream keeps playing and nothing is
    // saved.
    f.main.OpenExternalFile("/app/playlists/b.m3u8");
    EXPECT_EQ(f.main.ListView1.ItemIndex(), 1);
    EXPECT_TRUE(f.log.empty()) << "no save, no stop";
    EXPECT_TRUE(f.main.StreamOpen);
    // A path inside the folder that no row lists is ignored.
    f.main.OpenExternalFile("/app/playlists/zzz.m3u8");
    EXPECT_TRUE(f.log.empty());
    // A file outside the folder takes the full open: save, stop, button update, then the shell
    // open.
    f.main.OpenExternalFile("/music/a.mp3");
    EXPECT_EQ(f.log, (std::vector<QString>{"SaveSettings", "StopStream", "UpdatePlayButton", "OpenShellFile"}));
    EXPECT_EQ(f.main.ListMode, library::lmFilesAdded) << "\"Add new files to list\" is on by default";
    EXPECT_FALSE(f.main.StreamOpen);
}
