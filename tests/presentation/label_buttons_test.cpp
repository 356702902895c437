// The sidebar buttons' placement and the repeat cycle.
#include "presentation/label_buttons.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace presentation;

TEST(SidebarButtons, PlacedInTwoColumnsAtTheRight)
{
    // At width 480 and scale 1, r_random starts at 343 and r2_repeat covers 403 to 476, 3 pixels
    // short of 480. Indices 0, 5, 6, 12 and 18 are the buttons named in the messages.
    const auto r = LayoutSidebarButtons(480, 1.0f, 19, 19, false);
    EXPECT_EQ(r[0], QRect(343, 20, 60, 19)) << "r_random";
    EXPECT_EQ(r[12], QRect(403, 20, 74, 19)) << "r2_repeat ends 3 px before the right edge";
    EXPECT_EQ(r[5].top(), 20 + 5 * 19) << "r_next stacks without gaps";
    EXPECT_EQ(r[6].top(), r[5].top() + 2 * 19) << "r_more after one empty row";
    EXPECT_EQ(r[18].top(), r[6].top()) << "r2_win8 beside r_more";
    EXPECT_EQ(LayoutSidebarButtons(480, 1.0f, 19, 19, true)[0].left(), 361) << "Chinese columns are 51 wide";
    const auto z = LayoutSidebarButtons(1000, 2.0f, 37, 39, false);
    // At scale 2 the 120-wide columns double to 240, so the first starts at 1000 + 4 - 240 - 37 =
    // 727.
    EXPECT_EQ(z[0], QRect(1000 + 4 - 240 - 37, 38, 120, 39));
    EXPECT_EQ(z[12].right() + 1, 1000 - 3);
}

TEST(RepeatCycle, FourClicksComeBackWithTheirCaptions)
{
    RepeatMarks m;
    QStringList seen;
    // Each click advances the marks, and after four the default RepeatMarks come back. Captions
    // are checked in language 0 here, and in 1 and 2 below.
    for (int i = 0; i < 4; ++i) {
        m = NextRepeatMarks(m);
        seen << RepeatCaption(m, 0);
    }
    EXPECT_EQ(seen, QStringList({"Repeat on", "Track play", "Trck repeat", "Repeat off"}));
    EXPECT_EQ(m, RepeatMarks{});
    EXPECT_EQ(RepeatCaption({true, true}, 1), QString::fromUtf8("单曲循环"));
    EXPECT_EQ(RepeatCaption({false, true}, 2), QString::fromUtf8("單曲播放"));
}
