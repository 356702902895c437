// The started window's list scroll bar: the strip pages on a click, the thumb drags the list, the
// first wheel turn over an unfocused list only focuses it, and a list whose rows fit has no strip.
#include "forms/started_form.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Each test builds a fresh window through this constructor, so the thumb rectangle is already
// computed when the test first reads it.
struct Lists : StartedForm {
    explicit Lists(int count)
    {
        // The fixed 480 by 270 size fixes how many rows fit: the tests assert that 100 rows
        // overflow it and 3 rows fit.
        main.resize(480, 270);
        main.show();
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << QStringLiteral("/music/track %1.mp3").arg(i);
        rows(paths);
        main.ArrangeLayout();
        main.UpdateThumb(&main.MList);
    }
    // The returned point is in window coordinates: x lies SystemScrollBarWidth plus 3 pixels left
    // of the list rectangle's right edge, and y lies yInList pixels below its top.
    QPoint stripPoint(int yInList) const
    {
        const QRect r = main.ListWindowRect(main.MList);
        return QPoint(r.right() - main.Geometry.SystemScrollBarWidth - 3, r.top() + yInList);
    }
    // A move carries no button of its own, while a press or release reports the left button; held
    // is the button state after the event, so callers pass NoButton on a release.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), main.mapToGlobal(QPointF(at)), b, held, Qt::NoModifier);
        QApplication::sendEvent(&main, &e);
    }
    // One notch is 120 units of vertical angle delta, so notches = -1 sends -120, a turn toward
    // the user that scrolls the list down.
    void wheel(QPoint at, int notches)
    {
        QWheelEvent e(QPointF(at), main.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&main, &e);
    }
};

}  // namespace

TEST(ListScrollBar, ClickBelowTheThumbPagesOnceOnRelease)
{
    Lists l(100);
    ASSERT_FALSE(l.main.MListThumbRect.isEmpty());
    const int page = l.main.VisibleRows(l.main.MList);
    // The point lies 40 pixels below the thumb's bottom, in the part of the strip that pages
    // downward.
    const QPoint below = l.stripPoint(l.main.MListThumbRect.bottom() + 40);
    l.mouse(QEvent::MouseButtonPress, below, Qt::LeftButton);
    EXPECT_EQ(l.main.MList.TopIndex, 0) << "nothing pages on the press";
    // The press only arms the page repeat at 1000 ms; the page itself comes on release.
    EXPECT_EQ(l.main.PageRepeatTimer.interval(), 1000);
    l.mouse(QEvent::MouseButtonRelease, below, Qt::NoButton);
    // A single page moves TopIndex by exactly VisibleRows, the rows one screen shows.
    EXPECT_EQ(l.main.MList.TopIndex, page) << "a click pages down once";
    EXPECT_FALSE(l.main.PageRepeatTimer.enabled());
    EXPECT_GT(l.main.MListThumbRect.top(), 0) << "the thumb follows the list";
    EXPECT_TRUE(l.main.MakePaintState().trackThumb.visible) << "the painter draws it";
}

TEST(ListScrollBar, ThumbDragScrollsAndSnapsBackFarAway)
{
    Lists l(100);
    const QPoint grab = l.stripPoint(l.main.MListThumbRect.top() + 3);
    l.mouse(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    // Dragging 100 pixels down with the button held moves the list by more than 30 of its 100
    // rows.
    l.mouse(QEvent::MouseMove, grab + QPoint(0, 100), Qt::LeftButton);
    const int dragged = l.main.MList.TopIndex;
    EXPECT_GT(dragged, 30);
    // Moving 200 pixels sideways while still dragging returns the list to where it stood at the
    // press.
    l.mouse(QEvent::MouseMove, grab + QPoint(-200, 100), Qt::LeftButton);
    EXPECT_EQ(l.main.MList.TopIndex, 0) << "far sideways the list goes back";
    l.mouse(QEvent::MouseMove, grab + QPoint(0, 100), Qt::LeftButton);
    EXPECT_EQ(l.main.MList.TopIndex, dragged) << "and follows again on return";
    l.mouse(QEvent::MouseButtonRelease, grab + QPoint(0, 100), Qt::NoButton);
    EXPECT_EQ(l.main.MList.TopIndex, dragged);
}

TEST(ListScrollBar, FirstWheelOnlyFocusesAndFittingRowsHaveNoStrip)
{
    Lists l(100);
    QApplication::setActiveWindow(&l.main);
    // Clearing the focus makes the next wheel turn count as the first over an unfocused list.
    l.main.FocusedList = nullptr;
    const QPoint over = l.main.ListWindowRect(l.main.MList).center();
    // ListWheel returns false when the turn was used up on focusing and nothing scrolled.
    EXPECT_FALSE(l.main.ListWheel(over, -1)) << "the first turn focuses the list";
    EXPECT_EQ(l.main.MList.TopIndex, 0);
    EXPECT_EQ(l.main.FocusedList, &l.main.MList);
    l.wheel(over, -1);
    EXPECT_EQ(l.main.MList.TopIndex, 3) << "then a notch scrolls three rows";

    Lists few(3);
    EXPECT_TRUE(few.main.MListThumbRect.isEmpty()) << "all rows fit: no thumb";
    const int top = few.main.MList.TopIndex;
    // With no thumb the point at y 100 is not a scroll strip, so the press goes to the list and
    // arms no page timer.
    few.mouse(QEvent::MouseButtonPress, few.stripPoint(100), Qt::LeftButton);
    EXPECT_FALSE(few.main.PageRepeatTimer.enabled()) << "the press goes to the list";
    few.mouse(QEvent::MouseButtonRelease, few.stripPoint(100), Qt::NoButton);
    EXPECT_EQ(few.main.MList.TopIndex, top);
}
