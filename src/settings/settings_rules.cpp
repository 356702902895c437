#include "settings/settings_rules.h"

#include "platform/permutation.h"

#include <algorithm>

namespace settings {

const QStringList& SettingsKeys()
{
    static const QStringList keys = [] {
        QStringList k = {
            "custom_name", "open_dir", "m3u", "last_song", "manage_list",
            "sort", "random", "track_play", "repeat", "pl_loop", "group", "list_group", "sort_rating",
            "media_lib", "show_lrc",
            "wallpaper", "transp", "x2", "mini_mode", "minimalist", "desktop_lrc", "show_cover", "lrc_panel",
            "list_panel", "doubanfm_mode", "airplay_mode", "win10_mode", "ratio_adjust", "left_right_adjust",
            "maximized", "full_screen", "vision", "vis", "vis_sub", "radio_mode", "win8_mode", "minimized",
            "transparent", "pin2desktop", "on_top", "on_taskbar",
            "pos_x", "pos_y", "pos_w", "pos_h", "pos_w1", "pos_h1", "pos_mini_x", "pos_mini_y",
            "pos_vstform_x", "pos_vstform_y", "pos_form1_x", "pos_form1_y",
            "font", "fontcolor1_default", "fontcolor1_back", "fontcolor1_playing", "fontcolor1_fore",
            "fontcolor1_selected", "fontcolor1_highlight", "fontcolor2_default", "fontcolor2_back",
            "fontcolor2_playing", "fontcolor2_fore", "fontcolor2_shadow", "fontcolor2_selected",
            "fontcolor2_highlight", "round_rect", "font_highlight_enabled", "text_alignment", "ta_include_list",
            "transparency1_tune", "transparency2_tune", "image_transparency", "image_blur",
            "include_subdir", "dir_list", "mod_filename", "portable",
            "eq_on", "eq_preset", "eq_custom", "eq_preset1", "eq_preset2", "eq_preset3", "eq_preset4",
            "hk_nextpage", "hk_global",
            "hk_nextlist", "hk_play", "hk_stop", "hk_rewind", "hk_forward", "hk_prev", "hk_next", "hk_volume+",
            "hk_volume-", "hk_mute", "hk_minimode", "hk_minimize", "hk_exit", "hk_true_delete", "hk_random",
            "hk_track_play", "hk_channel", "hk_transparent",
            "output", "device", "buffer", "exclusive", "dsd_native", "vst_enabled", "vst_current_plugin",
            "vst_start", "wadsp_enabled", "wadsp_current_plugin", "wadsp_current_module", "wadsp_start",
            "position_tune", "volume_tune", "micro_resize", "form_fit_image", "add_to_list", "del_to_recycle",
            "taskbar_progress", "play_follow_cursor", "read_only", "save_position", "play_position", "auto_play",
            "show_button", "wheel_transparent", "on_systray", "side_hide", "download_lrc", "download_cover",
            "local_volume", "local_volume_value", "local_volume_mute",
            "click_enabled", "dbl_click_enabled", "tray_clk_enabled", "tray_dbl_clk_enabled", "click_function",
            "dbl_click_function", "tray_clk_function", "tray_dbl_clk_function", "gesture",
            "gesture_include_list", "gesture_right_enabled", "gesture_left_enabled", "gesture_up_enabled",
            "gesture_down_enabled", "gesture_right_function", "gesture_left_function", "gesture_up_function",
            "gesture_down_function",
            "lrc_dir_enabled", "lrc_dir", "autoshut_by_minutes", "autoshut_minutes", "autoplay_day",
            "autoplay_hour", "autoplay_minute", "option",
            "list_queue", "play_queue",
        };
        return k;
    }();
    return keys;
}

double ZoomFactor(int zoomStep)
{
    switch (zoomStep) {
    case 1: return 1.0;
    case 2: return 1.25;
    case 3: return 1.5;
    case 4: return 2.0;
    case 5: return 3.0;
    default: return 4.0;
    }
}

QSize MinimumClientSize(double scale, bool wide)
{
    struct Row { double scale; int wWide, wNarrow, hWide, hNarrow; };
    static const Row rows[] = {
        {8, 1360, 853, 945, 480}, {7, 1360, 853, 480, 360}, {5, 853, 540, 480, 360},
        {4, 853, 480, 480, 270},  {3, 540, 270, 360, 150},  {2, 480, 270, 270, 150},
    };
    for (const Row& r : rows)
        if (scale >= r.scale)
            return wide ? QSize(r.wWide, r.hWide) : QSize(r.wNarrow, r.hNarrow);
    return wide ? QSize(360, 200) : QSize(200, 114);
}

StoredSize FitStoredSize(int w, int h, bool microResize, double scale, bool wide, QSize workArea)
{
    StoredSize r;
    const QSize least = microResize ? QSize(2, 2) : MinimumClientSize(scale, wide);
    if (w < least.width()) {
        w = least.width();
        r.marked = true;
    }
    if (h < least.height()) {
        h = least.height();
        r.marked = true;
    }
    r.apply = !(w == 480 && h == 270);
    if (r.apply) {
        if (workArea.width() > 0 && w > workArea.width()) {
            w = workArea.width();
            r.marked = true;
        }
        if (workArea.height() > 0 && h > workArea.height()) {
            h = workArea.height();
            r.marked = true;
        }
    }
    r.w = w;
    r.h = h;
    return r;
}

std::vector<int> ParseStoredOrder(const QString& text)
{
    std::vector<int> order;
    if (text.isEmpty())
        return order;
    for (const QString& part : text.split(u',')) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        order.push_back(ok ? v : 0);
    }
    return order;
}

bool IsPermutation(const std::vector<int>& order)
{
    return platform::IsPermutation(order, int(order.size()));
}

QString JoinOrder(const std::vector<int>& order)
{
    QStringList parts;
    for (int v : order)
        parts << QString::number(v);
    return parts.join(u',');
}

PresetValue SplitPreset(const QString& value)
{
    PresetValue p;
    const int colon = value.lastIndexOf(u':');
    if (colon < 0)
        return p;
    p.hasColon = true;
    p.caption = value.left(colon);
    p.gains = value.mid(colon + 1);
    return p;
}

std::vector<int> ParseGains(const QString& text) { return ParseStoredOrder(text); }

HotKeyValue SplitHotKey(const QString& value)
{
    HotKeyValue h;
    const int bar = value.indexOf(u'|');
    if (bar < 0) {
        h.global = value;
        return h;
    }
    h.hasBar = true;
    h.global = value.left(bar);
    h.local = value.mid(bar + 1);
    return h;
}

QString RemoveBlanks(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

bool ApplyLayoutStyleRules(LayoutStyles& s)
{
    bool marked = false;
    auto clear = [&](int& tag) {
        if (tag == 1)
            marked = true;
        tag = 0;
    };
    if (s.doubanFmTag == 1) {
        clear(s.airplayTag);
        clear(s.win10Tag);
    } else if (s.airplayTag == 1 && s.win10Tag == 1) {
        clear(s.win10Tag);
    }
    if (s.doubanFmTag == 1) {
        if (s.showCoverChecked)
            s.showCoverTag = 1;
        if (s.showCoverTag + s.lrcPanelTag + s.listTag != 2)
            clear(s.doubanFmTag);
    }
    if (s.airplayTag == 1 && s.lrcPanelTag == 0 && s.listTag == 0)
        clear(s.airplayTag);
    if (s.doubanFmTag == 1 || s.airplayTag == 1 || s.win10Tag == 1)
        s.allInOneTag = 1;
    if (!s.occupied) {
        s.doubanFmChecked = s.doubanFmTag == 1;
        s.airplayChecked = s.airplayTag == 1;
        s.win10Checked = s.win10Tag == 1;
    }
    s.lrcPanelChecked = !s.occupied && !s.sidebar && s.lrcPanelTag == 1;
    if (s.allInOneTag == 0) {
        if (s.lrcPanelTag == 0 && s.listTag == 0)
            s.playingTag = 1;
        if (s.lrcPanelTag == 1 && s.listTag == 1) {
            s.listTag = 0;
            s.listUnchecked = true;
            marked = true;
        }
    }
    return marked;
}

}  // namespace settings
