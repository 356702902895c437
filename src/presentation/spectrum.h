#pragma once
// The built-in display of the vision panel: a scrolling spectrogram, spectrum bars in four styles and
// an oscilloscope wave with a fading trail. Pure: the window hands in the magnitudes or samples it
// read, this draws the frame into VisBitmap, which the painter copies into the panel (region 3),
// the spectrogram's rows from RowShift() on.
#include "presentation/composed_ring.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <vector>

namespace presentation {

// VisMode values of the built-in display; 3 and more are plug-ins.
enum BuiltInVisMode : int { vmSpectrogram = 0, vmBars = 1, vmWave = 2, vmFirstPlugin = 3 };
// VisSubStyle of the bars.
enum BarStyle : int { bsPlain = 1, bsGradient = 2, bsDotted = 3, bsStriped = 4 };

constexpr int kFftBins = 512;      // magnitudes of a 1024-point FFT
constexpr int kWaveSamples = 512;  // one wave block
constexpr int kWaveBlocks = 5;     // the trail: the last five blocks, oldest first
constexpr int kMaxBars = 25;
// The upper FFT bin of each bar; bar j covers the bins after the previous limit up to its own.
constexpr std::array<int, kMaxBars> kBinLimits{1,  2,  3,  6,  12, 18, 24, 30,  36,  42,  48,  54, 60,
                                               66, 72, 78, 84, 90, 96, 102, 108, 120, 132, 156, 180};
// A magnitude is scaled by this to a level; a level of kFullLevel fills a bar.
constexpr double kLevelScale = 320;
constexpr int kFullLevel = 92;
// Bar and cap colours.
constexpr QRgb kPlainBarColour = 0xFF00B020u;   // ARGB(255, 0, 176, 32)
constexpr QRgb kPlainCapColour = 0xFF0000FFu;   // ARGB(255, 0, 0, 255)
constexpr QRgb kStripeColour = 0xFF88E217u;     // ARGB(255, 136, 226, 23)
constexpr QRgb kWaveColour = 0x0000FFFFu;       // cyan; the alpha comes from the block's age

struct SpectrumGeometry {
    int boxLeft = 0, boxWidth = 0, boxHeight = 0;  // VisBox
    int barWidth = 1, barCount = 0;               // SpectrumBarWidth, SpectrumBarCount
};

// The display's box and bars for a panel of the given size (SetupSpectrum's geometry).
SpectrumGeometry ComputeSpectrumGeometry(int panelWidth, int panelHeight, int visMode, int subStyle);

// The pre-drawn bar fillings; null for an empty size.
QImage MakeStripeBitmap(int width, int height);
// The gradient's row colours, top row first (ARGB, alpha 254): red through yellow, green, cyan to blue.
std::vector<QRgb> GradientRows(int height);

// Step 2 of a bar frame: each bin's level (magnitude x 320) is held and falls by 2 a tick.
void HoldLevels(const float* magnitudes, std::array<std::uint16_t, kFftBins>& held);
// The bins bar j (1-based) covers: first and last.
int FirstBinOfBar(int bar);
int LastBinOfBar(int bar);
// Height in pixels of a value on a bar area of the given height.
int BarHeight(int value, int height);

// Alpha of wave block k (0 oldest .. 4 newest).
int WaveAlpha(int block);

class SpectrumDisplay {
public:
    int VisMode = vmBars, VisSubStyle = bsPlain;
    SpectrumGeometry geo;
    int SpectrumHeight = 0;
    QImage VisBitmap, StripeBitmap, GradientBitmap;
    std::vector<QRgb> Gradient;  // GradientBitmap's row colours
    std::array<std::uint16_t, kFftBins> BinPeaks{};
    std::array<float, kFftBins> PeakCaps{};
    std::array<int, kFftBins> PeakCapTicks{};
    std::array<std::array<float, kWaveSamples>, kWaveBlocks> WaveHistory{};

    // Geometry and bitmaps for the client and the panel size; clears the picture.
    void Setup(QSize client, QSize panel, int visMode, int subStyle);
    // Zeroes the caps and clears the picture.
    void Clear();
    // Whether a frame can be drawn at all (a collapsed panel draws nothing).
    bool Drawable() const;
    // One frame of bars or spectrogram from 512 magnitudes; null = the read failed (levels reset,
    // picture kept). True when the picture changed and its region must be repainted.
    bool DrawBars(const float* magnitudes, QColor textColour);
    // One wave frame: the history moves on by one block, then 512 samples (null = failed read).
    bool DrawWave(const float* samples);
    // The parts of VisBitmap the last frame changed: only these need repainting.
    const std::vector<QRect>& ChangedRects() const { return changed_; }
    // The next frame draws every bar whole instead of only what moved.
    void ForgetDrawn();
    // The spectrogram keeps its rows as a ring: the picture's first ScrollRows() rows begin at row
    // RowShift() of VisBitmap (0 for the other displays).
    int RowShift() const { return scrollTop_; }
    int ScrollRows() const { return scrollRows_; }
    // The spectrogram's ring laid over the panel's background, kept by the painter (a cache).
    ComposedRing* Composed() const { return &composed_; }
    // The picture as it shows, rows in order.
    QImage Picture() const;

private:
    // Rows a bar column held when last drawn: the bar from top down, the cap's rows, the level.
    struct BarMark {
        int top = 0, capTop = 0, capBottom = 0, value = 0;
    };
    struct CapMark {
        int top = 0, bottom = 0;  // rows; empty when no cap shows
        int x = 0, width = 0;
        QRgb colour = 0;
    };
    CapMark PlaceCap(int bar, int x, int w, int v, QColor textColour);
    void DrawBarRows(int x, int w, int top, int v, int from, int to, QColor textColour);
    void AddChange(const QRect& r);

    std::vector<QRect> changed_;
    std::vector<BarMark> drawn_;  // per bar; empty = what the picture holds is not known
    QRgb drawnText_ = 0;
    int waveTop_ = 0, waveBottom_ = 0;  // rows the last wave covered
    // A wave block's line heights at the columns' edges, worked out from these samples in this shape.
    struct WaveLine {
        std::array<float, kWaveSamples> samples{};
        std::array<int, 7> shape{};
        std::vector<double> edges;
    };
    std::array<WaveLine, kWaveBlocks> waveLines_;
    int scrollTop_ = 0, scrollRows_ = 0;
    mutable ComposedRing composed_;
};

}  // namespace presentation
