// The bitmap slider's arithmetic: offsets and values, ticks, jumps, keys, the ruler and refusals.
#include "presentation/slider.h"

#include <gtest/gtest.h>

using namespace presentation;

namespace {
// An equaliser band: vertical, 0 to 30 by 5, a 150-pixel ruler with an 11-pixel thumb.
SliderModel Band()
{
    SliderModel m;
    m.vertical = true;
    m.MinValue = 0;
    m.MaxValue = 30;
    m.Increment = 5;
    m.Value = 15;
    // The client and ruler are both 150 long, so the travel is 150 - 11 = 139 pixels.
    m.rulerLength = m.clientLength = 150;
    m.thumbLength = 11;
    return m;
}
}  // namespace

TEST(Slider, OffsetsAndValues)
{
    SliderModel m = Band();
    // The slider is vertical, so the maximum is at offset 0 and the minimum at 139.
    EXPECT_EQ(m.OffsetOfValue(0), 139) << "value 0 sits at the bottom";
    EXPECT_EQ(m.OffsetOfValue(30), 0);
    EXPECT_EQ(m.ValueAtOffset(139), 0);
    EXPECT_EQ(m.ValueAtOffset(0), 30);
    // At offset 60 the value is 30 - 60 * 30 / 139 = 30 - 12.95, which gives 17 when smooth.
    EXPECT_EQ(m.ValueAtOffset(60), 17) << "smooth: any integer";
    m.smooth = false;
    // Without smoothing, the 17.05 goes to the nearest multiple of 5, which is 15.
    EXPECT_EQ(m.ValueAtOffset(60), 15) << "otherwise a multiple of the increment";
    EXPECT_EQ(m.SnapOffset(60), m.OffsetOfValue(15));
    // An offset of -20 is clamped to 0, the top of the travel, and that offset belongs to the
    // value 30.
    EXPECT_EQ(m.SnapOffset(-20), m.OffsetOfValue(30)) << "kept on the travel";
    m.rulerLength = m.thumbLength;
    // Equal ruler and thumb lengths leave no travel, so any offset gives MinValue.
    EXPECT_EQ(m.ValueAtOffset(5), 0) << "no travel: the minimum";
}

TEST(Slider, JumpsKeysAndSides)
{
    const SliderModel m = Band();
    // Steps move by Increment 5 from 15. Max and Min jump to 30 and 0.
    EXPECT_EQ(m.JumpTarget(scStepUp), 20);
    EXPECT_EQ(m.JumpTarget(scStepDown), 10);
    EXPECT_EQ(m.JumpTarget(scMax), 30);
    EXPECT_EQ(m.JumpTarget(scMin), 0);
    SliderModel odd = Band();
    odd.Value = 17;
    // From 17 a step goes to the next multiple of 5 in its direction: 20 going up and 10 going
    // down, not 15.
    EXPECT_EQ(odd.JumpTarget(scStepUp), 20) << "steps land on the grid";
    EXPECT_EQ(odd.JumpTarget(scStepDown), 10);

    // Each row gives a key, the orientation, whether modifiers are held, and the expected jump
    // code. Vertical sliders use Up/Down and horizontal ones Right/Left. Home and End work in
    // both. A key of the other axis, or any held modifier, gives 0.
    struct Key {
        int key;
        bool vertical, modifiers;
        int code;
    } keys[] = {{Qt::Key_Up, true, false, scStepUp},     {Qt::Key_Down, true, false, scStepDown},
                {Qt::Key_Right, false, false, scStepUp}, {Qt::Key_Left, false, false, scStepDown},
                {Qt::Key_Left, true, false, 0},          {Qt::Key_Home, true, false, scMin},
                {Qt::Key_End, false, false, scMax},      {Qt::Key_Up, true, true, 0}};
    for (const Key& k : keys)
        EXPECT_EQ(KeyJumpCode(k.key, k.vertical, k.modifiers), k.code) << k.key;

    // The thumb covers y 50-60. On a vertical slider, a point above it steps up and a point below
    // steps down. On a horizontal one, a point left of it steps down.
    const QRect thumb(0, 50, 21, 11);
    EXPECT_EQ(HitTest(true, thumb, QPoint(5, 10)), scStepUp);
    EXPECT_EQ(HitTest(true, thumb, QPoint(5, 100)), scStepDown);
    EXPECT_EQ(HitTest(true, thumb, QPoint(5, 55)), scOnThumb);
    EXPECT_EQ(HitTest(false, QRect(50, 0, 11, 21), QPoint(10, 5)), scStepDown);
}

TEST(Slider, TicksAndRefusedWrites)
{
    SliderModel m;
    m.rulerLength = 51;
    m.thumbLength = 11;  // 40 pixels of travel
    EXPECT_EQ(m.TickStep(10), 20) << "10 would put ticks 2 pixels apart";
    // Tick values run from MinValue to MaxValue inclusive, at the step TickStep chose.
    EXPECT_EQ(m.TickValues(10), (std::vector<int>{0, 20, 40, 60, 80, 100}));
    m.rulerLength = 400;
    EXPECT_EQ(m.TickStep(10), 10);

    // SetMinValue(91) is refused because 91 is above 100 - 10 = 90. SetMaxValue(9) and
    // SetIncrement(0) are refused too. A refused setter returns false and leaves its field
    // unchanged, and 90 itself is accepted.
    EXPECT_FALSE(m.SetMinValue(91)) << "a minimum above the maximum less one step";
    EXPECT_EQ(m.MinValue, 0);
    EXPECT_FALSE(m.SetMaxValue(9));
    EXPECT_EQ(m.MaxValue, 100);
    EXPECT_FALSE(m.SetIncrement(0));
    EXPECT_EQ(m.Increment, 10);
    EXPECT_TRUE(m.SetMinValue(90));
}

TEST(Slider, RulerStretchesItsMiddle)
{
    // image 10 long with edges of 2: tile 6; a 25-pixel ruler is the head, two tiles and a tail
    const std::vector<RulerPiece> pieces = BuildRuler(10, 2, 25);
    // Each entry records which image column a ruler column came from. The value -1 would mark a
    // column that no piece covers.
    std::vector<int> sourceOf(25, -1);
    for (const RulerPiece& p : pieces) {
        ASSERT_EQ(p.srcTo - p.srcFrom, p.dstTo - p.dstFrom);
        for (int d = p.dstFrom; d < p.dstTo; ++d)
            sourceOf[size_t(d)] = p.srcFrom + (d - p.dstFrom);
    }
    // The head copies source 0-7, which is the edge and one tile. Two copies of tile 2-7 follow at
    // 8-19. The tail takes the image's last five columns, 5-9, so the ruler ends exactly at 25.
    EXPECT_EQ(sourceOf, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 5, 6, 7, 8, 9}))
        << "every column of the ruler comes from its place in the image, the edges kept";
    const std::vector<RulerPiece> shortRuler = BuildRuler(10, 2, 9);
    ASSERT_EQ(shortRuler.size(), 1u) << "no whole tile: the head alone";
    // With 9 columns the head of 8 fits but a 6-pixel tile does not, so the head alone ends at 8.
    EXPECT_EQ(shortRuler[0].dstTo, 8);
    // Edges of 5 on a 10-long image leave a tile of 0.
    EXPECT_EQ(BuildRuler(10, 5, 25).size(), 1u) << "no middle to repeat: the head alone";
    // A target of 5, shorter than the head, cuts the head at 5.
    EXPECT_EQ(BuildRuler(10, 2, 5)[0].dstTo, 5) << "clipped to the target";
}
