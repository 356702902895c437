// The layout fixtures render where their layout puts things: the sidebar's text from its column at
// x 343, a compact window one strip high.
#include "presentation/painter.h"

#include "fixture.h"

#include <gtest/gtest.h>

using namespace presentation;

namespace {

QImage Render(const char* name)
{
    paintfixture::Fixture f;
    EXPECT_TRUE(paintfixture::MakeFixture(QString::fromLatin1(name), f));
    QImage img = NewBackBuffer(f.state.geo.CW, f.state.geo.CH);
    RedrawAll(img, f.state);
    return img;
}

// The leftmost column of rect with a dark opaque pixel (text), or -1.
int FirstTextColumn(const QImage& img, const QRect& rect)
{
    for (int x = rect.left(); x <= rect.right(); ++x)
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() > 200 && c.red() + c.green() + c.blue() < 200)
                return x;
        }
    return -1;
}

}  // namespace

TEST(LayoutFixtures, SidebarTextStartsInItsColumn)
{
    const QImage img = Render("sidebar");
    // r_random (343, 20, 60, 19) and r2_repeat (403, 20, 74, 19) at a client width of 480
    const int first = FirstTextColumn(img, QRect(341, 21, 60, 17));
    EXPECT_GE(first, 343);
    EXPECT_LT(first, 343 + 6);
    const int second = FirstTextColumn(img, QRect(403, 21, 70, 17));
    EXPECT_GE(second, 403);
    EXPECT_LT(second, 403 + 6);
}

TEST(LayoutFixtures, CompactLayoutsKeepTheirOwnHeight)
{
    for (const char* name : {"mini", "desktoplrc"}) {
        const QImage img = Render(name);
        EXPECT_EQ(img.size(), QSize(480, 19)) << name;
        EXPECT_GE(FirstTextColumn(img, img.rect()), 0) << name << " shows its title";
    }
    EXPECT_EQ(Render("minimalist").height(), 19 * 4 + 19 / 2);
    // the mini time sits at the right, before the grip's square
    const QImage mini = Render("mini");
    EXPECT_GT(FirstTextColumn(mini, QRect(400, 0, 61, 19)), 400);
}
