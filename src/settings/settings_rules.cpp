/*
 * Pure rules over plain values that the settings readers and writer call: window sizes are looked
 * up from a scale table and clamped, stored orders and hot-key and preset texts are split or
 * joined, and the layout style tags are reconciled in place. No function keeps state between
 * calls, so they can run in any order. The only shared data are the constant size table and the
 * LayoutStyles record, which the caller fills before ApplyLayoutStyleRules and reads afterwards.
 */
#include "settings/settings_rules.h"

#include "platform/number_list.h"
#include "platform/permutation.h"

#include <algorithm>

namespace settings {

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
    // Rows run from the largest scale down, and the first row whose scale is at most the given one
    // wins. Scale 2.5 falls to the row of 2, giving 480 x 270 wide or 270 x 150 narrow; any scale
    // under 2 reaches the fallback below.
    static const Row rows[] = {
        {8, 1360, 853, 945, 480}, {7, 1360, 853, 480, 360}, {5, 853, 540, 480, 360},
        {4, 853, 480, 480, 270},  {3, 540, 270, 360, 150},  {2, 480, 270, 270, 150},
    };
    for (const Row& r : rows)
        if (scale >= r.scale)
            return wide ? QSize(r.wWide, r.hWide) : QSize(r.wNarrow, r.hNarrow);
    return wide ? QSize(360, 200) : QSize(200, 114);
}

StoredSize FitStoredSize(int w, int h, bool microResize, double scale, bool wide, QSize workArea, int leastShown)
{
    StoredSize r;
    // Too small to be a real size: the defaults 480 x 270 stay, apply is false and marked asks for
    // the file to be rewritten.
    if (w < leastShown || h < leastShown) {
        r.marked = true;
        r.apply = false;
        return r;
    }
    // A default QSize is -1 x -1, so with micro resize neither minimum check can fire.
    const QSize least = microResize ? QSize() : MinimumClientSize(scale, wide);
    if (w < least.width()) {
        w = least.width();
        r.marked = true;
    }
    if (h < least.height()) {
        h = least.height();
        r.marked = true;
    }
    // Checked after raising to the minimum. For example, 300 x 200 at scale 2, wide, is raised to
    // 480 x 270, so apply turns false and the work-area clamp is skipped while marked stays true.
    r.apply = !(w == 480 && h == 270);
    if (r.apply) {
        // A work-area side of 0 or less means none is known, and that side is left unclamped.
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
    return platform::ParseNumberList(text);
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
    // lastIndexOf splits at the last colon: "A:B:1,2" gives caption "A:B" and gains "1,2". Without
    // any colon, both stay empty and hasColon stays false.
    const int colon = value.lastIndexOf(u':');
    if (colon < 0)
        return p;
    p.hasColon = true;
    p.caption = value.left(colon);
    p.gains = value.mid(colon + 1);
    return p;
}

HotKeyValue SplitHotKey(const QString& value)
{
    HotKeyValue h;
    // Only the first bar splits, so "A|B|C" gives global "A" and local "B|C". Without a bar, the
    // whole text is global and local stays empty.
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
    // Turning a tag off marks the result only when the tag was on; clearing one that is already 0
    // changes nothing that needs saving.
    auto clear = [&](int& tag) {
        if (tag == 1)
            marked = true;
        tag = 0;
    };
    // Precedence: Douban FM turns off both other styles, and AirPlay turns off Win10.
    if (s.doubanFmTag == 1) {
        clear(s.airplayTag);
        clear(s.win10Tag);
    } else if (s.airplayTag == 1 && s.win10Tag == 1) {
        clear(s.win10Tag);
    }
    if (s.doubanFmTag == 1) {
        if (s.showCoverChecked)
            s.showCoverTag = 1;
        // Douban FM needs exactly two of cover, lyrics panel and list. With lyrics and list on and
        // cover off it stays; with only lyrics it is turned off and marked.
        if (s.showCoverTag + s.lrcPanelTag + s.listTag != 2)
            clear(s.doubanFmTag);
    }
    if (s.airplayTag == 1 && s.lrcPanelTag == 0 && s.listTag == 0)
        clear(s.airplayTag);
    // allInOneTag is only ever raised here, never lowered, so a 1 the caller put in stays.
    if (s.doubanFmTag == 1 || s.airplayTag == 1 || s.win10Tag == 1)
        s.allInOneTag = 1;
    // While occupied, the three style check marks keep whatever they held.
    if (!s.occupied) {
        s.doubanFmChecked = s.doubanFmTag == 1;
        s.airplayChecked = s.airplayTag == 1;
        s.win10Checked = s.win10Tag == 1;
    }
    s.lrcPanelChecked = !s.occupied && !s.sidebar && s.lrcPanelTag == 1;
    if (s.allInOneTag == 0) {
        if (s.lrcPanelTag == 0 && s.listTag == 0)
            s.playingTag = 1;
        // Outside all-in-one, the lyrics panel and the list cannot both show, so the list gives
        // way and the correction is marked.
        if (s.lrcPanelTag == 1 && s.listTag == 1) {
            s.listTag = 0;
            s.listUnchecked = true;
            marked = true;
        }
    }
    return marked;
}

}  // namespace settings
