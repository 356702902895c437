#pragma once
// The window painter: every visible pixel of the main window is painted here into one back buffer,
// region by region, from a plain state (filled from the main window by a thin adapter), so the
// whole picture can be rendered headless for tests, snapshots and benchmarks.
#include "presentation/colours.h"
#include "presentation/layout.h"

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <QStringList>

#include <vector>

namespace presentation {

class ComposedRing;

// Region codes of PaintRegion.
enum PaintPart {
    kPaintNothing = -3,          // a list's custom draw with nothing to paint
    PartBackgroundCurrent = -2,  // whole window, background only
    PartBackgroundOpaque = -1,   // whole window, background at alpha 254
    PartTitle = 0,
    PartTrackList = 1,
    PartPlaylists = 2,
    PartVisualisation = 3,
    PartPlayingRow = 4,
    PartSidebar = 5,
    PartBottom = 6,
    PartNowPlayingTitle = 7,  // internal
    PartWhole = 8,
    PartNowPlayingLines = 9,  // internal
};

// Primitive kinds of DrawOutlined.
enum PrimitiveKind {
    KindText = 0,
    KindAlignedText = 1,
    KindNext = 2,
    KindPrevious = 3,
    KindFill = 4,
    KindThumb = 5,
    KindPlayPause = 6,
    KindStop = 7,
    KindMarker = 8,
};

struct ListRow {
    QString text;      // the caption as shown: rating marker in front, queue mark before it
    QString duration;  // sub-item 2
    bool selected = false;
    bool examinedForCueSheet = true;  // false: the painter looks for an embedded CUE sheet after the paint
    bool missing = false;             // its file could not be found: drawn faint
};

struct RenameEditor {
    bool visible = false;
    bool inPlaylists = false;  // parent: the list of playlists (else the track list)
    int row = -1;              // index of the edited row
    QString text;
    int left = 0, width = 0;   // the editor's span inside its list
    int textOffset = 2;
    bool focused = false;
    int caret = 0, selStart = 0, selLength = 0;
};

struct ScrollThumb {
    bool visible = false;      // st1 / _st1
    int top = 0, bottom = 0;   // in the list window's coordinates
    int st2Left = 0, st4Left = 0;
};

struct SidebarButton {
    QRect rect;
    QString caption;
};

struct PaintState {
    Layout geo;
    int RowTextOffset = 3, TitleTextOffset = 3, DurationWidth = 40;
    double TextWidthExcess = 0, TextLeadOffset = 0;
    QFont font;  // the form font (pixel size)

    Palette palette;
    int ViewMode = 1;
    int SliderTrans1 = 75, SliderTrans2 = 0;
    bool LowMinimumAlpha = false;
    bool roundRect = false, highlightEnabled = false, incList = false, appActive = true;
    int alignment = 0;  // 0 left, 1 centre, 2 right

    // modes
    bool mini = false, minimalist = false, desktopLrc = false;  // compact variants (geo.modes.compact)
    bool playingView = false;   // pmPlaying checked
    bool playingTag = false;    // the now-playing view is chosen
    bool fullScreen = false, maximized = false;
    bool visPanelVisible = false, tsForm = false, buttonsVisible = true;
    int VisMode = 1;
    const QImage* visBitmap = nullptr;  // the built-in display's picture (region 3), or nullptr
    int visRowShift = 0, visScrollRows = 0;  // its first rows are a ring starting at this row
    ComposedRing* visComposed = nullptr;      // that ring laid over a plain background (a cache), or nullptr
    const QImage* backdrop = nullptr;   // the blurred desktop under the whole client, or nullptr
    bool offScreen = false;     // the client lies outside the work area
    bool ControlsShown = true, StreamOpen = false, PlayStarted = false, Paused = false;
    bool cbButton = true;

    // texts
    QString title, about = QStringLiteral("Tavix"), timeCaption;
    QRect lbTitle, lbTime;
    bool timeVisible = false;
    QString CurrentTitle, NowTitle, NowArtist = QStringLiteral("_"), NowAlbumLine, NowFormatLine, FormatLabel;
    int StartListPosition = 0;

    // gauges
    QRect Gauge1{0, 0, 3, 3}, GaugeA, GaugeB;
    bool gaugeVisible = false, gaugeAVisible = false, gaugeBVisible = false;

    // lists: the visible rows from the top row on
    std::vector<ListRow> trackRows, playlistRows;
    int trackTop = 0, playlistTop = 0;
    int CurrentIndex = -1;    // the playing entry's row
    int playingRow = -1;      // PlayingItem's row in the shown list, -1 none
    bool playingSelected = false;
    bool ListBusy = false;
    bool inPlaceEditing = false;
    RenameEditor editors[2];
    ScrollThumb trackThumb, playlistThumb;
    std::vector<SidebarButton> sidebarButtons;

    // lyrics
    bool lyricsShown = false, LyricsLoaded = false;  // pmLrc checked; lines loaded
    QStringList LyricLines;
    int LyricLine = -1;
    double lyricOffset = 0;  // the running line-change animation's offset

    // pictures
    const QImage* picture = nullptr;  // CoverImage (sharp), or nullptr
    const QImage* blurred = nullptr;
    bool coverShown = false, animatedCoverShown = false;
    QRect CoverRect;
    int SliderImgBlur = 100, formFitTag = 0;
};

struct PaintResult {
    bool painted = false;
    bool frameDrawn = false;
    // Every pixel the paint wrote lies in here: the region's own rectangle grown by what its fill
    // takes beside it (the list's gutter, the strip above it), within the buffer.
    QRect touched;
    std::vector<int> rowsToExamine;  // track rows (list indices) to examine for a CUE sheet after the paint
};

struct RegionPaint {
    int part;
    QRect rect;
};

// A new back buffer: premultiplied ARGB, fully transparent.
QImage NewBackBuffer(int width, int height);

// The rounded outline of a rectangle: 8 x 8 arcs at its four corners, each at the rectangle's own
// position (the corners do not assume the rectangle starts at the origin).
QPainterPath RoundRectPath(const QRectF& r);

// The transport glyph polygons (previous, next, play) of one cell at (x, y).
QPolygonF GlyphPolygon(int kind, float uiScale, double x, double y, bool playing);

// Texts are rendered once per look (text, font, colours, box) and kept, bounded; this empties the store
// (benchmarks measure a paint of texts never seen).
void ClearTextCache();

// Paints one region into the buffer.
PaintResult PaintRegion(QImage& buffer, const PaintState& s, const QRect& rect, int part);

// The regions a form paint asks for, in order (sidebar and bottom strip once requested).
std::vector<RegionPaint> FormPaintRegions(const PaintState& s, bool sidebarRepaint, bool bottomRepaint);
// The region a list's custom draw asks for (part 1 or 2), or kPaintNothing.
RegionPaint ListRegion(const PaintState& s, bool playlists);
// A full redraw: the form paint with both strips, then the list of playlists (when shown) and the tracks.
std::vector<RegionPaint> RedrawAllRegions(const PaintState& s);
PaintResult RedrawAll(QImage& buffer, const PaintState& s);

}  // namespace presentation
