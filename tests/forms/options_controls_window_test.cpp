// The options dialog as a user drives it: the shown pages' widgets clicked and typed into, OK pressed,
// then what the user gets: the output really switched, the list's rows, the lyrics fetched, the
// setting after a restart, and every page's texts in each language, read whole.
#include "fixtures/versefind_fake/versefind_fake.h"
#include "engine/output_devices.h"
#include "forms/effects_fixture.h"
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "presentation/form/t_slider.h"
#include "library/track_rows.h"
#include "metadata/versefind.h"
#include "platform/app_paths.h"
#include "settings/ini_file.h"
#include "settings/options_logic.h"
#include "lang/language_table.h"
#include "support/test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>

namespace {

const QString kFakePlugin = QStringLiteral(TAVIX_BINARY_DIR "/test-plugins/versefind/Versefind.so");

bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer d(ms);
    while (!done() && !d.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The dialog's visible widget of a control, found by its name.
template <class W>
W* Shown(TForm1& d, const QString& name)
{
    for (W* w : d.findChildren<W*>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

void Click(QWidget* w)
{
    ASSERT_TRUE(w);
    // a check box takes the click on its box, a button anywhere
    const QPoint at = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ? QPoint(8, w->height() / 2)
                                                                                     : w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

// An item of a combo box chosen with the arrow keys, one step at a time as a user steps through it.
void Choose(QComboBox* box, int index)
{
    ASSERT_TRUE(box);
    ASSERT_LT(index, box->count());
    box->setFocus();
    if (box->currentIndex() < 0)
        QTest::keyClick(box, Qt::Key_Home);
    for (int steps = box->count(); steps > 0 && box->currentIndex() != index; --steps)
        QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    QApplication::processEvents();
    ASSERT_EQ(box->currentIndex(), index) << box->objectName().toStdString();
}

// F1: the options mode shown, on the page of the radio button with that caption.
template <class Window>
void OpenOptionsOn(Window& f, RadioButton& page)
{
    f.main.pmOptionClick(&f.main.pmOption);
    QApplication::processEvents();
    for (QRadioButton* r : f.options.template findChildren<QRadioButton*>())
        if (r->text() == page.Caption)
            Click(r);
    ASSERT_TRUE(page.checked()) << page.Caption.toStdString();
}

// A shown push button of the dialog clicked, found by the caption of its control.
void Press(TForm1& d, const Button& button)
{
    QPushButton* shown = nullptr;
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == button.Caption)
            shown = b;
    Click(shown);
}

void PressOk(TForm1& d)
{
    Press(d, d.btnOk);
}

// A started window on the outputs the machine has (PulseAudio, JACK, ALSA), as the player starts.
struct RealOutputs : StartedForm {
    RealOutputs() : StartedForm({}, false, Outputs::Machine) {}
    int item(int type) const
    {
        for (size_t i = 0; i < main.OutputTypes.size(); ++i)
            if (main.OutputTypes[i] == type)
                return int(i);
        return -1;
    }
    double heard() const
    {
        return audio::ChannelBytes2Seconds(main.SourceStream, audio::ChannelGetPosition(main.SourceStream, audio::POS_BYTE));
    }
};

// This process has a stream on a PulseAudio sink.
bool PulsePlaysForUs()
{
    QByteArray out;
    testsupport::Run("pactl", {"list", "sink-inputs"}, &out, 5000);
    return out.contains(QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid()).toUtf8());
}

bool JackHasOurPorts()
{
    QByteArray out;
    testsupport::Run("jack_lsp", {}, &out, 5000);
    return out.contains("Tavix:");
}

}  // namespace

// ALSA's devices beyond its default one are listed once the device page shows (a listing keeps
// ALSA's whole configuration in memory), after the entries listed before, which keep their places;
// one of them chosen is open and shown chosen at the next start.
TEST(OptionsWindow, TheDevicePageListsAlsaDevicesTheStartLeftOut)
{
    AppFolders place;
    const QString nullDevice = QStringLiteral("ALSA - Discard all samples");  // ALSA's "null" PCM
    {
        RealOutputs w;
        const auto alsaEntries = [](const QStringList& items) { return items.filter(QRegularExpression("^ALSA - ")); };
        const QStringList atStart = w.options.cmbDevice.Items;
        EXPECT_EQ(alsaEntries(atStart), QStringList{"ALSA - Default"});
        const int selected = w.options.cmbDevice.itemIndex();
        ASSERT_GE(selected, 0);

        OpenOptionsOn(w, w.options.rbDev);
        auto* devices = Shown<QComboBox>(w.options, "cmbDevice");
        ASSERT_TRUE(devices) << "the device page shows the output list";
        QStringList shown;
        for (int i = 0; i < devices->count(); ++i)
            shown << devices->itemText(i);
        EXPECT_GT(alsaEntries(shown).size(), 1) << shown.join(", ").toStdString();
        EXPECT_EQ(shown.mid(0, atStart.size()), atStart) << "the entries listed at the start keep their places";
        EXPECT_EQ(devices->currentIndex(), selected);
        int null = -1;
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].startsWith(nullDevice))
                null = i;
        ASSERT_GT(null, int(atStart.size()) - 1) << shown.join(", ").toStdString();
        Choose(devices, null);
        EXPECT_EQ(w.main.OpenOutputItem, null);
        PressOk(w.options);
        EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
        ASSERT_TRUE(w.main.SaveSettings());
    }
    {
        RealOutputs w;
        const int open = w.main.OpenOutputItem;
        ASSERT_GE(open, 0);
        ASSERT_LT(open, w.options.cmbDevice.Items.size());
        EXPECT_TRUE(w.options.cmbDevice.Items[open].startsWith(nullDevice)) << w.options.cmbDevice.Items[open].toStdString();
        EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
    }
}

TEST(OptionsWindow, TheDeviceListSwitchesTheOutputWhilePlayingAndTheChoiceIsKept)
{
    if (testsupport::Run("jack_lsp", {}, nullptr, 5000) != 0)
        GTEST_SKIP() << "no JACK server runs (scripts/test-env.sh starts one)";
    if (testsupport::Run("pactl", {"info"}, nullptr, 5000) != 0)
        GTEST_SKIP() << "no PulseAudio server runs (scripts/test-env.sh starts one)";
    AppFolders place;
    const QString tone = place.music + "Long Tone.wav";
    ASSERT_EQ(testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", tone, "synth", "30", "sine", "440"}), 0);
    QString jackName;
    {
        RealOutputs w;
        const int pulse = w.item(engine::otPulse), jack = w.item(engine::otJack), alsa = w.item(engine::otAlsa);
        ASSERT_GE(pulse, 0);
        ASSERT_GE(jack, 0);
        ASSERT_GE(alsa, 0);
        jackName = w.options.cmbDevice.Items[jack];
        library::NewTrackRow(w.main.MList, tone, QStringLiteral("Long Tone"));
        w.main.NextIndex = 0;
        w.main.pmPlayClick(&w.main.pmPlay);
        WaitForOpen(w.main);
        ASSERT_TRUE(w.main.StreamOpen) << w.messages.join('\n').toStdString();
        ASSERT_TRUE(WaitFor([&] { return w.heard() > 1.0; }));
        EXPECT_TRUE(WaitFor(PulsePlaysForUs)) << "the entry plays on a PulseAudio sink";

        OpenOptionsOn(w, w.options.rbDev);
        auto* devices = Shown<QComboBox>(w.options, "cmbDevice");
        ASSERT_TRUE(devices) << "the device page shows the output list";
        ASSERT_EQ(devices->count(), w.options.cmbDevice.Items.size());
        EXPECT_EQ(devices->currentIndex(), pulse);
        EXPECT_TRUE(Shown<QCheckBox>(w.options, "cbTmp")) << "PulseAudio has no mode: the placeholder shows";
        EXPECT_FALSE(Shown<QCheckBox>(w.options, "cbTmp")->isEnabled());

        // to JACK: the sink input goes, the player's ports come, the entry goes on where it was
        const double was = w.heard();
        Choose(devices, jack);
        WaitForOpen(w.main);  // the playing entry is opened again on the new output
        EXPECT_EQ(w.main.OpenOutputItem, jack);
        ASSERT_TRUE(w.main.StreamOpen) << w.messages.join('\n').toStdString();
        EXPECT_NEAR(w.heard(), was, 0.5) << "the position is kept";
        EXPECT_TRUE(WaitFor(JackHasOurPorts)) << "the JACK client is there";
        EXPECT_TRUE(WaitFor([] { return !PulsePlaysForUs(); })) << "the PulseAudio stream is gone";
        EXPECT_TRUE(Shown<QCheckBox>(w.options, "cbDSDNative")) << "JACK offers native DSD";
        EXPECT_FALSE(Shown<QCheckBox>(w.options, "cbExclusive"));
        EXPECT_FALSE(Shown<QCheckBox>(w.options, "cbTmp"));

        // to ALSA, which offers exclusive mode on a "hw:" device only, which the test machine lacks
        Choose(devices, alsa);
        WaitForOpen(w.main);  // the playing entry is opened again on the new output
        ASSERT_TRUE(w.main.StreamOpen) << w.messages.join('\n').toStdString();
        EXPECT_TRUE(WaitFor([] { return !JackHasOurPorts(); })) << "the JACK client left";
        QCheckBox* exclusive = Shown<QCheckBox>(w.options, "cbExclusive");
        ASSERT_TRUE(exclusive) << "ALSA offers exclusive mode";
        EXPECT_FALSE(exclusive->isEnabled()) << "ALSA's Default device is shared: it cannot be had exclusively";
        EXPECT_FALSE(Shown<QCheckBox>(w.options, "cbDSDNative"));
        // what the spectrum reads is made for this output's rate...
        audio::ChannelInfo read;
        ASSERT_TRUE(audio::ChannelGetInfo(w.main.VisChannel(), &read));

        Choose(devices, jack);
        WaitForOpen(w.main);  // the playing entry is opened again on the new output
        EXPECT_TRUE(WaitFor(JackHasOurPorts));
        // ...and made again for JACK's (the test server runs at 48 kHz)
        audio::ChannelInfo mixer;
        ASSERT_TRUE(audio::ChannelGetInfo(w.main.MixerStream, &mixer));
        ASSERT_TRUE(audio::ChannelGetInfo(w.main.VisChannel(), &read));
        EXPECT_EQ(read.freq, mixer.freq) << "the spectrum reads at the rate JACK plays";
        PressOk(w.options);
        EXPECT_FALSE(w.options.isVisible());
        EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
        ASSERT_TRUE(w.main.SaveSettings());
    }
    {  // the next start opens JACK again and shows it chosen
        RealOutputs w;
        const int open = w.main.OpenOutputItem;
        ASSERT_GE(open, 0);
        EXPECT_EQ(w.main.OutputTypes[size_t(open)], engine::otJack);
        OpenOptionsOn(w, w.options.rbDev);
        auto* devices = Shown<QComboBox>(w.options, "cmbDevice");
        ASSERT_TRUE(devices);
        EXPECT_EQ(devices->currentText(), jackName);
    }
}

// Exclusive use is direct hardware access: ALSA's plug-in devices do not offer it, a choice stored
// for one plays shared rather than never again, and a device that cannot be opened is named in
// the message with the reason.
TEST(OptionsWindow, ExclusiveModeIsOfferedOnlyWhereItCanWorkAndAFailureSaysWhy)
{
    if (testsupport::Run("pactl", {"info"}, nullptr, 5000) != 0)
        GTEST_SKIP() << "no PulseAudio server runs (scripts/test-env.sh starts one)";
    AppFolders place;
    testsupport::TempDir dir;
    const QString config = dir.file("asound.conf");
    ASSERT_TRUE(testsupport::WriteAll(
        config,
        "pcm.!default { type null hint { show on description \"Test Default\" } }\n"
        "pcm.broken { type plug slave.pcm \"nothere\" hint { show on description \"Broken Card\" } }\n"));
    setenv("ALSA_CONFIG_PATH", config.toLocal8Bit().constData(), 1);
    ASSERT_TRUE(testsupport::WriteAll(place.app + "tavix.ini", "[main]\noutput=2\ndevice=0\nexclusive=1\n"));
    const QString tone = place.music + "Tone.wav";
    ASSERT_EQ(testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", tone, "synth", "30", "sine", "440"}), 0);
    RealOutputs w;
    library::NewTrackRow(w.main.MList, tone, QStringLiteral("Tone"));
    w.main.NextIndex = 0;
    w.main.pmPlayClick(&w.main.pmPlay);
    WaitForOpen(w.main);
    EXPECT_TRUE(w.main.StreamOpen) << "the stored exclusive choice on Default stops nothing: "
                                   << w.messages.join('\n').toStdString();
    EXPECT_TRUE(WaitFor([&] { return w.heard() > 0.5; }));
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();

    OpenOptionsOn(w, w.options.rbDev);
    QCheckBox* exclusive = Shown<QCheckBox>(w.options, "cbExclusive");
    ASSERT_TRUE(exclusive);
    EXPECT_FALSE(exclusive->isEnabled());
    EXPECT_TRUE(exclusive->isChecked()) << "the stored choice stays for a device that can take it";
    auto* devices = Shown<QComboBox>(w.options, "cmbDevice");
    ASSERT_TRUE(devices);
    const int broken = devices->findText("ALSA - Broken Card");
    ASSERT_GE(broken, 0);
    Choose(devices, broken);
    WaitForOpen(w.main);
    EXPECT_FALSE(exclusive->isEnabled()) << "a plug-in device is no hardware either";
    ASSERT_EQ(w.messages.size(), 1);
    EXPECT_TRUE(w.messages[0].contains("Error initializing ALSA !")) << w.messages[0].toStdString();
    EXPECT_TRUE(w.messages[0].contains("Broken Card (broken): No such file or directory"))
        << w.messages[0].toStdString();
    unsetenv("ALSA_CONFIG_PATH");
}

// A LADSPA module picked in the list is a changed setting: the player's close keeps it.
TEST(OptionsWindow, APickedDspModuleIsKept)
{
    effects_fixture::EffectFolders place("[main]\nwadsp_enabled=1\nwadsp_current_module=1\n");
    {
        StartedForm f;
        OpenOptionsOn(f, f.options.rbDev);
        auto* modules = Shown<QListWidget>(f.options, "DSPModules");
        ASSERT_TRUE(modules) << "the DSP box is ticked: its modules show";
        ASSERT_EQ(modules->count(), 3);
        ASSERT_EQ(modules->currentRow(), 1);
        // what the start and the page's opening changed is saved first: only the pick is left
        ASSERT_TRUE(f.main.SaveSettings());
        QTest::mouseClick(modules->viewport(), Qt::LeftButton, {}, modules->visualItemRect(modules->item(2)).center());
        EXPECT_EQ(modules->currentRow(), 2);
        PressOk(f.options);
        ASSERT_TRUE(f.main.FormCloseQuery());
    }
    EXPECT_EQ(settings::TIniFile(place.app + "tavix.ini").ReadInteger("main", "wadsp_current_module", -1), 2);
    StartedForm g;
    EXPECT_EQ(g.options.DSPModules.ItemIndex(), 2) << "the next start picks it";
}

TEST(OptionsWindow, ClickAndGestureActionsAreChosenOnTheGeneralPageAndKept)
{
    AppFolders place;
    {
        StartedForm f;
        OpenOptionsOn(f, f.options.rbGen);
        TForm1& d = f.options;
        ASSERT_TRUE(Shown<QGroupBox>(d, "gbMouseClk")) << "the mouse click group shows";
        Click(Shown<QCheckBox>(d, "cbDblClick"));
        Choose(Shown<QComboBox>(d, "cmbDblClick"), 1);   // Stop
        Choose(Shown<QComboBox>(d, "cmbTrayClk"), 0);    // Pause
        Click(Shown<QCheckBox>(d, "cbTrayDblClk"));
        Choose(Shown<QComboBox>(d, "cmbTrayDblClk"), 5); // Exit
        Click(Shown<QCheckBox>(d, "cbGesture"));
        Click(Shown<QCheckBox>(d, "cbGtIncList"));
        Choose(Shown<QComboBox>(d, "cmbRight"), 5);      // Volume-
        EXPECT_EQ(Shown<QComboBox>(d, "cmbLeft")->currentIndex(), 4) << "the opposite direction mirrors: Volume+";
        Click(Shown<QCheckBox>(d, "cbUp"));
        Choose(Shown<QComboBox>(d, "cmbUp"), 4);         // Pg UpDn/FullScr
        EXPECT_TRUE(d.cbDown.checked()) << "the page action switches both vertical directions";
        EXPECT_EQ(Shown<QComboBox>(d, "cmbDown")->currentIndex(), 4);
        PressOk(d);
        EXPECT_EQ(f.main.Options.doubleClickAction, 1) << "committed by OK";
        EXPECT_TRUE(f.main.Options.gestures);
        ASSERT_TRUE(f.main.SaveSettings());
    }
    StartedForm g;
    OpenOptionsOn(g, g.options.rbGen);
    TForm1& d = g.options;
    const struct {
        const char* box;
        bool checked;
        const char* list;
        int index;
    } kept[] = {{"cbClick", true, "cmbClick", 0},      {"cbDblClick", true, "cmbDblClick", 1},
                {"cbTrayClk", true, "cmbTrayClk", 0},  {"cbTrayDblClk", true, "cmbTrayDblClk", 5},
                {"cbRight", true, "cmbRight", 5},      {"cbLeft", true, "cmbLeft", 4},
                {"cbUp", true, "cmbUp", 4},            {"cbDown", true, "cmbDown", 4}};
    for (const auto& k : kept) {
        SCOPED_TRACE(k.box);
        ASSERT_TRUE(Shown<QCheckBox>(d, k.box));
        EXPECT_EQ(Shown<QCheckBox>(d, k.box)->isChecked(), k.checked);
        ASSERT_TRUE(Shown<QComboBox>(d, k.list));
        EXPECT_EQ(Shown<QComboBox>(d, k.list)->currentIndex(), k.index);
    }
    EXPECT_TRUE(Shown<QCheckBox>(d, "cbGesture")->isChecked());
    EXPECT_TRUE(Shown<QCheckBox>(d, "cbGtIncList")->isChecked());
}

namespace {

QString SavedValue(const char* key)
{
    return settings::TIniFile(platform::CurrentAppPaths().settingsFile).ReadString("main", key, "<absent>");
}

// A user's click on the window's title strip: the pointer comes over it, then presses and releases.
// Clicks stand apart (x) so that two make no double click.
void ClickSurface(TMainForm& m, int x = 40)
{
    const QPoint at(x, 5);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), m.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&m, &move);
    QTest::mouseClick(&m, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
}

}  // namespace

// A click action switched on and chosen on the shown page acts only once OK commits it: clicks on
// the window while the dialog is open, or after Cancel, do what the committed option says (nothing:
// the stored file has the click action off). The file keeps what was committed.
TEST(OptionsWindow, AClickActionChosenOnTheGeneralPageActsOnlyOnceCommitted)
{
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        AppFolders place;
        {
            settings::TIniFile stored(platform::CurrentAppPaths().settingsFile);
            stored.WriteBool("main", "click_enabled", false);
            stored.UpdateFile();
        }
        StartedForm f({}, true);  // shown: a hidden window has no mini mode to switch to
        const int full = f.main.height();
        OpenOptionsOn(f, f.options.rbGen);
        ASSERT_FALSE(Shown<QCheckBox>(f.options, "cbClick")->isChecked()) << "the page shows the stored option";
        Click(Shown<QCheckBox>(f.options, "cbClick"));
        Choose(Shown<QComboBox>(f.options, "cmbClick"), 4);  // Mini mode
        ClickSurface(f.main);  // the first only takes the mark the open dialog leaves, as for a menu
        ClickSurface(f.main, 80);
        EXPECT_EQ(f.main.height(), full) << "an action not confirmed is not run";
        EXPECT_TRUE(f.options.isVisible()) << "nor is the committed one, which is none";
        if (ok)
            PressOk(f.options);
        else
            Press(f.options, f.options.btnCancel);
        EXPECT_FALSE(f.options.isVisible());
        ClickSurface(f.main);
        if (ok)
            EXPECT_TRUE(WaitFor([&] { return f.main.height() < full; })) << "the click turns the mini mode on";
        else
            EXPECT_EQ(f.main.height(), full);
        ASSERT_TRUE(f.main.SaveSettings());
        EXPECT_EQ(SavedValue("click_enabled"), ok ? "1" : "0");
        EXPECT_EQ(SavedValue("click_function"), ok ? "4" : "0");
    }
}

// The cover fit ticked on the device page is tried by the window at once; Cancel takes it back,
// OK keeps it, and the file holds only what OK kept.
TEST(OptionsWindow, TheCoverFitIsTriedAtOnceAndKeptByOkOnly)
{
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        AppFolders place;
        StartedForm f;
        OpenOptionsOn(f, f.options.rbDev);
        Click(Shown<QCheckBox>(f.options, "cbFormFitImage"));
        EXPECT_EQ(f.main.MakePaintState().formFitTag, settings::cfWindowFitsImage)
            << "the window paints the fit at once";
        ASSERT_TRUE(f.main.SaveSettings());
        EXPECT_EQ(SavedValue("form_fit_image"), "0") << "a fit being tried is not saved";
        if (ok)
            PressOk(f.options);
        else
            Press(f.options, f.options.btnCancel);
        EXPECT_EQ(f.main.MakePaintState().formFitTag, ok ? settings::cfWindowFitsImage : settings::cfNone);
        EXPECT_EQ(f.options.cbFormFitImage.checked(), ok) << "the box shows what is kept";
        ASSERT_TRUE(f.main.SaveSettings());
        EXPECT_EQ(SavedValue("form_fit_image"), ok ? "1" : "0");
    }
}

namespace {

// Each page of the options mode and the other modes, shown in turn; check runs on each.
void ForEachPage(StartedForm& f, const std::function<void(const QString& page)>& check)
{
    TForm1& d = f.options;
    struct Page {
        const char* name;
        RadioButton* radio;
        bool more;
    };
    const Page pages[] = {{"hot keys", &d.rbHk, false}, {"more hot keys", &d.rbHk, true}, {"device", &d.rbDev, false},
                          {"general", &d.rbGen, false}, {"associations", &d.rbFa, false}};
    for (const Page& p : pages) {
        OpenOptionsOn(f, *p.radio);
        if (p.radio == &d.rbHk && p.more != d.cbNextPage.checked())
            Click(Shown<QCheckBox>(d, "cbNextPage"));
        check(QString::fromUtf8(p.name));
        d.close();
    }
    for (auto [mode, name] : {std::pair{settings::omAdd, "add"}, {settings::omEqualiser, "equaliser"},
                              {settings::omAppearance, "appearance"}, {settings::omFind, "find"},
                              {settings::omAutoExecute, "auto execute"}, {settings::omLayout, "all in one"}}) {
        if (mode == settings::omAutoExecute) {
            f.main.pmAutoShutClick(&f.main.pmAutoShut);
        } else {
            d.Tag = mode;
            f.main.ShowOptionsPage();
            d.ShowDialog();
        }
        QApplication::processEvents();
        check(QString::fromUtf8(name));
        d.close();
    }
}

// The texts the dialog shows: labels, boxes, buttons and group titles that are visible.
std::vector<std::pair<QWidget*, QString>> ShownTexts(TForm1& d)
{
    std::vector<std::pair<QWidget*, QString>> out;
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            out.emplace_back(w, l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            out.emplace_back(w, b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            out.emplace_back(w, g->title());
    }
    return out;
}

struct Language {
    const char* name;
    platform::UiLanguage lang;
};
const Language kLanguages[] = {{"en", platform::UiLanguage::English},
                               {"zh_CN", platform::UiLanguage::SimplifiedChinese},
                               {"zh_TW", platform::UiLanguage::TraditionalChinese}};

// A start in a language, as the system's locale chooses it.
struct StartedIn {
    platform::UiLanguage saved = platform::CurrentUiLanguage();
    explicit StartedIn(platform::UiLanguage lang) { platform::SetUiLanguage(lang); }
    ~StartedIn() { platform::SetUiLanguage(saved); }
};

}  // namespace

TEST(OptionsWindow, EveryShownCaptionIsTheLanguageTablesText)
{
    for (const Language& l : kLanguages) {
        SCOPED_TRACE(l.name);
        StartedIn in(l.lang);
        StartedForm f;
        ASSERT_EQ(f.main.UiLang, l.lang);
        int compared = 0;
        ForEachPage(f, [&](const QString& page) {
            SCOPED_TRACE(page.toStdString());
            for (const lang::LanguageRow& row : lang::LanguageTable()) {
                if (row.window != lang::TextWindow::Options || row.property == lang::TextProperty::Item)
                    continue;
                // a caption shows on the widget of that name, a hint shown as a caption on its "Caption"
                const QString name = row.component + (row.property == lang::TextProperty::Hint ? "Caption" : "");
                QString want = lang::RowText(row, l.lang);
                if (want.isEmpty())
                    want = lang::RowText(row, platform::UiLanguage::English);
                for (auto [w, text] : ShownTexts(f.options)) {
                    if (w->objectName() != name || row.storedName)
                        continue;
                    if (row.component == "lbName3_" && l.lang == platform::UiLanguage::TraditionalChinese)
                        want = f.main.pmRandom.Caption;  // the one row that copies another's text
                    if (row.component == "cbGlobal" || row.component == "cbFormFitImage")
                        continue;  // three-state boxes: their captions cycle
                    if (row.component == "cbAutostop" || row.component == "cbAutoshut")
                        continue;  // their captions follow the playing state
                    EXPECT_EQ(text, want) << name.toStdString();
                    ++compared;
                }
            }
            if (l.lang == platform::UiLanguage::English)
                return;
            // nothing of the interface in English: only key names, formats and plug-in kinds
            static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
            static const QStringList allowed = {"Ctrl", "Alt", "Shift", "Del", "Home", "Ins", "Up", "Down", "Left",
                                                "Right", "PgUp", "PgDn", "Ctr", "VST", "DSD", "Winamp", "DSP", "LRC",
                                                "URL", "AB", "Hz", "Tavix"};
            for (auto [w, text] : ShownTexts(f.options)) {
                if (w->objectName().startsWith("lbHk") || w->parentWidget()->objectName() == "pnFileAss")
                    continue;
                for (auto m = word.globalMatch(text); m.hasNext();) {
                    const QString found = m.next().captured();
                    EXPECT_TRUE(allowed.contains(found) || QRegularExpression("^F[0-9]+$").match(found).hasMatch())
                        << "\"" << text.toStdString() << "\" (" << w->objectName().toStdString() << ")";
                }
            }
        });
        EXPECT_GT(compared, 60) << "the table's captions were found on the pages";
    }
}

TEST(OptionsWindow, EachPageIsTitledInTheInterfaceLanguage)
{
    // in English, Simplified and Traditional Chinese; the four option pages share one title
    using Titles = std::array<const char*, 3>;
    const std::map<QString, Titles> titles = {
        {"add", {"Add Folder or URL", "添加文件夹 或 URL", "添加資料夾 或 URL"}},
        {"equaliser", {"Equalizer", "均衡器", "等化器"}},
        {"appearance", {"Appearance", "外观", "外觀"}},
        {"find", {"Find Ctrl+F", "查找 Ctrl+F", "尋找Ctrl+F"}},
        {"auto execute", {"Auto Execute", "自动执行", "自動執行"}},
        {"all in one", {"All in One", "一体化布局", "一體化佈局"}},
    };
    const Titles options = {"Options F1", "选项 F1", "選項 F1"};
    for (const Language& l : kLanguages) {
        SCOPED_TRACE(l.name);
        StartedIn in(l.lang);
        StartedForm f;
        ForEachPage(f, [&](const QString& page) {
            const auto it = titles.find(page);
            const Titles& want = it != titles.end() ? it->second : options;
            EXPECT_EQ(f.options.windowTitle(), QString::fromUtf8(want[size_t(l.lang)])) << page.toStdString();
        });
    }
}

TEST(OptionsWindow, EveryCaptionIsShownWholeInEachLanguage)
{
    for (const Language& l : kLanguages) {
        SCOPED_TRACE(l.name);
        StartedIn in(l.lang);
        StartedForm f;
        f.main.StreamOpen = true;  // the auto page's longest captions show while playing
        ForEachPage(f, [&](const QString& page) {
            SCOPED_TRACE(page.toStdString());
            const QRect dialog = f.options.rect();
            int judged = 0;
            for (auto [w, text] : ShownTexts(f.options)) {
                if (auto* button = qobject_cast<QPushButton*>(w)) {
                    EXPECT_FALSE(text.isEmpty() && button->icon().isNull()) << w->objectName().toStdString() << " shows nothing";
                }
                if (text.isEmpty())
                    continue;
                // a row its page hides by its height (the auto page's moment while playing) is not shown
                if (w->visibleRegion().isEmpty())
                    continue;
                ++judged;
                const std::string what = "\"" + text.toStdString() + "\" (" + w->objectName().toStdString() + ")";
                auto* label = qobject_cast<QLabel*>(w);
                constexpr int kButtonPadding = 12;  // a push button's frame and margins around its text
                if (label && label->wordWrap()) {
                    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << what;
                    // its longest piece that cannot be broken fits the width too
                    EXPECT_LE(label->minimumSizeHint().width(), label->width()) << what << " is cut off";
                } else if (qobject_cast<QPushButton*>(w)) {
                    EXPECT_LE(w->fontMetrics().horizontalAdvance(text) + kButtonPadding, w->width()) << what << " is cut off";
                } else if (w->objectName() == "lbHz") {
                    for (const QString& band : text.split(' ', Qt::SkipEmptyParts))  // one under each slider
                        EXPECT_LE(w->fontMetrics().horizontalAdvance(band), w->width() / 10) << band.toStdString();
                } else {
                    EXPECT_LE(w->sizeHint().width(), w->width()) << what << " is cut off";
                }
                EXPECT_TRUE(dialog.contains(QRect(w->mapTo(&f.options, QPoint(0, 0)), w->size()))) << what << " lies outside the window";
            }
            EXPECT_GT(judged, 0) << "the page shows its captions";
            if (page == "appearance") {
                EXPECT_FALSE(Shown<QComboBox>(f.options, "cmbFont")->currentText().isEmpty()) << "the font in use shows";
            }
        });
        f.main.StreamOpen = false;
    }
}

TEST(OptionsWindow, OkAddsTheAddressesTypedInTheBox)
{
    AppFolders place;
    StartedForm f;
    for (const bool folderPicked : {false, true}) {
        SCOPED_TRACE(folderPicked ? "after a folder was picked" : "in the box alone");
        f.main.pmAddClick(&f.main.pmAdd);
        QApplication::processEvents();
        ASSERT_TRUE(f.options.isVisible()) << "F5 shows the add page";
        if (folderPicked) {
            auto* tree = f.options.findChild<QTreeView*>();
            ASSERT_TRUE(tree);
            f.options.PositionFolderTree(place.music);
            Click(tree->viewport());
        }
        auto* box = f.options.findChild<QPlainTextEdit*>();
        ASSERT_TRUE(box);
        Click(box->viewport());
        QTest::keyClicks(box->viewport(), QStringLiteral("http://radio.example/%1").arg(folderPicked));
        QTest::keyClick(box->viewport(), Qt::Key_Return);
        PressOk(f.options);
        EXPECT_FALSE(f.options.isVisible());
        ASSERT_EQ(f.main.MList.Count(), folderPicked ? 2 : 1) << "one row for the typed address";
        EXPECT_EQ(library::SubItem(f.main.MList.Item(f.main.MList.Count() - 1), library::tsLocation),
                  QStringLiteral("http://radio.example/%1").arg(folderPicked));
        f.options.Memo1.setLines({});
    }
}

TEST(OptionsWindow, TickingDownloadLyricsFetchesThePlayingTracksLyrics)
{
    AppFolders place;
    const QString log = place.tmp.path() + "/calls.log";
    qputenv(kFakeLogVariable, QFile::encodeName(log));
    QDir().mkpath(place.app + "plugins");
    ASSERT_TRUE(QFile::copy(kFakePlugin, place.app + "plugins/Versefind.so")) << "the fake plug-in was not built";
    {
        StartedForm f;
        f.main.show();  // lyrics are read for a window that shows
        const QString song = place.music + "Artist - Song.wav";
        testsupport::Run("sox", {"-n", "-r", "8000", "-c", "1", song, "synth", "20", "sine", "440"});
        f.rows({song});
        f.main.pmPlayClick(&f.main.pmPlay);
        WaitForOpen(f.main);
        ASSERT_TRUE(f.main.StreamOpen);
        EXPECT_FALSE(f.main.LyricsLoaded);
        OpenOptionsOn(f, f.options.rbGen);
        Click(Shown<QCheckBox>(f.options, "cbDownLrc"));
        PressOk(f.options);
        EXPECT_TRUE(WaitFor([&] { return f.main.LyricsLoaded; })) << "the playing track's lyrics were fetched";
        EXPECT_TRUE(testsupport::ReadAll(log).startsWith("LRC")) << "the plug-in was asked";
    }
    metadata::UnloadVersefindLibrary();
    qunsetenv(kFakeLogVariable);
}

TEST(OptionsWindow, DownloadsStayOnWithThePluginNamedInAnyCase)
{
    AppFolders place;
    QDir().mkpath(place.app + "plugins");
    ASSERT_TRUE(QFile::copy(kFakePlugin, place.app + "plugins/versefind.so"));
    testsupport::WriteAll(place.app + "tavix.ini", "[main]\r\ndownload_lrc=1\r\ndownload_cover=1\r\n");
    {
        StartedForm f;
        OpenOptionsOn(f, f.options.rbGen);
        for (const char* box : {"cbDownLrc", "cbDownCover"}) {
            QCheckBox* b = Shown<QCheckBox>(f.options, box);
            ASSERT_TRUE(b) << box;
            EXPECT_TRUE(b->isEnabled()) << box << " greyed although the plug-in loads";
            EXPECT_TRUE(b->isChecked()) << box;
        }
        PressOk(f.options);
        ASSERT_TRUE(f.main.SaveSettings());
    }
    StartedForm g;
    EXPECT_TRUE(g.main.Options.downloadLyrics) << "downloads are still on after OK and a restart";
    EXPECT_TRUE(g.main.Options.downloadCover);
    metadata::UnloadVersefindLibrary();
}

namespace {

// The equaliser page's Presets button clicked: the menu it opens, or none when it did not open.
QMenu* OpenPresetMenu(TForm1& d)
{
    Click(Shown<QPushButton>(d, d.btnEQPreset.Name));
    QMenu* menu = nullptr;
    WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                menu = m;
        return menu != nullptr;
    });
    return menu;
}

QAction* MenuAction(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// The keys of a settings file as its bytes say, read without the player's store: UTF-16 after its
// mark, else UTF-8.
std::map<QString, QString> FileKeys(const QString& path)
{
    std::map<QString, QString> keys;
    const QByteArray bytes = testsupport::ReadAll(path);
    const QString text
        = bytes.startsWith("\xFF\xFE") ? QStringDecoder(QStringDecoder::Utf16)(bytes) : QString::fromUtf8(bytes);
    for (QString line : text.split(u'\n')) {
        line.remove(u'\r');
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            keys[line.left(eq)] = line.mid(eq + 1);
    }
    return keys;
}

}  // namespace

TEST(OptionsWindow, APresetStoredWithoutANameIsNoMenuItem)
{
    AppFolders place;
    testsupport::WriteAll(place.app + "tavix.ini",
                          "[main]\r\neq_save1=:::\r\neq_save2=Mine:1,2,3,4,5,6,7,8,9,10\r\n");
    StartedForm f;
    f.main.pmEQClick(&f.main.pmEQ);
    QApplication::processEvents();
    QMenu* menu = OpenPresetMenu(f.options);
    ASSERT_TRUE(menu) << "the preset menu did not open";
    QStringList items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isVisible())
            items << a->text();
    menu->close();
    EXPECT_EQ(items, (QStringList{"Classic", "Loudness", "Pop", "Rock", "Mine", "Save", "Delete"}));
}

// Presets picked in the shown menu, a built-in and one the file brought: each one's gains on the
// shown sliders and its check mark in the menu; the file written at exit names the last one by its
// place, the hidden built-in counted, and keeps the rest as it was read.
TEST(OptionsWindow, APresetPickedInTheShownMenuSetsTheSlidersAndIsSaved)
{
    AppFolders place;
    const QString ini = place.app + "tavix.ini";
    testsupport::WriteAll(ini, "[main]\r\neq_preset1=0\r\neq_save1=Mine:1,2,3,4,5,6,7,8,9,10\r\n");
    StartedForm f;
    f.main.pmEQClick(&f.main.pmEQ);
    QApplication::processEvents();
    struct Pick {
        const char* item;
        std::array<int, engine::kEqBandCount> gains;
    } picks[] = {
        {"Rock", {4, 2, 0, -2, -1, 1, 3, 4, 5, 5}},
        {"Mine", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Pick& p : picks) {
        QMenu* menu = OpenPresetMenu(f.options);
        ASSERT_TRUE(menu) << "the preset menu did not open";
        EXPECT_FALSE(MenuAction(menu, "Classic")->isVisible()) << "the stored deletion hides it";
        QAction* item = MenuAction(menu, p.item);
        ASSERT_TRUE(item && item->isVisible()) << p.item;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        ASSERT_TRUE(WaitFor([&] { return !menu->isVisible(); }));
        for (int band = 1; band <= engine::kEqBandCount; ++band) {
            auto* slider = Shown<TSlider>(f.options, QStringLiteral("Slider%1").arg(band));
            ASSERT_TRUE(slider) << band;
            EXPECT_EQ(slider->Value(), engine::EqSliderPosition(p.gains[size_t(band - 1)]))
                << p.item << " band " << band;
        }
        menu = OpenPresetMenu(f.options);
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            EXPECT_EQ(a->isChecked(), a->text() == p.item) << p.item << ": " << a->text().toStdString();
        menu->close();
    }
    f.options.close();
    ASSERT_TRUE(f.main.SaveSettings());
    const std::map<QString, QString> keys = FileKeys(ini);
    const auto key = [&](const char* k) { return keys.count(k) ? keys.at(k) : QStringLiteral("<absent>"); };
    EXPECT_EQ(key("eq_preset"), "5");
    EXPECT_EQ(key("eq_custom"), "");
    EXPECT_EQ(key("eq_preset1"), "0");
    EXPECT_EQ(key("eq_preset4"), "1");
    EXPECT_EQ(key("eq_save1"), "Mine:1,2,3,4,5,6,7,8,9,10");
}
