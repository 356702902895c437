// Cover rendering cost: a 3000 x 3000 JPEG picture rendered at blur 40 and transparency 60 for a
// 480 x 270 and a 1920 x 1080 cover area, first after a load (the picture scaled) and then as a slider
// moves (the scaled picture kept); and one animated frame laid into a 480 x 270 cover area; beside them
// the picture's decoding, which a load adds once. Prints the median of the runs in us.
#include "median.h"
#include "presentation/cover_render.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

namespace {

// A photo-like picture: gradients and noise, as JPEG bytes.
QByteArray JpegBytes(int side)
{
    QImage src(side, side, QImage::Format_RGB32);
    QPainter p(&src);
    QLinearGradient g(0, 0, side, side);
    g.setColorAt(0, Qt::darkBlue);
    g.setColorAt(0.5, Qt::yellow);
    g.setColorAt(1, Qt::darkRed);
    p.fillRect(src.rect(), g);
    QRandomGenerator rng(7);
    for (int i = 0; i < 4000; ++i)
        p.fillRect(int(rng.bounded(side)), int(rng.bounded(side)), 20, 20, QColor::fromRgb(rng.generate()));
    p.end();
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    src.save(&out, "JPEG", 85);
    return bytes;
}

// The picture read as the player reads it.
QImage Decoded(QByteArray& bytes)
{
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    return QImageReader(&in).read();
}

}  // namespace

using benchtiming::MedianMicros;

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    QByteArray jpeg = JpegBytes(3000);
    const QImage picture = Decoded(jpeg);
    const double decode = MedianMicros(std::max(runs / 5, 1), [&](int) { Decoded(jpeg); });
    constexpr int kBlur = 40, kTransparency = 60;
    auto render = [&](QSize area, int times, bool keepScale) {
        presentation::CoverScaleCache cache;
        presentation::RenderCoverBitmaps(picture, area, kTransparency, kBlur, false, &cache);
        return MedianMicros(times, [&](int) {
            presentation::RenderCoverBitmaps(picture, area, kTransparency, kBlur, false, keepScale ? &cache : nullptr);
        });
    };
    const double small = render({480, 270}, runs, false), smallSlider = render({480, 270}, runs, true);
    const int fewer = std::max(runs / 5, 1);
    const double large = render({1920, 1080}, fewer, false), largeSlider = render({1920, 1080}, fewer, true);
    // an animated frame: the frame under the window's own pixels of the cover area
    QImage buffer(480, 270, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    QImage frame(400, 400, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::green);
    QImage overlay(480, 270, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(QColor(0, 0, 0, 5));
    const double animated = MedianMicros(runs * 10, [&](int) {
        presentation::ComposeAnimatedFrame(buffer, buffer.rect(), buffer.rect(), frame, overlay, false);
    });
    std::printf("decode_jpeg_3000x3000_us %.0f\n", decode);
    std::printf("render_cover_480x270_us %.0f\n", small);
    std::printf("render_cover_480x270_slider_us %.0f\n", smallSlider);
    std::printf("render_cover_1920x1080_us %.0f\n", large);
    std::printf("render_cover_1920x1080_slider_us %.0f\n", largeSlider);
    std::printf("animated_frame_480x270_us %.0f\n", animated);
    return 0;
}
