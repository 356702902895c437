#pragma once
// The cover as the painter draws it: the picture scaled once to cover the cover area, made
// transparent and blurred by the user's sliders, kept in two cached bitmaps; the cover area itself;
// and the part of an animated frame that shows in it.
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

namespace presentation {

// The sliders run 0 .. 100; 100 leaves the picture as it is.
inline constexpr int kSliderOff = 100;
// No side of the rendered bitmap exceeds this many times the area's side; a longer one is cropped
// centrally (a 1 x 20000 strip would otherwise ask for a bitmap of millions of rows).
inline constexpr int kCoverOversize = 4;

// What decides the area the picture must cover.
struct CoverAreaInput {
    QSize client;
    bool doubanFm = false;   // the radio style shows
    bool win10 = false;      // the tiles style shows
    bool lrcPanel = false;   // pmLrcPanel checked
    bool leftRight = false;  // cbLeftRight checked
    int split2Left = 0;      // lbResiz2_'s left
    int split6Top = 0;       // lbResiz6's top
};
QSize CoverTargetArea(const CoverAreaInput& in);

// The bitmap size that covers area with the picture's aspect (each side capped), and the part of the
// picture drawn into it. An empty size when the picture or the area has no extent.
struct CoverFit {
    QSize size;
    QRectF source;
};
CoverFit FitCoverToArea(QSize picture, QSize area);

// The blur slider as the blur's arguments: sigma (100 - value) / 6, radius 2 sigma - 1 rounded
// (0 or less lets the blur derive its own).
float CoverBlurSigma(int blurSlider);
int CoverBlurRadius(float sigma);

// Both bitmaps premultiplied ARGB; blurred is null unless the blur slider is below 100. An animated
// picture is neither blurred nor made transparent.
struct RenderedCover {
    QImage wallpaper, blurred;
};
// The picture as last scaled: a slider move renders again from it without scaling the picture again.
struct CoverScaleCache {
    qint64 pictureKey = 0;
    CoverFit fit;
    QImage scaled;
};
RenderedCover RenderCoverBitmaps(const QImage& picture, QSize area, int transparency, int blur, bool animated,
                                 CoverScaleCache* cache = nullptr);

// Multiplies every byte of a premultiplied image by value / 100 (the alpha factor of a colour
// matrix, which on premultiplied pixels scales all four lanes).
void ApplyCoverTransparency(QImage& image, int value);

// The cover rectangle: the client area, or the now-playing panel shrunk by 2 pixels on every side
// when it shows a frame.
struct CoverRectInput {
    QRect client;
    QRect pnPlaying;
    bool sidebar = false;      // pmWin8 checked
    bool listVisible = true;   // MList visible
    bool airplay = false;      // the cover-tile style shows
    int viewMode = 1;
    int sliderTrans2 = 0;
};
QRect CoverRectFor(const CoverRectInput& in);

// The part of an animated frame drawn into an area: the whole frame when the window fits the
// picture, else the centred part with the area's aspect.
QRectF AnimatedSourceRect(QSize frame, QSize area, bool formFit);

// An animated cover's frame in the back buffer: within clip, the frame (cut by AnimatedSourceRect)
// replaces the cover area's pixels and the window's own pixels of that area (overlay, the size of
// coverRect) are laid over it, as if the frame lay behind the window.
void ComposeAnimatedFrame(QImage& buffer, const QRect& coverRect, const QRect& clip, const QImage& frame,
                          const QImage& overlay, bool formFit);

}  // namespace presentation
