// The started window's layout styles: one all-in-one style at a time, the all-in-one command that
// first leaves another mode, the header split reset and the now-playing view's list option.
#include "forms/started_form.h"

#include <gtest/gtest.h>

namespace {

struct Styles : StartedForm {
    Styles()
    {
        main.FirstActivationDone = true;
        main.resize(480, 600);
        main.NormalClientHeight = 600;
        main.show();
        rows({});
    }
    void check(CheckBox& style, void (TMainForm::*apply)())
    {
        style.setChecked(true);
        (main.*apply)();
    }
};

}  // namespace

TEST(LayoutStyles, OneAllInOneStyleAtATime)
{
    Styles f;
    struct Case { CheckBox* style; void (TMainForm::*apply)(); };
    const Case cases[] = {{&f.options.cbDoubanFm, &TMainForm::ApplyDoubanFmMode},
                          {&f.options.cbAirplay, &TMainForm::ApplyAirplayMode},
                          {&f.options.cbWin10, &TMainForm::ApplyWin10Mode}};
    for (const Case& c : cases) {
        f.check(*c.style, c.apply);
        EXPECT_TRUE(f.main.pmAllInOne.checked());
        EXPECT_EQ(f.main.pmAllInOne.Tag, 1);
        EXPECT_EQ(c.style->Tag, 1);
        for (const Case& o : cases)
            if (o.style != c.style) {
                EXPECT_FALSE(o.style->checked()) << o.style->Name.toStdString();
                EXPECT_EQ(o.style->Tag, 0);
            }
    }
    f.options.cbWin10.setChecked(false);
    f.main.ApplyWin10Mode();
    EXPECT_FALSE(f.main.pmAllInOne.checked());
    EXPECT_EQ(f.main.pmAllInOne.Tag, 0);
}

TEST(LayoutStyles, HeaderSplitAboveAThirdIsResetToHalfTheHeight)
{
    Styles f;
    for (auto [before, after] : {std::pair{150, 300}, {250, 250}}) {
        f.options.cbWin10.setChecked(false);
        f.main.ApplyWin10Mode();
        f.main.Geometry.lbResiz6.moveTop(before);
        f.check(f.options.cbWin10, &TMainForm::ApplyWin10Mode);
        EXPECT_EQ(f.main.Geometry.lbResiz6.top(), after) << before;
    }
}

TEST(LayoutStyles, AllInOneLeavesAnotherModeFirstThenOpensItsPage)
{
    Styles f;
    f.main.pmWin8Click(&f.main.pmWin8);
    ASSERT_TRUE(f.main.pmWin8.checked());
    f.options.Tag = 0;
    f.main.pmAllInOne.click();
    EXPECT_FALSE(f.main.pmWin8.checked()) << "the sidebar goes first";
    EXPECT_EQ(f.options.Tag, 0) << "and the dialog waits for a second use";
    f.main.pmAllInOne.click();
    EXPECT_EQ(f.options.Tag, 6);
}

TEST(LayoutStyles, NowPlayingFlipsTheListOption)
{
    Styles f;
    f.options.cbList.Tag = 1;
    f.main.pmPlaying.Tag = 0;
    f.main.pmPlaying.click();
    EXPECT_EQ(f.main.pmPlaying.Tag, 1);
    EXPECT_EQ(f.options.cbList.Tag, 0);
    EXPECT_FALSE(f.options.cbList.checked());
    f.main.pmPlaying.click();
    EXPECT_EQ(f.options.cbList.Tag, 1);
    EXPECT_TRUE(f.options.cbList.checked());
}
