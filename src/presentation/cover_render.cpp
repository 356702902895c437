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
    const int v = std::clamp(value, 0, kSliderOff);
    const qsizetype rowBytes = qsizetype(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        for (qsizetype i = 0; i < rowBytes; ++i)
            p[i] = uchar((p[i] * v + kSliderOff / 2) / kSliderOff);
    }
}

namespace {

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
    const bool transparent = transparency < kSliderOff;
    if (blur < kSliderOff) {
        out.blurred = out.wallpaper.copy();
        TBlurImageData data;
        InitBlurImageData(uint(out.blurred.width()), uint(out.blurred.height()), int(out.blurred.bytesPerLine()),
                          data, true, kFormat32Bit, out.blurred.bits());
        const float sigma = CoverBlurSigma(blur);
        GaussianBlur(data, CoverBlurRadius(sigma), sigma);
        if (transparent)
            ApplyCoverTransparency(out.blurred, transparency);
    }
    if (transparent)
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
