#include "presentation/cover_render.h"

#include "presentation/blur.h"
#include "presentation/layout.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace presentation {

QSize CoverTargetArea(const CoverAreaInput& in)
{
    int W = in.client.width(), H = in.client.height();
    if (in.doubanFm) {
        W = in.leftRight ? in.client.width() - in.split2Left : in.split2Left;
    } else if (in.win10 && in.lrcPanel) {
        W = in.leftRight ? in.split2Left : in.client.width() - in.split2Left;
        H = in.split6Top;
    }
    return QSize(W, H);
}

CoverFit FitCoverToArea(QSize picture, QSize area)
{
    CoverFit fit;
    const qint64 w = picture.width(), h = picture.height();
    qint64 W = area.width(), H = area.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return fit;
    if (w * H < h * W)
        H = h * W / w;
    else
        W = w * H / h;
    W = std::max<qint64>(W, 1);
    H = std::max<qint64>(H, 1);
    // scale from picture to bitmap; a capped side shows the middle of the picture at that scale
    const double scale = double(W) / double(w);
    const qint64 capW = qint64(area.width()) * kCoverOversize, capH = qint64(area.height()) * kCoverOversize;
    double srcW = double(w), srcH = double(h);
    if (W > capW) {
        srcW = double(capW) / scale;
        W = capW;
    }
    if (H > capH) {
        srcH = double(capH) / (double(H) / double(h));
        H = capH;
    }
    fit.size = QSize(int(W), int(H));
    fit.source = QRectF((double(w) - srcW) / 2, (double(h) - srcH) / 2, srcW, srcH);
    return fit;
}

float CoverBlurSigma(int blurSlider) { return float(kSliderOff - blurSlider) / 6.0f; }

int CoverBlurRadius(float sigma) { return RoundEven(2.0 * double(sigma) - 1.0); }

void ApplyCoverTransparency(QImage& image, int value)
{
    if (value >= kSliderOff)
        return;
    const int v = std::clamp(value, 0, kSliderOff);
    const qsizetype rowBytes = qsizetype(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        for (qsizetype i = 0; i < rowBytes; ++i)
            p[i] = uchar((p[i] * v + kSliderOff / 2) / kSliderOff);
    }
}

namespace {

// A wide blur runs on a copy shrunk by a power of two, where sigma stays at least this many pixels, and
// is enlarged back: a fraction of the work, and within a grey level or two of the full-size blur.
constexpr float kMinShrunkSigma = 3.0f;
constexpr int kMinShrunkSide = 8;

QImage ScalePicture(const QImage& picture, const CoverFit& fit)
{
    QImage scaled(fit.size, QImage::Format_ARGB32_Premultiplied);
    if (scaled.isNull())
        return scaled;
    scaled.fill(Qt::transparent);
    QPainter p(&scaled);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(fit.size)), picture, fit.source);
    return scaled;
}

void BlurInPlace(QImage& image, int radius, float sigma)
{
    TBlurImageData data;
    InitBlurImageData(uint(image.width()), uint(image.height()), int(image.bytesPerLine()), data, true, kFormat32Bit,
                      image.bits());
    GaussianBlur(data, radius, sigma);
}

// The image drawn smoothly (bilinear, pixel centres in place) onto target in a new image of size.
QImage Resampled(const QImage& image, const QRectF& target, QSize size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(target, image);
    return out;
}

// The image with its edge pixels repeated outwards: margin on the left and top, at least margin on the
// right and bottom, so that each side is a multiple of factor.
QImage ExtendedByEdges(const QImage& image, int margin, int factor)
{
    const int w = image.width(), h = image.height();
    const int W = (w + 2 * margin + factor - 1) / factor * factor, H = (h + 2 * margin + factor - 1) / factor * factor;
    QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    for (int y = 0; y < H; ++y) {
        const auto* src = reinterpret_cast<const quint32*>(image.constScanLine(std::clamp(y - margin, 0, h - 1)));
        auto* dst = reinterpret_cast<quint32*>(out.scanLine(y));
        std::fill(dst, dst + margin, src[0]);
        std::copy(src, src + w, dst + margin);
        std::fill(dst + margin + w, dst + W, src[w - 1]);
    }
    return out;
}

// The blurred copy, made transparent (on the shrunk copy where there is one: fewer pixels, the same
// bytes within rounding, as the enlargement only interpolates).
QImage BlurredCopy(const QImage& sharp, int blur, int transparency)
{
    const float sigma = CoverBlurSigma(blur);
    const int radius = CoverBlurRadius(sigma);
    int factor = 1;
    while (sigma / float(2 * factor) >= kMinShrunkSigma
           && std::min(sharp.width(), sharp.height()) / (2 * factor) >= kMinShrunkSide)
        factor *= 2;
    if (factor == 1) {
        QImage out = sharp.copy();
        BlurInPlace(out, radius, sigma);
        ApplyCoverTransparency(out, transparency);
        return out;
    }
    // The edges are extended at full size, as the full-size blur extends them, before shrinking; each
    // halving averages two by two pixels, so the picture's detail is not aliased.
    const int margin = (radius + factor - 1) / factor * factor;
    QImage small = ExtendedByEdges(sharp, margin, factor);
    if (small.isNull())
        return small;
    for (int f = 1; f < factor; f *= 2)
        small = Resampled(small, QRectF(QPointF(0, 0), QSizeF(small.size() / 2)), small.size() / 2);
    // Shrinking (a box of the factor's width) and enlarging (a tent as wide) spread the picture by a
    // variance of about factor^2 / 4 of their own, which the blur leaves out; the kernel reaches as far.
    const float f = float(factor);
    BlurInPlace(small, (radius + factor / 2) / factor, std::sqrt(sigma * sigma - f * f / 4) / f);
    ApplyCoverTransparency(small, transparency);
    // enlarged with its margin, which falls outside the bitmap, so the edges interpolate as inside
    return Resampled(small, QRectF(-margin, -margin, small.width() * f, small.height() * f), sharp.size());
}

}  // namespace

RenderedCover RenderCoverBitmaps(const QImage& picture, QSize area, int transparency, int blur, bool animated,
                                 CoverScaleCache* cache)
{
    RenderedCover out;
    const CoverFit fit = FitCoverToArea(picture.size(), area);
    if (fit.size.isEmpty())
        return out;
    if (cache && cache->pictureKey == picture.cacheKey() && cache->fit.size == fit.size
        && cache->fit.source == fit.source && !cache->scaled.isNull()) {
        out.wallpaper = cache->scaled;  // detached by the first change below
    } else {
        out.wallpaper = ScalePicture(picture, fit);
        if (cache)
            *cache = {picture.cacheKey(), fit, out.wallpaper};
    }
    if (out.wallpaper.isNull())
        return out;
    if (animated)
        return out;
    if (blur < kSliderOff)
        out.blurred = BlurredCopy(out.wallpaper, blur, transparency);
    if (transparency < kSliderOff)  // the cached bitmap is detached only when it changes
        ApplyCoverTransparency(out.wallpaper, transparency);
    return out;
}

QRect CoverRectFor(const CoverRectInput& in)
{
    if (in.sidebar || !in.listVisible || (in.airplay && in.viewMode == 4))
        return in.client;
    QRect r = in.pnPlaying;
    if (in.viewMode > 1 && in.sliderTrans2 == 0 && r != in.client)
        r.adjust(2, 2, -2, -2);
    return r;
}

QRectF AnimatedSourceRect(QSize frame, QSize area, bool formFit)
{
    const double w = frame.width(), h = frame.height(), Wr = area.width(), Hr = area.height();
    if (formFit || w <= 0 || h <= 0 || Wr <= 0 || Hr <= 0)
        return QRectF(0, 0, w, h);
    if (h * Wr > w * Hr) {
        const double sh = w * Hr / Wr;
        return QRectF(0, (h - sh) / 2, w, sh);
    }
    const double sw = h * Wr / Hr;
    return QRectF((w - sw) / 2, 0, sw, h);
}

void ComposeAnimatedFrame(QImage& buffer, const QRect& coverRect, const QRect& clip, const QImage& frame,
                          const QImage& overlay, bool formFit)
{
    const QRect r = clip.intersected(coverRect).intersected(buffer.rect());
    if (r.isEmpty() || frame.isNull())
        return;
    QPainter p(&buffer);
    p.setClipRect(r);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(coverRect), frame, AnimatedSourceRect(frame.size(), coverRect.size(), formFit));
    if (!overlay.isNull()) {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(coverRect.topLeft(), overlay);
    }
}

}  // namespace presentation
