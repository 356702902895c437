// The bitmap slider widget as the view of a track bar: keys, thumb dragging, paging while held,
// focus and ticks, on the offscreen platform.
#include "presentation/form/t_slider.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// sendEvent delivers the event at once, so the next assertion sees its effect.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = {})
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &e);
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    // As with real Qt move events, a move carries NoButton as its button and reports the held
    // buttons separately. Press and release carry the left button.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// An equaliser band: vertical, 0 to 30 by 5, at 15.
struct Band {
    // OnChange counts every change. userMoving() adds one more only while the user is moving the
    // bar, so code that writes the position is counted apart.
    controls::TrackBar bar{"Slider1"};
    std::unique_ptr<TSlider> s;
    int changes = 0, userChanges = 0;
    explicit Band(int options = TSlider::soShowFocus | TSlider::soShowPoints | TSlider::soSmooth)
    {
        bar.Min = 0;
        bar.Max = 30;
        bar.setPosition(15);
        bar.OnChange = [this](controls::TrackBar*) {
            ++changes;
            userChanges += bar.userMoving();
        };
        // The range and position are set before the slider is built on the bar.
        s = std::make_unique<TSlider>(bar, Qt::Vertical);
        s->resize(40, 150);
        s->SetIncrement(5);
        s->SetOptions(options);
        s->show();
    }
    // Drags the thumb by dy pixels (slider coordinates).
    void Drag(int dy)
    {
        TSliderThumb* t = s->Thumb();
        const QPoint grab(t->width() / 2, t->height() / 2);
        // All three events go to the thumb widget itself, in its own coordinates. The release
        // holds no button.
        Mouse(t, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        Mouse(t, QEvent::MouseMove, grab + QPoint(0, dy), Qt::LeftButton);
        Mouse(t, QEvent::MouseButtonRelease, grab + QPoint(0, dy), Qt::NoButton);
    }
};

}  // namespace

TEST(SliderWidget, EqualiserKeys)
{
    Band b;
    // Value 15 is half of 0 to 30, and half of 139 pixels is 69.5, which lands the thumb's bottom
    // at 80.
    EXPECT_EQ(b.s->Thumb()->y() + b.s->Thumb()->height(), 150 - 70) << "value 15: 70 of 139 pixels up";
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int value;
    } steps[] = {{Qt::Key_Up, {}, 20},  {Qt::Key_End, {}, 30},          {Qt::Key_Up, {}, 30},
                 {Qt::Key_Home, {}, 0}, {Qt::Key_Up, Qt::ShiftModifier, 0}, {Qt::Key_Right, {}, 0}};
    for (const Step& st : steps) {
        Key(b.s.get(), st.key, st.mods);
        EXPECT_EQ(b.s->Value(), st.value) << "after key " << st.key;
        EXPECT_EQ(b.bar.position(), st.value) << "the track bar follows";
    }
    EXPECT_EQ(b.s->Thumb()->y() + b.s->Thumb()->height(), 150) << "value 0 sits at the bottom";
    EXPECT_EQ(b.changes, 3) << "a change fires once; a key that changes nothing fires nothing";
    EXPECT_EQ(b.userChanges, 3) << "the keys' moves are the user's";
    // Writing the track bar from code moves the slider without userMoving() being set.
    b.bar.setPosition(25);
    EXPECT_EQ(b.s->Value(), 25) << "code writing the track bar moves the slider";
    EXPECT_EQ(b.userChanges, 3) << "and that move is the program's";
}

TEST(SliderWidget, DragSnapsUnlessSmooth)
{
    Band snapping(TSlider::soShowPoints);
    // Dragging 30 pixels up from 15 lands on 20, a multiple of the increment. After the release
    // the thumb sits at the model's offset for that value.
    snapping.Drag(-30);
    EXPECT_EQ(snapping.s->Value(), 20);
    EXPECT_EQ(snapping.s->Value() % 5, 0) << "without soSmooth the thumb snaps to the increment";
    EXPECT_EQ(snapping.s->Thumb()->y(), snapping.s->Model().OffsetOfValue(snapping.s->Value()));
    EXPECT_FALSE(snapping.s->Dragging());

    Band smooth;
    // At 30 units over 139 pixels, 17 pixels is about 3.7 units, which falls between multiples of
    // 5 when no snapping applies.
    smooth.Drag(-17);
    EXPECT_EQ(smooth.userChanges, smooth.changes) << "a drag is the user's move";
    EXPECT_NE(smooth.s->Value() % 5, 0) << "soSmooth: any integer value";
    EXPECT_EQ(smooth.bar.position(), smooth.s->Value());
}

TEST(SliderWidget, PagingOnceThenEvery400msUntilThePointer)
{
    Band b;
    // The thumb's bottom is at 80, so y 145 lies below the thumb, on the low-value side of the
    // vertical slider.
    const QPoint below(b.s->Thumb()->x() + 3, 145);
    Mouse(b.s.get(), QEvent::MouseButtonPress, below, Qt::LeftButton);
    EXPECT_EQ(b.s->Value(), 10) << "pages once at once";
    EXPECT_TRUE(b.s->TrackTimer.enabled());
    EXPECT_EQ(b.s->TrackTimer.interval(), 400);
    std::vector<int> values;
    for (int i = 0; i < 4; ++i) {
        // fire() runs a timer tick at once instead of waiting 400 ms. Paging goes 10 to 5 to 0,
        // then stays at the minimum.
        b.s->TrackTimer.fire();
        values.push_back(b.s->Value());
    }
    EXPECT_EQ(values, (std::vector<int>{5, 0, 0, 0})) << "then each tick, stopping at the pointer's side";
    Mouse(b.s.get(), QEvent::MouseButtonRelease, below, Qt::NoButton);
    EXPECT_FALSE(b.s->TrackTimer.enabled());
    EXPECT_FALSE(b.s->Tracking());

    Band near;
    const int thumbBottom = near.s->Thumb()->y() + near.s->Thumb()->height();
    // Pressing 10 pixels under the thumb pages 15 to 10. That moves the thumb about 23 pixels
    // down, past the pointer, so the two ticks leave the value at 10.
    Mouse(near.s.get(), QEvent::MouseButtonPress, QPoint(near.s->Thumb()->x() + 3, thumbBottom + 10), Qt::LeftButton);
    near.s->TrackTimer.fire();
    near.s->TrackTimer.fire();
    EXPECT_EQ(near.s->Value(), 10) << "the thumb passed the pointer: paging stops";
}

TEST(SliderWidget, ADoubleClickBesideTheThumbPagesOnce)
{
    Band b;
    const QPoint above(b.s->Thumb()->x() + 3, 5);
    // as the window system delivers a double click: press, release, double click, release
    QTest::mousePress(b.s.get(), Qt::LeftButton, Qt::NoModifier, above);
    QTest::mouseRelease(b.s.get(), Qt::LeftButton, Qt::NoModifier, above);
    QTest::mouseDClick(b.s.get(), Qt::LeftButton, Qt::NoModifier, above);
    QTest::mouseRelease(b.s.get(), Qt::LeftButton, Qt::NoModifier, above);
    EXPECT_EQ(b.s->Value(), 20) << "the double click's second press paged again";
    EXPECT_FALSE(b.s->Tracking());
    EXPECT_FALSE(b.s->TrackTimer.enabled());
}

TEST(SliderWidget, RefusalsAndDefaults)
{
    controls::TrackBar bar{"SliderTrans1"};
    bar.Max = 100;
    TSlider s(bar, Qt::Horizontal);
    EXPECT_EQ(s.size(), QSize(140, 40));
    // Each setter returns false when it refuses a value. The refused edge size leaves the default
    // of 2.
    EXPECT_FALSE(s.SetMinValue(95));
    EXPECT_FALSE(s.SetMaxValue(5));
    EXPECT_FALSE(s.SetIncrement(-1));
    EXPECT_FALSE(s.SetEdgeSize(50)) << "edges longer than half the ruler image";
    EXPECT_EQ(s.EdgeSize(), 2);
    EXPECT_FALSE(s.Thumb()->size().isEmpty()) << "the default images load";
    EXPECT_EQ(s.Thumb()->size(), QSize(11, 21)) << "one of the thumb's two states";
}

// The channel runs plain between its ends: the ruler image's middle repeats with no seam, so no
// notch shows along a long slider (an appearance slider of the options dialog, an equaliser band).
TEST(SliderWidget, TheChannelRunsPlainBetweenItsEnds)
{
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        controls::TrackBar bar{"Slider"};
        bar.Max = 100;
        TSlider s(bar, o);
        const bool vertical = o == Qt::Vertical;
        s.resize(vertical ? QSize(40, 200) : QSize(200, 40));
        // With no ticks, no focus frame and no thumb, only the channel is painted. The grab is
        // converted to RGB32 so pixels compare as plain values.
        s.SetOptions(0);  // no ticks, no focus frame
        s.SetThumbVisible(false);
        s.show();
        const QImage shot = s.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int length = vertical ? shot.height() : shot.width(), across = vertical ? shot.width() : shot.height();
        const int edge = s.EdgeSize();
        // at() swaps the coordinates, so along always runs down the channel's length whatever the
        // orientation.
        auto at = [&](int along, int a) { return vertical ? shot.pixel(a, along) : shot.pixel(along, a); };
        // Each pixel between the two edges must equal the pixel at the first edge in the same
        // cross position. A repeated ruler middle with a seam would break that.
        for (int a = 0; a < across; ++a)
            for (int along = edge; along < length - edge; ++along)
                ASSERT_EQ(at(along, a), at(edge, a)) << (vertical ? "vertical" : "horizontal") << ": a seam at "
                                                     << along << " of " << length << ", " << a << " across";
    }
}
