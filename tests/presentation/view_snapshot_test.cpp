// The snapshot tool's view modes: each renders, and a few pixels show the mode's background.
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

TEST(ViewSnapshot, EachViewModeRendersItsBackground)
{
    const QString bin = QStringLiteral(TAVIX_BINARY_DIR "/bin/paint-snapshot");
    QImage shots[5];
    for (int view = 1; view <= 4; ++view) {
        const QString out = QStringLiteral(TAVIX_BINARY_DIR "/paint-snapshot-view%1.png").arg(view);
        QFile::remove(out);
        ASSERT_EQ(QProcess::execute(bin, {"--fixture", "default", "--view", QString::number(view), out}), 0) << view;
        shots[view] = QImage(out).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shots[view].size(), QSize(480, 270)) << view;
    }
    const QPoint empty(470, 5), topLeft(3, 3), bottomRight(470, 265);
    // mode 1: palette 1's background at the first transparency slider's alpha
    EXPECT_EQ(shots[1].pixelColor(empty).alpha(), 192);
    EXPECT_GT(shots[1].pixelColor(empty).blue(), shots[1].pixelColor(empty).red());
    // modes 2 and 3: the second slider at 0 leaves the background all but invisible
    for (int view : {2, 3})
        EXPECT_LE(shots[view].pixelColor(empty).alpha(), 5) << view;
    // mode 4: the picture, blue at its start and orange at its end
    const QColor start = shots[4].pixelColor(topLeft), end = shots[4].pixelColor(bottomRight);
    EXPECT_GT(start.alpha(), 200);
    EXPECT_GT(start.blue(), start.red());
    EXPECT_GT(end.red(), end.blue());
    EXPECT_NE(QProcess::execute(bin, {"--fixture", "default", "--view", "5", "/dev/null"}), 0);
}
