/*
 * Turns a UI scale into pixel sizes and places the window's parts from a set of mode flags.
 * ApplyZoom stores the scale-derived sizes in the shared Layout; ArrangeLayout then reads them,
 * the client size and the modes to place the splitters, list panel, progress strip, side panels,
 * lyrics area and the two inner lists. Unless the window is compact, it finishes with
 * LayoutBottomButtons. The vertical split lives in lbResiz2_'s left and the horizontal one in
 * lbResiz6's top, so both carry over from one call to the next.
 */
#include "presentation/layout.h"

#include <algorithm>
#include <cmath>

namespace presentation {

// std::nearbyint rounds in the current rounding mode, which is ties-to-even by default: 28.5 gives
// 28.
int RoundEven(double v) { return int(std::nearbyint(v)); }

int ProgressStripHeight(float s)
{
    // An even result is lowered by one, so the strip is always odd: 19 at s = 1, 23 at 1.25, 27 at
    // 1.5.
    const int h = RoundEven(19.0f * s);
    return h % 2 == 0 ? h - 1 : h;
}

// This equals round(19 s), so at s = 1.5 rows are 28 while the strip is 27.
int RowHeightFor(float s) { return (RoundEven(s * 19.0f) - 1) + 1; }

// This truncates instead of rounding: 28 at s = 1.5.
int ScrollBarWidthFor(float s) { return int(19.0f * s); }

int GlyphCell(float s)
{
    // The value is truncated, and an odd result is raised to even: 15 at s = 1.5 becomes 16.
    const int g = int(s * 10.0f);
    return g % 2 ? g + 1 : g;
}

int TransportGlyphSide(float s)
{
    // An even result is lowered to odd: 22 at s = 2 gives 21.
    const int b = RoundEven(s * 11.0f);
    return b % 2 == 0 ? b - 1 : b;
}

int TransportGlyphOffset(int buttonHeight, float s)
{
    const int d = buttonHeight - TransportGlyphSide(s);
    // For d >= 0 this is d/2 rounded up, so the spare pixel goes before the glyph: height 20 with
    // side 11 gives 5.
    return d - d / 2;
}

// This is the average of the two heights rounded down for non-negative sums.
int TextOffsetIn(int fontHeight, int boxHeight) { return (fontHeight + boxHeight - 1) / 2; }

namespace {

// A split is kept off both edges: fixed limits at scale 2 and above (wide limit above 2, narrow at
// exactly 2), a third of the extent below.
int RaiseSplit(int v, int extent, float s, int above2, int at2)
{
    // The fixed limits are checked first. Any value that passes them still meets the
    // third-of-extent floor, at every scale.
    if (v < above2 && s > 2)
        return above2;
    if (v < at2 && s == 2)
        return at2;
    return v < extent / 3 ? extent / 3 : v;
}

int LowerSplit(int v, int extent, float s, int above2, int at2)
{
    if (v > extent - above2 && s > 2)
        return extent - above2;
    if (v > extent - at2 && s == 2)
        return extent - at2;
    // Example: at s = 1 with extent 900, a split of 100 is raised to 300, and one of 700 is
    // lowered to 600.
    return v > 2 * extent / 3 ? 2 * extent / 3 : v;
}

}  // namespace

// Raising runs before lowering, so when the limits cross, the lower bound wins.
int ClampVerticalSplit(int d, int cw, float s) { return LowerSplit(RaiseSplit(d, cw, s, 180, 160), cw, s, 180, 160); }

int ClampHorizontalSplit(int g, int ch, float s) { return LowerSplit(RaiseSplit(g, ch, s, 120, 90), ch, s, 120, 90); }

namespace {

int AtLeast2(int v) { return v < 2 ? 2 : v; }

void SetLeft(QRect& r, int left) { r.moveLeft(left); }
void SetTop(QRect& r, int top) { r.moveTop(top); }

}  // namespace

void ArrangeLayout(Layout& g)
{
    const LayoutModes& m = g.modes;
    const int CW = g.CW, CH = g.CH, H = g.lbProgress.height();

    // 1. sidebar offer, splitters hidden, the vertical split's default
    g.sidebarItemVisible = !(m.allInOne || (!m.listPanelVisible && m.listVisible));
    // The splitters start hidden; only the ratio branches below show them again.
    g.splitterVisible2 = g.splitterVisible6 = false;
    g.lbResiz2_.setHeight(CH - 2 * H);
    // A left of 0 counts as an unset split and is centred.
    if (g.lbResiz2_.left() == 0)
        SetLeft(g.lbResiz2_, CW / 2);

    // 2. the horizontal split's default and its bounds. A compact window is no measure for the split:
    // the minimalist window's height is the split's, and the full window's split waits for its return.
    int top6 = g.lbResiz6.top();
    if (!m.compact && m.airplay && top6 > g.lbResiz2_.left())
        top6 = g.lbResiz2_.left();
    // The cap keeps the splitter above the bottom strip: with CH = 600, H = 19 and a height of 6,
    // top6 is at most 556. Because of the else, the zero default applies only when no cap was
    // taken.
    if (!m.compact && top6 > CH - 2 * H - g.lbResiz6.height())
        top6 = CH - 2 * H - g.lbResiz6.height();
    else if (top6 == 0)
        top6 = m.win10 ? CH / 2 : 4 * g.RowHeight;
    // Whatever happened above, the split stays at least two pixels below the top strip.
    if (top6 < H + 2)
        top6 = H + 2;
    SetTop(g.lbResiz6, top6);

    // 3. ratio clamps
    if (m.allInOne && m.ratio) {
        SetLeft(g.lbResiz2_, ClampVerticalSplit(g.lbResiz2_.left(), CW, g.UiScale));
        if (!m.doubanFm && !m.microResize) {
            int gs = g.lbResiz6.top();
            if (m.airplay) {
                // In airplay mode the split lies between four rows and the vertical split's
                // position, and is only lowered after that.
                gs = std::max(std::min(gs, g.lbResiz2_.left()), 4 * g.RowHeight);
                gs = LowerSplit(gs, CH, g.UiScale, 120, 90);
            } else {
                gs = ClampHorizontalSplit(gs, CH, g.UiScale);
            }
            SetTop(g.lbResiz6, gs);
        }
    }

    const int split = g.lbResiz2_.left();
    // These helpers use split, which is the vertical split's left as read here.
    auto listBelowUpper = [&] {
        const int t = g.lbResiz6.top() + H / 2;
        g.MListPanel.setTop(t);
        // AtLeast2 keeps every size at two pixels or more, even on a tiny client area.
        g.MListPanel.setHeight(AtLeast2(CH - t - H));
    };
    auto listFullHeight = [&] {
        g.MListPanel.setTop(H);
        g.MListPanel.setHeight(AtLeast2(CH - 2 * H));
    };
    auto listFullWidth = [&] {
        g.MListPanel.setLeft(H);
        g.MListPanel.setWidth(AtLeast2(CW - H));
    };
    auto listLeft = [&] {
        g.MListPanel.setLeft(H);
        g.MListPanel.setWidth(AtLeast2(split - H));
        g.lbProgress.setLeft(split);
        g.lbProgress.setWidth(CW - split);
    };
    auto listRight = [&] {
        g.MListPanel.setLeft(split + H);
        g.MListPanel.setWidth(AtLeast2(CW - split - H));
        g.lbProgress.setWidth(split);
    };
    auto splitShownOrCentred = [&] {
        if (m.ratio)
            g.splitterVisible2 = true;
        else
            SetLeft(g.lbResiz2_, CW / 2);
    };
    auto upperShownOrPreset = [&] {
        if (m.ratio)
            g.splitterVisible6 = true;
        else
            SetTop(g.lbResiz6, 4 * g.RowHeight);
    };

    if (m.sidebar) {
        // 4. the list left of the sidebar buttons
        const int room = g.SidebarLeft - H;
        g.MListPanel.setLeft(H);
        // When the room is under 2 the width is pinned at 2; otherwise it is the room less 2 more
        // pixels.
        g.MListPanel.setWidth(room < 2 ? 2 : g.SidebarLeft - H - 2);
        g.MListPanel.setTop(H);
        g.MListPanel.setHeight(AtLeast2(CH - 2 * H));
        // The progress strip ends at the list's right edge.
        g.lbProgress.setWidth(g.MListPanel.left() + g.MListPanel.width());
    } else if (!m.compact) {
        // 6. the content layouts
        g.lbProgress.moveLeft(0);
        // The airplay branch is skipped when both the lyrics panel and the list checkboxes are
        // set.
        if (m.airplay && m.listVisible && !(m.cbLrcPanel && m.cbList)) {
            if (m.listPanelVisible)
                listFullWidth();
            g.lbResiz6.setLeft(H);
            g.lbResiz6.setWidth(CW - 2 * H);
            upperShownOrPreset();
            if (m.listPanelVisible)
                listBelowUpper();
            g.lbProgress.setWidth(CW);
        } else if (m.win10 && m.listVisible) {
            if (m.lrcPanel) {
                splitShownOrCentred();
                const int d = g.lbResiz2_.left();
                if (m.leftRight) {
                    g.lbResiz6 = QRect(H, g.lbResiz6.top(), d - 2 * H, g.lbResiz6.height());
                    listLeft();
                } else {
                    g.lbResiz6 = QRect(d + H, g.lbResiz6.top(), CW - d - 2 * H, g.lbResiz6.height());
                    listRight();
                }
            } else {
                g.lbResiz6 = QRect(H, g.lbResiz6.top(), CW - 2 * H, g.lbResiz6.height());
                listFullWidth();
                g.lbProgress.setWidth(CW);
            }
            // Unless ratio mode shows the splitter, the win10 split is reset to half the client
            // height on every call.
            if (m.ratio)
                g.splitterVisible6 = true;
            else
                SetTop(g.lbResiz6, CH / 2);
            listBelowUpper();
        } else if (m.allInOne && m.listVisible) {
            splitShownOrCentred();
            const int d = g.lbResiz2_.left();
            if (m.listPanelVisible) {
                if (m.leftRight)
                    listLeft();
                else
                    listRight();
            } else if (m.doubanFm && m.leftRight) {
                g.lbProgress.setLeft(d);
                g.lbProgress.setWidth(CW - d);
            } else {
                // With the list panel hidden, the progress strip covers only the left part up to
                // the split.
                g.lbProgress.setWidth(d);
            }
            if (m.airplay) {
                g.lbResiz6 = QRect(H, g.lbResiz6.top(), d - 2 * H, g.lbResiz6.height());
                upperShownOrPreset();
            }
            if (m.listPanelVisible) {
                if (m.leftRight && m.airplay)
                    listBelowUpper();
                else
                    listFullHeight();
            }
        } else {
            listFullWidth();
            listFullHeight();
            g.lbProgress.setWidth(CW);
        }

        // 7. side panels
        const int d = g.lbResiz2_.left();
        g.pnLeft = QRect(0, 0, d, CH);
        if (m.doubanFm)
            g.pnPlaying = m.leftRight ? QRect(d, 0, CW - d, CH) : QRect(0, 0, d, CH);
        else if (m.airplay || m.win10)
            g.pnPlaying = QRect(g.lbResiz6.left() - H, 0, g.lbResiz6.width() + 2 * H, g.lbResiz6.top());
        else
            g.pnPlaying = QRect(0, 0, CW, CH);

        // 8. the lyrics panel
        const QRect leftPart(0, 0, d, CH), rightPart(d, 0, CW - d, CH);
        if (m.doubanFm) {
            if (m.showCover)
                g.LyricsRect = m.leftRight ? leftPart : rightPart;
            else
                g.LyricsRect = m.leftRight ? rightPart : leftPart;
        } else if (m.cbLrcPanel) {
            const int t6 = g.lbResiz6.top();
            // In any other mode, LyricsRect keeps its previous value.
            if (m.win10)
                g.LyricsRect = m.leftRight ? rightPart : leftPart;
            else if (m.airplay && m.cbList)
                g.LyricsRect = m.leftRight ? rightPart : QRect(0, t6, d, CH - t6);
            else if (m.airplay)
                g.LyricsRect = QRect(0, t6, CW, CH - t6);
        }
        // Both list panels are made one pixel taller than the list panel.
        g.pnList.setHeight(g.MListPanel.height() + 1);
        g.pnRect.setHeight(g.MListPanel.height() + 1);
        // The corner grips stay anchored to the bottom edge.
        SetTop(g.lbResiz7, CH - g.lbResiz7.height());
        SetTop(g.lbResiz8, CH - g.lbResiz8.height());
    }

    // 10. the two lists inside the panel
    g.pnListVisible = m.listVisible && m.playlistsShown;
    const int S = g.SystemScrollBarWidth, SB = g.ScrollBarWidth;
    // The playlist panel gets a third of the list panel's width, rounded.
    g.pnList.setWidth(RoundEven(g.MListPanel.width() / 3.0));
    g.ListView1 = QRect(0, 0, S + g.pnList.width(), g.pnList.height());
    // a list's text column: narrower by the scroll bar (less pad) when its rows do not all fit
    auto column = [&](int panelWidth, int viewHeight, int rows, int pad, bool* scrollMarks) {
        *scrollMarks = rows > (viewHeight - 2) / g.RowHeight;
        if (*scrollMarks)
            return panelWidth - SB + pad;
        // Example with SB = 19 and pad 4: with marks, a 200-wide panel gives 185; without marks, S
        // = 10 gives 195 and S = 17 gives the full 200.
        return S < SB - pad ? S + panelWidth - SB + pad : panelWidth;
    };
    g.ListView1Column = column(g.pnList.width(), g.ListView1.height(), g.PlaylistCount, 4, &g.playlistScrollMarks);
    if (g.pnListVisible) {
        g.pnRect.setWidth(g.MListPanel.width() - g.pnList.width());
        g.pnRect.moveLeft(g.pnList.width());
    } else {
        g.pnRect.setWidth(g.MListPanel.width());
        g.pnRect.moveLeft(0);
    }
    g.MList = QRect(0, 0, S + g.pnRect.width(), g.pnRect.height());
    g.MListTitleColumn = column(g.pnRect.width(), g.MList.height(), g.TrackCount, 5, &g.trackScrollMarks);

    // 11. the program name in an empty list area
    g.lbAbout.moveLeft((H + g.MListPanel.width() - g.lbAbout.width()) / 2 - g.MListPanel.left());
    g.lbAbout.moveTop((CH - g.lbAbout.height()) / 2 - H);

    // 12.
    if (!m.compact)
        LayoutBottomButtons(g);
}

void LayoutBottomButtons(Layout& g)
{
    const LayoutModes& m = g.modes;
    if (!m.buttonsVisible)
        return;
    const int W = g.l_next.width(), h = g.l_prev.height();
    const bool airplayList = m.airplay && m.listVisible && !(m.cbLrcPanel && m.cbList);
    const bool panelRow = m.allInOne && m.listVisible && (m.lrcPanel || (m.listPanelVisible && !m.win10));
    // A panel row lifts the buttons by one button height above the bottom.
    const int top = (panelRow && !airplayList) ? g.CH - 2 * h : g.CH - h;
    int x;
    if (airplayList)
        x = g.CW / 2;
    else if (m.doubanFm)
        x = g.pnPlaying.left() + g.pnPlaying.width() / 2;
    else if (panelRow)
        x = g.LyricsRect.left() + g.LyricsRect.width() / 2;
    else
        x = g.CW / 2;
    // From left to right the order is prev, play, next, stop, with next's left edge on the chosen
    // centre x.
    g.l_next.moveTo(x, top);
    g.l_play.moveTo(x - W, top);
    g.l_stop.moveTo(x + W, top);
    g.l_prev.moveTo(x - 2 * W, top);
}

void ApplyZoom(Layout& g, float s, int normalClientHeight)
{
    g.UiScale = s;
    const int h = ProgressStripHeight(s);
    // ArrangeLayout reads this height as H, so ApplyZoom's sizes feed every later arrangement.
    g.lbProgress.setHeight(h);
    g.RowHeight = RowHeightFor(s);
    g.ScrollBarWidth = ScrollBarWidthFor(s);
    g.lbResiz7 = QRect(0, normalClientHeight - h, h, h);
    g.lbResiz8 = QRect(g.CW - h, normalClientHeight - h, h, h);
    // Both splitters are a third of the strip thick.
    g.lbResiz2_.setWidth(h / 3);
    g.lbResiz6.setHeight(h / 3);
    for (QRect* b : {&g.l_prev, &g.l_play, &g.l_stop, &g.l_next})
        *b = QRect(b->left(), normalClientHeight - h, h, h);
    g.lbProgress.moveLeft(0);
    // The strip starts at full width, and ArrangeLayout narrows it to fit the mode.
    g.lbProgress.setWidth(g.CW);
}

int TopIndexShowing(int top, int row, int visible, int count)
{
    // A visible count of zero or less is treated as 1.
    visible = std::max(visible, 1);
    if (row < top)
        top = row;
    else if (row >= top + visible)
        top = row - visible + 1;
    // Example: top 10, 5 visible and row 17 gives 13. The result is then clamped to 0 to count -
    // visible, so with 30 rows it stays 13.
    return std::clamp(top, 0, std::max(count - visible, 0));
}

}  // namespace presentation
