#include "presentation/spectrum.h"


#include <algorithm>
#include <cmath>
#include <cstdlib>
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
// Two changed rectangles side by side are repainted as one when that paints at most this many more
// pixels: a repaint has a fixed cost of its own.
constexpr qint64 kJoinWastePixels = 4000;
// Fills up to this wide are stored pixel by pixel.
constexpr int kNarrowFill = 8;

QRgb Premultiplied(QRgb c) { return qPremultiply(c); }

// A transparent picture whose pages are zeroed memory the system hands out as a frame first draws
// into them: the bars and the wave only ever draw in a band of the window's size. (The spectrogram
// scrolls over all of it: its picture takes its pages at once, so its frames never wait for one.)
QImage TransparentPicture(QSize size)
{
    if (size.isEmpty())
        return QImage();
    const qsizetype bytesPerLine = qsizetype(size.width()) * qsizetype(sizeof(QRgb));
    void* pixels = std::calloc(size_t(bytesPerLine) * size_t(size.height()), 1);
    if (!pixels)
        return QImage();
    return QImage(static_cast<uchar*>(pixels), size.width(), size.height(), bytesPerLine,
                  QImage::Format_ARGB32_Premultiplied, [](void* p) { std::free(p); }, pixels);
}

void FillRect(QImage& img, int x, int y, int w, int h, QRgb colour)
{
    const QRect r = QRect(x, y, w, h).intersected(img.rect());
    if (r.isEmpty())
        return;
    const QRgb p = Premultiplied(colour);
    const size_t bytes = size_t(r.width()) * 4;
    QRgb* const first = reinterpret_cast<QRgb*>(img.bits() + qsizetype(r.top()) * img.bytesPerLine()) + r.left();
    // the library's memset and memcpy are far quicker than a loop over rows, except the narrowest
    if (r.width() <= kNarrowFill) {
        for (int row = 0; row < r.height(); ++row) {
            QRgb* line = reinterpret_cast<QRgb*>(reinterpret_cast<uchar*>(first) + qsizetype(row) * img.bytesPerLine());
            for (int i = 0; i < r.width(); ++i)
                line[i] = p;
        }
        return;
    }
    if (p == 0) {
        for (int row = 0; row < r.height(); ++row)
            std::memset(reinterpret_cast<uchar*>(first) + qsizetype(row) * img.bytesPerLine(), 0, bytes);
        return;
    }
    std::fill_n(first, r.width(), p);
    for (int row = 1; row < r.height(); ++row)
        std::memcpy(reinterpret_cast<uchar*>(first) + qsizetype(row) * img.bytesPerLine(), first, bytes);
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
    uchar* const to = img.bits();
    const uchar* const source = from.constBits();
    for (int row = std::max(top, 0); row < std::min({bottom, img.height(), from.height()}); ++row)
        std::memcpy(reinterpret_cast<QRgb*>(to + qsizetype(row) * img.bytesPerLine()) + x0,
                    reinterpret_cast<const QRgb*>(source + qsizetype(row) * from.bytesPerLine()) + (x0 - x),
                    size_t(x1 - x0) * 4);
}

QRgb WithAlpha(QColor c, int alpha) { return qRgba(c.red(), c.green(), c.blue(), std::clamp(alpha, 0, 255)); }

// Rounds halves up; v lies within a few pixels of the picture, so the shift keeps it positive and the
// conversion's truncation is a floor.
constexpr int kRoundShift = 1 << 16;
int RoundHalfUp(double v) { return int(v + 0.5 + kRoundShift) - kRoundShift; }

// Each channel of a premultiplied pixel times a / 255, two channels at a time.
QRgb ByteMul(QRgb x, unsigned a)
{
    unsigned t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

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
    // Clear() below makes it transparent: the spectrogram's in place, the others' as a new picture
    VisBitmap = visMode == vmSpectrogram ? QImage(client, QImage::Format_ARGB32_Premultiplied)
                                         : TransparentPicture(client);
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
    if (VisMode == vmSpectrogram)
        VisBitmap.fill(Qt::transparent);
    else
        VisBitmap = TransparentPicture(VisBitmap.size());
    ForgetDrawn();
    waveTop_ = waveBottom_ = 0;
    scrollTop_ = scrollRows_ = 0;
    // only the spectrogram is composed over the background: the bars and the wave keep no second
    // picture of the window's size
    composed_.PictureCleared(VisMode == vmSpectrogram ? VisBitmap : QImage());
    changed_.clear();
}

QImage SpectrumDisplay::Picture() const
{
    QImage shown = VisBitmap.copy();
    for (int y = 0; y < scrollRows_; ++y)
        std::memcpy(shown.scanLine(y), VisBitmap.constScanLine((scrollTop_ + y) % scrollRows_), size_t(shown.bytesPerLine()));
    return shown;
}

void SpectrumDisplay::ForgetDrawn()
{
    drawn_.clear();
}

bool SpectrumDisplay::Drawable() const
{
    if (VisBitmap.isNull())
        return false;
    return VisMode == vmWave ? geo.boxHeight >= 1 : SpectrumHeight >= 1 && geo.barCount > 0;
}

void SpectrumDisplay::AddChange(const QRect& r)
{
    const QRect c = r.intersected(VisBitmap.rect());
    if (c.isEmpty())
        return;
    // a neighbour that wastes little when joined is joined: each rectangle costs a repaint of its own
    if (!changed_.empty()) {
        QRect& last = changed_.back();
        const QRect joined = last.united(c);
        const qint64 waste = qint64(joined.width()) * joined.height() - qint64(last.width()) * last.height()
                             - qint64(c.width()) * c.height();
        if (last.right() + 1 >= c.left() && waste <= kJoinWastePixels) {
            last = joined;
            return;
        }
    }
    changed_.push_back(c);
}

bool SpectrumDisplay::DrawBars(const float* magnitudes, QColor textColour)
{
    changed_.clear();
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
    if (spectrogram && boxRight > boxLeft && rows > 0) {
        // the picture scrolls down by one row: its rows are a ring, the newest line takes the oldest's
        // place and the top moves up to it (no copy of the whole picture)
        scrollTop_ = (scrollTop_ + rows - 1) % rows;
        scrollRows_ = rows;
        FillRect(VisBitmap, boxLeft, scrollTop_, boxRight - boxLeft, 1, 0);
        composed_.RowChanged(scrollTop_, rows);
        AddChange(QRect(boxLeft, 0, boxRight - boxLeft, rows));
    }
    if (!spectrogram && (drawn_.size() != size_t(geo.barCount) || drawnText_ != textColour.rgba())) {
        drawn_.assign(size_t(geo.barCount), BarMark{});
        drawnText_ = textColour.rgba();
        for (BarMark& m : drawn_)
            m.top = -1;  // unknown: the whole column is drawn again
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
            FillRect(VisBitmap, x, scrollTop_, bw, 1, Gradient[size_t(H - v)]);
            continue;
        }
        const int w = VisSubStyle == bsGradient ? bw : bw - 1;
        int top = H;
        if (v > 0) {
            top = H - v;
            if (VisSubStyle == bsStriped)
                top += (v - 1) % 3 == 0 ? 1 : (v - 1) % 3 == 1 ? -1 : 0;
        }
        const CapMark cap = PlaceCap(j, x, w, v, textColour);
        const BarMark now{top, cap.top, cap.bottom, v};
        BarMark& was = drawn_[size_t(j - 1)];
        // the rows whose pixels differ from the last frame's
        int from = H, to = 0;
        auto span = [&](int a, int b) {
            if (a < b) {
                from = std::min(from, a);
                to = std::max(to, b);
            }
        };
        if (was.top < 0) {
            span(0, H);
        } else {
            // a dotted bar's shade follows its height: all of it changes with the height
            if (VisSubStyle == bsDotted && was.value != now.value)
                span(std::min(was.top, now.top), H);
            else
                span(std::min(was.top, now.top), std::max(was.top, now.top));
            if (was.capTop != now.capTop || was.capBottom != now.capBottom) {
                span(was.capTop, was.capBottom);
                span(now.capTop, now.capBottom);
            }
        }
        was = now;
        if (from >= to)
            continue;
        // the bar's own rows are drawn over whole (but the dotted one's): only the rest is cleared
        const int barFrom = VisSubStyle == bsDotted ? to : std::clamp(top, from, to);
        FillRect(VisBitmap, x, from, bw, barFrom - from, 0);
        FillRect(VisBitmap, x + w, barFrom, bw - w, to - barFrom, 0);
        DrawBarRows(x, w, top, v, std::max(top, from), std::min(to, H), textColour);
        if (cap.top < cap.bottom)
            FillRect(VisBitmap, cap.x, cap.top, cap.width, cap.bottom - cap.top, cap.colour);
        AddChange(QRect(x, from, bw, to - from));
    }
    return !changed_.empty();
}

void SpectrumDisplay::DrawBarRows(int x, int w, int top, int v, int from, int to, QColor textColour)
{
    if (from >= to)
        return;
    const int H = SpectrumHeight;
    switch (VisSubStyle) {
    case bsGradient:
        CopyRows(VisBitmap, GradientBitmap, x, w, from, to);
        break;
    case bsStriped:
        CopyRows(VisBitmap, StripeBitmap, x, w, from, to);
        break;
    case bsDotted: {
        if (x < 0 || x >= VisBitmap.width())
            break;
        const QRgb c = Premultiplied(WithAlpha(textColour, 127 + v * 128 / H));
        uchar* const bits = VisBitmap.bits();
        // every other row, the bottom one lit
        const int first = std::max({from, top, 0});
        for (int y = first + ((H - first) % 2 == 1 ? 0 : 1); y < std::min(to, VisBitmap.height()); y += 2)
            reinterpret_cast<QRgb*>(bits + qsizetype(y) * VisBitmap.bytesPerLine())[x] = c;
        break;
    }
    default:
        FillRect(VisBitmap, x, from, w, to - from, kPlainBarColour);
        break;
    }
}

SpectrumDisplay::CapMark SpectrumDisplay::PlaceCap(int bar, int x, int w, int v, QColor textColour)
{
    CapMark mark;
    float& cap = PeakCaps[size_t(bar - 1)];
    int& ticks = PeakCapTicks[size_t(bar - 1)];
    if (cap - 1 < float(v)) {
        cap = float(v) + kCapLift;
        ticks = 0;
        return mark;
    }
    if (cap < 1)
        return mark;
    const int H = SpectrumHeight;
    int y = H - int(cap);
    mark.colour = kPlainCapColour;
    switch (VisSubStyle) {
    case bsGradient:
        y = std::max(y, 1);
        mark.colour = Gradient[size_t(std::clamp(H - y - 1, 0, H - 1))];
        break;
    case bsDotted:
        if ((H - y) % 2 == 0)
            --y;
        if (y < 0)
            y += 2;  // the style's bar width
        mark.colour = WithAlpha(textColour, 254);
        break;
    case bsStriped:
        if ((H - y + 1) % 3 == 0)
            ++y;
        else if ((H - y) % 3 == 0)
            --y;
        if (y < 1)
            y = (H + 1) % 3 + 1;
        mark.colour = kStripeColour;
        break;
    default:
        y = std::max(y, 1);
        break;
    }
    // the dotted cap is one pixel; the others two rows over the bar's width
    const QRect rows = VisSubStyle == bsDotted ? QRect(x, y, 1, 1) : QRect(x, y - 1, w, 2);
    const QRect shown = rows.intersected(VisBitmap.rect());
    if (!shown.isEmpty()) {
        mark.top = shown.top();
        mark.bottom = shown.bottom() + 1;
        mark.x = shown.left();
        mark.width = shown.width();
    }
    if (ticks > kCapHoldTicks - 1)
        cap -= float(ticks - kCapHoldTicks) * kCapFall;
    if (cap < 0)
        cap = 0;
    ++ticks;
    return mark;
}

bool SpectrumDisplay::DrawWave(const float* samples)
{
    changed_.clear();
    std::rotate(WaveHistory.begin(), WaveHistory.begin() + 1, WaveHistory.end());
    std::rotate(waveLines_.begin(), waveLines_.begin() + 1, waveLines_.end());
    if (!samples)
        return false;
    std::copy_n(samples, kWaveSamples, WaveHistory.back().begin());
    if (!Drawable())
        return false;
    const int bw = geo.barWidth;
    const int n = std::max(std::min(geo.boxWidth / bw, kWaveSamples - 2), 0);
    const int left = std::max(geo.boxLeft, 0), right = std::min(geo.boxLeft + n * bw, VisBitmap.width());
    if (right <= left)
        return false;
    const int columns = right - left, height = VisBitmap.height();
    // only the rows the last wave covered hold anything
    FillRect(VisBitmap, left, waveTop_, columns, waveBottom_ - waveTop_, 0);

    // each block's line crosses a column as one vertical span, from where it enters to where it
    // leaves, widened by half its pen each way: the line's height at each column's left edge, kept
    // with the block while the geometry stays (a frame works out the newest block's alone)
    const double mid = geo.boxHeight / 2.0;
    const std::array<int, 7> shape{left, columns, bw, geo.boxLeft, geo.boxWidth, geo.boxHeight, height};
    const double scale = kWaveGain * bw, maxY = double(height) + 1;
    for (int k = 0; k < kWaveBlocks; ++k) {
        const auto& s = WaveHistory[size_t(k)];
        WaveLine& line = waveLines_[size_t(k)];
        if (line.shape == shape && std::memcmp(line.samples.data(), s.data(), sizeof s) == 0)
            continue;
        line.shape = shape;
        line.samples = s;
        line.edges.resize(size_t(columns) + 1);
        // the line joins the midpoints of neighbouring samples
        std::array<double, kWaveSamples - 1> midpoint;
        for (int j = 0; j + 1 < kWaveSamples; ++j)
            midpoint[size_t(j)] = (s[size_t(j)] + s[size_t(j) + 1]) / 2.0;
        double* edge = line.edges.data();
        const int x0 = left - geo.boxLeft;
        int j = std::min(x0 / bw, n - 1), c = x0 - j * bw;
        for (int i = 0; i <= columns; ++i) {
            const double y0 = midpoint[size_t(j)], y1 = midpoint[size_t(j) + 1];
            // a wild sample (even one that is not a number) is kept within a pixel of the picture
            const double y = (y0 + (y1 - y0) * c / bw) * scale + mid;
            edge[i] = y > maxY ? maxY : y >= -1.0 ? y : -1.0;
            if (++c == bw && j < n - 1) {
                ++j;
                c = 0;
            }
        }
    }
    // The blocks blend over each other, oldest first. Cyan premultiplied is (a, 0, a, a) and blending
    // keeps that shape, so a pixel is known by its alpha: each block's blend is a table over it.
    static_assert(qRed(kWaveColour) == 0 && qGreen(kWaveColour) == 255 && qBlue(kWaveColour) == 255);
    static const auto over = [] {
        std::array<std::array<QRgb, 256>, kWaveBlocks> tables;
        for (int k = 0; k < kWaveBlocks; ++k) {
            const int alpha = WaveAlpha(k);
            const QRgb colour = qPremultiply(qRgba(qRed(kWaveColour), qGreen(kWaveColour), qBlue(kWaveColour), alpha));
            const unsigned keep = unsigned(255 - alpha);
            for (unsigned a = 0; a < 256; ++a)
                tables[size_t(k)][a] = keep ? colour + ByteMul(a << 24 | a << 8 | a, keep) : colour;
        }
        return tables;
    }();
    uchar* const bits = VisBitmap.bits();
    const qsizetype rowBytes = VisBitmap.bytesPerLine();
    int top = height, bottom = 0;
    for (int k = 0; k < kWaveBlocks; ++k) {
        const double* edge = waveLines_[size_t(k)].edges.data();
        const double halfPen = (kWaveBlocks - k) / 2.0;
        const QRgb* const blend = over[size_t(k)].data();
        // the oldest block lands on cleared pixels and an opaque one hides what is under it: stored alone
        const bool plain = k == 0 || WaveAlpha(k) == 255;
        for (int i = 0; i < columns; ++i) {
            const double a = std::min(edge[i], edge[i + 1]), b = std::max(edge[i], edge[i + 1]);
            const int f = std::max(RoundHalfUp(a - halfPen), 0);
            const int e = std::min(std::max(RoundHalfUp(b + halfPen), f + 1), height);
            if (f >= e)
                continue;
            top = std::min(top, f);
            bottom = std::max(bottom, e);
            uchar* px = bits + qsizetype(f) * rowBytes + qsizetype(left + i) * 4;
            if (plain) {
                for (int y = f; y < e; ++y, px += rowBytes)
                    *reinterpret_cast<QRgb*>(px) = blend[0];
                continue;
            }
            for (int y = f; y < e; ++y, px += rowBytes) {
                QRgb& p = *reinterpret_cast<QRgb*>(px);
                p = blend[p >> 24];
            }
        }
    }
    const int changedTop = waveBottom_ > waveTop_ ? std::min(top, waveTop_) : top;
    const int changedBottom = std::max(bottom, waveBottom_);
    waveTop_ = top;
    waveBottom_ = std::max(bottom, top);
    AddChange(QRect(left, changedTop, columns, changedBottom - changedTop));
    return !changed_.empty();
}

}  // namespace presentation
