// The settings passes of the main window: the view keys while it is created, every other key when it
// is first shown, and the writer of every key. A stored value that a reader rejects keeps the design
// value and marks the settings changed, so the file is rewritten at exit.
#include "shell/form/main_form.h"

#include "engine/form/vst_form.h"
#include "library/play_order.h"
#include "platform/app_paths.h"
#include "platform/message.h"
#include "settings/form/options_form.h"
#include "settings/ini_file.h"
#include "settings/settings_rules.h"
#include "settings/shortcut.h"
#include "library/track_rows.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <memory>

using settings::TIniFile;

namespace {

const QString& S() { return settings::kMainSection; }

QString settingsFile() { return platform::CurrentAppPaths().settingsFile; }

// The store on an existing settings file, or none: both readers skip a missing or unreadable file.
std::unique_ptr<TIniFile> openForReading()
{
    const QString file = settingsFile();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return nullptr;
    try {
        return std::make_unique<TIniFile>(file);
    } catch (const settings::EIniFileException&) {
        return nullptr;
    }
}

// Reads an integer into target when it lies in lo..hi. A value out of range, or one stored but not
// a number, leaves the target as it is and marks the settings changed. Returns whether it was taken.
bool readRange(const TIniFile& f, const char* key, int def, int lo, int hi, int& target, bool& changed)
{
    const QString name = QString::fromLatin1(key);
    int v = def;
    if (f.ValueExists(S(), name) && !settings::ParseIniInteger(f.ReadString(S(), name, QString()), &v)) {
        changed = true;
        return false;
    }
    if (v < lo || v > hi) {
        changed = true;
        return false;
    }
    target = v;
    return true;
}

void setChecks(std::initializer_list<MenuItem*> items, bool checked)
{
    for (MenuItem* m : items)
        m->setChecked(checked);
}

// A Bool of the general and mouse groups: the check state, and its committed copy in ShowHint.
void readCommitted(const TIniFile& f, const char* key, bool def, CheckBox& box)
{
    box.setChecked(f.ReadBool(S(), QString::fromLatin1(key), def));
    box.ShowHint = box.checked();
}

bool validShortCut(const QString& text) { return settings::TextToShortCut(settings::RemoveBlanks(text)) != 0; }

QString normalShortCut(const QString& text)
{
    return settings::ShortCutToText(settings::TextToShortCut(settings::RemoveBlanks(text)));
}

// The play order's view of the window's modes, for the writer's one call of ChooseNextIndex.
class SaveHost : public library::ListHost {
public:
    explicit SaveHost(TMainForm& f) : f_(f) {}
    bool RandomOn() override { return f_.pmRandom.checked(); }
    bool FollowCursor() override { return f_.Form1 && f_.Form1->cbPlayFollowCursor.ShowHint; }
    bool GoingBack() override { return f_.pmPrev.Tag == 1; }
    void ClearPrevTag() override { f_.pmPrev.Tag = 0; }
    void SetSettingsChanged() override { f_.SettingsChanged = true; }

private:
    TMainForm& f_;
};

struct HotKeySlot {
    const char* key;
    Edit TForm1::*edit;
    Label TForm1::*label;  // none for the physical delete
    MenuItem TMainForm::*item;
};

const HotKeySlot kHotKeys[] = {
    {"hk_nextlist", &TForm1::Edit1, &TForm1::lbHk1, &TMainForm::pmNextLs_},
    {"hk_play", &TForm1::Edit2, &TForm1::lbHk2, &TMainForm::pmPlay_},
    {"hk_stop", &TForm1::Edit3, &TForm1::lbHk3, &TMainForm::pmStop_},
    {"hk_rewind", &TForm1::Edit4, &TForm1::lbHk4, &TMainForm::pmRewind_},
    {"hk_forward", &TForm1::Edit5, &TForm1::lbHk5, &TMainForm::pmForward_},
    {"hk_prev", &TForm1::Edit6, &TForm1::lbHk6, &TMainForm::pmPrev_},
    {"hk_next", &TForm1::Edit7, &TForm1::lbHk7, &TMainForm::pmNext_},
    {"hk_volume+", &TForm1::Edit8, &TForm1::lbHk8, &TMainForm::pmVolumeUp_},
    {"hk_volume-", &TForm1::Edit9, &TForm1::lbHk9, &TMainForm::pmVolumeDn_},
    {"hk_mute", &TForm1::Edit10, &TForm1::lbHk10, &TMainForm::pmMute_},
    {"hk_minimode", &TForm1::Edit11, &TForm1::lbHk11, &TMainForm::pmMini_},
    {"hk_minimize", &TForm1::Edit12, &TForm1::lbHk12, &TMainForm::pmMinimize_},
    {"hk_exit", &TForm1::Edit1_, &TForm1::lbHk1_, &TMainForm::pmPower_},
    {"hk_true_delete", &TForm1::Edit2_, nullptr, nullptr},
    {"hk_random", &TForm1::Edit3_, &TForm1::lbHk3_, &TMainForm::pmRandom_},
    {"hk_track_play", &TForm1::Edit4_, &TForm1::lbHk4_, &TMainForm::pmTrackPlay_},
    {"hk_channel", &TForm1::Edit5_, &TForm1::lbHk5_, &TMainForm::pmVision_},
    {"hk_transparent", &TForm1::Edit6_, &TForm1::lbHk6_, &TMainForm::pmTsForm_},
};
const QString kChannelPrefix = QStringLiteral("(Alt+) ");

bool rectMeetsAScreen(const QRect& r)
{
    for (const QScreen* s : QGuiApplication::screens())
        if (s->geometry().intersects(r))
            return true;
    return false;
}

}  // namespace

TMainForm::SettingsDesignValues::SettingsDesignValues(TMainForm& f)
{
    f.pmSort.setChecked(true);
    f.pmSort__.setChecked(true);
    f.pmTaskbar___.setChecked(true);
}

void TMainForm::LoadViewSettings()
{
    Step("LoadViewSettings");
    // The two visualisation side files belong to plug-ins that do not exist on this platform.
    const std::unique_ptr<TIniFile> ini = openForReading();
    if (!ini)
        return;
    const TIniFile& f = *ini;
    bool changed = false;

    lbAbout.Caption = f.ReadString(S(), "custom_name", lbAbout.Caption);
    OpenDialog1.InitialDir = f.ReadString(S(), "open_dir", QString());
    const QString m3u = f.ReadString(S(), "m3u", QString());
    // only a file name: a stored path must not reach outside the playlists folder
    if (!m3u.isEmpty() && !m3u.contains(u'/') && m3u != QLatin1String("..")
        && QFileInfo(AppDir + QStringLiteral("playlists/") + m3u).isFile())
        PlaylistFile = AppDir + QStringLiteral("playlists/") + m3u;
    pmRandom.setChecked(f.ReadBool(S(), "random", false));

    if (!PlaylistFile.isEmpty()) {
        // A stored order is used only when it is a permutation: anything else would point past the rows.
        const QString listQueue = f.ReadString(S(), "list_queue", QString());
        if (!listQueue.isEmpty()) {
            std::vector<int> order = settings::ParseStoredOrder(listQueue);
            if (settings::IsPermutation(order))
                ListOrder = std::move(order);
            else
                changed = true;
        }
        const int lastSong = f.ReadInteger(S(), "last_song", -1);
        const QString playQueue = f.ReadString(S(), "play_queue", QString());
        if (pmRandom.checked() || !playQueue.isEmpty()) {
            if (lastSong >= 0) {
                OrderPos = lastSong;
                std::vector<int> order = settings::ParseStoredOrder(playQueue);
                if (settings::IsPermutation(order)) {
                    PlayOrder = std::move(order);
                } else {
                    PlayOrder.clear();
                    changed = true;
                }
            }
            int e = 0;
            if (OrderPos >= 0 && OrderPos < int(PlayOrder.size())) {
                e = PlayOrder[size_t(OrderPos)];
            } else {
                OrderPos = -1;
                e = PlayOrder.empty() ? 0 : PlayOrder.back();
            }
            if (e >= 0)
                NextIndex = e;
            else
                OrderPos = -1;
        } else if (lastSong >= 0) {
            NextIndex = lastSong;
        }
    }

    if (f.ReadInteger(S(), "manage_list", 0) == 1)
        pmList.Tag = 1;
    setChecks({&pmSort, &pmSort__}, f.ReadBool(S(), "sort", true));
    pmTrackPlay.setChecked(f.ReadBool(S(), "track_play", false));
    pmRepeat.setChecked(f.ReadBool(S(), "repeat", false));
    setChecks({&pmSwitch, &pmSwitch__}, f.ReadBool(S(), "pl_loop", false));
    setChecks({&pmGroup, &pmGroup__}, f.ReadBool(S(), "group", false));
    pmSortRating.setChecked(f.ReadBool(S(), "sort_rating", false));
    pmLrc.setChecked(f.ReadBool(S(), "show_lrc", true));

    const QString wallpaper = f.ReadString(S(), "wallpaper", QString());
    if (!wallpaper.isEmpty() && QFileInfo(wallpaper).isFile()
        && QFileInfo(wallpaper).absolutePath() + u'/' == AppDir + QStringLiteral("plugins/wallpaper/")) {
        WallpaperFile = wallpaper;
        BackgroundFile = wallpaper;
    }
    readRange(f, "transp", ViewMode, 1, 4, ViewMode, changed);
    readRange(f, "x2", 1, 1, 6, ZoomStep, changed);
    pmMini_.setChecked(f.ReadBool(S(), "mini_mode", false));
    readRange(f, "minimalist", 0, 0, 1, pmMinimalist.Tag, changed);
    readRange(f, "desktop_lrc", 0, 0, 1, pmDesktopLrc.Tag, changed);
    pmMaximize.setChecked(f.ReadBool(S(), "maximized", false));
    if (pmMaximize.checked())
        pmMaximize.Tag = 1;
    pmFullScr.setChecked(f.ReadBool(S(), "full_screen", false));
    if (pmFullScr.checked())
        pmFullScr.Tag = 1;
    pmVision_.setChecked(f.ReadBool(S(), "vision", false));
    readRange(f, "vis", -1, 0, INT_MAX, VisMode, changed);
    readRange(f, "vis_sub", 0, 1, INT_MAX, VisSubStyle, changed);
    pmRadio.setChecked(f.ReadBool(S(), "radio_mode", false));
    pmWin8.setChecked(f.ReadBool(S(), "win8_mode", false));
    setChecks({&pmTsForm, &pmTsForm___}, f.ReadBool(S(), "transparent", false));
    setChecks({&pmOnTop, &pmOnTop___}, f.ReadBool(S(), "on_top", false));
    setChecks({&pmToDesktop, &pmToDesktop___}, !pmOnTop.checked() && f.ReadBool(S(), "pin2desktop", false));
    pmMinimize.Tag = f.ReadInteger(S(), "minimized", 0);
    setChecks({&pmTaskbar, &pmTaskbar___}, f.ReadBool(S(), "on_taskbar", true));
    // (the taskbar button itself follows pmTaskbar and pmMinimize.Tag in FormShow)
    if (changed)
        SettingsChanged = true;
}

void TMainForm::LoadSettings()
{
    Step("LoadSettings");
    ColourPreset1 = 1;
    ColourPreset2 = 1;
    if (!Form1)
        return;
    TForm1& d = *Form1;
    for (TrackBar* s : {&d.SliderTrans1, &d.SliderTrans2, &d.SliderImgTrans, &d.SliderImgBlur})
        d.SliderTrans1Change(s);
    const std::unique_ptr<TIniFile> ini = openForReading();
    if (!ini)
        return;
    const TIniFile& f = *ini;
    bool changed = false;

    // --- layout ---
    const bool showCover = f.ReadBool(S(), "show_cover", false);
    setChecks({&pmShowCover, &pmShowCover__}, showCover);
    d.cbShowCover.setChecked(showCover);
    readRange(f, "lrc_panel", 0, 0, 1, d.cbLrcPanel.Tag, changed);
    if (readRange(f, "list_panel", 1, 0, 1, d.cbList.Tag, changed))
        d.cbList.setChecked(d.cbList.Tag == 1);
    d.cbRatio.setChecked(f.ReadBool(S(), "ratio_adjust", true));
    d.cbLeftRight.setChecked(f.ReadBool(S(), "left_right_adjust", false));
    readRange(f, "doubanfm_mode", 0, 0, 1, d.cbDoubanFm.Tag, changed);
    readRange(f, "airplay_mode", 0, 0, 1, d.cbAirplay.Tag, changed);
    readRange(f, "win10_mode", 0, 0, 1, d.cbWin10.Tag, changed);
    {
        settings::LayoutStyles st;
        st.showCoverTag = d.cbShowCover.Tag;
        st.showCoverChecked = d.cbShowCover.checked();
        st.lrcPanelTag = d.cbLrcPanel.Tag;
        st.listTag = d.cbList.Tag;
        st.doubanFmTag = d.cbDoubanFm.Tag;
        st.airplayTag = d.cbAirplay.Tag;
        st.win10Tag = d.cbWin10.Tag;
        st.occupied = pmMini_.checked() || pmVision_.checked() || pmPlaying.Tag == 1;
        st.sidebar = pmWin8.checked();
        st.playingTag = pmPlaying.Tag;
        st.allInOneTag = pmAllInOne.Tag;
        st.doubanFmChecked = d.cbDoubanFm.checked();
        st.airplayChecked = d.cbAirplay.checked();
        st.win10Checked = d.cbWin10.checked();
        if (settings::ApplyLayoutStyleRules(st))
            changed = true;
        d.cbShowCover.Tag = st.showCoverTag;
        d.cbList.Tag = st.listTag;
        d.cbDoubanFm.Tag = st.doubanFmTag;
        d.cbAirplay.Tag = st.airplayTag;
        d.cbWin10.Tag = st.win10Tag;
        pmAllInOne.Tag = st.allInOneTag;
        pmPlaying.Tag = st.playingTag;
        d.cbDoubanFm.setChecked(st.doubanFmChecked);
        d.cbAirplay.setChecked(st.airplayChecked);
        d.cbWin10.setChecked(st.win10Checked);
        pmAllInOne.setChecked(st.doubanFmChecked || st.airplayChecked || st.win10Checked);
        d.cbLrcPanel.setChecked(st.lrcPanelChecked);
        pmLrcPanel.setChecked(st.lrcPanelChecked);
        if (st.listUnchecked)
            d.cbList.setChecked(false);
    }

    // --- window sizes and positions ---
    const int w = f.ReadInteger(S(), "pos_w", 480);
    const int h = f.ReadInteger(S(), "pos_h", 270);
    d.cbMicroResize.setChecked(f.ReadBool(S(), "micro_resize", true));
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
        const QSize work = screen ? screen->availableGeometry().size() : QSize();
        const bool wide = pmWin8.checked() || pmAllInOne.Tag == 1;
        const settings::StoredSize sz =
            settings::FitStoredSize(w, h, d.cbMicroResize.checked(), settings::ZoomFactor(ZoomStep) * dpi / 96.0, wide, work);
        if (sz.marked)
            changed = true;
        if (sz.apply)
            resize(sz.w, sz.h);
    }
    {
        const int splitLeft = f.ReadInteger(S(), "pos_w1", 0);
        lbResiz2_.setBounds(splitLeft, lbResiz2_.Top(), lbResiz2_.Width(), lbResiz2_.Height());
        const int splitTop = f.ReadInteger(S(), "pos_h1", 0);
        lbResiz6.setBounds(lbResiz6.Left(), splitTop, lbResiz6.Width(), lbResiz6.Height());
    }
    {
        const int x = f.ReadInteger(S(), "pos_x", -width());
        const int y = f.ReadInteger(S(), "pos_y", -height());
        // a position on no screen (a monitor since removed) centres the window instead
        if (x > -width() && y > -height() && rectMeetsAScreen(QRect(x, y, width(), height()))) {
            move(x, y);
            CentreOnShow = false;
        }
    }
    MiniLeft = f.ReadInteger(S(), "pos_mini_x", 0);
    MiniTop = f.ReadInteger(S(), "pos_mini_y", 0);
    for (QWidget* win : {static_cast<QWidget*>(vstForm), static_cast<QWidget*>(Form1)}) {
        if (!win)
            continue;
        const bool vst = win == static_cast<QWidget*>(vstForm);
        const int x = f.ReadInteger(S(), vst ? "pos_vstform_x" : "pos_form1_x", -win->width());
        const int y = f.ReadInteger(S(), vst ? "pos_vstform_y" : "pos_form1_y", -win->height());
        if (x > -win->width() && y > -win->height())
            win->move(x, y);
    }

    // --- appearance ---
    d.cmbFont.Text = f.ReadString(S(), "font", QString());
    ColourPreset1 = f.ReadInteger(S(), "fontcolor1_default", 1);
    ColourPreset2 = f.ReadInteger(S(), "fontcolor2_default", 1);
    auto readColours = [&](std::initializer_list<std::pair<const char*, Label*>> keys, int& preset) {
        bool anyNone = false;
        for (const auto& [key, label] : keys) {
            label->Tag = f.ReadInteger(S(), QString::fromLatin1(key), -1);
            anyNone = anyNone || label->Tag == -1;
        }
        if (preset == 0 && anyNone)
            preset = 1;
    };
    readColours({{"fontcolor1_back", &d.lbBack1}, {"fontcolor1_playing", &d.lbPlaying1}, {"fontcolor1_fore", &d.lbFore1},
                 {"fontcolor1_selected", &d.lbSelected1}, {"fontcolor1_highlight", &d.lbHighlight1}},
                ColourPreset1);
    readColours({{"fontcolor2_back", &d.lbBack2}, {"fontcolor2_playing", &d.lbPlaying2}, {"fontcolor2_fore", &d.lbFore2},
                 {"fontcolor2_shadow", &d.lbShadow}, {"fontcolor2_selected", &d.lbSelected2},
                 {"fontcolor2_highlight", &d.lbHighlight2}},
                ColourPreset2);
    d.cbRoundRect.setChecked(f.ReadBool(S(), "round_rect", false));
    d.cbHighlightEnabled.setChecked(f.ReadBool(S(), "font_highlight_enabled", false));
    readRange(f, "text_alignment", 0, 0, 2, d.btAlignment.Tag, changed);
    d.cbIncList.setChecked(f.ReadBool(S(), "ta_include_list", true));
    {
        int v = 0;
        if (readRange(f, "transparency1_tune", 75, 0, 100, v, changed))
            d.SliderTrans1.setPosition(v);
        if (readRange(f, "transparency2_tune", 0, 0, 100, v, changed))
            d.SliderTrans2.setPosition(v);
        if (readRange(f, "image_transparency", 100, 0, 100, v, changed))
            d.SliderImgTrans.setPosition(v);
        if (readRange(f, "image_blur", 100, 0, 100, v, changed))
            d.SliderImgBlur.setPosition(v);
    }

    // --- adding files ---
    d.cbSubdir.setChecked(f.ReadBool(S(), "include_subdir", true));
    d.cbByDir.setChecked(f.ReadBool(S(), "dir_list", false));
    d.cbRename.setChecked(f.ReadBool(S(), "mod_filename", false));
    setChecks({&pmListGroup, &pmListGroup__}, f.ReadBool(S(), "list_group", d.cbByDir.checked()));
    const bool mediaLib = d.cbByDir.checked() && f.ReadBool(S(), "media_lib", false);
    setChecks({&pmMLib, &pmMLib__}, mediaLib);
    pmRefresh.setVisible(!mediaLib);
    d.btnPortable.setChecked(f.ReadBool(S(), "portable", false));

    // --- equaliser ---
    if (f.ReadBool(S(), "eq_on", false))
        d.cbEQ.Tag = 1;  // switched on from the fix-ups after the engine is ready
    MenuItem* builtIn[] = {&d.EQ_Classic, &d.EQ_Loudness, &d.EQ_Pop, &d.EQ_Rock};
    for (int n = 1; n <= 4; ++n) {
        const QString v = f.ReadString(S(), QStringLiteral("eq_preset%1").arg(n), QString());
        if (v.isEmpty())
            continue;
        MenuItem* item = builtIn[n - 1];
        const settings::PresetValue p = settings::SplitPreset(v);
        if (!p.hasColon) {
            int shown = 1;
            settings::ParseIniInteger(v, &shown);
            item->setVisible(shown == 1);
        } else {
            item->setCaption(p.caption);
            item->Hint = p.gains;
            item->Tag = 1;
        }
    }
    for (int k = 1; f.ValueExists(S(), QStringLiteral("eq_save%1").arg(k)); ++k) {
        const QString v = f.ReadString(S(), QStringLiteral("eq_save%1").arg(k), QString());
        if (v.isEmpty())
            break;
        const settings::PresetValue p = settings::SplitPreset(v);
        if (!p.hasColon)
            continue;
        auto item = std::make_unique<MenuItem>(QStringLiteral("EQ_User%1").arg(k));
        item->Caption = p.caption;
        item->Hint = p.gains;
        item->OnClick = [&d](MenuItem* sender) { d.EQ_ClassicClick(sender); };
        d.PopupMenu2.Insert(d.PopupMenu2.IndexOf(&d.pmSplit), std::move(item));
    }
    {
        const int presets = d.PopupMenu2.Count() - 3;
        const int preset = std::clamp(f.ReadInteger(S(), "eq_preset", 0), 0, presets);
        if (preset >= 1) {
            d.PopupMenu2.Item(preset - 1)->click();
        } else {
            const std::vector<int> gains = settings::ParseGains(f.ReadString(S(), "eq_custom", QString()));
            for (size_t b = 0; b < gains.size() && b < 10; ++b) {
                TrackBar* s = d.EqSlider(int(b) + 1);
                s->setPosition(gains[b] + 15);
                s->Hint = QString::number(s->position() - 15);
            }
        }
    }

    // --- hot-key page switches ---
    d.cbNextPage.setChecked(f.ReadBool(S(), "hk_nextpage", false));
    d.cbGlobal.Tag = f.ReadInteger(S(), "hk_global", 0);
    d.cbGlobal.setChecked(d.cbGlobal.Tag > 0);
    d.lbLocal.Tag = d.cbGlobal.Tag;

    // --- output and effects ---
    {
        int output = f.ReadInteger(S(), "output", 0);
        if ((output == 1 && !AsioLibLoaded) || (output == 2 && !WasapiLibLoaded)) {
            output = 0;
            changed = true;
        }
        const int device = f.ReadInteger(S(), "device", 0);
        for (size_t i = 0; i < OutputTypes.size() && i < OutputDevices.size(); ++i)
            if (OutputTypes[i] == output && OutputDevices[i] == device) {
                d.cmbDevice.setItemIndex(int(i));
                break;
            }
        int buffer = 0;
        if (readRange(f, "buffer", 600, 50, 5000, buffer, changed)) {
            d.edBuffer.setText(QString::number(buffer));
            d.edBuffer.Tag = buffer;
        }
        d.cbExclusive.setChecked(WasapiLibLoaded && f.ReadBool(S(), "exclusive", false));
        d.cbDSDNative.setChecked(AsioLibLoaded && f.ReadBool(S(), "dsd_native", false));
        d.cbVST.setChecked(f.ReadBool(S(), "vst_enabled", false));
        d.VSTList.Hint = f.ReadString(S(), "vst_current_plugin", QString());
        if (f.ReadBool(S(), "vst_start", false))
            d.VSTList.Tag = 1;
        d.cbWadsp.setChecked(f.ReadBool(S(), "wadsp_enabled", false));
        d.DSPList.Hint = f.ReadString(S(), "wadsp_current_plugin", QString());
        d.DSPModules.Tag = f.ReadInteger(S(), "wadsp_current_module", 0);
        if (f.ReadBool(S(), "wadsp_start", false))
            d.DSPList.Tag = 1;
    }

    // --- tuning and general ---
    {
        int v = 0;
        if (readRange(f, "position_tune", 0, 1, 600, v, changed)) {
            d.edPos.setText(QString::number(v));
            d.edPos.Tag = v;
        }
        if (readRange(f, "volume_tune", 0, 1, 50, v, changed)) {
            d.edVolume.setText(QString::number(v));
            d.edVolume.Tag = v;
        }
        d.cbMicroResize.ShowHint = d.cbMicroResize.checked();
        if (readRange(f, "form_fit_image", 0, 0, 2, d.cbFormFitImage.Tag, changed)) {
            d.cbFormFitImage.setChecked(d.cbFormFitImage.Tag > 0);
            d.cbMicroResize.Tag = d.cbFormFitImage.Tag;
        }
    }
    readCommitted(f, "add_to_list", true, d.cbAdd2List);
    readCommitted(f, "del_to_recycle", false, d.cbDel2Recycle);
    readCommitted(f, "taskbar_progress", false, d.cbTaskbarProgress);
    readCommitted(f, "play_follow_cursor", true, d.cbPlayFollowCursor);
    readCommitted(f, "read_only", false, d.cbReadOnly);
    readCommitted(f, "save_position", true, d.cbSavePos);
    if (d.cbSavePos.checked()) {
        int start = 0;
        if (readRange(f, "play_position", 0, 0, INT_MAX, start, changed))
            CueTrackStart = start;
    }
    readCommitted(f, "auto_play", true, d.cbAutoplay);
    readCommitted(f, "show_button", true, d.cbButton);
    for (Label* b : {&l_prev, &l_play, &l_stop, &l_next})
        b->setVisible(d.cbButton.checked());
    readCommitted(f, "wheel_transparent", false, d.cbWheelTran);
    readCommitted(f, "on_systray", true, d.cbSystray);
    readCommitted(f, "side_hide", false, d.cbSideHide);
    readCommitted(f, "download_lrc", false, d.cbDownLrc);
    readCommitted(f, "download_cover", false, d.cbDownCover);
    readCommitted(f, "local_volume", true, d.cbLocalVol);
    if (d.cbLocalVol.checked()) {
        const double v = f.ReadFloat(S(), "local_volume_value", 1.0);
        if (v >= 0.0 && v <= 1.0)
            LocalVolume = float(v);
        else
            changed = true;
        readRange(f, "local_volume_mute", 0, 0, 1, d.cbLocalVol.Tag, changed);
    }

    // --- mouse ---
    readCommitted(f, "click_enabled", true, d.cbClick);
    readCommitted(f, "dbl_click_enabled", false, d.cbDblClick);
    readCommitted(f, "tray_clk_enabled", true, d.cbTrayClk);
    readCommitted(f, "tray_dbl_clk_enabled", false, d.cbTrayDblClk);
    auto readAction = [&](const char* key, int def, int hi, ComboBox& box) {
        int v = 0;
        if (readRange(f, key, def, -1, hi, v, changed)) {
            box.setItemIndex(v);
            box.Tag = v;
        }
    };
    readAction("click_function", 0, 9, d.cmbClick);
    readAction("dbl_click_function", -1, 9, d.cmbDblClick);
    readAction("tray_clk_function", 4, 5, d.cmbTrayClk);
    readAction("tray_dbl_clk_function", -1, 5, d.cmbTrayDblClk);
    d.cbGesture.setChecked(f.ReadBool(S(), "gesture", false));
    if (d.cbGesture.checked())
        d.cbGesture.Tag = 1;
    readCommitted(f, "gesture_include_list", false, d.cbGtIncList);
    readCommitted(f, "gesture_right_enabled", true, d.cbRight);
    readCommitted(f, "gesture_left_enabled", true, d.cbLeft);
    readCommitted(f, "gesture_up_enabled", false, d.cbUp);
    readCommitted(f, "gesture_down_enabled", false, d.cbDown);
    readAction("gesture_right_function", 0, 7, d.cmbRight);
    readAction("gesture_left_function", 1, 7, d.cmbLeft);
    readAction("gesture_up_function", -1, 8, d.cmbUp);
    readAction("gesture_down_function", -1, 8, d.cmbDown);

    // --- lyrics folder and auto execute ---
    readCommitted(f, "lrc_dir_enabled", true, d.cbLrcDir);
    LrcDir = f.ReadString(S(), "lrc_dir", QString());
    d.edLrcDir.setText(LrcDir.isEmpty() ? AppDir + QStringLiteral("plugins/lyrics/") : LrcDir);
    d.edLrcDir.Hint = d.edLrcDir.text();
    d.cbMinutes.setChecked(f.ReadBool(S(), "autoshut_by_minutes", false));
    d.EditMinutes.Hint = f.ReadString(S(), "autoshut_minutes", QStringLiteral("60"));
    d.edDay.Hint = f.ReadString(S(), "autoplay_day", QStringLiteral("1"));
    d.edHour.Hint = f.ReadString(S(), "autoplay_hour", QStringLiteral("8"));
    d.edMin.Hint = f.ReadString(S(), "autoplay_minute", QStringLiteral("0"));

    // --- hot keys: global text, "|", local shortcut ---
    for (size_t i = 0; i < std::size(kHotKeys); ++i) {
        const HotKeySlot& slot = kHotKeys[i];
        // a file without the key (hand-made, or older) keeps the design shortcuts instead of losing them
        if (!f.ValueExists(S(), QString::fromLatin1(slot.key)))
            continue;
        const QString v = f.ReadString(S(), QString::fromLatin1(slot.key), QString());
        const settings::HotKeyValue hk = settings::SplitHotKey(v);
        Edit& edit = d.*slot.edit;
        const bool firstPage = i < 12;
        if (!firstPage || hk.hasBar) {
            const QString global = validShortCut(hk.global) ? hk.global : QString();
            edit.setText(global);
            edit.Hint = global;
        }
        if (hk.hasBar && slot.label) {
            const QString local = settings::RemoveBlanks(hk.local);
            if (validShortCut(local)) {
                Label& label = d.*slot.label;
                label.setCaption(slot.item == &TMainForm::pmVision_ ? kChannelPrefix + local : local);
                label.Hint = label.Caption;
            }
        }
        if (!slot.item)
            continue;
        const QString t = hk.hasBar ? settings::RemoveBlanks(hk.local) : v;
        (this->*slot.item).ShortCut = normalShortCut(t);
        if (slot.item == &TMainForm::pmVision_)
            pmChange_.ShortCut = normalShortCut(QStringLiteral("Alt+") + t);
    }

    // --- the page the options open on ---
    {
        const int option = std::clamp(f.ReadInteger(S(), "option", 1), 1, 4);
        RadioButton* pages[] = {&d.rbHk, &d.rbDev, &d.rbGen, &d.rbFa};
        pages[option - 1]->setChecked(true);
    }
    if (changed)
        SettingsChanged = true;
}

bool TMainForm::SaveSettings()
{
    Step("SaveSettings");
    SettingsChanged = false;
    if (settingsFile().isEmpty())
        return true;  // no settings store configured (a headless test run): nothing to keep
    try {
        TIniFile f(settingsFile());
        const bool keepList = ListMode != library::lmTemporary;  // a temporary list leaves the last normal list's keys
        auto text = [&](const char* key, const QString& v) { f.WriteString(S(), QString::fromLatin1(key), v); };
        auto num = [&](const char* key, int v) { f.WriteInteger(S(), QString::fromLatin1(key), v); };
        auto flag = [&](const char* key, bool v) { f.WriteBool(S(), QString::fromLatin1(key), v); };

        // lists and identity
        text("custom_name", lbAbout.Caption);
        text("open_dir", OpenDialog1.InitialDir);
        if (keepList) {
            if (StreamOpen && PlayingListIndex != -1 && ListView1.Item(PlayingListIndex))
                text("m3u", ListView1.Item(PlayingListIndex)->Caption + QStringLiteral(".m3u8"));
            else
                text("m3u", QFileInfo(PlaylistFile).fileName());
            int lastSong = NextIndex;
            if (StreamOpen) {
                lastSong = OrderPos >= 0 ? OrderPos : PlayingRow >= 0 ? PlayingRow : CurrentIndex >= 0 ? CurrentIndex : NextIndex;
            } else if (OrderPos >= 0) {
                if (OrderPos < int(PlayOrder.size()) && PlayOrder[size_t(OrderPos)] != NextIndex) {
                    SaveHost host(*this);
                    library::ChooseNextIndex(*this, host);
                }
                lastSong = OrderPos;
            }
            num("last_song", lastSong);
        }
        num("manage_list", pmList.Tag);

        // play modes
        flag("sort", pmSort.checked());
        flag("random", pmRandom.checked());
        flag("track_play", pmTrackPlay.checked());
        flag("repeat", pmRepeat.checked());
        flag("pl_loop", pmSwitch.checked());
        flag("group", pmGroup.checked());
        flag("list_group", pmListGroup.checked());
        flag("sort_rating", pmSortRating.checked());
        flag("media_lib", pmMLib.checked());
        flag("show_lrc", pmLrc.checked());

        // view and layout
        TForm1* d = Form1;
        text("wallpaper", WallpaperFile);
        num("transp", ViewMode);
        num("x2", ZoomStep);
        flag("mini_mode", pmMini_.checked());
        num("minimalist", pmMinimalist.Tag);
        num("desktop_lrc", pmDesktopLrc.Tag);
        flag("show_cover", pmShowCover.checked());
        if (d) {
            num("lrc_panel", d->cbLrcPanel.Tag);
            num("list_panel", d->cbList.Tag);
            num("doubanfm_mode", d->cbDoubanFm.Tag);
            num("airplay_mode", d->cbAirplay.Tag);
            num("win10_mode", d->cbWin10.Tag);
            flag("ratio_adjust", d->cbRatio.checked());
            flag("left_right_adjust", d->cbLeftRight.checked());
        }
        flag("maximized", pmMaximize.checked());
        flag("full_screen", pmFullScr.checked());
        flag("vision", pmVision_.checked());
        num("vis", VisMode);
        num("vis_sub", VisSubStyle);
        flag("radio_mode", pmRadio.checked());
        flag("win8_mode", pmWin8.checked());
        num("minimized", isVisible() && !isMinimized() ? 0 : isMinimized() ? 1 : 2);
        flag("transparent", pmTsForm.checked());
        flag("pin2desktop", pmToDesktop.checked());
        flag("on_top", pmOnTop.checked());
        flag("on_taskbar", pmTaskbar.checked());

        // window positions
        num("pos_x", NormalLeft);
        num("pos_y", NormalTop);
        num("pos_w", NormalClientWidth);
        num("pos_h", NormalClientHeight);
        num("pos_w1", lbResiz2_.Left());
        num("pos_h1", lbResiz6.Top());
        num("pos_mini_x", MiniLeft);
        num("pos_mini_y", MiniTop);
        if (vstForm) {
            num("pos_vstform_x", vstForm->x());
            num("pos_vstform_y", vstForm->y());
        }
        if (d) {
            num("pos_form1_x", d->x());
            num("pos_form1_y", d->y());
        }

        if (d) {
            // appearance
            text("font", d->cmbFont.Text);
            num("fontcolor1_default", ColourPreset1);
            num("fontcolor1_back", d->lbBack1.Tag);
            num("fontcolor1_playing", d->lbPlaying1.Tag);
            num("fontcolor1_fore", d->lbFore1.Tag);
            num("fontcolor1_selected", d->lbSelected1.Tag);
            num("fontcolor1_highlight", d->lbHighlight1.Tag);
            num("fontcolor2_default", ColourPreset2);
            num("fontcolor2_back", d->lbBack2.Tag);
            num("fontcolor2_playing", d->lbPlaying2.Tag);
            num("fontcolor2_fore", d->lbFore2.Tag);
            num("fontcolor2_shadow", d->lbShadow.Tag);
            num("fontcolor2_selected", d->lbSelected2.Tag);
            num("fontcolor2_highlight", d->lbHighlight2.Tag);
            flag("round_rect", d->cbRoundRect.checked());
            flag("font_highlight_enabled", d->cbHighlightEnabled.checked());
            num("text_alignment", d->btAlignment.Tag);
            flag("ta_include_list", d->cbIncList.checked());
            num("transparency1_tune", d->SliderTrans1.position());
            num("transparency2_tune", d->SliderTrans2.position());
            num("image_transparency", d->SliderImgTrans.position());
            num("image_blur", d->SliderImgBlur.position());

            // adding files
            flag("include_subdir", d->cbSubdir.checked());
            flag("dir_list", d->cbByDir.checked());
            flag("mod_filename", d->cbRename.checked());
            flag("portable", d->btnPortable.checked());

            // equaliser
            flag("eq_on", d->cbEQ.checked());
            const int presets = d->PopupMenu2.Count() - 3;
            int preset = 0;
            for (int i = 0; i < presets && preset == 0; ++i)
                if (d->PopupMenu2.Item(i)->checked())
                    preset = i + 1;
            num("eq_preset", preset);
            QStringList gains;
            if (preset == 0)
                for (int b = 1; b <= 10; ++b)
                    gains << QString::number(d->EqSlider(b)->position() - 15);
            text("eq_custom", gains.join(u','));
            const MenuItem* builtIn[] = {&d->EQ_Classic, &d->EQ_Loudness, &d->EQ_Pop, &d->EQ_Rock};
            for (int n = 0; n < 4; ++n) {
                const MenuItem* item = builtIn[n];
                const QString key = QStringLiteral("eq_preset%1").arg(n + 1);
                f.WriteString(S(), key, !item->visible() ? QStringLiteral("0")
                                        : item->Tag == 0 ? QStringLiteral("1")
                                                         : item->Caption + u':' + item->Hint);
            }
            int k = 1;
            if (d->PopupMenu2.Count() > 7)
                for (int i = 4; i < d->PopupMenu2.Count() - 3; ++i, ++k) {
                    const MenuItem* item = d->PopupMenu2.Item(i);
                    f.WriteString(S(), QStringLiteral("eq_save%1").arg(k), item->Caption + u':' + item->Hint);
                }
            for (; f.ValueExists(S(), QStringLiteral("eq_save%1").arg(k)); ++k)
                f.DeleteKey(S(), QStringLiteral("eq_save%1").arg(k));

            // hot keys: the committed texts only, never edits the user has not confirmed
            flag("hk_nextpage", d->cbNextPage.checked());
            num("hk_global", d->lbLocal.Tag);
            for (const HotKeySlot& slot : kHotKeys) {
                QString v = (d->*slot.edit).Hint;
                if (slot.label) {
                    const QString local = (d->*slot.label).Hint;
                    v += u'|' + (slot.item == &TMainForm::pmVision_ ? local.mid(kChannelPrefix.size()) : local);
                }
                text(slot.key, v);
            }

            // output and effects: the device that is open, not the list's selection
            const int open = d->cmbDevice.Tag;
            if (open >= 0 && open < int(OutputTypes.size()) && open < int(OutputDevices.size())) {
                num("output", OutputTypes[size_t(open)]);
                num("device", OutputDevices[size_t(open)]);
            }
            num("buffer", d->edBuffer.Tag);
            flag("exclusive", d->cbExclusive.checked());
            flag("dsd_native", d->cbDSDNative.checked());
            flag("vst_enabled", d->cbVST.checked());
            text("vst_current_plugin", d->VSTList.Hint);
            flag("vst_start", d->VSTList.Tag == 1);
            flag("wadsp_enabled", d->cbWadsp.checked());
            text("wadsp_current_plugin", d->DSPList.Hint);
            num("wadsp_current_module", d->DSPModules.ItemIndex());
            flag("wadsp_start", d->DSPList.Tag == 1);

            // tuning and general (committed copies)
            num("position_tune", d->edPos.Tag);
            num("volume_tune", d->edVolume.Tag);
            flag("micro_resize", d->cbMicroResize.ShowHint);
            num("form_fit_image", d->cbMicroResize.Tag);
            flag("add_to_list", d->cbAdd2List.ShowHint);
            flag("del_to_recycle", d->cbDel2Recycle.ShowHint);
            flag("taskbar_progress", d->cbTaskbarProgress.ShowHint);
            flag("play_follow_cursor", d->cbPlayFollowCursor.ShowHint);
            flag("read_only", d->cbReadOnly.ShowHint);
            flag("save_position", d->cbSavePos.ShowHint);
            if (d->cbSavePos.ShowHint && keepList)
                num("play_position", Position);
            flag("auto_play", d->cbAutoplay.ShowHint);
            flag("show_button", d->cbButton.ShowHint);
            flag("wheel_transparent", d->cbWheelTran.ShowHint);
            flag("on_systray", d->cbSystray.ShowHint);
            flag("side_hide", d->cbSideHide.ShowHint);
            flag("download_lrc", d->cbDownLrc.ShowHint);
            flag("download_cover", d->cbDownCover.ShowHint);
            flag("local_volume", d->cbLocalVol.ShowHint);
            if (d->cbLocalVol.ShowHint) {
                f.WriteFloat(S(), "local_volume_value", LocalVolume);
                num("local_volume_mute", d->cbLocalVol.Tag);
            }

            // mouse
            flag("click_enabled", d->cbClick.ShowHint);
            flag("dbl_click_enabled", d->cbDblClick.ShowHint);
            flag("tray_clk_enabled", d->cbTrayClk.ShowHint);
            flag("tray_dbl_clk_enabled", d->cbTrayDblClk.ShowHint);
            num("click_function", d->cmbClick.Tag);
            num("dbl_click_function", d->cmbDblClick.Tag);
            num("tray_clk_function", d->cmbTrayClk.Tag);
            num("tray_dbl_clk_function", d->cmbTrayDblClk.Tag);
            flag("gesture", d->cbGesture.Tag == 1);
            flag("gesture_include_list", d->cbGtIncList.ShowHint);
            flag("gesture_right_enabled", d->cbRight.ShowHint);
            flag("gesture_left_enabled", d->cbLeft.ShowHint);
            flag("gesture_up_enabled", d->cbUp.ShowHint);
            flag("gesture_down_enabled", d->cbDown.ShowHint);
            num("gesture_right_function", d->cmbRight.Tag);
            num("gesture_left_function", d->cmbLeft.Tag);
            num("gesture_up_function", d->cmbUp.Tag);
            num("gesture_down_function", d->cmbDown.Tag);

            // lyrics, auto execute, the options page
            flag("lrc_dir_enabled", d->cbLrcDir.ShowHint);
            text("lrc_dir", LrcDir);
            flag("autoshut_by_minutes", d->cbMinutes.checked());
            text("autoshut_minutes", d->EditMinutes.Hint);
            text("autoplay_day", d->edDay.Hint);
            text("autoplay_hour", d->edHour.Hint);
            text("autoplay_minute", d->edMin.Hint);
            const RadioButton* pages[] = {&d->rbHk, &d->rbDev, &d->rbGen, &d->rbFa};
            for (int i = 0; i < 4; ++i)
                if (pages[i]->checked()) {
                    num("option", i + 1);
                    break;
                }
        }

        // orders, last
        if (keepList) {
            if (ListOrderPos < 0) {
                f.DeleteKey(S(), "list_queue");
            } else {
                // a row without a file is left out, and the rows after it move up by one
                int k = -1;
                for (int r = 0; r < ListView1.Count() && k < 0; ++r)
                    if (library::SubItem(ListView1.Item(r), library::psFile).isEmpty())
                        k = r;
                std::vector<int> order;
                for (int e : ListOrder) {
                    if (k >= 0 && e == k)
                        continue;
                    const int v = k >= 0 && e > k ? e - 1 : e;
                    if (v >= 0)
                        order.push_back(v);
                }
                text("list_queue", settings::JoinOrder(order));
            }
            if (OrderPos < 0)
                f.DeleteKey(S(), "play_queue");
            else
                text("play_queue", settings::JoinOrder(PlayOrder));
        }
        f.UpdateFile();
    } catch (const settings::EIniFileException& e) {
        // The close goes on; the changed state stays so a later save can still succeed.
        SettingsChanged = true;
        if (!SaveFailureReported) {
            SaveFailureReported = true;
            platform::ShowMessage(e.Message, QString(), platform::MB_OK | platform::MB_ICONERROR);
        }
        return false;
    }
    return true;
}

void TMainForm::CheckFileAssociations() { Step("CheckFileAssociations"); }
