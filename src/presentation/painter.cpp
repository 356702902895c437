/*
 * Paints the player window's regions into an ARGB back buffer. FormPaintRegions, ListRegion and
 * RedrawAllRegions turn the layout and modes into a list of part codes with rectangles.
 * PaintRegion runs one RegionPainter per region: it fills the background (backdrop, round corners,
 * picture), may draw the outline frame, clips to the region and dispatches to the strip, sidebar,
 * list or playing-row painter. Texts and glyphs go through DrawOutlined, which decides on an
 * outline and then uses either a cached text sprite or direct primitives. After each region, the
 * visualisation composer is given the buffer's new cache key.
 */
#include "presentation/painter.h"

#include "presentation/composed_ring.h"
#include "presentation/lyric_panel.h"

#include <QCache>
#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace presentation {

// Negative sizes clamp to zero. The fill makes any area no region paints composite as nothing.
QImage NewBackBuffer(int width, int height)
{
    QImage img(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

namespace {

// Moves the rows of an area down by `down` rows, the bottom ones falling out; false when it cannot.
bool ScrollDown(QImage& img, const QRect& area, int down)
{
    // Refuses unless the area lies wholly inside a 32-bit image and the shift is at least one.
    // Example: area rows 0..9 with down = 3 copies rows 6..0 onto rows 9..3. Rows 0..2 keep their
    // old pixels for the caller to repaint.
    const QRect a = area.intersected(img.rect());
    if (a != area || a.isEmpty() || down < 1 || img.depth() != 32)
        return false;
    uchar* const bits = img.bits();
    const qsizetype stride = img.bytesPerLine(), left = qsizetype(a.left()) * 4;
    const size_t bytes = size_t(a.width()) * 4;
    // row by row from the bottom up: each row is read before it is written over
    for (int y = a.bottom(); y >= a.top() + down; --y)
        std::memcpy(bits + y * stride + left, bits + (y - down) * stride + left, bytes);
    return true;
}

}  // namespace

// Each corner is an arc in an 8×8 box. The right and bottom boxes start at w - 9 and h - 9, so the
// path ends one pixel inside the given width and height. Negative sweeps run clockwise on screen:
// left to top, top to right, right to bottom, then bottom to left.
QPainterPath RoundRectPath(const QRectF& r)
{
    // Angles as the design draws them (clockwise on screen); Qt's run counter-clockwise.
    const double l = r.x(), t = r.y(), w = r.width(), h = r.height();
    QPainterPath path;
    path.arcMoveTo(QRectF(l, t, 8, 8), -180);
    path.arcTo(QRectF(l, t, 8, 8), -180, -90);
    path.arcTo(QRectF(l + w - 9, t, 8, 8), -270, -90);
    path.arcTo(QRectF(l + w - 9, t + h - 9, 8, 8), 0, -90);
    path.arcTo(QRectF(l, t + h - 9, 8, 8), -90, -90);
    path.closeSubpath();
    return path;
}

// Example at uiScale 1: G = 10, h = 1, m = 8, w = 5, b = 2. The next glyph is then a
// right-pointing triangle from (x, y) to a two-row tip at x + 8, rows y + 4 and y + 5, ending at y
// + 9. The previous glyph mirrors it, shifted right by b to leave room for its bar. A playing
// play/pause glyph yields an empty polygon; its bars are rectangles drawn by DrawPrimitive.
QPolygonF GlyphPolygon(int kind, float uiScale, double x, double y, bool playing)
{
    const int G = GlyphCell(uiScale);
    const double h = 0.1 * G, m = 0.8 * G, w = G / 2.0, b = 0.2 * G;
    switch (kind) {
    case KindNext:
        return QPolygonF({{x, y}, {x + m, y + w - 1}, {x + m, y + w}, {x, y + G - 1}});
    case KindPrevious:
        return QPolygonF({{x + b + m, y}, {x + b + m, y + G - 1}, {x + b, y + w}, {x + b, y + w - 1}});
    case KindPlayPause:
        if (!playing)
            return QPolygonF({{x + h, y}, {x + h + m, y + w - 1}, {x + h + m, y + w}, {x + h, y + G - 1}});
        return {};
    default:
        return {};
    }
}

namespace {

// Converts edges to a rectangle, giving an empty one instead of a negative size when the edges are
// reversed.
QRect FromEdges(int l, int t, int r, int b) { return QRect(l, t, std::max(r - l, 0), std::max(b - t, 0)); }

// A text with its outline, rendered once and kept: the lists repaint the same captions at every tick,
// and an outline is eight copies of the text, so a redraw blits one picture per text instead.
struct TextKey {
    // Every field that changes the rendered picture is part of the key. width is compared exactly
    // as a double.
    QString text, font;
    int flags;
    double width;
    QRgb colour, outline;  // outline 0: none
    int fracX, fracY;      // the box's sub-pixel position in 64ths (glyphs land differently)
    bool operator==(const TextKey& o) const
    {
        return flags == o.flags && width == o.width && colour == o.colour && outline == o.outline
               && fracX == o.fracX && fracY == o.fracY && text == o.text && font == o.font;
    }
};

// Hashes exactly the fields operator== compares, so equal keys hash alike.
size_t qHash(const TextKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.font, k.flags, k.width, k.colour, k.outline, k.fracX, k.fracY);
}

struct TextSprite {
    QImage image;
    // Needed because the picture is padded and can extend left of or above the layout box.
    QPoint origin;  // the image's top left from the box's whole-pixel position
};

// Bounded by pixels held (about 16 MB); the painter runs on one thread, tests and tools on theirs.
QCache<TextKey, TextSprite>& TextCache()
{
    // The cost passed on insert is width × height in pixels, so 4 << 20 = 4,194,304 pixels at 4
    // bytes each is about 16 MB. Being thread_local, each thread has its own cache.
    thread_local QCache<TextKey, TextSprite> cache(4 << 20);
    return cache;
}

// The eight one-pixel neighbours an outline is made of.
constexpr int kOutlineOffsets[8][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};

// One-shot painter for a single region. Its QPainter is opened on the buffer in the constructor
// and lives as long as the object. Run is meant to be called once.
class RegionPainter {
public:
    RegionPainter(QImage& buffer, const PaintState& s, const QRect& rect, int part)
        : buf_(buffer), bufferKey_(buffer.cacheKey()), s_(s), g_(s.geo), rect_(rect), part_(part), p_(&buffer)
    {
    }

    PaintResult Run();

private:
    // frame
    void FillBackground(const QRect& f);
    void DrawBackdrop(const QRect& f);
    void PaintBackgroundPicture();
    void PaintCoverTile(const QColor& faint);
    void PaintVisualisation(const QRect& fill);
    void DrawVisPicture(const QImage& picture, const QRect& area);
    bool OutlineFrame();
    // primitives
    void DrawOutlined(const QColor& text, const QColor& outline, const QString& str, bool bold, int kind,
                      double height, double width, double y, double x);
    void DrawPrimitive(const QString& str, bool bold, int kind, double height, double width, double y, double x,
                       const QColor& colour);
    void DrawTextSprite(const QColor& text, const QColor* outline, const QString& str, bool bold, int flags,
                        double height, double width, double y, double x);
    // A desktop-lyrics text: centred in its box, with the lyric lines before and after it beside it.
    void DrawDesktopLyrics(const QColor& text, const QColor* outline, const QString& str, double height, double width,
                           double y, double x);
    // code_, not the bold flag, picks the larger font for the now-playing title.
    const QFont& TextFont(bool bold) const { return code_ == PartNowPlayingTitle ? large_ : bold ? bold_ : regular_; }
    int TextFlags(int kind) const;
    void PaintGauges();
    // What the progress thumb and markers grow by beyond their carriers: nothing in the small strips,
    // a pixel or two elsewhere.
    int ThumbGrow() const { return s_.mini || s_.desktopLrc ? 0 : g_.UiScale >= 2 ? 2 : 1; }
    // The thumb is a square: Gauge1's width plus the growth above.
    int ThumbSide() const { return s_.Gauge1.width() + ThumbGrow(); }
    void PaintTransportButtons();
    void PaintNowPlayingLines(double x, double y, double width);
    void PaintNowPlayingText();
    // regions
    void PaintStrip();
    void PaintSidebar();
    void PaintList(bool playlists);
    void PaintPlayingRow();
    void PaintLyricPanel(double x, double width);
    QString FitText(const QFont& f, const QString& text, double width) const;

    bool Compact() const { return g_.modes.compact; }
    // The progress strip's height serves as the unit for gutters, margins and offsets throughout
    // the painter.
    int H() const { return g_.lbProgress.height(); }

    QImage& buf_;
    const qint64 bufferKey_;  // before this paint wrote to it
    const PaintState& s_;
    const Layout& g_;
    QRect rect_;
    int part_;
    int code_ = 0;  // the current part code (7 and 9 while the now-playing texts are drawn)
    QPainter p_;
    QColor bg_, text_, outline_;
    QFont regular_, bold_, large_;
    double lineHeight_ = 14;
    bool framed_ = false;
    bool lyricPanelLine_ = false;  // DrawPrimitive draws a lyric panel line (gradient, middle line bold)
    QRectF lyricBrushRect_;
    double lyricBandV_ = 0;
    PaintResult result_;
};

// Returns an unpainted result when the client area is empty or the buffer is null. The fill is
// done in Source mode, so the region's old pixels, alpha included, are replaced by the translucent
// form colour. Everything drawn afterwards uses SourceOver.
PaintResult RegionPainter::Run()
{
    code_ = part_;
    const int CW = g_.CW, CH = g_.CH;
    if (CW < 1 || CH < 1 || buf_.isNull())
        return result_;
    result_.painted = true;
    bg_ = WithAlpha(s_.palette.FormColor,
                    BackgroundAlpha(part_, s_.ViewMode, s_.SliderTrans1, s_.SliderTrans2, s_.LowMinimumAlpha));
    p_.setRenderHint(QPainter::TextAntialiasing, true);
    p_.setCompositionMode(QPainter::CompositionMode_Source);

    // the fill rectangle
    int l = rect_.x(), t = rect_.y(), r = rect_.x() + rect_.width(), b = rect_.y() + rect_.height();
    // The playing row leaves out the duration column and the scroll bar. It is held inside the
    // list panel, below the panel's top line.
    if (part_ == PartPlayingRow) {
        r -= s_.DurationWidth + g_.ScrollBarWidth;
        t = std::max(t, g_.MListPanel.top() + 1);
        b = std::min(b, g_.MListPanel.top() + g_.MListPanel.height());
    }
    if (part_ == PartPlaylists || (part_ == PartTrackList && !g_.pnListVisible))
        l -= H();  // the list's left gutter
    // Win10-style lists start their fill half a strip plus one pixel higher. Example: H 19 gives
    // 19 / 2 + 1 = 10.
    if ((part_ == PartTrackList || part_ == PartPlaylists) && g_.modes.win10)
        t -= H() / 2 + 1;
    const QRect fill = FromEdges(l, t, r, b);
    // the playing row keeps to its fill; every other region draws its content over its rectangle
    result_.touched = (part_ == PartPlayingRow ? fill : fill.united(rect_)).intersected(buf_.rect());
    // The visualisation does its own background and returns before the frame and the texts.
    if (part_ == PartVisualisation) {
        PaintVisualisation(fill);
        return result_;
    }
    FillBackground(fill);
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (s_.picture && !s_.visPanelVisible)
        PaintBackgroundPicture();
    // The two background parts stop after the fill and the picture.
    if (part_ == PartBackgroundCurrent || part_ == PartBackgroundOpaque)
        return result_;

    const FrameColours fc = FrameColoursFor(s_.palette);
    // Two one-pixel rectangles with a cosmetic pen: the outer on the window edge (0..CW-1) and the
    // inner one pixel in. They are still clipped by the fill rectangle left by FillBackground.
    if (OutlineFrame()) {
        p_.setPen(fc.outer);
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(QRect(0, 0, CW - 1, CH - 1));
        p_.setPen(fc.inner);
        p_.drawRect(QRect(1, 1, CW - 3, CH - 3));
        framed_ = true;
        result_.frameDrawn = true;
    }
    // The playing row keeps FillBackground's clip to its fill. Every other region is clipped to
    // its own rectangle from here on.
    if (part_ != PartPlayingRow)
        p_.setClipRect(rect_);

    text_ = TextColour(s_.palette);
    outline_ = OutlineColour(s_.palette, s_.ViewMode);
    regular_ = s_.font;
    bold_ = s_.font;
    bold_.setBold(true);
    // The title font is the bold font at 1.5 times its size. Pixel size is used when the font has
    // one (12 px becomes 18 px), otherwise point size.
    large_ = bold_;
    if (s_.font.pixelSize() > 0)
        large_.setPixelSize(s_.font.pixelSize() * 3 / 2);
    else
        large_.setPointSizeF(s_.font.pointSizeF() * 1.5);
    // The height of a sample string's bounding box serves as the text box height and line spacing
    // for every text in this region.
    lineHeight_ = QFontMetricsF(regular_).boundingRect(QRectF(0, 0, CW, CH), 0, QStringLiteral("tavix")).height();

    switch (part_) {
    case PartTitle:
    case PartBottom:
    case PartWhole:
        PaintStrip();
        break;
    case PartSidebar:
        PaintSidebar();
        break;
    case PartTrackList:
        PaintList(false);
        break;
    case PartPlaylists:
        PaintList(true);
        break;
    case PartPlayingRow:
        PaintPlayingRow();
        break;
    default:
        break;
    }
    return result_;
}

// Leaves the clip set to f, and with round corners also to the rounded path, for the caller's
// later drawing. With round corners, f is first cleared to transparent, so pixels outside the path
// stay transparent. Without a backdrop, the fill runs in the caller's composition mode, which Run
// sets to Source.
void RegionPainter::FillBackground(const QRect& f)
{
    p_.setClipRect(f);
    if (s_.roundRect) {
        p_.fillRect(f, Qt::transparent);
        p_.setRenderHint(QPainter::Antialiasing, true);
        const QPainterPath round = RoundRectPath(QRectF(0, 0, g_.CW, g_.CH));
        if (s_.backdrop) {
            p_.setClipPath(round, Qt::IntersectClip);
            DrawBackdrop(f);
        }
        p_.fillPath(round, bg_);
        p_.setRenderHint(QPainter::Antialiasing, false);
    } else {
        if (s_.backdrop)
            DrawBackdrop(f);
        p_.fillRect(f, bg_);
    }
}

// The frame lines are the two top rows when controls show in ViewMode 2 or above with SliderTrans2
// at 0. VisMode 2 adds the two bottom rows. The ring path is only taken when the picture's scroll
// rows fit inside it and a composer exists, with no backdrop, round corners or background picture
// under it.
void RegionPainter::PaintVisualisation(const QRect& fill)
{
    const int CW = g_.CW, CH = g_.CH;
    const bool lines = s_.ControlsShown && s_.ViewMode >= 2 && s_.SliderTrans2 == 0;
    const bool bottomLines = lines && s_.VisMode == 2;
    const QImage* picture = s_.visBitmap && !s_.visBitmap->isNull() ? s_.visBitmap : nullptr;
    const bool picturedBackground = s_.picture && !s_.visPanelVisible;
    // The ring's rows over a plain fill come ready composed: copied, not blended. The frame lines'
    // rows, a backdrop, round corners or a background picture under it are painted the long way.
    QRect copy;
    const bool ring = picture && s_.visScrollRows > 0 && s_.visScrollRows <= picture->height();
    if (ring && s_.visComposed && !s_.backdrop && !s_.roundRect && !picturedBackground) {
        // Example: fill (0,0,480,270), 200 scroll rows, top lines only: copy is (0,2,480,198). The
        // slow bands are then rows 0..1 and rows 200..269.
        const int top = lines ? 2 : 0, bottom = std::min(s_.visScrollRows, bottomLines ? CH - 2 : CH);
        copy = fill.intersected(QRect(0, top, picture->width(), bottom - top));
        // A copy that does not span the fill's full width is dropped, and the whole fill goes the
        // slow way.
        if (copy.left() != fill.left() || copy.width() != fill.width())
            copy = QRect();
    }
    // The slow bands are the fill above and below the copy, or the whole fill when there is no
    // copy.
    const int l = fill.left(), r = fill.right() + 1;
    const QRect slow[] = {copy.isEmpty() ? fill : FromEdges(l, fill.top(), r, copy.top()),
                          copy.isEmpty() ? QRect() : FromEdges(l, copy.bottom() + 1, r, fill.bottom() + 1)};
    const FrameColours fc = FrameColoursFor(s_.palette);
    // Each slow band gets the full treatment: a Source fill, the background picture, the frame
    // lines, then the picture blended over them.
    for (const QRect& band : slow) {
        if (band.isEmpty())
            continue;
        p_.setCompositionMode(QPainter::CompositionMode_Source);
        FillBackground(band);
        p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (picturedBackground)
            PaintBackgroundPicture();
        if (lines) {
            p_.fillRect(QRect(0, 0, CW, 1), fc.outer);
            p_.fillRect(QRect(0, 1, CW, 1), fc.inner);
            if (bottomLines) {
                p_.fillRect(QRect(0, CH - 1, CW, 1), fc.outer);
                p_.fillRect(QRect(0, CH - 2, CW, 1), fc.inner);
            }
        }
        if (picture)
            DrawVisPicture(*picture, band);
    }
    if (copy.isEmpty())
        return;
    // FillBackground's clip is dropped, and Source mode makes the composed rows replace the
    // buffer's pixels.
    p_.setClipping(false);
    p_.setCompositionMode(QPainter::CompositionMode_Source);
    ComposedRing& composer = *s_.visComposed;
    const QImage& composed = composer.Over(*picture, s_.visScrollRows, bg_);
    // every row moves each frame: the rows the buffer already shows move down in it (they stay in the
    // cache, a copy from the ring would not), and only the new ones come from the ring
    const int down = composer.RowsToScroll(bufferKey_, copy, s_.visRowShift);
    // Only the newly arrived rows are drawn from the ring when the scroll succeeds. Otherwise the
    // whole copy area is drawn.
    if (down > 0 && ScrollDown(buf_, copy, down)) {
        DrawVisPicture(composed, QRect(copy.left(), copy.top(), copy.width(), down));
    } else {
        DrawVisPicture(composed, copy);
    }
    // Tells the composer what the buffer now shows and at which shift, so that RowsToScroll can
    // compare against it on the next frame.
    composer.ShownIn(copy, s_.visRowShift);
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The first `rows` picture rows form a ring whose screen row 0 is picture row shift. Example: rows
// 100, shift 30 puts screen rows 0..69 from picture rows 30..99 (offset +30) and screen rows
// 70..99 from picture rows 0..29 (offset -70). Rows 100 and below are drawn straight. With rows 0,
// the first two bands are empty.
void RegionPainter::DrawVisPicture(const QImage& picture, const QRect& area)
{
    const int rows = s_.visScrollRows, shift = rows > 0 ? s_.visRowShift % rows : 0;
    const int W = picture.width(), H = picture.height();
    // the screen's bands and how far down the picture each one's rows lie
    const struct {
        QRect band;
        int offset;
    } bands[] = {{QRect(0, 0, W, rows - shift), shift},
                 {QRect(0, rows - shift, W, shift), shift - rows},
                 {QRect(0, rows, W, H - rows), 0}};
    for (const auto& b : bands) {
        const QRect part = b.band.intersected(area);
        if (!part.isEmpty())
            p_.drawImage(part.topLeft(), picture, part.translated(0, b.offset));
    }
}

// The backdrop's own pixels at the same rectangle, drawn in the caller's mode (Source from
// FillBackground). The switch afterwards lets the translucent fill blend over the backdrop instead
// of replacing it.
void RegionPainter::DrawBackdrop(const QRect& f)
{
    // the backdrop is the bottom layer: the translucent fill goes over it
    p_.drawImage(f.topLeft(), *s_.backdrop, f);
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void RegionPainter::PaintBackgroundPicture()
{
    // Only ViewMode 4 or a shown cover has a background picture.
    if (!(s_.ViewMode == 4 || s_.coverShown))
        return;
    const QRect cr = s_.CoverRect;
    // A nearly transparent form colour, alpha 1 or 5, replaces the picture area's pixels before
    // the picture goes over them.
    const QColor faint = WithAlpha(s_.palette.FormColor, s_.LowMinimumAlpha ? 1 : 5);
    // The blurred copy is used unless the blur slider is above 99 or no blurred copy exists.
    const QImage* pic = (s_.SliderImgBlur > 99 || !s_.blurred) ? s_.picture : s_.blurred;
    // A picture area or a picture with no extent draws nothing (no scale by zero).
    const bool area = cr.width() >= 1 && cr.height() >= 1;
    // The faint fill is skipped in compact mode, and in the airplay style unless an animated cover
    // is shown or ViewMode is 4.
    if (area && !Compact() && (s_.animatedCoverShown || s_.ViewMode == 4 || !g_.modes.airplay)) {
        p_.save();
        p_.setCompositionMode(QPainter::CompositionMode_Source);
        p_.fillRect(cr, faint);
        p_.restore();
    }
    const bool intoArea = area && pic && pic->width() >= 1 && pic->height() >= 1
                          && !(s_.animatedCoverShown || Compact() || (s_.ViewMode != 4 && g_.modes.airplay));
    if (intoArea) {
        const double W = pic->width(), Hh = pic->height(), Wr = cr.width(), Hr = cr.height();
        if (s_.roundRect) {
            QBrush brush(*pic);
            QTransform tr;
            // formFitTag below 1 scales to cover and centres. Example: a 400×300 picture into
            // 200×200 gives sc = max(0.667, 0.5) = 0.667, so 267×200, shifted left by about 33.
            if (s_.formFitTag < 1) {
                const double sc = std::max(Hr / Hh, Wr / W);
                tr.translate(cr.x() - (W * sc - Wr) / 2, cr.y() - (Hh * sc - Hr) / 2);
                tr.scale(sc, sc);
            } else {
                tr.translate(cr.x(), cr.y());
                tr.scale(Wr / W, Hr / Hh);
            }
            brush.setTransform(tr);
            p_.setRenderHint(QPainter::Antialiasing, true);
            p_.fillPath(RoundRectPath(QRectF(cr)), brush);
            p_.setRenderHint(QPainter::Antialiasing, false);
        } else if (s_.formFitTag < 1) {
            QRectF src;
            if (Wr / Hr > W / Hh) {
                const double h2 = Hr * W / Wr;
                src = QRectF(0, (Hh - h2) / 2, W, h2);
            } else {
                const double w2 = Wr * Hh / Hr;
                src = QRectF((W - w2) / 2, 0, w2, Hh);
            }
            p_.drawImage(QRectF(cr), *pic, src);
        } else {
            // Any other fit setting stretches the whole picture into the area.
            p_.drawImage(QRectF(cr), *pic, QRectF(pic->rect()));
        }
    }
    if (s_.coverShown && (s_.minimalist || g_.modes.airplay))
        PaintCoverTile(faint);
    // A one-pixel rectangle around the now-playing panel, with alpha slider × 24 / 100. Example:
    // slider 100 gives alpha 24.
    if (s_.ViewMode == 1 || s_.SliderTrans2 >= 1) {
        const int slider = s_.ViewMode == 1 ? s_.SliderTrans1 : s_.SliderTrans2;
        p_.setPen(WithAlpha(s_.palette.FormColor, slider * 24 / 100));
        p_.setBrush(Qt::NoBrush);
        const QRect pp = g_.pnPlaying;
        p_.drawRect(QRect(pp.x(), pp.y(), pp.width() - 1, pp.height() - 1));
    }
}

// Example: a splitter at 120 with H 19 gives side 120 - 28 = 92, placed H pixels in from
// pnPlaying's top left. Nothing is drawn when the side is below 1 or the picture is missing or has
// no extent.
void RegionPainter::PaintCoverTile(const QColor& faint)
{
    // the now-playing panel's square at its top left, as high as the header leaves room for
    const int H = this->H(), side = g_.lbResiz6.top() - H * 3 / 2;
    const QImage* pic = s_.picture;
    if (side < 1 || !pic || pic->width() < 1 || pic->height() < 1)
        return;
    const QRect tile(g_.pnPlaying.left() + H, g_.pnPlaying.top() + H, side, side);
    p_.save();
    p_.setCompositionMode(QPainter::CompositionMode_Source);
    p_.fillRect(tile, faint);
    p_.restore();
    // the picture's middle square, or the whole picture stretched with the fit option's second state
    const int W = pic->width(), Hp = pic->height();
    QRect src = pic->rect();
    if (s_.formFitTag != 2)
        src = W < Hp ? QRect(0, (Hp - W) / 2, W, W) : QRect((W - Hp) / 2, 0, Hp, Hp);
    p_.drawImage(QRectF(tile), *pic, QRectF(src));
}

// No frame with SliderTrans2 above 0, for the playing row, in ViewMode below 2, full screen,
// maximised, or with the visualisation panel. There is also none when a picture is shown (ViewMode
// 4, or a cover outside all-in-one) outside compact mode, unless a win10 or doubanFm list is
// visible. Otherwise a frame is drawn with controls shown, in ViewMode 3, off screen, or in a
// window narrower than two strips. Low height also counts, except in mini and desktop lyrics.
bool RegionPainter::OutlineFrame()
{
    const LayoutModes& m = g_.modes;
    if (!(s_.SliderTrans2 == 0 && part_ != PartPlayingRow && s_.ViewMode >= 2 && !s_.fullScreen && !s_.maximized
          && !s_.visPanelVisible))
        return false;
    const bool leftOut = !Compact() && s_.picture && !(m.win10 && m.listVisible)
                         && (s_.ViewMode == 4 || (s_.coverShown && !m.allInOne)) && !(m.doubanFm && m.listVisible);
    if (leftOut)
        return false;
    const int H2 = 2 * H();
    return s_.ControlsShown || s_.ViewMode == 3 || s_.offScreen || g_.CW < H2
           || (g_.CH < H2 && !s_.mini && !s_.desktopLrc);
}

// Binary search for the longest prefix whose advance fits. lo is the largest count known to fit,
// and mid rounds up so the loop ends. Example: "abcdef" where three characters fit: mid 3 fits (lo
// 3), mid 5 fails (hi 4), mid 4 fails (hi 3), giving "abc".
QString RegionPainter::FitText(const QFont& f, const QString& text, double width) const
{
    // The text is cut at a character that still fits, as a no-wrap layout box trims it.
    const QFontMetricsF fm(f);
    if (fm.horizontalAdvance(text) <= width)
        return text;
    int lo = 0, hi = int(text.size());
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(text.left(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

// Rows whose top is above -RowHeight or below the client height are skipped. Text kinds move left
// by TextLeadOffset and widen by TextWidthExcess. Desktop-lyric text and other plain texts go to
// the cached sprite paths. Lyric-panel lines and shapes are drawn directly: eight copies in the
// outline colour, one pixel off, then the main colour on top.
void RegionPainter::DrawOutlined(const QColor& textColour, const QColor& outlineColour, const QString& str, bool bold,
                                 int kind, double height, double width, double y, double x)
{
    if (y < -g_.RowHeight || y > g_.CH)
        return;
    const bool textKind = kind == KindText || kind == KindAlignedText;
    if (textKind) {
        x -= s_.TextLeadOffset;
        width += s_.TextWidthExcess;
    }
    bool outline;
    if (s_.ViewMode >= 2)
        outline = true;
    else if (s_.coverShown && !Compact() && (!g_.modes.allInOne || kind == KindFill || kind == KindMarker))
        outline = true;
    else
        outline = (code_ == PartNowPlayingTitle || code_ == PartNowPlayingLines) && s_.picture && !g_.modes.airplay;
    if (textKind && s_.desktopLrc && !lyricPanelLine_) {
        DrawDesktopLyrics(textColour, outline ? &outlineColour : nullptr, str, height, width, y, x);
        return;
    }
    if (textKind && !lyricPanelLine_) {
        DrawTextSprite(textColour, outline ? &outlineColour : nullptr, str, bold, TextFlags(kind), height, width, y, x);
        return;
    }
    if (outline)
        for (const auto& o : kOutlineOffsets)
            DrawPrimitive(str, bold, kind, height, width, y + o[1], x + o[0], outlineColour);
    DrawPrimitive(str, bold, kind, height, width, y, x, textColour);
}

// Only the aligned kind follows the alignment setting: 1 centres, 2 right-aligns, anything else
// left-aligns.
int RegionPainter::TextFlags(int kind) const
{
    int align = Qt::AlignLeft;
    if (kind == KindAlignedText)
        align = s_.alignment == 1 ? Qt::AlignHCenter : s_.alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
    return Qt::TextDontClip | Qt::AlignTop | Qt::TextSingleLine | align;
}

// The centred line comes first. The previous line is right-aligned to end RowHeight left of the
// centred text, and the next line starts RowHeight right of it. Example: width 400, text 200 gives
// L = RoundEven(200) / 2 - 19 = 81. The previous line's box then ends at x + 81, and the next
// starts at x + 300 + 19. Nothing more is drawn when L is below 1.
void RegionPainter::DrawDesktopLyrics(const QColor& textColour, const QColor* outlineColour, const QString& str,
                                      double height, double width, double y, double x)
{
    const int centred = Qt::TextDontClip | Qt::AlignTop | Qt::TextSingleLine | Qt::AlignHCenter;
    DrawTextSprite(textColour, outlineColour, str, false, centred, height, width, y, x);
    if (!s_.LyricsLoaded)
        return;
    // the previous line ends and the next one begins a row height from the centred line
    const QFontMetricsF fm(regular_);
    const double T = fm.horizontalAdvance(str);
    const int L = RoundEven(width - T) / 2 - g_.RowHeight;
    if (L < 1)
        return;
    const int index = s_.LyricLine, last = int(s_.LyricLines.size()) - 1;
    const int line = Qt::TextDontClip | Qt::AlignTop | Qt::TextSingleLine;
    if (index > 0 && index - 1 <= last) {
        const QString& previous = s_.LyricLines[index - 1];
        const double P = fm.horizontalAdvance(previous);
        DrawTextSprite(textColour, outlineColour, previous, false, line | Qt::AlignRight, height, L + P, y, x - P);
    }
    if (index < last && (index >= 0 || s_.title == QLatin1String("...")))
        DrawTextSprite(textColour, outlineColour, s_.LyricLines[index + 1], false, line | Qt::AlignLeft, height, L, y,
                       x + (width + T) / 2 + g_.RowHeight);
}

// The key holds the box's sub-pixel place in 64ths. Example: x = 10.3 gives baseX 10 and fracX 19.
// A hit blits the stored picture at the whole-pixel place plus its origin. A miss lays the text
// out at the fraction inside a picture padded by 4 pixels, which covers the one-pixel outline
// offsets and any ink beyond the unclipped box.
void RegionPainter::DrawTextSprite(const QColor& textColour, const QColor* outlineColour, const QString& str, bool bold,
                                   int flags, double height, double width, double y, double x)
{
    if (width <= 0 || str.isEmpty())
        return;
    const QFont& font = TextFont(bold);
    const double baseX = std::floor(x), baseY = std::floor(y);
    TextKey key{str,
                font.key(),
                flags,
                width,
                textColour.rgba(),
                outlineColour ? outlineColour->rgba() : 0u,
                int(std::lround((x - baseX) * 64)),
                int(std::lround((y - baseY) * 64))};
    QCache<TextKey, TextSprite>& cache = TextCache();
    if (const TextSprite* hit = cache.object(key)) {
        p_.drawImage(QPoint(int(baseX) + hit->origin.x(), int(baseY) + hit->origin.y()), hit->image);
        return;
    }
    // The box at its sub-pixel place inside a picture big enough for the glyphs and the outline.
    const QRectF box(key.fracX / 64.0, key.fracY / 64.0, width, height);
    // The text is cut to width + 1 by FitText before layout, so the sprite's size follows the cut
    // text.
    const QString shown = FitText(font, str, width + 1);
    const QRectF laid = QFontMetricsF(font).boundingRect(box, flags, shown);
    const int pad = 4;
    const QRect area = QRect(QPoint(int(std::floor(laid.left())) - pad, int(std::floor(laid.top())) - pad),
                             QPoint(int(std::ceil(laid.right())) + pad, int(std::ceil(laid.bottom())) + pad));
    auto render = [&](const QColor& colour) {
        QImage img(area.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter q(&img);
        q.setRenderHint(QPainter::TextAntialiasing, true);
        q.translate(-area.left(), -area.top());
        q.setFont(font);
        q.setPen(colour);
        q.drawText(box, flags, shown);
        return img;
    };
    TextSprite sprite{render(textColour), area.topLeft()};
    if (outlineColour) {
        // Source-over is associative: the eight outline copies and the text composed here first land on
        // the buffer exactly as the nine separate draws would.
        const QImage ring = render(*outlineColour);
        QImage composed(area.size(), QImage::Format_ARGB32_Premultiplied);
        composed.fill(Qt::transparent);
        QPainter q(&composed);
        for (const auto& o : kOutlineOffsets)
            q.drawImage(QPoint(o[0], o[1]), ring);
        q.drawImage(QPoint(0, 0), sprite.image);
        q.end();
        sprite.image = composed;
    }
    p_.drawImage(QPoint(int(baseX) + sprite.origin.x(), int(baseY) + sprite.origin.y()), sprite.image);
    // The sprite is drawn before insertion, so it still shows even when QCache refuses an object
    // costlier than its limit. The cost is its pixel count.
    const qsizetype cost = qsizetype(area.width()) * area.height();
    cache.insert(key, new TextSprite(sprite), cost);
}

// Text here serves lyric-panel lines and the outline copies that DrawOutlined draws one by one.
// Shapes come from GlyphCell.
void RegionPainter::DrawPrimitive(const QString& str, bool bold, int kind, double height, double width, double y,
                                  double x, const QColor& colour)
{
    if (kind == KindText || kind == KindAlignedText) {
        if (width <= 0 || str.isEmpty())
            return;
        int align = Qt::AlignLeft;
        if (kind == KindAlignedText)
            align = s_.alignment == 1 ? Qt::AlignHCenter : s_.alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
        const QFont* font = bold ? &bold_ : &regular_;
        if (code_ == PartNowPlayingTitle)
            font = &large_;
        int flags = Qt::TextDontClip | Qt::AlignTop | align;
        QRectF box(x, y, width, height);
        p_.setFont(*font);
        // The gradient spans lyricBrushRect_: transparent at both ends, a third of the alpha at 5%
        // and 95%, and full colour in the middle. A line whose top lies inside the middle band is
        // drawn bold, word-wrapped in a double-height box and not cut by FitText.
        if (lyricPanelLine_) {
            // lyric panel: a gradient fades the lines towards the top and bottom; the middle line is bold
            QLinearGradient grad(lyricBrushRect_.topLeft(), lyricBrushRect_.bottomLeft());
            const QColor c = colour;
            grad.setColorAt(0, WithAlpha(c, 0));
            grad.setColorAt(0.05, WithAlpha(c, c.alpha() / 3));
            grad.setColorAt(0.5, c);
            grad.setColorAt(0.95, WithAlpha(c, c.alpha() / 3));
            grad.setColorAt(1.0, WithAlpha(c, 0));
            p_.setPen(QPen(QBrush(grad), 0));
            const Band band = LyricMiddleBand(g_.CH, g_.RowHeight, lyricBandV_);
            if (y > band.above && y < band.below) {
                p_.setFont(bold_);
                p_.drawText(QRectF(x, y, width, height * 2), Qt::TextDontClip | Qt::TextWordWrap | Qt::AlignTop | align,
                            str);
                return;
            }
        } else {
            p_.setPen(colour);
        }
        p_.drawText(box, flags | Qt::TextSingleLine, FitText(p_.font(), str, width + 1));
        return;
    }
    const float s = g_.UiScale;
    const int G = GlyphCell(s);
    // Example at uiScale 1: G 10, so h 1, m 8, b 2.
    const double h = 0.1 * G, m = 0.8 * G, b = 0.2 * G;
    auto fillPoly = [&](const QPolygonF& poly) {
        p_.setPen(Qt::NoPen);
        p_.setBrush(colour);
        p_.drawPolygon(poly);
    };
    switch (kind) {
    case KindFill:
        p_.fillRect(QRectF(x, y, width, height), colour);
        break;
    case KindMarker:
        p_.fillRect(QRectF(x, y, 1, height), colour);
        break;
    case KindThumb:
        // An outline rectangle whose four corner pixels are left out: top and bottom edges run
        // from x + 1, and the sides from y + 1.
        p_.fillRect(QRectF(x + 1, y, width - 1, 1), colour);
        p_.fillRect(QRectF(x + 1, y + height, width - 1, 1), colour);
        p_.fillRect(QRectF(x, y + 1, 1, height - 1), colour);
        p_.fillRect(QRectF(x + width, y + 1, 1, height - 1), colour);
        break;
    case KindStop:
    case KindNext:
    case KindPrevious:
    case KindPlayPause: {
        p_.save();
        p_.setRenderHint(QPainter::Antialiasing, true);
        // Example at G 10: stop is an 8×8 square at (1,1). Next puts its bar at x + 8..x + 10
        // after the triangle, and previous puts its bar at x..x + 2 before it. Pause is two bars,
        // at x + 1 and x + 7.
        if (kind == KindStop) {
            p_.fillRect(QRectF(x + h, y + h, m, m), colour);
        } else if (kind == KindNext) {
            fillPoly(GlyphPolygon(kind, s, x, y, false));
            p_.fillRect(QRectF(x + m, y + h, b, m), colour);
        } else if (kind == KindPrevious) {
            p_.fillRect(QRectF(x, y + h, b, m), colour);
            fillPoly(GlyphPolygon(kind, s, x, y, false));
        } else if (!s_.PlayStarted || s_.Paused) {
            fillPoly(GlyphPolygon(kind, s, x, y, false));
        } else {
            p_.fillRect(QRectF(x + h, y + h, b, m), colour);
            p_.fillRect(QRectF(x + 0.7 * G, y + h, b, m), colour);
        }
        p_.restore();
        break;
    }
    default:
        break;
    }
}

// Drawn only with a stream open, the gauge visible, controls shown and the region starting at the
// window's top. In ViewMode 2 and above, or with a cover outside compact mode, the thumb keeps off
// the frame column: x 0 becomes 1, the right end stops at CW - 1, and it moves one pixel down.
void RegionPainter::PaintGauges()
{
    if (!(s_.StreamOpen && s_.gaugeVisible && rect_.top() == 0 && s_.ControlsShown))
        return;
    const QColor c = WithAlpha(s_.palette.TextColor, 160);
    const int S = ThumbSide();
    int x = s_.Gauge1.left(), y = s_.Gauge1.top(), w = S;
    if (s_.ViewMode >= 2 || (s_.coverShown && !Compact())) {
        if (x == 0)
            x = 1;
        else if (x + w > g_.CW - 1)
            w = g_.CW - 1 - x;
        y += 1;
    }
    DrawOutlined(c, outline_, QString(), false, KindFill, S, w, y, x);
    auto marker = [&](const QRect& m) {
        const int hgt = s_.Gauge1.height() + ThumbGrow();
        int mx = m.left(), my = m.top();
        if (s_.ViewMode >= 2 || (s_.coverShown && !g_.modes.allInOne)) {
            if (mx == 0)
                mx = 1;
            else if (mx > g_.CW - 2)
                mx = g_.CW - 2;
            my += 1;
        }
        DrawOutlined(c, outline_, QString(), false, KindMarker, hgt, 1, my, mx);
    };
    // The B marker appears only together with A, drawn at A's height.
    if (s_.gaugeAVisible) {
        marker(s_.GaugeA);
        if (s_.gaugeBVisible)
            marker(QRect(s_.GaugeB.left(), s_.GaugeA.top(), 1, 1));
    }
}

// Switching code_ to the title code makes DrawOutlined outline the glyphs whenever a picture is
// shown outside airplay. Each glyph is inset by C in its button. code_ is left at PartWhole
// afterwards.
void RegionPainter::PaintTransportButtons()
{
    if (!(s_.buttonsVisible && !s_.tsForm && s_.ControlsShown))
        return;
    code_ = PartNowPlayingTitle;
    const QColor c = WithAlpha(s_.palette.TextColor, 192);
    const int C = TransportGlyphOffset(g_.l_next.height(), g_.UiScale);
    const struct {
        const QRect& r;
        int kind;
    } buttons[] = {{g_.l_prev, KindPrevious}, {g_.l_play, KindPlayPause}, {g_.l_stop, KindStop}, {g_.l_next, KindNext}};
    for (const auto& b : buttons)
        DrawOutlined(c, outline_, QString(), false, b.kind, b.r.height(), b.r.width(), b.r.top() + C,
                     b.r.left() + C);
    code_ = PartWhole;
}

// In all-in-one styles this draws only when the region starts at pnPlaying's left edge and its top
// is within one strip of pnPlaying's top. An artist of "_" counts as unknown. The second line goes
// half a line plus one row below the title. Without stream details, outside airplay and win10,
// only the title is drawn across the window with a margin of max(TitleTextOffset, 3).
void RegionPainter::PaintNowPlayingLines(double x, double y, double width)
{
    const LayoutModes& m = g_.modes;
    if (m.allInOne && !(rect_.left() == g_.pnPlaying.left() && rect_.top() <= g_.pnPlaying.top() + H()))
        return;
    const bool artistKnown = s_.NowArtist != QLatin1String("_");
    const bool album = !s_.NowAlbumLine.isEmpty();
    const int kind = s_.incList ? KindAlignedText : KindText;
    if (s_.StreamOpen && (artistKnown || album || s_.coverShown || m.airplay || m.win10)) {
        code_ = PartNowPlayingTitle;
        const bool lyricTitle = s_.minimalist && s_.lyricsShown && s_.LyricsLoaded && s_.title != s_.CurrentTitle;
        DrawOutlined(text_, outline_, lyricTitle ? s_.title : s_.NowTitle, true, kind, 2 * lineHeight_, width, y, x);
        code_ = PartNowPlayingLines;
        if (artistKnown || album) {
            y += RoundEven(lineHeight_ / 2) + g_.RowHeight;
            QString line;
            if (!artistKnown)
                line = s_.NowAlbumLine;
            else if (album)
                line = s_.NowArtist + QStringLiteral(" - ") + s_.NowAlbumLine;
            else
                line = s_.NowArtist;
            DrawOutlined(text_, outline_, line, false, kind, lineHeight_, width, y, x);
        }
    } else if (!m.airplay && !m.win10) {
        code_ = PartNowPlayingTitle;
        const double tx = std::max(s_.TitleTextOffset, 3);
        DrawOutlined(text_, outline_, s_.title, true, kind, 2 * lineHeight_, g_.CW - 2 * tx, s_.TitleTextOffset, tx);
    }
    code_ = PartWhole;
}

// Three lines inset by H + 3 inside pnPlaying: the title in a double-height box, the artist and
// album, and, with controls shown, the list position with the format line and label. Each line is
// one row below the last; the first step also adds half a line.
void RegionPainter::PaintNowPlayingText()
{
    if (!s_.StreamOpen)
        return;
    const int kind = s_.incList ? KindAlignedText : KindText;
    code_ = PartNowPlayingTitle;
    const double x = g_.pnPlaying.left() + H() + 3, w = g_.pnPlaying.width() - 2 * H() - 6;
    double y = H() + s_.TitleTextOffset;
    DrawOutlined(text_, outline_, s_.NowTitle, true, kind, 2 * lineHeight_, w, y, x);
    code_ = PartNowPlayingLines;
    y += RoundEven(lineHeight_ / 2);
    if (s_.NowArtist != QLatin1String("_") || !s_.NowAlbumLine.isEmpty()) {
        y += g_.RowHeight;
        QString line = s_.NowArtist;
        if (!s_.NowAlbumLine.isEmpty())
            line += QStringLiteral(" - ") + s_.NowAlbumLine;
        DrawOutlined(text_, outline_, line, false, kind, lineHeight_, w, y, x);
    }
    if (s_.ControlsShown) {
        y += g_.RowHeight;
        const QString third = QString::number(s_.StartListPosition) + s_.NowFormatLine + u' ' + s_.FormatLabel;
        DrawOutlined(text_, outline_, third, false, kind, lineHeight_, w, y, x);
    }
    code_ = PartWhole;
}

// The bottom part draws only the buttons. Without a stream, compact mode centres the about text.
// Only the all-in-one, lyric-panel, compact, playing-view and visualisation-lyrics cases draw
// texts; the rest draw only the buttons.
void RegionPainter::PaintStrip()
{
    const LayoutModes& m = g_.modes;
    if (part_ == PartBottom) {
        PaintTransportButtons();
        return;
    }
    if (!s_.StreamOpen) {
        if (Compact()) {
            const double y = s_.minimalist ? (g_.CH - g_.RowHeight) / 2 : s_.TitleTextOffset;
            DrawOutlined(text_, outline_, s_.about, false, KindText, lineHeight_,
                         g_.lbAbout.width() + s_.TextWidthExcess, y, (g_.CW - g_.lbAbout.width()) / 2);
        }
        PaintTransportButtons();
        return;
    }
    PaintGauges();
    const bool visLyrics = s_.visPanelVisible && s_.lyricsShown && s_.LyricsLoaded;
    if (!(m.allInOne || m.lrcPanel || Compact() || s_.playingView || visLyrics)) {
        PaintTransportButtons();
        return;
    }
    // The state is saved so that restore removes the thumb-excluding clip before the buttons are
    // drawn.
    p_.save();
    // 1. texts stay off the progress thumb
    if (s_.mini || s_.desktopLrc || s_.visPanelVisible || s_.playingView || (m.lrcPanel && !m.allInOne)) {
        QRect c = rect_;
        if (framed_)
            c.adjust(2, 2, -2, -2);
        if (s_.desktopLrc)
            c.adjust(4, 0, -4, 0);
        const int side = ThumbSide();
        // The hole for the thumb sits one pixel lower except in ViewMode 1 without a cover outside
        // all-in-one.
        const int down = (s_.ViewMode != 1 || (s_.coverShown && !m.allInOne)) ? 1 : 0;
        QRegion clip(c);
        clip -= QRegion(s_.Gauge1.left(), s_.Gauge1.top() + down, side, side);
        p_.setClipRegion(clip);
    }
    // 2. the cover style's panel
    if (part_ == PartWhole && m.doubanFm && (s_.ControlsShown || !s_.coverShown)
        && (m.showCover || (m.cbList && !s_.LyricsLoaded)))
        PaintNowPlayingText();
    // 3. the header styles
    if (!s_.title.isEmpty() && part_ == PartWhole && m.airplay) {
        const double x = s_.coverShown ? g_.pnPlaying.left() + g_.pnPlaying.height() + H() / 2 + 3
                                       : g_.pnPlaying.left() + H() + 3;
        PaintNowPlayingLines(x, g_.pnPlaying.top() + H() + s_.TitleTextOffset,
                             g_.pnPlaying.left() + g_.pnPlaying.width() - x - H() - 3);
    } else if (!s_.title.isEmpty() && part_ == PartWhole && m.win10) {
        PaintNowPlayingLines(g_.pnPlaying.left() + H() + 3,
                             s_.TitleTextOffset
                                 + RoundEven(g_.pnPlaying.top() + g_.pnPlaying.height() - 3 * H() - 0.5 * lineHeight_),
                             g_.pnPlaying.width() - 2 * H() - 6);
    }
    // 4. the title box
    double y = s_.TitleTextOffset, x, w;
    // Example: CW 480, CH 90, H 19 with a cover gives x = 93 (past the cover square as high as the
    // window) and w = 480 - 93 - 22 = 365.
    if (s_.minimalist) {
        x = s_.coverShown ? g_.CH + 3 : H() + 3;
        w = g_.CW - x - H() - 3;
        y += H();
    } else if (s_.mini && !s_.timeCaption.isEmpty()) {
        x = s_.lbTitle.left();
        w = s_.lbTitle.width();
    } else if (m.allInOne && (m.listPanelVisible || m.lrcPanel || m.airplay)) {
        x = g_.LyricsRect.left() + H() + 3;
        w = g_.LyricsRect.width() - 2 * H() - 6;
    } else {
        // TitleTextOffset doubles as the left margin here, at least 3. Example: offset 2 gives x 3
        // and w CW - 6.
        x = std::max(y, 3.0);
        w = g_.CW - 2 * x;
    }
    // 5. what the box shows
    const bool lyricRegion = !m.allInOne
                             || (rect_.left() == g_.LyricsRect.left()
                                 && (rect_.top() == g_.LyricsRect.top() || rect_.top() == g_.LyricsRect.top() + H()));
    if (part_ == PartWhole && s_.lyricsShown && m.lrcPanel && s_.LyricsLoaded && lyricRegion) {
        PaintLyricPanel(x, w);
    } else if (s_.minimalist) {
        PaintNowPlayingLines(x, y, w);
    } else if (s_.playingView) {
        code_ = PartNowPlayingTitle;
        const int kind = s_.incList ? KindAlignedText : KindText;
        const bool lyricTitle = s_.lyricsShown && s_.LyricsLoaded && s_.title != s_.CurrentTitle;
        DrawOutlined(text_, outline_, lyricTitle ? s_.title : s_.NowTitle, true, kind, 2 * lineHeight_, w, y, x);
        code_ = PartWhole;
        y += RoundEven(lineHeight_ / 2);
        const bool artistKnown = s_.NowArtist != QLatin1String("_");
        if ((artistKnown || !s_.NowAlbumLine.isEmpty()) && !(!s_.ControlsShown && m.showCover && s_.coverShown)) {
            QString line = s_.NowArtist;
            if (!s_.NowAlbumLine.isEmpty())
                line += QStringLiteral(" - ") + s_.NowAlbumLine;
            DrawOutlined(text_, outline_, line, false, kind, lineHeight_, w, y + g_.RowHeight, x);
        }
        if (s_.ControlsShown) {
            const QString third = QString::number(s_.StartListPosition) + s_.NowFormatLine + u' ' + s_.FormatLabel;
            DrawOutlined(text_, outline_, third, false, kind, lineHeight_, w, y + 2 * g_.RowHeight, x);
        }
    } else if (s_.desktopLrc) {
        // Shows the current lyric line when lyrics are loaded and the index is in range, otherwise
        // the title.
        const QString line = (s_.LyricsLoaded && s_.LyricLine >= 0 && s_.LyricLine < s_.LyricLines.size())
                                 ? s_.LyricLines[s_.LyricLine]
                                 : s_.title;
        DrawOutlined(text_, outline_, line, false, KindText, lineHeight_, w, y, x);
    } else if (m.listVisible && !m.listPanelVisible && !m.airplay && !(m.allInOne && m.lrcPanel)) {
        DrawOutlined(text_, outline_, s_.title, false, (s_.incList || s_.mini) ? KindAlignedText : KindText,
                     lineHeight_, w, y, x);
    }
    // 6. the time
    if (s_.timeVisible && !s_.timeCaption.isEmpty())
        DrawOutlined(text_, outline_, s_.timeCaption, false, KindAlignedText, lineHeight_, s_.lbTime.width(), y,
                     s_.lbTime.left());
    p_.restore();
    PaintTransportButtons();
}

// In all-in-one styles the lines are clipped to LyricsRect, from half a strip below its top (a
// full strip when it is at 0) to one strip above its bottom, 2 pixels in when framed. Below the
// splitter, the lines and the bold middle band move together by half the splitter's height less a
// quarter strip. lyricPanelLine_ is set only around the loop, so DrawOutlined sends these lines to
// DrawPrimitive.
void RegionPainter::PaintLyricPanel(double x, double width)
{
    const LayoutModes& m = g_.modes;
    const QRect lr = g_.LyricsRect;
    p_.save();
    if (m.allInOne) {
        const int top = lr.top() > 0 ? lr.top() + H() / 2 : lr.top() + H();
        const int in = framed_ ? 2 : 0;
        p_.setClipRect(FromEdges(lr.left() + in, top, rect_.x() + rect_.width() - in, lr.top() + lr.height() - H()),
                       Qt::IntersectClip);
    }
    QRectF brush(rect_);
    brush.setTop(rect_.top() + (m.allInOne && lr.top() == 0 ? H() : H() / 2));
    lyricBrushRect_ = brush;
    double y0 = s_.TitleTextOffset;
    lyricBandV_ = 0;
    if (m.allInOne && lr.top() > 0) {
        y0 = g_.lbResiz6.top() / 2 + s_.TitleTextOffset - H() / 4;
        lyricBandV_ = g_.lbResiz6.top() / 2 - H() / 4;
    }
    lyricPanelLine_ = true;
    for (int k = 0; k < s_.LyricLines.size(); ++k) {
        const double y = LyricLineY(k, s_.LyricLine, g_.CH, g_.RowHeight, y0, s_.lyricOffset);
        DrawOutlined(text_, outline_, s_.LyricLines[k], false, KindAlignedText, lineHeight_, width, y, x);
    }
    lyricPanelLine_ = false;
    p_.restore();
}

// Buttons whose text top is at or below the list panel's bottom are skipped. The others' height is
// cut at that bottom. Left alignment adds a 3-pixel pad.
void RegionPainter::PaintSidebar()
{
    const int bottom = g_.MListPanel.top() + g_.MListPanel.height();
    for (const SidebarButton& b : s_.sidebarButtons) {
        const int y = b.rect.top() + s_.RowTextOffset;
        if (y >= bottom)
            continue;
        const int h = std::min(b.rect.height(), bottom - y);
        if (h <= 0)
            continue;
        DrawOutlined(text_, outline_, b.caption, false, s_.incList ? KindAlignedText : KindText, h, b.rect.width(), y,
                     b.rect.left() + (s_.alignment == 0 ? 3 : 0));
    }
}

void RegionPainter::PaintList(bool playlists)
{
    const LayoutModes& m = g_.modes;
    const QRect panel = g_.MListPanel;
    // With the list hidden, the track-list region shows the about text instead.
    if (!m.listVisible) {
        DrawOutlined(text_, outline_, s_.about, false, KindText, lineHeight_, g_.lbAbout.width() + s_.TextWidthExcess,
                     H() + g_.lbAbout.top() + s_.RowTextOffset, panel.left() + g_.lbAbout.left());
        return;
    }
    const int regionRight = rect_.x() + rect_.width();
    // E is the right end of the text column: the region's right edge less the duration column
    // (tracks only) and the scroll bar.
    const int E = regionRight - (playlists ? 0 : s_.DurationWidth) - g_.ScrollBarWidth;
    const int W = E - rect_.left();
    if (W < 1)
        return;
    const std::vector<ListRow>& rows = playlists ? s_.playlistRows : s_.trackRows;
    const int top = playlists ? s_.playlistTop : s_.trackTop;
    // rows[i] is row top + i. Example: MList height 233 and RowHeight 19 give 229 / 19 = 12, so
    // rows 0..12 when enough are given. An empty row list gives N = -1, and nothing is drawn.
    const int N = std::min((g_.MList.height() - 4) / g_.RowHeight, int(rows.size()) - 1);
    const int panelBottom = panel.top() + panel.height();
    const int listTop = panel.top() + g_.MList.top();
    const int kind = s_.incList ? KindAlignedText : KindText;
    const double sampleWidth = QFontMetricsF(regular_).horizontalAdvance(QStringLiteral("tx"));
    for (int i = 0; i <= N; ++i) {
        const ListRow& row = rows[size_t(i)];
        const int index = top + i;
        if (!playlists && !s_.ListBusy && !row.examinedForCueSheet)
            result_.rowsToExamine.push_back(index);  // examined after the paint, never inside it
        // Only editor 0 marks the row being edited; renamingHere applies to every row of the list
        // that holds the visible editor.
        const RenameEditor* ed = nullptr;
        for (const RenameEditor& e : s_.editors)
            if (&e == &s_.editors[0] && s_.inPlaceEditing && e.visible && e.inPlaylists == playlists && e.row == index)
                ed = &e;
        const bool renamingHere = s_.inPlaceEditing && s_.editors[0].visible && s_.editors[0].inPlaylists == playlists;
        RowInput in;
        in.playing = !playlists && s_.StreamOpen && index == s_.CurrentIndex;
        in.selected = row.selected;
        in.missing = row.missing;
        in.renaming = renamingHere;
        in.edited = ed != nullptr;
        in.highlightEnabled = s_.highlightEnabled;
        in.appActive = s_.appActive;
        in.viewMode = s_.ViewMode;
        in.coverShown = s_.coverShown;
        in.allInOne = m.allInOne;
        const RowStyle st = RowStyleFor(in, s_.palette);
        // Rows sit 2 pixels below the list's top. Example: listTop 19, i 3 gives 19 + 57 + 2 = 78.
        const int rowTop = listTop + i * g_.RowHeight + 2;
        if (st.filled) {
            const int fb = std::min(rowTop + g_.RowHeight, panelBottom);
            const int fr = regionRight - g_.ScrollBarWidth;
            const int base = panel.left() + g_.pnRect.left();
            // While a track's second editor is visible, the fill is split in two: up to the end of
            // editor 0 and from editor 1's left. The gap between them stays unfilled.
            if (!playlists && s_.editors[1].visible && s_.inPlaceEditing) {
                p_.fillRect(FromEdges(rect_.left(), rowTop, base + s_.editors[0].width, fb), st.fill);
                p_.fillRect(FromEdges(base + s_.editors[1].left, rowTop, fr, fb), st.fill);
            } else {
                p_.fillRect(FromEdges(rect_.left(), rowTop, fr, fb), st.fill);
            }
        }
        const int ty = rowTop + s_.RowTextOffset;
        // The text height is cut at the panel bottom, and rows whose text starts at or below it
        // are skipped.
        const double th = std::min<double>(lineHeight_, panelBottom - ty);
        if (th <= 0)
            continue;
        if (ed) {
            // the editors' own painting is off: their text and caret are drawn here
            const int count = playlists ? 1 : 2;
            for (int e = 0; e < count; ++e) {
                const RenameEditor& re = s_.editors[e];
                if (!re.visible)
                    continue;
                p_.save();
                const int ex = rect_.left() + (e == 0 ? 0 : re.left);
                if (e == 1)
                    p_.setClipRect(QRect(ex, rowTop, re.width, g_.RowHeight), Qt::IntersectClip);
                DrawOutlined(st.text, outline_, re.text, false, KindText, th, re.width - re.textOffset + s_.TextWidthExcess,
                             ty, ex + re.textOffset);
                if (re.focused) {
                    const QColor sel = WithAlpha(s_.palette.SystemHighlight, 192);
                    const QFontMetricsF fm(regular_);
                    const double cx = ex + re.textOffset + fm.horizontalAdvance(re.text.left(re.caret));
                    if (re.selLength == 0) {
                        if (cx >= ex && cx < ex + re.width)
                            p_.fillRect(QRectF(cx, rowTop, 1, g_.RowHeight - 1), sel);
                    } else {
                        const double sx = ex + re.textOffset + fm.horizontalAdvance(re.text.left(re.selStart));
                        const double sw = fm.horizontalAdvance(re.text.mid(re.selStart, re.selLength));
                        const double right = std::min(sx + sw, double(regionRight - g_.ScrollBarWidth));
                        p_.fillRect(QRectF(sx, rowTop, right - sx, g_.RowHeight), sel);
                    }
                }
                p_.restore();
            }
            continue;
        }
        QString text = row.text;
        const bool playingRow = !playlists && index == s_.playingRow && s_.playingRow >= 0;
        // In these styles, outside the lyric panel, the playing track's row shows the window title
        // instead of its own text.
        if (playingRow && !m.lrcPanel
            && (!m.allInOne || m.win10 || (m.airplay && !m.cbLrcPanel) || (m.doubanFm && m.showCover)))
            text = s_.title;
        // Text is drawn only right-aligned or when the column is wider than the sample "tx" plus
        // 6, so very narrow columns show none.
        if (s_.alignment == 2 || sampleWidth < W - 6)
            DrawOutlined(st.text, outline_, text, st.bold, kind, th, W - 6, ty, rect_.left() + 3);
        if (!playlists && !row.duration.isEmpty())
            DrawOutlined(st.text, outline_, row.duration, st.bold, kind, th, s_.DurationWidth - 6, ty,
                         rect_.left() + W + 3);
    }
    // the skinned scroll-bar thumb
    const ScrollThumb& thumb = playlists ? s_.playlistThumb : s_.trackThumb;
    // The thumb's outline box is inset by the integer scale plus 3 pixels from the thumb's top,
    // and shrunk by the scale on each side.
    if (s_.ControlsShown && !s_.tsForm && thumb.visible) {
        const QColor c = WithAlpha(s_.palette.TextColor, s_.ViewMode == 1 ? 128 : 96);
        const QColor o = WithAlpha(s_.ViewMode == 1 ? s_.palette.Fore1Back : s_.palette.Shadow2, 24);
        const int u = int(g_.UiScale);
        DrawOutlined(c, o, QString(), false, KindThumb, thumb.bottom - thumb.top - 6 - 2 * u,
                     thumb.st4Left - thumb.st2Left + 1 - 2 * u, panel.top() + thumb.top + u + 3,
                     rect_.left() + thumb.st2Left + u);
    }
}

// The row is styled as selected when the playing entry is selected, otherwise as playing. Its fill
// is held inside the list panel, and it shows the window title in the text column.
void RegionPainter::PaintPlayingRow()
{
    const int W = rect_.width() - s_.DurationWidth - g_.ScrollBarWidth;
    RowInput in;
    in.selected = s_.playingSelected;
    in.playing = !s_.playingSelected;
    in.highlightEnabled = s_.highlightEnabled;
    in.appActive = s_.appActive;
    in.viewMode = s_.ViewMode;
    in.coverShown = s_.coverShown;
    in.allInOne = g_.modes.allInOne;
    const RowStyle st = RowStyleFor(in, s_.palette);
    const int panelBottom = g_.MListPanel.top() + g_.MListPanel.height();
    if (st.filled)
        p_.fillRect(FromEdges(rect_.left(), std::max(rect_.top(), g_.MListPanel.top() + 1), rect_.left() + W,
                              std::min(rect_.top() + rect_.height(), panelBottom)),
                    st.fill);
    const int ty = rect_.top() + s_.RowTextOffset;
    const double th = std::min<double>(lineHeight_, panelBottom - ty);
    if (th <= 0)
        return;
    const double sampleWidth = QFontMetricsF(regular_).horizontalAdvance(QStringLiteral("tx"));
    if (s_.alignment == 2 || sampleWidth < W - 6)
        DrawOutlined(st.text, outline_, s_.title, st.bold, s_.incList ? KindAlignedText : KindText, th, W - 6, ty,
                     rect_.left() + 3);
}

}  // namespace

// Clears only the calling thread's cache.
void ClearTextCache() { TextCache().clear(); }

// The painter is scoped so its QPainter is finished before the buffer's cache key is read and
// handed to the composer.
PaintResult PaintRegion(QImage& buffer, const PaintState& s, const QRect& rect, int part)
{
    PaintResult r;
    {
        RegionPainter painter(buffer, s, rect, part);
        r = painter.Run();
    }
    if (s.visComposed)
        s.visComposed->BufferWritten(buffer.cacheKey());
    return r;
}

// Nothing is listed while the visualisation panel shows. Compact mode, playingTag, or a lyric
// panel outside all-in-one repaint the whole window as one region. Otherwise the regions come in
// order: title strip, now-playing panel, lyrics, about text, sidebar, playing row and bottom
// strip, each only when its mode calls for it.
std::vector<RegionPaint> FormPaintRegions(const PaintState& s, bool sidebarRepaint, bool bottomRepaint)
{
    const Layout& g = s.geo;
    const LayoutModes& m = g.modes;
    const int CW = g.CW, CH = g.CH, H = g.lbProgress.height();
    std::vector<RegionPaint> out;
    if (s.visPanelVisible)
        return out;
    if (m.compact || s.playingTag || (m.lrcPanel && !m.allInOne)) {
        out.push_back({PartWhole, QRect(0, 0, CW, CH)});
        return out;
    }
    out.push_back({PartTitle, QRect(0, 0, CW, H)});
    const QRect panel = g.MListPanel;
    // When the list panel is two pixels wide, its pnRect area, stretched H pixels to the left, is
    // repainted as part of the title.
    if ((m.listPanelVisible || !m.listVisible) && CH - H >= panel.top() && panel.width() == 2) {
        QRect r = g.pnRect;
        r.setLeft(0 - H);
        out.push_back({PartTitle, r.translated(panel.topLeft())});
    }
    if (m.allInOne) {
        if (!m.doubanFm || m.showCover) {
            int l = g.pnPlaying.left(), t = g.pnPlaying.top(), r = l + g.pnPlaying.width(),
                b = t + g.pnPlaying.height();
            // A now-playing panel at the window top starts below the strip. Win10, or airplay with
            // the panel lined up one strip left of the list panel, extends it half a strip down.
            if (t == 0)
                t = H;
            if (m.win10 || (m.airplay && g.pnPlaying.left() + H == panel.left()))
                b += H / 2;
            out.push_back({PartWhole, FromEdges(l, t, r, b)});
        }
        if (m.cbLrcPanel) {
            const QRect lr = g.LyricsRect;
            out.push_back({PartWhole, FromEdges(lr.left(), lr.top(), lr.left() + lr.width(),
                                                lr.top() + lr.height() + 1 - H)});
        }
    }
    if (!m.listVisible && !m.compact)
        out.push_back({PartTrackList, g.pnRect.translated(panel.topLeft())});
    if (sidebarRepaint && !m.compact && m.sidebar)
        out.push_back({PartSidebar, FromEdges(panel.left() + panel.width(), H, CW, CH + 1)});
    if (!m.lrcPanel && CH - H >= panel.top() && s.StreamOpen && s.playingRow >= 0 && s.lyricsShown && s.LyricsLoaded
        && m.listPanelVisible && !s.inPlaceEditing) {
        // The same row top as PaintList, so the region covers the row that list draws. The region
        // is listed only if it overlaps the panel vertically.
        const int rowTop = panel.top() + g.MList.top() + (s.playingRow - s.trackTop) * g.RowHeight + 2;
        const QRect r(panel.left() + g.pnRect.left(), rowTop, g.pnRect.width(), g.RowHeight);
        if (r.bottom() >= panel.top() && r.top() <= panel.top() + panel.height())
            out.push_back({PartPlayingRow, r});
    }
    if (bottomRepaint && !m.compact)
        out.push_back({PartBottom, FromEdges(0, CH - H + 1, CW, CH)});
    return out;
}

RegionPaint ListRegion(const PaintState& s, bool playlists)
{
    const Layout& g = s.geo;
    const QRect panel = g.MListPanel;
    // kPaintNothing when the list panel is hidden, the window is too short to reach the panel's
    // top, or the panel is narrower than 3 pixels.
    if (!g.modes.listPanelVisible || g.CH - g.lbProgress.height() < panel.top() || panel.width() < 3)
        return {kPaintNothing, QRect()};
    return playlists ? RegionPaint{PartPlaylists, g.pnList.translated(panel.topLeft())}
                     : RegionPaint{PartTrackList, g.pnRect.translated(panel.topLeft())};
}

std::vector<RegionPaint> RedrawAllRegions(const PaintState& s)
{
    // The form regions come with the sidebar and bottom strip, then the playlists when shown, then
    // the track list when the list is visible.
    std::vector<RegionPaint> out = FormPaintRegions(s, true, true);
    if (s.geo.modes.listPanelVisible && !s.visPanelVisible) {
        if (s.geo.pnListVisible) {
            const RegionPaint r = ListRegion(s, true);
            if (r.part != kPaintNothing)
                out.push_back(r);
        }
        const RegionPaint r = ListRegion(s, false);
        if (r.part != kPaintNothing && s.geo.modes.listVisible)
            out.push_back(r);
    }
    return out;
}

PaintResult RedrawAll(QImage& buffer, const PaintState& s)
{
    PaintResult all;
    // Regions paint in order into the one buffer. The flags are or-ed, touched grows to the
    // bounding rectangle of all, and the rows to examine are concatenated in region order.
    for (const RegionPaint& r : RedrawAllRegions(s)) {
        PaintResult one = PaintRegion(buffer, s, r.rect, r.part);
        all.painted |= one.painted;
        all.frameDrawn |= one.frameDrawn;
        all.touched |= one.touched;
        all.rowsToExamine.insert(all.rowsToExamine.end(), one.rowsToExamine.begin(), one.rowsToExamine.end());
    }
    return all;
}

}  // namespace presentation
