// paint-snapshot: renders a fixture state of the painted window to a PNG (with alpha), headless.
//   paint-snapshot --fixture NAME [--size WxH] [--rows N] [--view 1..4] out.png
//   paint-snapshot --fixture vision --vis N --vis-sub N --audio FILE --at S out.png
//     the built-in display at S seconds into FILE; the ticks before it run too, so the held levels
//     and the caps stand where they would in play
#include "fixture.h"
#include "../tool_args.h"

#include "engine/audio/audio.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

namespace {

constexpr double kTickSeconds = 0.033;
// Enough earlier ticks for a full level to fall to nothing and for a cap to land.
constexpr int kEarlierTicks = 90;

bool PlayVision(presentation::SpectrumDisplay& d, QColor text, const char* file, double at)
{
    using namespace audio;
    if (!Init(0, 44100, 0))  // the no-sound device: decoding needs the library started
        return false;
    const HSTREAM h = StreamCreateFile(false, file, 0, 0, STREAM_DECODE | SAMPLE_FLOAT | UNICODE);
    if (!h)
        return false;
    for (int k = kEarlierTicks; k >= 0; --k) {
        const double t = at - k * kTickSeconds;
        if (t < 0)
            continue;
        ChannelSetPosition(h, ChannelSeconds2Bytes(h, t), POS_BYTE);
        if (d.VisMode == presentation::vmWave) {
            float samples[presentation::kWaveSamples] = {};
            const DWORD n = ChannelGetData(h, samples, sizeof samples | DATA_FLOAT);
            d.DrawWave(n == DWORD(-1) ? nullptr : samples);
        } else {
            float mags[presentation::kFftBins];
            const DWORD n = ChannelGetData(h, mags, DATA_FFT1024);
            d.DrawBars(n == DWORD(-1) ? nullptr : mags, text);
        }
    }
    ChannelFree(h);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString fixture = QStringLiteral("default"), out;
    int width = 480, height = 270, rows = 20, view = 0;
    int vis = presentation::vmBars, visSub = presentation::bsPlain;
    const char* audioFile = nullptr;
    double at = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--fixture") && i + 1 < argc)
            fixture = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 1 || height < 1) {
                std::fprintf(stderr, "paint-snapshot: bad size\n");
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--rows") && i + 1 < argc)
            rows = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--view") && i + 1 < argc)
            view = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--vis") && i + 1 < argc)
            vis = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--vis-sub") && i + 1 < argc)
            visSub = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--audio") && i + 1 < argc)
            audioFile = argv[++i];
        else if (!std::strcmp(argv[i], "--at") && i + 1 < argc)
            at = std::atof(argv[++i]);
        else if (!LooksLikeOption(argv[i]) && out.isEmpty())
            out = QString::fromLocal8Bit(argv[i]);
        else {
            std::fprintf(stderr, "usage: paint-snapshot --fixture NAME [--size WxH] [--rows N] [--view 1..4] out.png\n");
            return 2;
        }
    }
    if (out.isEmpty() || rows < 0) {
        std::fprintf(stderr, "usage: paint-snapshot --fixture NAME [--size WxH] [--rows N] [--view 1..4] out.png\n");
        return 2;
    }
    paintfixture::Fixture f;
    if (!paintfixture::MakeFixture(fixture, f, width, height, rows)) {
        std::fprintf(stderr, "paint-snapshot: unknown fixture %s\n", qPrintable(fixture));
        return 2;
    }
    if (view && !paintfixture::ApplyViewMode(f, view)) {
        std::fprintf(stderr, "paint-snapshot: view mode is 1 to 4\n");
        return 2;
    }
    // the compact layouts keep their own height
    QImage buffer = presentation::NewBackBuffer(f.state.geo.CW, f.state.geo.CH);
    if (f.vision) {
        f.vision->Setup(QSize(width, height), QSize(width, height), vis, visSub);
        f.state.VisMode = vis;
        if (audioFile && !PlayVision(*f.vision, f.state.palette.TextColor, audioFile, at)) {
            std::fprintf(stderr, "paint-snapshot: cannot decode %s\n", audioFile);
            return 1;
        }
        f.state.visRowShift = f.vision->RowShift();
        f.state.visScrollRows = f.vision->ScrollRows();
        presentation::PaintRegion(buffer, f.state, QRect(0, 0, width, height), presentation::PartVisualisation);
    } else {
        presentation::RedrawAll(buffer, f.state);
    }
    if (!buffer.save(out, "PNG")) {
        std::fprintf(stderr, "paint-snapshot: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
