// The settings keys: what the readers put into the controls, what they refuse, and what the writer
// leaves in the file, through the main window's three settings passes.
#include "engine/form/vst_form.h"
#include "platform/app_paths.h"
#include "platform/message.h"
#include "settings/form/options_form.h"
#include "settings/form/settings_table.h"
#include "settings/ini_file.h"
#include "shell/form/main_form.h"
#include "support/test_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <tuple>

#include <functional>
#include <memory>
#include <tuple>
#include <utility>

using testsupport::ReadAll;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

// Holds the three forms the settings passes touch, with main linked to the vst form.
struct Forms {
    TMainForm main;
    TForm1 options;
    TvstForm vst;
    Forms()
    {
        main.vstForm = &vst;
        // AppDir is taken from the current app paths, so a Place has to be made before any Forms.
        main.AppDir = platform::CurrentAppPaths().appDir;
        main.VisMode = 2;  // as the start leaves them before any save
        main.VisSubStyle = 4;
        // Device items pair with OutputTypes and OutputDevices by index: item 1 is type 0, device
        // 1.
        options.cmbDevice.setItems({"Default", "Second"});
        main.OutputTypes = {0, 0};
        main.OutputDevices = {-1, 1};
    }
    // Runs the view pass before the main pass.
    void load()
    {
        main.LoadViewSettings();
        main.LoadSettings();
    }
};

// A private program folder whose settings file the passes use.
struct Place {
    TempDir dir;
    QString ini;
    Place()
    {
        platform::AppPaths p;
        p.programDir = p.appDir = dir.path() + u'/';
        // The settings file lies in the temporary folder, so each Place starts with no file until
        // write is called.
        p.settingsFile = ini = dir.file("tavix.ini");
        p.portable = true;
        platform::SetCurrentAppPaths(p);
    }
    // Default paths go back in, so later tests do not use the deleted folder.
    ~Place() { platform::SetCurrentAppPaths(platform::AppPaths{}); }
    void write(const QString& lines) const
    {
        // Writes UTF-16LE with its FF FE byte order mark, a [main] header and the given
        // CRLF-separated lines.
        ASSERT_TRUE(WriteAll(ini, QByteArray("\xFF\xFE", 2)
                                      + QStringEncoder(QStringEncoder::Utf16LE)(QStringLiteral("[main]\r\n") + lines + QStringLiteral("\r\n"))));
    }
    // Returns "<absent>" for a key that is missing; the tests compare against that text.
    QString value(const char* key) const { return settings::TIniFile(ini).ReadString("main", key, "<absent>"); }
};

}  // namespace

TEST(SettingsKeys, DesignValuesRoundTripAndEveryKeyIsWritten)
{
    Place place;
    {
        Forms f;
        f.load();  // first start: no file, nothing read
        EXPECT_FALSE(f.main.SettingsChanged);
        EXPECT_FALSE(QFile::exists(place.ini)) << "the readers never create the file";
        // The hint shows the design position of 75, which the slider handlers put there.
        EXPECT_EQ(f.options.SliderTrans1.Hint, "Transparency: 75") << "the slider handlers ran once";
        ASSERT_TRUE(f.main.SaveSettings());
    }
    const QByteArray first = ReadAll(place.ini);
    // The writer produces UTF-16LE with the FF FE byte order mark.
    ASSERT_TRUE(first.startsWith("\xFF\xFE"));
    // every row of the table, in its order; the design keeps no play orders and no user presets
    QStringList expected;
    // TextChain rows are left out of the expected key list.
    for (const SettingRow& row : SettingsTable())
        if (row.type != settings::KeyType::TextChain)
            expected << row.key;
    expected.removeAll("list_queue");
    expected.removeAll("play_queue");
    // windows never shown have no corner of their own to keep
    for (const char* corner : {"pos_vstform_x", "pos_vstform_y", "pos_form1_x", "pos_form1_y"})
        expected.removeAll(corner);
    // ReadSection returns the keys in file order, so this checks the table's order as well as its
    // contents.
    EXPECT_EQ(settings::TIniFile(place.ini).ReadSection("main"), expected);

    // A second set of forms reads back the file the first one wrote.
    Forms g;
    g.load();
    EXPECT_FALSE(g.main.SettingsChanged) << "a file of design values holds nothing to reject";
    EXPECT_EQ(g.options.edPos.text(), "5");
    EXPECT_EQ(g.main.Options.bufferMs, 600);
    EXPECT_EQ(g.options.cmbTrayClk.itemIndex(), 4);
    EXPECT_EQ(g.options.cmbDblClick.itemIndex(), -1);
    EXPECT_EQ(g.options.Edit2.text(), "Ctrl+Alt+P");
    EXPECT_EQ(g.main.pmPlay_.ShortCut, "F5");
    EXPECT_EQ(g.main.pmChange_.ShortCut, "Alt+C");
    EXPECT_TRUE(g.main.pmSort.checked());
    EXPECT_TRUE(g.options.rbHk.checked());
    EXPECT_EQ(g.main.ZoomStep, 1);
    ASSERT_TRUE(g.main.SaveSettings());
    // Compared byte for byte, so any value that changes on the way through shows here.
    EXPECT_EQ(ReadAll(place.ini), first) << "reading the written file back and saving changed a value";
}

TEST(SettingsKeys, EveryRowIsReadOnceByItsPassAndHoldsItsOwnType)
{
    QStringList keys;
    for (const SettingRow& row : SettingsTable()) {
        const QString key = QString::fromLatin1(row.key);
        EXPECT_FALSE(keys.contains(key)) << row.key << " has two rows";
        keys << key;
        EXPECT_TRUE(row.write) << row.key << " is never written";
        EXPECT_TRUE(row.read || row.rule) << row.key << " is never read";
        const settings::Value& d = row.def;
        // A default is either absent (monostate) or the alternative that matches its type: int for
        // Int, bool for Bool, QString for Text, double for Float.
        const bool typed = std::holds_alternative<std::monostate>(d)
                           || (row.type == settings::KeyType::Int && std::holds_alternative<int>(d))
                           || (row.type == settings::KeyType::Bool && std::holds_alternative<bool>(d))
                           || (row.type == settings::KeyType::Text && std::holds_alternative<QString>(d))
                           || (row.type == settings::KeyType::Float && std::holds_alternative<double>(d));
        EXPECT_TRUE(typed) << row.key << ": a default of another type";
        EXPECT_TRUE(!row.range.limited() || row.type == settings::KeyType::Int || row.type == settings::KeyType::Float)
            << row.key << ": a range on a key that holds no number";
        // The reading order is searched by address, so it has to hold this very table entry once,
        // not an equal copy of it.
        const auto order = settings::ReadingOrder(SettingsTable(), row.pass);
        EXPECT_EQ(std::count(order.begin(), order.end(), &row), 1) << row.key << " is not read exactly once by its pass";
    }
}

TEST(SettingsKeys, ChangedValuesRoundTrip)
{
    Place place;
    // A caption with non-ASCII characters, to check that UTF-16 storage keeps it intact.
    const QString name = QString::fromUtf8("我的 \xF0\x9F\x8E\xB5 player");
    {
        Forms f;
        TForm1& d = f.options;
        f.main.lbAbout.Caption = name;
        f.main.ZoomStep = 3;
        f.main.ViewMode = 2;
        f.main.pmRandom.setChecked(true);
        f.main.pmSort.setChecked(false);
        f.main.pmMinimalist.Tag = 1;
        f.main.LocalVolume = 0.25f;
        d.cbLocalVol.Tag = 1;
        d.lbBack2.Tag = 0x123456;
        d.SliderImgTrans.setPosition(90);
        d.SliderTrans1.setPosition(40);
        d.cmbFont.Text = "DejaVu Sans";
        d.btAlignment.Tag = 2;
        engine::EqualiserModel& eq = f.main.Equaliser;
        // Hides built-in 2, renames built-in 3 with a colon in its name, sets custom gains 0..9
        // and saves them as a user preset. It is written as eq_save1 and chosen as preset 5.
        eq.SetBuiltInShown(2, false);
        eq.ChangeBuiltIn(3, "Rock: live", "1,1,1,1,1,1,1,1,1,1");
        eq.ApplyPreset(-1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        ASSERT_TRUE(eq.SavePreset("Mine: A/B"));
        // Item 1 of the device list, which must be selected again after the load.
        f.main.OpenOutputItem = 1;
        f.main.Options.bufferMs = 1200;
        f.main.Options.seekStep = 30;
        f.main.Options.volumeStep = 7;
        f.main.Options.deleteToTrash = true;
        f.main.Options.clickAction = 9;
        f.main.Options.gestures = true;
        f.main.Options.coverFit = settings::cfImageFitsWindow;
        f.main.Options.bottomButtons = false;
        f.main.Options.downloadCover = true;
        f.main.Options.trayDoubleClickOn = true;
        f.main.Options.gestureUpAction = 4;
        f.main.Options.lyricsFolder = false;
        // the cover-tile style with the lyrics in the list's place
        f.main.Options.airplay = {true, true};
        f.main.Options.lrcPanel = {true, true};
        f.main.Options.listPanel = {false, false};
        // The hot key values are set through Hint, the committed copy that the writer uses.
        d.Edit2.Hint = "Ctrl+Shift+P";
        d.lbHk2.Hint = "P";
        d.lbHk5_.Hint = "(Alt+) V";
        d.rbGen.setChecked(true);
        f.main.LrcDir = "/music/lyrics/";
        ASSERT_TRUE(f.main.SaveSettings());
    }
    const QByteArray first = ReadAll(place.ini);
    EXPECT_EQ(place.value("eq_save1"), "Mine: A/B:0,1,2,3,4,5,6,7,8,9");
    EXPECT_EQ(place.value("eq_preset"), "5");
    // The edit part keeps its design value of Ctrl+Alt+C. The label "(Alt+) V" is stored as just
    // "V".
    EXPECT_EQ(place.value("hk_channel"), "Ctrl+Alt+C|V");
    for (const auto& [key, value] : {std::pair{"airplay_mode", "1"},
                                     {"lrc_panel", "1"},
                                     {"list_panel", "0"},
                                     {"doubanfm_mode", "0"},
                                     {"win10_mode", "0"}})
        EXPECT_EQ(place.value(key), value) << key;

    Forms g;
    TForm1& d = g.options;
    g.load();
    EXPECT_FALSE(g.main.SettingsChanged);
    EXPECT_EQ(g.main.lbAbout.Caption, name);
    EXPECT_EQ(g.main.ZoomStep, 3);
    EXPECT_EQ(g.main.ViewMode, 2);
    EXPECT_TRUE(g.main.pmRandom.checked());
    // pmSort__ is the item that takes the stored sort state on load.
    EXPECT_FALSE(g.main.pmSort__.checked());
    EXPECT_EQ(g.main.pmMinimalist.Tag, 1);
    EXPECT_FLOAT_EQ(g.main.LocalVolume, 0.25f);
    EXPECT_EQ(d.cbLocalVol.Tag, 1);
    EXPECT_EQ(d.lbBack2.Tag, 0x123456);
    EXPECT_EQ(d.SliderTrans1.position(), 40);
    EXPECT_EQ(d.SliderImgTrans.position(), 90);
    EXPECT_EQ(d.cmbFont.Text, "DejaVu Sans");
    EXPECT_FALSE(d.EQ_Pop.visible());
    EXPECT_EQ(d.EQ_Rock.Caption, "Rock: live") << "a preset name with \":\" survives";
    // Eight items, with the saved user preset at item 4, checked because it is the stored choice.
    ASSERT_EQ(d.PopupMenu2.Count(), 8);
    EXPECT_EQ(d.PopupMenu2.Item(4)->Caption, "Mine: A/B");
    EXPECT_TRUE(d.PopupMenu2.Item(4)->checked());
    // A slider's position is 15 plus its band's gain. The third band's gain of 2 gives 17, and
    // flat bands read 15.
    EXPECT_EQ(d.Slider3.position(), 17) << "the checked preset's gains are on the sliders";
    EXPECT_EQ(d.cmbDevice.itemIndex(), 1) << "the stored output and device select their list item";
    EXPECT_EQ(d.edBuffer.text(), "1200");
    for (const auto& [edit, value, number] : {std::tuple{&d.edPos, g.main.Options.seekStep, 30},
                                              {&d.edVolume, g.main.Options.volumeStep, 7},
                                              {&d.edBuffer, g.main.Options.bufferMs, 1200}}) {
        EXPECT_EQ(value, number) << edit->Name.toStdString();
        EXPECT_EQ(edit->text(), QString::number(number)) << "the edit shows the committed number";
    }
    EXPECT_TRUE(d.cbDel2Recycle.checked());
    EXPECT_TRUE(g.main.Options.deleteToTrash);
    EXPECT_EQ(d.cmbClick.itemIndex(), 9);
    EXPECT_TRUE(d.cbGesture.checked());
    // the other committed options, each in the model and on its box
    EXPECT_EQ(g.main.Options.coverFit, settings::cfImageFitsWindow);
    EXPECT_EQ(d.cbFormFitImage.Tag, settings::cfImageFitsWindow);
    for (const auto& [box, on] : {std::pair{&d.cbButton, g.main.Options.bottomButtons},
                                  {&d.cbDownCover, g.main.Options.downloadCover},
                                  {&d.cbTrayDblClk, g.main.Options.trayDoubleClickOn},
                                  {&d.cbLrcDir, g.main.Options.lyricsFolder}})
        EXPECT_EQ(box->checked(), on) << box->Name.toStdString();
    EXPECT_FALSE(g.main.Options.bottomButtons);
    EXPECT_FALSE(g.main.l_prev.visible()) << "the bottom buttons follow the stored option";
    EXPECT_TRUE(g.main.Options.downloadCover);
    EXPECT_TRUE(g.main.Options.trayDoubleClickOn);
    EXPECT_FALSE(g.main.Options.lyricsFolder);
    EXPECT_EQ(d.cmbUp.itemIndex(), 4);
    EXPECT_EQ(d.Edit2.text(), "Ctrl+Shift+P");
    EXPECT_EQ(d.lbHk2.Caption, "P");
    // The label "P" becomes pmPlay_'s shortcut. "(Alt+) V" gives pmVision_ the shortcut V and
    // pmChange_ the shortcut Alt+V.
    EXPECT_EQ(g.main.pmPlay_.ShortCut, "P");
    EXPECT_EQ(d.lbHk5_.Caption, "(Alt+) V");
    EXPECT_EQ(g.main.pmVision_.ShortCut, "V");
    EXPECT_EQ(g.main.pmChange_.ShortCut, "Alt+V");
    EXPECT_TRUE(d.rbGen.checked());
    EXPECT_EQ(d.edLrcDir.text(), "/music/lyrics/");
    // the styles, in the model and on their boxes
    const settings::Options& o = g.main.Options;
    for (const auto& [style, box, on] : {std::tuple{&o.airplay, &d.cbAirplay, true},
                                         {&o.lrcPanel, &d.cbLrcPanel, true},
                                         {&o.listPanel, &d.cbList, false},
                                         {&o.doubanFm, &d.cbDoubanFm, false},
                                         {&o.win10, &d.cbWin10, false}}) {
        EXPECT_EQ(style->chosen, on) << box->Name.toStdString();
        EXPECT_EQ(style->shown, on) << box->Name.toStdString();
        EXPECT_EQ(box->checked(), on) << box->Name.toStdString();
    }
    EXPECT_TRUE(g.main.pmAllInOne.checked());
    EXPECT_TRUE(g.main.pmLrcPanel.checked());
    // Set by hand because the start that would set it is not run here. Without it the file would
    // differ from the first.
    g.main.OpenOutputItem = 1;  // the start opens the selected device
    ASSERT_TRUE(g.main.SaveSettings());
    // Reading the file and saving again has to reproduce it byte for byte.
    EXPECT_EQ(ReadAll(place.ini), first);

    // loaded and saved again with no dialog, as before the dialog is made: the options stay as stored
    Forms h;
    // The Form1 global is taken away while loading and saving, and put back before the ASSERT, so
    // a failed assertion never leaves it null for later tests.
    TForm1* const dialog = std::exchange(Form1, nullptr);
    h.load();
    const bool saved = h.main.SaveSettings();
    Form1 = dialog;
    ASSERT_TRUE(saved);
    // Without the dialog, these values come from the options model that was read.
    EXPECT_EQ(place.value("position_tune"), "30");
    EXPECT_EQ(place.value("volume_tune"), "7");
    EXPECT_EQ(place.value("buffer"), "1200");
    EXPECT_EQ(place.value("del_to_recycle"), "1");
}

TEST(SettingsKeys, RejectedValuesKeepTheDesignAndMarkTheSettingsChanged)
{
    using Check = std::function<void(Forms&)>;
    // A case gives the stored lines, whether the load should mark the settings changed, and a
    // check of the outcome.
    struct Case {
        const char* stored;
        bool marked;
        Check check;
    };
    // The 0x3 form is read as the number 3 and not marked. buffer values of 49 and 5001 lie just
    // outside what is accepted. A click_function of -1 is kept, while 10 is rejected.
    const Case cases[] = {
        {"x2=7", true, [](Forms& f) { EXPECT_EQ(f.main.ZoomStep, 1); }},
        {"x2=0x3", false, [](Forms& f) { EXPECT_EQ(f.main.ZoomStep, 3); }},
        {"transp=5", true, [](Forms& f) { EXPECT_EQ(f.main.ViewMode, 1); }},
        {"minimalist=2", true, [](Forms& f) { EXPECT_EQ(f.main.pmMinimalist.Tag, 0); }},
        {"vis=-3", true, [](Forms& f) { EXPECT_EQ(f.main.VisMode, 2); }},
        {"lrc_panel=abc", true, [](Forms& f) { EXPECT_FALSE(f.main.Options.lrcPanel.chosen); }},
        {"list_panel=2", true, [](Forms& f) { EXPECT_TRUE(f.options.cbList.checked()); }},
        {"text_alignment=3", true, [](Forms& f) { EXPECT_EQ(f.options.btAlignment.Tag, 0); }},
        {"transparency1_tune=101", true, [](Forms& f) { EXPECT_EQ(f.options.SliderTrans1.position(), 75); }},
        {"buffer=49", true, [](Forms& f) { EXPECT_EQ(f.options.edBuffer.text(), "600"); }},
        {"buffer=5001", true, [](Forms& f) { EXPECT_EQ(f.main.Options.bufferMs, 600); }},
        {"position_tune=0", true, [](Forms& f) { EXPECT_EQ(f.options.edPos.text(), "5"); }},
        {"volume_tune=51", true, [](Forms& f) { EXPECT_EQ(f.main.Options.volumeStep, 2); }},
        {"form_fit_image=3", true, [](Forms& f) { EXPECT_EQ(f.options.cbFormFitImage.Tag, 0); }},
        {"click_function=10", true, [](Forms& f) { EXPECT_EQ(f.options.cmbClick.itemIndex(), 0); }},
        {"click_function=-1", false,
         [](Forms& f) {
             // -1 stays as both the list's index and the option, with nothing marked.
             EXPECT_EQ(f.options.cmbClick.itemIndex(), -1);
             EXPECT_EQ(f.main.Options.clickAction, -1);
         }},
        {"tray_clk_function=6", true, [](Forms& f) { EXPECT_EQ(f.options.cmbTrayClk.itemIndex(), 4); }},
        {"gesture_up_function=9", true, [](Forms& f) { EXPECT_EQ(f.main.Options.gestureUpAction, -1); }},
        {"local_volume_value=1.5", true, [](Forms& f) { EXPECT_FLOAT_EQ(f.main.LocalVolume, 1.0f); }},
        {"local_volume_mute=2", true, [](Forms& f) { EXPECT_EQ(f.options.cbLocalVol.Tag, 0); }},
        {"output=1", false,
         [](Forms& f) {  // no JACK now: kept for the next start, not rewritten
             EXPECT_EQ(f.options.cmbDevice.itemIndex(), -1);
             ASSERT_TRUE(f.main.UnavailableOutput);
             EXPECT_EQ(f.main.UnavailableOutput->type, 1);
         }},
        {"play_position=-1", true, [](Forms& f) { EXPECT_EQ(f.main.CueTrackStart, 0); }},
        {"pos_w=100\r\npos_h=50\r\nmicro_resize=0", true, [](Forms& f) { EXPECT_EQ(f.main.size(), QSize(200, 114)); }},
        {"eq_preset=99", false,
         [](Forms& f) { EXPECT_EQ(f.main.Equaliser.Preset(), -1) << "no other preset stands in"; }},
        {"option=9", false, [](Forms& f) { EXPECT_TRUE(f.options.rbFa.checked()); }},
        {"fontcolor1_default=0", false, [](Forms& f) { EXPECT_EQ(f.main.ColourPreset1, 1); }},
        {"custom_name=   ", false, [](Forms& f) { EXPECT_EQ(f.main.lbAbout.Caption, ""); }},
        {"fontcolor1_default=0\r\nfontcolor1_back=16777216\r\nfontcolor1_playing=0\r\nfontcolor1_fore=0\r\n"
         "fontcolor1_selected=0\r\nfontcolor1_highlight=0",
         true,
         [](Forms& f) {
             // 16777216 is 0x1000000, one above the largest 24-bit colour, so the set is rejected:
             // lbBack1.Tag reads -1 and preset 1 stays.
             EXPECT_EQ(f.options.lbBack1.Tag, -1);
             EXPECT_EQ(f.main.ColourPreset1, 1);
         }},
        {"text_alignment=2", false, [](Forms& f) { EXPECT_EQ(f.options.btAlignment.Caption, "Right"); }},
    };
    // the tuning steps count as rejected when absent, so every case stores valid ones
    for (const Case& c : cases) {
        // Each case gets its own folder and file.
        Place place;
        const QString stored = QString::fromUtf8(c.stored);
        QString lines;
        // The valid tuning lines are added unless the case stores that key itself. For "vis=-3",
        // "vis=3" is left out so that the bad value is the one read. Only the start of the stored
        // text is compared.
        for (const char* valid : {"position_tune=5", "volume_tune=2", "vis=3", "vis_sub=4"})
            if (!stored.startsWith(QString::fromLatin1(valid).section(u'=', 0, 0) + u'='))
                lines += QString::fromLatin1(valid) + QStringLiteral("\r\n");
        place.write(lines + stored);
        Forms f;
        f.load();
        EXPECT_EQ(f.main.SettingsChanged, c.marked) << c.stored;
        c.check(f);
        // Stops at the first failing case and names its stored text.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "case: " << c.stored;
            return;
        }
    }
    {
        Place place;
        // An existing file without the tuning steps is marked changed, and the design steps of 5
        // and 2 are kept.
        place.write("random=1");  // an existing file without the tuning steps
        Forms f;
        f.load();
        EXPECT_TRUE(f.main.SettingsChanged);
        EXPECT_EQ(f.options.edPos.text(), "5");
        EXPECT_EQ(f.options.edVolume.text(), "2");
    }
    {
        Place place;  // a stored list name never reaches outside the playlists folder
        QDir().mkpath(place.dir.file("playlists"));
        WriteAll(place.dir.file("outside.m3u8"), "#EXTM3U\n");
        // The ".." would lead out of the playlists folder, so no playlist file is set.
        place.write("m3u=../outside.m3u8");
        Forms f;
        f.load();
        EXPECT_TRUE(f.main.PlaylistFile.isEmpty());
    }
}

// The three-state boxes carry their state in Tag; reading it must not click the box on to the next.
TEST(SettingsKeys, ThreeStateBoxesReadBackTheirStoredState)
{
    // Each stored state, 0 to 2, must come back in Tag unchanged. The box shows checked for 1 and
    // 2, and coverFit follows the state.
    for (int state : {0, 1, 2}) {
        Place place;
        place.write(QStringLiteral("form_fit_image=%1\r\nhk_global=%1").arg(state));
        Forms f;
        f.load();
        EXPECT_EQ(f.options.cbFormFitImage.Tag, state);
        EXPECT_EQ(f.options.cbFormFitImage.checked(), state > 0);
        EXPECT_EQ(f.main.Options.coverFit, state);
        EXPECT_EQ(f.options.cbGlobal.Tag, state);
        EXPECT_EQ(f.options.cbGlobal.checked(), state > 0);
    }
}

TEST(SettingsKeys, HotKeySlotsFollowTheirStoredForm)
{
    struct Case {
        const char* key;
        const char* stored;
        const char* edit;     // Edit2 / Edit5_ / Edit2_ text afterwards
        const char* label;    // its label's caption
        const char* item;     // its menu item's shortcut
        const char* written;  // what the next save writes
    } cases[] = {
        {"hk_play", "Ctrl+Alt+K", "Ctrl+Alt+P", "F5", "Ctrl+Alt+K", "Ctrl+Alt+P|F5"},
        {"hk_play", "", "Ctrl+Alt+P", "F5", "", "Ctrl+Alt+P|F5"},
        {"hk_play", "Ctrl + Shift + A|B", "Ctrl + Shift + A", "B", "B", "Ctrl + Shift + A|B"},
        {"hk_play", "Foo|Nope", "", "F5", "", "|F5"},
        {"hk_channel", "Ctrl+Alt+V|V", "Ctrl+Alt+V", "(Alt+) V", "V", "Ctrl+Alt+V|V"},
        {"hk_channel", "Bad", "", "(Alt+) C", "", "|C"},
        {"hk_true_delete", "Ctrl+Del", "Ctrl+Del", "(Shift+) Del", "", "Ctrl+Del"},
    };
    // A stored slot is edit|label. "Ctrl + Shift + A|B" splits into the edit "Ctrl + Shift + A"
    // and the label "B". In "Foo|Nope" both parts are refused, leaving an empty edit, the design
    // label F5, and "|F5" written.
    for (const auto& c : cases) {
        Place place;
        place.write(QStringLiteral("position_tune=5\r\nvolume_tune=2\r\nvis=3\r\nvis_sub=4\r\n%1=%2")
                        .arg(QString::fromLatin1(c.key), QString::fromUtf8(c.stored)));
        Forms f;
        f.load();
        const bool channel = QLatin1String(c.key) == "hk_channel";
        const bool del = QLatin1String(c.key) == "hk_true_delete";
        // The key picks the slot's controls. hk_true_delete has no menu item to check.
        Edit& edit = channel ? f.options.Edit5_ : del ? f.options.Edit2_ : f.options.Edit2;
        Label& label = channel ? f.options.lbHk5_ : del ? f.options.lbHk2_ : f.options.lbHk2;
        MenuItem& item = channel ? f.main.pmVision_ : f.main.pmPlay_;
        EXPECT_EQ(edit.text(), c.edit) << c.key << "=" << c.stored;
        EXPECT_EQ(edit.Hint, edit.text()) << "the committed copy follows";
        EXPECT_EQ(label.Caption, c.label) << c.key << "=" << c.stored;
        if (!del) {
            EXPECT_EQ(item.ShortCut, c.item) << c.key << "=" << c.stored;
        }
        ASSERT_TRUE(f.main.SaveSettings());
        EXPECT_EQ(place.value(c.key), c.written) << c.key << "=" << c.stored;
    }
    // a file that lacks a slot's key (hand-made, or older) keeps that slot's design keys
    Place place;
    // The tuning lines only, with no hot key keys at all.
    place.write("position_tune=5\r\nvolume_tune=2\r\nvis=3\r\nvis_sub=4\r\n");
    Forms f;
    f.load();
    EXPECT_EQ(f.main.pmPlay_.ShortCut, "F5");
    EXPECT_EQ(f.main.pmRandom_.ShortCut, "R");
    EXPECT_EQ(f.options.lbHk2.Caption, "F5");
}

TEST(SettingsKeys, UserPresetChainStopsAtTheFirstGap)
{
    Place place;
    place.write("position_tune=5\r\nvolume_tune=2\r\nvis=3\r\nvis_sub=4\r\n"
                "eq_save1=One:1,2\r\neq_save3=Three:3\r\neq_preset2=0\r\neq_preset3=x");
    Forms f;
    f.load();
    ASSERT_EQ(f.options.PopupMenu2.Count(), 8);
    EXPECT_EQ(f.options.PopupMenu2.Item(4)->Caption, "One");
    EXPECT_FALSE(f.options.EQ_Loudness.visible());
    EXPECT_TRUE(f.options.EQ_Pop.visible()) << "a value that is no number counts as 1";
    // Flat sliders sit at 15.
    EXPECT_EQ(f.options.Slider1.position(), 15) << "no preset, no custom gains: sliders stay flat";
    ASSERT_TRUE(f.main.SaveSettings());
    EXPECT_EQ(place.value("eq_save1"), "One:1,2");
    EXPECT_EQ(place.value("eq_save2"), "<absent>");
    // The unread eq_save3 stays in the file as it was.
    EXPECT_EQ(place.value("eq_save3"), "Three:3") << "left unread and untouched";
    EXPECT_EQ(place.value("eq_preset2"), "0");
    // Ten zero custom gains are written when none were set.
    EXPECT_EQ(place.value("eq_custom"), "0,0,0,0,0,0,0,0,0,0");
}

// A stored choice names a preset by its place: one that is not read back (a blank name an older
// save let through) or past the end chooses no other preset, and no other preset's gains are set.
TEST(SettingsKeys, AStoredPresetThatIsGoneChoosesNoOther)
{
    struct Case {
        const char* presets;
        int stored;
        const char* chosen;  // nullptr: none
        int slider1;
        const char* saved;  // the choice written back: Mine moves up to the first user's place
    } cases[] = {
        {"eq_save1=   :1,1,1,1,1,1,1,1,1,1\r\neq_save2=Mine:6,6,6,6,6,6,6,6,6,6", 5, nullptr, 15, "0"},
        {"eq_save1=   :1,1,1,1,1,1,1,1,1,1\r\neq_save2=Mine:6,6,6,6,6,6,6,6,6,6", 6, "Mine", 21, "5"},
        {"eq_save1=Mine:6,6,6,6,6,6,6,6,6,6", 9, nullptr, 15, "0"},
    };
    for (const Case& c : cases) {
        Place place;
        place.write(QStringLiteral("position_tune=5\r\nvolume_tune=2\r\nvis=3\r\nvis_sub=4\r\neq_preset=%1\r\n%2")
                        .arg(c.stored)
                        .arg(QString::fromUtf8(c.presets)));
        Forms f;
        f.load();
        const MenuItem* chosen = f.options.CheckedPresetItem();
        EXPECT_EQ(chosen ? chosen->Caption : QString(), QString::fromUtf8(c.chosen ? c.chosen : "")) << c.stored;
        // At most the chosen item is checked; every other preset item must be unchecked.
        for (const MenuItem* item : f.options.PresetItems())
            EXPECT_EQ(item->checked(), item == chosen) << item->Name.toStdString();
        EXPECT_EQ(f.options.Slider1.position(), c.slider1) << c.stored;
        ASSERT_TRUE(f.main.SaveSettings());
        EXPECT_EQ(place.value("eq_preset"), c.saved);
    }
}

TEST(SettingsKeys, StoredWindowPositionIsUsedOnlyOnAScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case { int x, y; bool taken; } cases[] = {
        {screen.x() + 20, screen.y() + 30, true},
        {-480, 10, false},                           // at or left of minus its width
        {screen.right() + 5000, screen.y(), false},  // on a monitor that is gone
    };
    for (const auto& c : cases) {
        Place place;
        place.write(QStringLiteral("position_tune=5\r\nvolume_tune=2\r\nvis=3\r\nvis_sub=4\r\npos_x=%1\r\npos_y=%2")
                        .arg(c.x)
                        .arg(c.y));
        Forms f;
        // FormCreate runs first and CentreOnShow is then set by hand, so its clearing by
        // LoadSettings shows that the stored position was taken.
        f.main.FormCreate();
        f.main.CentreOnShow = true;
        f.main.LoadSettings();
        EXPECT_EQ(!f.main.CentreOnShow, c.taken) << c.x << "," << c.y;
        if (c.taken) {
            EXPECT_EQ(f.main.pos(), QPoint(c.x, c.y));
        }
    }
}

TEST(SettingsKeys, StoredOrdersAreUsedOnlyAsPermutations)
{
    struct Case {
        const char* stored;
        std::vector<int> listOrder, playOrder;
        int orderPos, next;
        bool marked;
    } cases[] = {
        {"list_queue=2,0,1\r\nlast_song=1\r\nplay_queue=2,0,1", {2, 0, 1}, {2, 0, 1}, 1, 0, false},
        {"list_queue=3,x,1\r\nlast_song=0\r\nplay_queue=0,0,5", {}, {}, -1, 0, true},
        {"last_song=7\r\nplay_queue=1,0", {}, {1, 0}, -1, 0, false},  // past the order: its last entry
        {"last_song=4", {}, {}, -1, 4, false},                         // plain sequence
    };
    for (const auto& c : cases) {
        Place place;
        QDir().mkpath(place.dir.file("playlists"));
        // An empty playlist, so m3u names an existing file in the playlists folder.
        WriteAll(place.dir.file("playlists/a.m3u8"), "#EXTM3U\n");
        place.write(QStringLiteral("position_tune=5\r\nvolume_tune=2\r\nvis=3\r\nvis_sub=4\r\nm3u=a.m3u8\r\n")
                    + QString::fromLatin1(c.stored));
        Forms f;
        // Only the view pass runs; it reads the list name and the orders.
        f.main.LoadViewSettings();
        EXPECT_EQ(f.main.PlaylistFile, place.dir.file("playlists/a.m3u8"));
        EXPECT_EQ(f.main.ListOrder, c.listOrder) << c.stored;
        EXPECT_EQ(f.main.PlayOrder, c.playOrder) << c.stored;
        EXPECT_EQ(f.main.OrderPos, c.orderPos) << c.stored;
        EXPECT_EQ(f.main.NextIndex, c.next) << c.stored;
        EXPECT_EQ(f.main.SettingsChanged, c.marked) << c.stored;
    }
}

TEST(SettingsKeys, TheWriterKeepsListKeysOfATemporaryListAndDropsAFilelessRow)
{
    Place place;
    place.write("m3u=old.m3u8\r\nlast_song=3\r\nplay_position=77\r\nlist_queue=1,0\r\nplay_queue=0,1");
    Forms f;
    // In temporary mode the file's list keys stay as stored, although PlaylistFile and Position
    // differ.
    f.main.ListMode = library::lmTemporary;
    f.main.PlaylistFile = "/x/new.m3u8";
    f.main.Position = 5;
    ASSERT_TRUE(f.main.SaveSettings());
    for (const char* key : {"m3u", "last_song", "play_position", "list_queue", "play_queue"})
        EXPECT_NE(place.value(key), "<absent>") << key;
    EXPECT_EQ(place.value("m3u"), "old.m3u8");
    EXPECT_EQ(place.value("play_position"), "77");

    f.main.ListMode = library::lmNormal;
    // Row 1 has no file and is dropped. The order 3,1,0,2 without row 1 becomes 3,0,2, and
    // renumbering the rows 0, 2, 3 to 0, 1, 2 writes 2,0,1.
    for (const char* file : {"/l/a.m3u8", "", "/l/c.m3u8", "/l/d.m3u8"})
        f.main.ListView1.Add()->SubItems << file;
    f.main.ListOrderPos = 0;
    f.main.ListOrder = {3, 1, 0, 2};
    ASSERT_TRUE(f.main.SaveSettings());
    EXPECT_EQ(place.value("list_queue"), "2,0,1");
    // No play order is set, so the key is removed.
    EXPECT_EQ(place.value("play_queue"), "<absent>");
    // Only the file name is stored, not its folder.
    EXPECT_EQ(place.value("m3u"), "new.m3u8");
    EXPECT_EQ(place.value("play_position"), "5");
}

TEST(SettingsKeys, ASaveWritesOnlyCommittedValues)
{
    Place place;
    Forms f;
    TForm1& d = f.options;
    // With the dialog open and unconfirmed, the save writes the committed values: the design ones
    // here.
    d.OptionsActive = true;  // the dialog is open with edits not yet confirmed
    d.cbAdd2List.setChecked(false);
    d.cmbClick.setItemIndex(3);
    d.edPos.setText("99");
    d.Edit2.setText("Ctrl+Q");
    d.lbHk2.Caption = "Q";
    d.cbGlobal.Tag = 2;
    ASSERT_TRUE(f.main.SaveSettings());
    EXPECT_EQ(place.value("add_to_list"), "1");
    EXPECT_EQ(place.value("click_function"), "0");
    EXPECT_EQ(place.value("position_tune"), "5");
    EXPECT_EQ(place.value("hk_play"), "Ctrl+Alt+P|F5");
    EXPECT_EQ(place.value("hk_global"), "0");
}

TEST(SettingsKeys, AFailedSaveKeepsTheChangesAndTellsOnce)
{
    TempDir dir;
    ASSERT_TRUE(WriteAll(dir.file("afile"), "x"));
    platform::AppPaths p;
    p.appDir = dir.path() + u'/';
    p.settingsFile = dir.file("afile/tavix.ini");  // the parent is a regular file
    platform::SetCurrentAppPaths(p);
    QStringList shown;
    // Collects each message text and answers IDOK. The previous handler is put back after the
    // forms are gone.
    auto old = platform::SetMessageHandler([&](const QString& text, const QString&, int) {
        shown << text;
        return platform::IDOK;
    });
    {
        Forms f;
        f.main.SettingsChanged = true;
        EXPECT_FALSE(f.main.SaveSettings());
        EXPECT_TRUE(f.main.SettingsChanged) << "the changes must survive a failed write";
        // Neither the exception handler nor the close may clear the mark or show a second message;
        // the count below checks the second.
        f.main.ApplicationEvents1Exception("boom");
        EXPECT_TRUE(f.main.SettingsChanged);
        EXPECT_TRUE(f.main.FormCloseQuery()) << "the close completes";
    }
    platform::SetMessageHandler(old);
    platform::SetCurrentAppPaths(platform::AppPaths{});
    ASSERT_EQ(shown.size(), 1) << "told once, not at every attempt";
    // The single message names the path that could not be created.
    EXPECT_TRUE(shown[0].startsWith("Cannot create file \"" + dir.file("afile/tavix.ini"))) << shown[0].toStdString();
}

TEST(SettingsKeys, TheCommittedOptionsStartAsANewSettingsFile)
{
    const settings::Options o;
    const std::pair<const char*, bool> rows[] = {
        {"add_to_list", o.addToList},
        {"del_to_recycle", o.deleteToTrash},
        {"play_follow_cursor", o.playFollowsCursor},
        {"read_only", o.readOnlyLists},
        {"save_position", o.savePosition},
        {"auto_play", o.autoPlay},
        {"micro_resize", o.microResize},
        {"show_button", o.bottomButtons},
        {"on_systray", o.trayIcon},
        {"local_volume", o.ownVolume},
        {"click_enabled", o.clickOn},
        {"gesture", o.gestures},
        {"lrc_dir_enabled", o.lyricsFolder},
    };
    for (const auto& [key, value] : rows)
        EXPECT_EQ(std::get<bool>(SettingsRow(key).def), value) << key;
    EXPECT_EQ(std::get<int>(SettingsRow("buffer").def), o.bufferMs);
    // the dialog's boxes start as the options do
    TForm1 d;
    // Each box is paired with a pointer to its bool option and compared with that option's
    // starting value.
    for (const auto& [box, option] : d.OptionBoxes())
        EXPECT_EQ(box->checked(), o.*option) << box->Name.toStdString();
    for (const auto& [list, option] : d.OptionLists())
        EXPECT_EQ(list->itemIndex(), o.*option) << list->Name.toStdString();
    for (const auto& [edit, number] :
         {std::pair{&d.edBuffer, o.bufferMs}, {&d.edPos, o.seekStep}, {&d.edVolume, o.volumeStep}})
        EXPECT_EQ(edit->text(), QString::number(number)) << edit->Name.toStdString();
}
