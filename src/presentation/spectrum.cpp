#include "presentation/spectrum.h"

#include <QPainter>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace presentation {

namespace {

// Bars leave this much of the panel's width free (six pixels each side).
constexpr int kBarMargin = 12;
// Gradient channels in tenths: start values, the bounds they keep, and the step numerator.
constexpr int kGradientStep = 6440;
constexpr int kChannelLow = 950, kChannelHigh = 2550;
// Caps fall after this many ticks unpushed, faster by this much each tick after.
constexpr int kCapHoldTicks = 8;
constexpr float kCapFall = 0.4f;
constexpr float kCapLift = 0.01f;
// The wave's vertical gain per unit of bar width.
constexpr double kWaveGain = 75;

QRgb Premultiplied(QRgb c) { return qPremultiply(c); }

void FillRect(QImage& img, int x, int y, int w, int h, QRgb colour)
{
    const QRect r = QRect(x, y, w, h).intersected(img.rect());
    if (r.isEmpty())
        return;
    const QRgb p = Premultiplied(colour);
    for (int row = r.top(); row <= r.bottom(); ++row)
        std::fill_n(reinterpret_cast<QRgb*>(img.scanLine(row)) + r.left(), r.width(), p);
}

// Copies rows [top, bottom) of a filling bitmap (already premultiplied) to x, same rows.
void CopyRows(QImage& img, const QImage& from, int x, int w, int top, int bottom)
{
    if (from.isNull())
        return;
    w = std::min(w, from.width());
    const int x0 = std::max(x, 0), x1 = std::min(x + w, img.width());
    if (x1 <= x0)
        return;
    for (int row = std::max(top, 0); row < std::min({bottom, img.height(), from.height()}); ++row)
        std::memcpy(reinterpret_cast<QRgb*>(img.scanLine(row)) + x0,
                    reinterpret_cast<const QRgb*>(from.constScanLine(row)) + (x0 - x), size_t(x1 - x0) * 4);
}

void SetPixel(QImage& img, int x, int y, QRgb colour)
{
    if (img.rect().contains(x, y))
        reinterpret_cast<QRgb*>(img.scanLine(y))[x] = Premultiplied(colour);
}

QRgb WithAlpha(QColor c, int alpha) { return qRgba(c.red(), c.green(), c.blue(), std::clamp(alpha, 0, 255)); }

}  // namespace

SpectrumGeometry ComputeSpectrumGeometry(int panelWidth, int panelHeight, int visMode, int subStyle)
{
    SpectrumGeometry g;
    const int P = panelWidth;
    g.boxHeight = panelHeight - (visMode == vmBars && subStyle != bsGradient ? 1 : 0);
    int box = 0;
    if (visMode == vmWave) {
        g.barWidth = (P - 2) / kWaveSamples + 1;
        box = P - 2;
    } else if (visMode == vmBars && subStyle == bsDotted) {
        g.barCount = std::clamp((P - 1) / 2, 0, kFftBins);
        g.barWidth = 2;
        box = 2 * g.barCount;
    } else {
        const bool bars = visMode == vmBars;
        g.barCount = bars ? 24 : std::min(kFftBins, P);
        const int usable = bars ? P - kBarMargin : P;
        g.barWidth = g.barCount > 0 ? usable / g.barCount : 0;
        box = g.barWidth * g.barCount;
        if (bars && g.barWidth > 0 && P - box - kBarMargin >= g.barWidth) {
            g.barCount = kMaxBars;
            box = g.barWidth * g.barCount;
        }
        if (g.barWidth <= 0) {
            g.barWidth = 1;
            box = g.barCount;
        }
    }
    g.boxWidth = box;
    g.boxLeft = (P - box) / 2;
    return g;
}

QImage MakeStripeBitmap(int width, int height)
{
    if (width < 1 || height < 1)
        return QImage();
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < height; ++i) {
        const QRgb c = (i + 1) % 3 != 0 ? Premultiplied(kStripeColour) : 0;
        std::fill_n(reinterpret_cast<QRgb*>(img.scanLine(height - 1 - i)), width, c);
    }
    return img;
}

std::vector<QRgb> GradientRows(int height)
{
    std::vector<QRgb> rows;
    if (height < 1)
        return rows;
    const int H = height, c = kGradientStep / H;
    int red = kChannelHigh, green = kChannelLow, blue = kChannelLow;
    rows.reserve(size_t(H));
    // the quarters are compared exactly (4i against H), as with real division
    for (int i = 0; i < H; ++i) {
        if (i > 0 && 4 * i <= H)
            green += c;
        else if (4 * i > H && 2 * i < H)
            red -= c;
        else if (2 * i == H) {
            red -= c;
            blue += c;
        } else if (2 * i > H && 4 * i < 3 * H)
            blue += c;
        else if (4 * i >= 3 * H)
            green -= c;
        red = std::max(red, kChannelLow);
        green = std::clamp(green, kChannelLow, kChannelHigh);
        blue = std::min(blue, kChannelHigh);
        rows.push_back(qRgba(red / 10, green / 10, blue / 10, 254));
    }
    return rows;
}

void HoldLevels(const float* magnitudes, std::array<std::uint16_t, kFftBins>& held)
{
    for (int i = 0; i < kFftBins; ++i) {
        const double scaled = std::nearbyint(double(magnitudes[i]) * kLevelScale);
        const auto level = std::uint16_t(std::clamp(scaled, 0.0, 65535.0));
        if (level < held[size_t(i)])
            held[size_t(i)] = held[size_t(i)] < 2 ? 0 : std::uint16_t(held[size_t(i)] - 2);
        else
            held[size_t(i)] = level;
    }
}

int FirstBinOfBar(int bar) { return bar <= 1 ? 1 : kBinLimits[size_t(bar - 2)] + 1; }
int LastBinOfBar(int bar) { return kBinLimits[size_t(std::clamp(bar, 1, kMaxBars) - 1)]; }

int BarHeight(int value, int height)
{
    if (height < 1)
        return 0;
    return std::min(int(std::int64_t(value) * height / kFullLevel), height);
}

int WaveAlpha(int block) { return 255 >> (kWaveBlocks - 1 - std::clamp(block, 0, kWaveBlocks - 1)); }

void SpectrumDisplay::Setup(QSize client, QSize panel, int visMode, int subStyle)
{
    VisMode = visMode;
    VisSubStyle = subStyle;
    geo = ComputeSpectrumGeometry(panel.width(), panel.height(), visMode, subStyle);
    VisBitmap = client.width() > 0 && client.height() > 0 ? QImage(client, QImage::Format_ARGB32_Premultiplied)
                                                          : QImage();
    Clear();
    StripeBitmap = QImage();
    GradientBitmap = QImage();
    Gradient.clear();
    SpectrumHeight = 0;
    if (visMode == vmWave)
        return;
    SpectrumHeight = std::max(geo.boxHeight, 0);
    if (SpectrumHeight < 1)
        return;
    StripeBitmap = MakeStripeBitmap(geo.barWidth, SpectrumHeight);
    Gradient = GradientRows(SpectrumHeight);
    GradientBitmap = QImage(geo.barWidth, SpectrumHeight, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < SpectrumHeight; ++i)
        std::fill_n(reinterpret_cast<QRgb*>(GradientBitmap.scanLine(i)), geo.barWidth,
                    Premultiplied(Gradient[size_t(i)]));
}

void SpectrumDisplay::Clear()
{
    PeakCaps.fill(0);
    if (!VisBitmap.isNull())
        VisBitmap.fill(Qt::transparent);
}

bool SpectrumDisplay::Drawable() const
{
    if (VisBitmap.isNull())
        return false;
    return VisMode == vmWave ? geo.boxHeight >= 1 : SpectrumHeight >= 1 && geo.barCount > 0;
}

bool SpectrumDisplay::DrawBars(const float* magnitudes, QColor textColour)
{
    if (!magnitudes) {
        BinPeaks.fill(0);
        return false;
    }
    HoldLevels(magnitudes, BinPeaks);
    if (!Drawable())
        return false;
    std::array<std::uint16_t, kFftBins> working = BinPeaks;
    const int H = SpectrumHeight, bw = geo.barWidth;
    const bool spectrogram = VisMode == vmSpectrogram;
    const int boxRight = std::min(geo.boxLeft + geo.boxWidth, VisBitmap.width());
    const int boxLeft = std::max(geo.boxLeft, 0);
    const int rows = std::min(H, VisBitmap.height());
    if (boxRight > boxLeft) {
        const size_t bytes = size_t(boxRight - boxLeft) * 4;
        if (spectrogram) {
            // the picture scrolls down by one row (a copy of itself one pixel lower)
            for (int y = rows - 1; y >= 1; --y)
                std::memcpy(reinterpret_cast<QRgb*>(VisBitmap.scanLine(y)) + boxLeft,
                            reinterpret_cast<const QRgb*>(VisBitmap.constScanLine(y - 1)) + boxLeft, bytes);
        } else {
            for (int y = 0; y < rows; ++y)
                std::memset(reinterpret_cast<QRgb*>(VisBitmap.scanLine(y)) + boxLeft, 0, bytes);
        }
    }
    const bool oneBinPerColumn = spectrogram || VisSubStyle == bsDotted;
    for (int j = 1; j <= geo.barCount; ++j) {
        int value = 0;
        if (oneBinPerColumn) {
            value = working[size_t(j - 1)];
        } else {
            const int last = LastBinOfBar(j);
            for (int b = FirstBinOfBar(j); b <= last; ++b)
                value = std::max<int>(value, working[size_t(b)]);
            working[size_t(last)] = std::uint16_t(value);
        }
        int v = BarHeight(value, H);
        const int x = geo.boxLeft + (j - 1) * bw;
        if (spectrogram) {
            v = std::max(v, 1);
            FillRect(VisBitmap, x, 0, bw, 1, Gradient[size_t(H - v)]);
            continue;
        }
        const int w = VisSubStyle == bsGradient ? bw : bw - 1;
        if (v > 0) {
            int top = H - v;
            if (VisSubStyle == bsStriped)
                top += (v - 1) % 3 == 0 ? 1 : (v - 1) % 3 == 1 ? -1 : 0;
            switch (VisSubStyle) {
            case bsGradient:
                CopyRows(VisBitmap, GradientBitmap, x, w, top, H);
                break;
            case bsStriped:
                CopyRows(VisBitmap, StripeBitmap, x, w, top, H);
                break;
            case bsDotted: {
                const QRgb c = WithAlpha(textColour, 127 + v * 128 / H);
                for (int y = H - 1; y >= top; --y)
                    if ((H - y) % 2 == 1)
                        SetPixel(VisBitmap, x, y, c);
                break;
            }
            default:
                FillRect(VisBitmap, x, top, w, H - top, kPlainBarColour);
                break;
            }
        }
        DrawCap(j, x, w, v, textColour);
    }
    return true;
}

void SpectrumDisplay::DrawCap(int bar, int x, int w, int v, QColor textColour)
{
    float& cap = PeakCaps[size_t(bar - 1)];
    int& ticks = PeakCapTicks[size_t(bar - 1)];
    if (cap - 1 < float(v)) {
        cap = float(v) + kCapLift;
        ticks = 0;
        return;
    }
    if (cap < 1)
        return;
    const int H = SpectrumHeight;
    int y = H - int(cap);
    QRgb colour = kPlainCapColour;
    switch (VisSubStyle) {
    case bsGradient:
        y = std::max(y, 1);
        colour = Gradient[size_t(std::clamp(H - y - 1, 0, H - 1))];
        break;
    case bsDotted:
        if ((H - y) % 2 == 0)
            --y;
        if (y < 0)
            y += 2;  // the style's bar width
        SetPixel(VisBitmap, x, y, WithAlpha(textColour, 254));
        break;
    case bsStriped:
        if ((H - y + 1) % 3 == 0)
            ++y;
        else if ((H - y) % 3 == 0)
            --y;
        if (y < 1)
            y = (H + 1) % 3 + 1;
        colour = kStripeColour;
        break;
    default:
        y = std::max(y, 1);
        break;
    }
    if (VisSubStyle != bsDotted)
        FillRect(VisBitmap, x, y - 1, w, 2, colour);
    if (ticks > kCapHoldTicks - 1)
        cap -= float(ticks - kCapHoldTicks) * kCapFall;
    if (cap < 0)
        cap = 0;
    ++ticks;
}

bool SpectrumDisplay::DrawWave(const float* samples)
{
    std::rotate(WaveHistory.begin(), WaveHistory.begin() + 1, WaveHistory.end());
    if (!samples)
        return false;
    std::copy_n(samples, kWaveSamples, WaveHistory.back().begin());
    if (!Drawable())
        return false;
    VisBitmap.fill(Qt::transparent);
    QPainter p(&VisBitmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    const int bw = geo.barWidth;
    const int n = std::min(geo.boxWidth / bw, kWaveSamples - 2);
    const double mid = geo.boxHeight / 2.0;
    std::vector<QLineF> segments(size_t(std::max(n, 0)));
    for (int k = 0; k < kWaveBlocks; ++k) {
        const auto& s = WaveHistory[size_t(k)];
        auto Y = [&](int j) { return (s[size_t(j)] + s[size_t(j) + 1]) / 2.0 * kWaveGain * bw + mid; };
        // separate segments, as the trail is drawn: no joins to compute between them
        for (int j = 1; j <= n; ++j)
            segments[size_t(j - 1)] = QLineF(geo.boxLeft + (j - 1) * bw, Y(j - 1), geo.boxLeft + j * bw, Y(j));
        QColor c = QColor::fromRgba(kWaveColour);
        c.setAlpha(WaveAlpha(k));
        p.setPen(QPen(c, kWaveBlocks - k, Qt::SolidLine, Qt::FlatCap));
        p.drawLines(segments.data(), int(segments.size()));
    }
    return true;
}

}  // namespace presentation
