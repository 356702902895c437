#pragma once
// The painter's colours: every painted colour carries its own alpha.
#include "controls/ui_colour.h"

#include <QColor>

namespace presentation {

// The desktop's system colours that the presets name, from the one fixed table.
namespace syscolour {
using controls::SystemColour;
inline const QColor GradientActiveCaption = controls::SystemColourValue(SystemColour::GradientActiveCaption);
inline const QColor GradientInactiveCaption = controls::SystemColourValue(SystemColour::GradientInactiveCaption);
inline const QColor CaptionText = controls::SystemColourValue(SystemColour::CaptionText);
inline const QColor Window = controls::SystemColourValue(SystemColour::Window);
inline const QColor WindowText = controls::SystemColourValue(SystemColour::WindowText);
inline const QColor BtnFace = controls::SystemColourValue(SystemColour::BtnFace);
inline const QColor Highlight = controls::SystemColourValue(SystemColour::Highlight);
inline const QColor Lime{0, 255, 0};
}  // namespace syscolour

// The colours in effect (put there by the view mode's palette).
struct Palette {
    QColor FormColor = syscolour::GradientActiveCaption;  // background
    QColor TextColor = syscolour::CaptionText;            // Gauge1.Color
    QColor Playing1 = syscolour::Lime, Playing2 = syscolour::Lime;
    QColor Selected1 = syscolour::GradientInactiveCaption, Selected2 = syscolour::GradientInactiveCaption;
    QColor Highlight1 = syscolour::Highlight, Highlight2 = syscolour::Highlight;
    QColor Fore1Back = syscolour::GradientActiveCaption;  // lbFore1's own colour: palette 1's background
    QColor Shadow2 = QColor(0, 0, 0);                     // lbFore2's own colour: palette 2's shadow
    int Fore2Tag = -1, ShadowTag = -1;  // custom text and shadow colours of palette 2 (-1 unset)
    int Preset2 = 1;                    // ColourPreset2
    QColor SystemWindow = syscolour::Window, SystemWindowText = syscolour::WindowText;
    QColor SystemHighlight = syscolour::Highlight;
};

QColor WithAlpha(QColor c, int alpha);

// Background alpha of a region paint. Part -1 (before the window stops being layered) is 254; else the
// transparency slider of the view mode (0..100) scaled to 256, kept within [5 or 1, 254].
int BackgroundAlpha(int part, int viewMode, int trans1, int trans2, bool lowMinimumAlpha);

// Black text on light colours, white on dark (the selection labels' font colour).
QColor ContrastTextColour(QColor background);

// The outline frame's two colours (alpha 24).
struct FrameColours {
    QColor outer, inner;
};
FrameColours FrameColoursFor(const Palette& p);

// Text colour (alpha 254) and its outline (alpha 32).
QColor TextColour(const Palette& p);
QColor OutlineColour(const Palette& p, int viewMode);

// How one list row is painted.
struct RowInput {
    bool playing = false;     // track list, a stream open, the row is the current entry
    bool selected = false;
    bool renaming = false;    // an in-place rename runs in this list and the row is selected or edited
    bool edited = false;      // this row is the one being edited
    bool highlightEnabled = false;  // cbHighlightEnabled
    bool appActive = true;
    int viewMode = 1;
    bool coverShown = false;
    bool allInOne = false;
    bool missing = false;     // the entry's file could not be found
};
struct RowStyle {
    bool filled = false;
    QColor fill;
    QColor text;
    bool bold = false;
};
RowStyle RowStyleFor(const RowInput& r, const Palette& p);

}  // namespace presentation
