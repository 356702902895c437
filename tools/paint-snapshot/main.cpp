// paint-snapshot: renders a fixture state of the painted window to a PNG (with alpha), headless.
//   paint-snapshot --fixture NAME [--size WxH] [--rows N] out.png
#include "fixture.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString fixture = QStringLiteral("default"), out;
    int width = 480, height = 270, rows = 20;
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
        else if (argv[i][0] != '-' && out.isEmpty())
            out = QString::fromLocal8Bit(argv[i]);
        else {
            std::fprintf(stderr, "usage: paint-snapshot --fixture NAME [--size WxH] [--rows N] out.png\n");
            return 2;
        }
    }
    if (out.isEmpty() || rows < 0) {
        std::fprintf(stderr, "usage: paint-snapshot --fixture NAME [--size WxH] [--rows N] out.png\n");
        return 2;
    }
    paintfixture::Fixture f;
    if (!paintfixture::MakeFixture(fixture, f, width, height, rows)) {
        std::fprintf(stderr, "paint-snapshot: unknown fixture %s\n", qPrintable(fixture));
        return 2;
    }
    QImage buffer = presentation::NewBackBuffer(width, height);
    presentation::RedrawAll(buffer, f.state);
    if (!buffer.save(out, "PNG")) {
        std::fprintf(stderr, "paint-snapshot: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
