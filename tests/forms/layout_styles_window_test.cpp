// The started window's layout styles: one all-in-one style at a time, the all-in-one command that
// first leaves another mode, the header split reset and the now-playing view's list option.
#include "forms/started_form.h"

#include <gtest/gtest.h>

namespace {

// A 480x600 window, shown, with NormalClientHeight matching its height and an empty list. The
// split test below depends on that 600.
struct Styles : StartedForm {
    Styles()
    {
        main.FirstActivationDone = true;
        main.resize(480, 600);
        main.NormalClientHeight = 600;
        main.show();
        rows({});
    }
    // Marks the style shown first, then runs the given apply method through the member pointer.
    void check(TMainForm::Style& style, void (TMainForm::*apply)())
    {
        main.SetStyleShown(style, true);
        (main.*apply)();
    }
};

}  // namespace

TEST(LayoutStyles, OneAllInOneStyleAtATime)
{
    Styles f;
    settings::Options& o = f.main.Options;
    struct Case {
        TMainForm::Style* style;
        CheckBox* box;
        void (TMainForm::*apply)();
    };
    // The three all-in-one styles, each with its option box and apply method. On each turn, the
    // chosen style must be the only one shown, chosen and checked.
    const Case cases[] = {{&o.doubanFm, &f.options.cbDoubanFm, &TMainForm::ApplyDoubanFmMode},
                          {&o.airplay, &f.options.cbAirplay, &TMainForm::ApplyAirplayMode},
                          {&o.win10, &f.options.cbWin10, &TMainForm::ApplyWin10Mode}};
    for (const Case& c : cases) {
        f.check(*c.style, c.apply);
        EXPECT_TRUE(f.main.pmAllInOne.checked());
        EXPECT_EQ(f.main.pmAllInOne.Tag, 1);
        EXPECT_TRUE(c.style->chosen);
        EXPECT_TRUE(c.box->checked());
        for (const Case& other : cases)
            if (other.style != c.style) {
                EXPECT_FALSE(other.style->shown) << other.box->Name.toStdString();
                EXPECT_FALSE(other.style->chosen);
                EXPECT_FALSE(other.box->checked()) << "the box shows the style";
            }
    }
    // Hiding the last shown style and reapplying leaves no all-in-one style, so pmAllInOne
    // unchecks and its Tag returns to 0.
    f.main.SetStyleShown(o.win10, false);
    f.main.ApplyWin10Mode();
    EXPECT_FALSE(f.main.pmAllInOne.checked());
    EXPECT_EQ(f.main.pmAllInOne.Tag, 0);
}

TEST(LayoutStyles, HeaderSplitAboveAThirdIsResetToHalfTheHeight)
{
    Styles f;
    // The height is 600, so a third is 200. A split at 150 is above that and is reset to 300, half
    // of 600. A split at 250 is below the third and stays.
    for (auto [before, after] : {std::pair{150, 300}, {250, 250}}) {
        // Each turn leaves win10 first, so the split is moved while the style is off and then
        // judged by a fresh apply.
        f.main.SetStyleShown(f.main.Options.win10, false);
        f.main.ApplyWin10Mode();
        f.main.Geometry.lbResiz6.moveTop(before);
        f.check(f.main.Options.win10, &TMainForm::ApplyWin10Mode);
        EXPECT_EQ(f.main.Geometry.lbResiz6.top(), after) << before;
    }
}

TEST(LayoutStyles, AllInOneLeavesAnotherModeFirstThenOpensItsPage)
{
    Styles f;
    f.main.pmWin8Click(&f.main.pmWin8);
    ASSERT_TRUE(f.main.pmWin8.checked());
    // The dialog's Tag is cleared so the test can see whether the first click set it. The second
    // click sets it to 6.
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
    const TMainForm::Style& list = f.main.Options.listPanel;
    // Starts from the list option chosen, so the first click must clear it and the second must set
    // it back. The option box follows each time.
    f.main.SetStyleChosen(f.main.Options.listPanel, true);
    f.main.pmPlaying.Tag = 0;
    f.main.pmPlaying.click();
    EXPECT_EQ(f.main.pmPlaying.Tag, 1);
    EXPECT_FALSE(list.chosen);
    EXPECT_FALSE(f.options.cbList.checked());
    f.main.pmPlaying.click();
    EXPECT_TRUE(list.chosen);
    EXPECT_TRUE(f.options.cbList.checked());
}
