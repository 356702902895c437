#pragma once
// The main window's geometry as plain arithmetic: the invisible carriers (progress strip, list panel,
// splitters, panels, transport buttons) are rectangles here, so layouts are tested without a window.
#include <QRect>

namespace presentation {

// "round": nearest, exact halves to the even neighbour.
int RoundEven(double v);

// Sizes that follow the zoom (UiScale).
int ProgressStripHeight(float uiScale);  // round(19 s), one less when even: always odd
int RowHeightFor(float uiScale);         // the list row: an image list of round(19 s) - 1, plus 1
int ScrollBarWidthFor(float uiScale);    // 19 s truncated
int GlyphCell(float uiScale);            // G: trunc(10 s), made even
int TransportGlyphSide(float uiScale);   // B: round(11 s), made odd
int TransportGlyphOffset(int buttonHeight, float uiScale);  // C: inset of a glyph in its button
// Vertical text offsets; fontHeight is the framework's (negative for a character height).
int TextOffsetIn(int fontHeight, int boxHeight);

// Modes and style options the layout reads (menu items, and the options dialog's committed boxes).
struct LayoutModes {
    bool sidebar = false;        // pmWin8 checked
    bool compact = false;        // pmMini_ checked
    bool allInOne = false;       // pmAllInOne checked
    bool lrcPanel = false;       // pmLrcPanel checked
    bool doubanFm = false, airplay = false, win10 = false;  // the three all-in-one styles
    bool cbLrcPanel = false, cbList = false, ratio = false, leftRight = false, microResize = true;
    bool showCover = false;      // pmShowCover checked
    bool listVisible = true;     // MList visible
    bool listPanelVisible = true;  // MListPanel visible
    bool playlistsShown = false;   // the list of playlists beside the tracks
    bool buttonsVisible = true;    // l_next visible (bottom buttons)
};

struct Layout {
    // inputs
    int CW = 480, CH = 270;  // client size
    float UiScale = 1.0f;
    int RowHeight = 19;
    int ScrollBarWidth = 19;
    int SystemScrollBarWidth = 17;  // the native scroll bar that lies outside the panel
    int TrackCount = 0, PlaylistCount = 0;
    int SidebarLeft = 0;            // r_random.Left (sidebar layout)
    LayoutModes modes;

    // carriers (window client coordinates unless said otherwise)
    QRect lbProgress{0, 0, 480, 19};
    QRect MListPanel{19, 19, 461, 232};
    QRect pnRect{0, 0, 461, 233};   // inside MListPanel
    QRect pnList{0, 0, 0, 233};     // inside MListPanel
    QRect MList{0, 0, 478, 233};    // inside pnRect (wider by the native scroll bar)
    QRect ListView1{0, 0, 0, 233};  // inside pnList
    QRect lbResiz2_{0, 0, 6, 0};    // vertical splitter: Left is the split
    QRect lbResiz6{0, 0, 0, 6};     // horizontal splitter: Top is the split
    QRect lbResiz7{0, 251, 19, 19}, lbResiz8{461, 251, 19, 19};
    QRect pnLeft, pnPlaying{0, 0, 480, 270};
    QRect LyricsRect{0, 0, 480, 270};
    QRect lbAbout{0, 0, 40, 19};
    QRect l_prev{0, 251, 19, 19}, l_play{0, 251, 19, 19}, l_next{0, 251, 19, 19}, l_stop{0, 251, 19, 19};

    // results beside the rectangles
    bool splitterVisible2 = false, splitterVisible6 = false;
    bool sidebarItemVisible = true;  // pmWin8 offered
    bool pnListVisible = false;
    bool trackScrollMarks = false;     // st1..st4
    bool playlistScrollMarks = false;  // _st1.._st4
    int MListTitleColumn = 0, ListView1Column = 0;
};

// Recomputes the geometry from the modes (the window's ArrangeLayout, less the cover rectangle and the
// scroll-bar thumbs, which their own modules refresh).
void ArrangeLayout(Layout& g);

// The all-in-one ratio clamps of the two splits (s = UiScale); the 160 and 90 limits hold only at s == 2.
int ClampVerticalSplit(int split, int clientWidth, float uiScale);
int ClampHorizontalSplit(int split, int clientHeight, float uiScale);

// Places l_prev, l_play, l_next, l_stop (left to right: previous, play, next, stop).
void LayoutBottomButtons(Layout& g);

// Sizes every zoom-dependent carrier for a scale, as the zoom command does (strip, grips, splitters,
// buttons), given the normal client height.
void ApplyZoom(Layout& g, float uiScale, int normalClientHeight);

// The first visible row of a list of count rows showing visible whole rows, moved as little as
// possible from top so that row shows.
int TopIndexShowing(int top, int row, int visible, int count);

}  // namespace presentation
