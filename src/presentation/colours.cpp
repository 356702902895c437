/*
 * Derives every painted colour, with its alpha, from the palette and the view's flags. Each
 * function is pure: the same inputs always give the same colours.
 */
#include "presentation/colours.h"

namespace presentation {

namespace {
// A row whose file cannot be found is written faint: readable, plainly not like the others.
constexpr int kMissingTextAlpha = 110;
}  // namespace

QColor WithAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

int BackgroundAlpha(int part, int viewMode, int trans1, int trans2, bool lowMinimumAlpha)
{
    if (part == -1)
        return 254;
    const int s = viewMode <= 1 ? trans1 : trans2;
    // For example, trans 50 gives 128, trans 0 is raised to the floor (5 or 1), and trans 100
    // gives 256, which is capped at 254.
    int a = s * 256 / 100;
    const int floor = lowMinimumAlpha ? 1 : 5;
    if (a < floor)
        a = floor;  // never 0, so the window keeps receiving the mouse
    if (a > 254)
        a = 254;
    return a;
}

QColor ContrastTextColour(QColor b)
{
    // A channel sum of at most 384, about half of 765, counts as dark and gets white text.
    return b.red() + b.green() + b.blue() <= 384 ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

FrameColours FrameColoursFor(const Palette& p)
{
    if (p.Preset2 != 0)
        return {WithAlpha(Qt::black, 24), WithAlpha(Qt::white, 24)};
    // When palette 2's custom text colour was set after its shadow, the outer and inner colours
    // swap.
    if (p.Fore2Tag > p.ShadowTag)
        return {WithAlpha(p.Shadow2, 24), WithAlpha(p.TextColor, 24)};
    return {WithAlpha(p.TextColor, 24), WithAlpha(p.Shadow2, 24)};
}

QColor TextColour(const Palette& p) { return WithAlpha(p.TextColor, 254); }

QColor OutlineColour(const Palette& p, int viewMode)
{
    return WithAlpha(viewMode == 1 ? p.Fore1Back : p.Shadow2, 32);
}

RowStyle RowStyleFor(const RowInput& r, const Palette& p)
{
    RowStyle s;
    s.text = TextColour(p);
    // Row label colours change only in view mode 1, and only when no cover is shown or in allInOne
    // mode.
    const bool fontColour = r.highlightEnabled && r.viewMode == 1 && (!r.coverShown || r.allInOne);
    const bool mode1 = r.viewMode == 1;
    // Branches in priority: renaming, then a highlighted selection, then a plain selection (bold),
    // then the playing row.
    if (r.renaming && (r.selected || r.edited)) {
        s.filled = true;
        s.fill = WithAlpha(p.SystemWindow, 128);
        if (fontColour)
            s.text = WithAlpha(p.SystemWindowText, 254);
    } else if (r.selected && r.highlightEnabled) {
        s.filled = true;
        if (r.appActive) {
            s.fill = WithAlpha(mode1 ? p.Highlight1 : p.Highlight2, 64);
            if (fontColour)
                s.text = WithAlpha(ContrastTextColour(p.Highlight1), 254);
        } else {
            s.fill = WithAlpha(mode1 ? p.Selected1 : p.Selected2, 64);
            if (fontColour)
                s.text = WithAlpha(ContrastTextColour(p.Selected1), 254);
        }
    } else if (r.selected) {
        s.bold = true;
    } else if (r.playing) {
        s.text = WithAlpha(mode1 ? p.Playing1 : p.Playing2, 254);
    }
    // Applied last, so a missing file fades whichever colour the row got.
    if (r.missing)
        s.text.setAlpha(kMissingTextAlpha);
    return s;
}

}  // namespace presentation
