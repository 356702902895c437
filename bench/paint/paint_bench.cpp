// Painting cost: a full redraw of a 1000 x 600 window with 40 visible rows, and a repaint of the
// progress strip alone (what the 100 ms ticker asks for), and a frame of the built-in spectrum display
// (read, draw, region 3) in each display. Prints the median of 1,000 runs in us (and a frame's worst).
#include "fixture.h"
#include "median.h"

#include "presentation/view_modes.h"

#include "engine/audio/audio.h"

#include <cmath>
#include <numbers>

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 44100;

// Music-like test sound: one tone in the middle of each bar's bins, each swelling and fading at a
// pace of its own (so every frame moves every bar), over a steady 1 kHz sine. Made once, eight
// seconds long, and read round and round as a decode stream would pull it.
struct TestSignal {
    std::vector<float> samples;
    size_t at = 0;
    TestSignal()
    {
        samples.resize(size_t(8 * kRate));
        for (size_t i = 0; i < samples.size(); ++i) {
            const double t = double(i) / kRate;
            double v = 0.2 * std::sin(2 * std::numbers::pi * 1000 * t);
            for (int bar = 1; bar <= presentation::kMaxBars; ++bar) {
                const double bin = (presentation::FirstBinOfBar(bar) + presentation::LastBinOfBar(bar)) / 2.0;
                const double swell = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * (0.5 + 0.2 * bar) * t + bar);
                v += 0.025 * swell * std::sin(2 * std::numbers::pi * bin * kRate / 1024 * t);
            }
            samples[i] = float(v);
        }
    }
};

audio::DWORD SignalProc(audio::HSTREAM, void* buffer, audio::DWORD length, void* user)
{
    auto* signal = static_cast<TestSignal*>(user);
    auto* out = static_cast<float*>(buffer);
    for (audio::DWORD i = 0; i + 1 < length / 4; i += 2) {
        out[i] = out[i + 1] = signal->samples[signal->at];
        signal->at = (signal->at + 1) % signal->samples.size();
    }
    return length;
}

}  // namespace

using benchtiming::MedianMicros;

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    paintfixture::Fixture f;
    // 600 high: (563 - 4) div 19 = 29 rows fit at 19 px; 40 visible rows need the 14 px rows of a
    // smaller font, so the list is measured with 40 rows drawn.
    paintfixture::MakeFixture(QStringLiteral("default"), f, 1000, 600, 200);
    presentation::PaintState& s = f.state;
    s.font.setPixelSize(10);
    s.geo.RowHeight = 14;
    presentation::ArrangeLayout(s.geo);
    paintfixture::ApplyFontMetrics(s);
    const int visible = (s.geo.MList.height() - 4) / s.geo.RowHeight + 1;
    QImage buffer = presentation::NewBackBuffer(1000, 600);
    presentation::RedrawAll(buffer, s);  // warm the font caches

    const double full = MedianMicros(runs, [&](int) { presentation::RedrawAll(buffer, s); });
    const QRect strip(0, 0, s.geo.CW, s.geo.lbProgress.height());
    const double progress = MedianMicros(runs, [&](int i) {
        s.Gauge1.moveLeft(i % (s.geo.CW - 3));
        presentation::PaintRegion(buffer, s, strip, presentation::PartTitle);
    });
    s.ViewMode = 2;  // outlined text: eight outline copies under every text
    const double outlined = MedianMicros(runs, [&](int) { presentation::RedrawAll(buffer, s); });
    // texts never painted before (a scroll to new rows, a new colour scheme): nothing comes from the store
    const double cold = MedianMicros(std::max(runs / 10, 1), [&](int) {
        presentation::ClearTextCache();
        presentation::RedrawAll(buffer, s);
    });

    // each view mode with its palette; mode 4 over the fixtures' picture
    double views[presentation::kViewModes] = {};
    for (int mode = 1; mode <= presentation::kViewModes; ++mode) {
        paintfixture::Fixture m;
        paintfixture::MakeFixture(QStringLiteral("default"), m, 1000, 600, 200);
        m.state.font = s.font;
        m.state.geo.RowHeight = s.geo.RowHeight;
        presentation::ArrangeLayout(m.state.geo);
        paintfixture::ApplyFontMetrics(m.state);
        paintfixture::ApplyViewMode(m, mode);
        presentation::RedrawAll(buffer, m.state);
        views[mode - 1] = MedianMicros(runs, [&](int) { presentation::RedrawAll(buffer, m.state); });
    }

    audio::Init(0, 44100, 0);
    TestSignal sound;
    const audio::HSTREAM signal = audio::StreamCreate(kRate, 2, audio::STREAM_DECODE | audio::SAMPLE_FLOAT, SignalProc, &sound);
    paintfixture::Fixture v;
    paintfixture::MakeFixture(QStringLiteral("vision"), v, 1000, 600);
    struct Display {
        const char* name;
        int vis, sub;
    } displays[] = {{"spectrogram", 0, 1}, {"bars_plain", 1, 1}, {"bars_gradient", 1, 2},
                    {"bars_dotted", 1, 3},  {"bars_striped", 1, 4}, {"wave", 2, 1}};
    for (const Display& d : displays) {
        v.vision->Setup(QSize(1000, 600), QSize(1000, 600), d.vis, d.sub);
        v.state.VisMode = d.vis;
        const QRect panel(0, 0, 1000, 600);
        double worst = 0;
        auto oneFrame = [&](int) {
            if (d.vis == 2) {
                float samples[presentation::kWaveSamples];
                audio::ChannelGetData(signal, samples, sizeof samples | audio::DATA_FLOAT);
                v.vision->DrawWave(samples);
            } else {
                float mags[presentation::kFftBins];
                audio::ChannelGetData(signal, mags, audio::DATA_FFT1024);
                v.vision->DrawBars(mags, Qt::black);
            }
            // as the window does: only what the frame changed
            v.state.visRowShift = v.vision->RowShift();
            v.state.visScrollRows = v.vision->ScrollRows();
            for (const QRect& r : v.vision->ChangedRects())
                presentation::PaintRegion(buffer, v.state, r.intersected(panel), presentation::PartVisualisation);
        };
        // The first frame after a display change draws and composes the whole panel (and the stream's
        // first read starts it): it is a redraw, counted apart from the frames that follow.
        const double first = MedianMicros(1, oneFrame);
        const double frame = MedianMicros(runs, oneFrame, &worst);
        std::printf("spectrum_%s_us %.1f\nspectrum_%s_worst_us %.1f\nspectrum_%s_first_us %.1f\n", d.name, frame, d.name,
                    worst, d.name, first);
        // the heaviest frame the display itself asks for: every bar drawn whole and repainted
        const double whole = MedianMicros(std::max(runs / 10, 1), [&](int) {
            float mags[presentation::kFftBins];
            audio::ChannelGetData(signal, mags, audio::DATA_FFT1024);
            v.vision->ForgetDrawn();
            v.vision->DrawBars(mags, Qt::black);
            presentation::PaintRegion(buffer, v.state, panel, presentation::PartVisualisation);
        });
        if (d.vis != 2)
            std::printf("spectrum_%s_whole_frame_us %.1f\n", d.name, whole);
    }
    audio::Free();

    std::printf("rows_visible %d\nfull_redraw_us %.1f\nprogress_strip_us %.1f\nfull_redraw_outlined_us %.1f\n"
                "full_redraw_outlined_new_texts_us %.1f\n",
                visible, full, progress, outlined, cold);
    for (int mode = 1; mode <= presentation::kViewModes; ++mode)
        std::printf("full_redraw_view%d_us %.1f\n", mode, views[mode - 1]);
    return 0;
}
