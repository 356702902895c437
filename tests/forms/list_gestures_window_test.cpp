// Drags over the started window's track list: gestures with their strength, the list paging in
// timer steps, the window dragged from a list press, and the repaint after a release at the edge.
#include "forms/started_form.h"

#include "library/list_gesture.h"
#include "support/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Fixture: a shown 480x270 main window filled with 100 rows named by paths under one folder, with
// gestures on and allowed over the list. Each step the window logs goes into `steps`, which
// `count` searches.
struct ListDrags : ::testing::Test {
    StartedForm w;
    std::vector<QString> steps;

    TMainForm& m() { return w.main; }
    TForm1& o() { return w.options; }
    void SetUp() override
    {
        // TearDown sets StepLog back to null, so the window logs nothing into this vector after
        // the test body ends.
        m().StepLog = &steps;
        // Gesture strength is measured against this work area's width. At 1920 pixels, each
        // twelfth is 160 pixels, so the first test's 400-pixel drag gives 400 x 12 / 1920 = 2 in
        // integer division.
        m().WorkAreaForTests = [] { return QRect(0, 0, 1920, 1080); };
        m().resize(480, 270);
        m().show();
        QStringList paths;
        for (int i = 0; i < 100; ++i)
            paths << QString("/nowhere/%1.mp3").arg(i);
        w.rows(paths);
        m().ArrangeLayout();
        m().UpdateThumb(&m().MList);
        // the committed gesture options
        m().Options.gestures = true;
        m().Options.gesturesOverList = true;
    }
    void TearDown() override { m().StepLog = nullptr; }
    // Returns a point 20 pixels inside the list's left edge, at the vertical middle of `row`,
    // counted from TopIndex below a 2-pixel margin. For example, with RowHeight 16, TopIndex 0 and
    // row 2, it gives r.top() + 2 + 32 + 8 = r.top() + 42. A row above TopIndex gives a point
    // above the list.
    QPoint rowPoint(int row)
    {
        const QRect r = m().ListWindowRect(m().MList);
        return QPoint(r.left() + 20, r.top() + 2 + (row - m().MList.TopIndex) * m().RowHeight + m().RowHeight / 2);
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // A move names no changed button, while a press or release names the left one. `held` is
        // the set of buttons down after the event, so callers pass NoButton with a release.
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        // The global position is mapped from the window, so the event carries the screen point a
        // real pointer at `at` would have.
        QMouseEvent e(type, QPointF(at), m().mapToGlobal(QPointF(at)), b, held, mods);
        QApplication::sendEvent(&m(), &e);
    }
    int count(const char* step) { return int(std::count(steps.begin(), steps.end(), QString(step))); }
    void runPaging()
    {
        // Fires the paging timer by hand until paging switches the timer off. The 1000 cap ends
        // the loop if it never does.
        for (int i = 0; i < 1000 && m().DragPaging.timer.enabled(); ++i)
            m().DragPaging.timer.fire();
    }
};

}  // namespace

TEST_F(ListDrags, SidewaysDragRunsTheGestureWithItsStrength)
{
    m().Options.gestureRightOn = true;
    m().Options.gestureRightAction = 4;  // Volume+: N + 1 steps
    m().Options.ownVolume = false;
    int volumeSets = 0;
    m().SystemVolume.get = [](float* v) { *v = 0.5f; return true; };
    m().SystemVolume.set = [&](float) { ++volumeSets; return true; };
    const int seekStep = m().Options.seekStep;

    w.leftDrag(rowPoint(2), rowPoint(2) + QPoint(400, 0));  // 400 x 12 div 1920 = 2
    // Strength 2 gives N + 1 = 3 volume sets. Each set goes through the stubbed system volume,
    // because ownVolume is off.
    EXPECT_EQ(volumeSets, 3);
    volumeSets = 0;
    // 150 x 12 / 1920 = 0.9375, which truncates to 0, so only the one base step runs.
    w.leftDrag(rowPoint(2), rowPoint(2) + QPoint(150, 0));  // under a twelfth: N = 0
    EXPECT_EQ(volumeSets, 1);
    EXPECT_EQ(m().Options.seekStep, seekStep) << "the seek step is multiplied only while the action runs";

    volumeSets = 0;
    m().Options.gesturesOverList = false;  // the list out of the gestures' scope
    w.leftDrag(rowPoint(2), rowPoint(2) + QPoint(400, 0));
    m().Options.gesturesOverList = true;
    // With the list back in scope, a drag that goes this far down as it goes sideways still sets
    // no volume.
    w.leftDrag(rowPoint(2), rowPoint(2) + QPoint(300, 200));  // diagonal
    EXPECT_EQ(volumeSets, 0);
    EXPECT_EQ(count("DragMoveWindow"), 0) << "with gestures on, a list press drags no window";
}

TEST_F(ListDrags, UpwardDragPagesTheListInTimerSteps)
{
    m().Options.gestureUpAction = 4;  // Pg UpDn/FullScr
    const int visible = m().VisibleRows(m().MList);
    // Computes the row that an upward 40-pixel drag from TopIndex 0 aims for, over 100 rows. The
    // assertion below keeps the target past the visible rows, so paging takes more than one timer
    // step.
    const int target = library::PagingTarget(0, 100, m().Geometry.MList.height(), m().RowHeight, 40, true);
    ASSERT_GT(target, visible);
    w.leftDrag(rowPoint(5), rowPoint(5) - QPoint(0, 40));
    EXPECT_TRUE(m().DragPaging.timer.enabled()) << "the later steps wait for the timer";
    EXPECT_GT(m().MList.TopIndex, 0);
    // Setting TopIndex to target - visible + 1 puts the target on the last shown row. For example,
    // with 10 visible rows and target 25, TopIndex 16 shows rows 16 to 25.
    EXPECT_LT(m().MList.TopIndex, target - visible + 1);
    runPaging();
    EXPECT_EQ(m().MList.TopIndex, target - visible + 1) << "the target row is the last one shown";

    // This puts the top three rows before the end. Paging cannot go past 100 - visible, which is
    // where the last row sits at the bottom.
    m().MList.TopIndex = 97 - visible;  // near the end: the last row
    w.leftDrag(rowPoint(m().MList.TopIndex + 2), rowPoint(m().MList.TopIndex + 2) - QPoint(0, 40));
    runPaging();
    EXPECT_EQ(m().MList.TopIndex, 100 - visible);

    const int top = m().MList.TopIndex;
    // A 120-pixel downward drag pages back toward earlier rows. Here PagingTarget gives the
    // TopIndex directly, because the target row lands on top.
    w.leftDrag(rowPoint(top + 2), rowPoint(top + 2) + QPoint(0, 120));  // down: earlier rows, the target on top
    runPaging();
    EXPECT_EQ(m().MList.TopIndex, library::PagingTarget(top, 100, m().Geometry.MList.height(), m().RowHeight, 120, false));
    m().MList.TopIndex = 5;
    // From TopIndex 5, the target row would fall before row 0, so the result is held at row 0.
    w.leftDrag(rowPoint(7), rowPoint(7) + QPoint(0, 40));
    runPaging();
    EXPECT_EQ(m().MList.TopIndex, 0) << "clamped at the first row";

    // where the window's timers run by themselves, so do the steps
    testsupport::Spin(50);  // what the started window queued runs first
    m().MList.TopIndex = 0;
    // Timer2 is live only while the drag starts. The paging that this drag begins must then finish
    // from the event loop alone, with no runPaging.
    m().Timer2.setLive(true);
    w.leftDrag(rowPoint(5), rowPoint(5) - QPoint(0, 40));
    m().Timer2.setLive(false);
    QElapsedTimer t;
    t.start();
    // Spins the event loop in 10 ms slices for up to 5 seconds, until the paging timer stops.
    while (m().DragPaging.timer.enabled() && t.elapsed() < 5000)
        testsupport::Spin(10);
    EXPECT_EQ(m().MList.TopIndex, target - visible + 1);
}

TEST_F(ListDrags, ListPressDragsTheWindowWithGesturesOffOrAlt)
{
    m().Options.gestures = false;
    const QPoint p = rowPoint(3);
    mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
    // A 1-pixel move stays within a click's jitter, and the move to (10, 4) below is the first one
    // taken as a drag.
    mouse(QEvent::MouseMove, p + QPoint(1, 1), Qt::LeftButton);
    EXPECT_EQ(count("DragMoveWindow"), 0) << "a click's jitter is no drag";
    mouse(QEvent::MouseMove, p + QPoint(10, 4), Qt::LeftButton);
    EXPECT_EQ(count("DragMoveWindow"), 1);
    EXPECT_TRUE(m().WindowDrag.active);
    mouse(QEvent::MouseButtonRelease, p + QPoint(10, 4), Qt::NoButton);
    EXPECT_FALSE(m().WindowDrag.active);
    EXPECT_NE(m().Timer2.interval(), TMainForm::cmRename) << "the drag's release is no click";

    m().Options.gestures = true;
    m().Options.gesturesOverList = false;
    // With the list out of the gestures' scope, a plain list press is neither a gesture nor a
    // window drag.
    w.leftDrag(p, p + QPoint(40, 0));
    EXPECT_EQ(count("DragMoveWindow"), 1) << "gestures on: the list press moves nothing";
    // Alt is held at the press and at the move.
    mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::AltModifier);
    mouse(QEvent::MouseMove, p + QPoint(10, 0), Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(count("DragMoveWindow"), 2) << "Alt drags with gestures on";
    mouse(QEvent::MouseButtonRelease, p + QPoint(10, 0), Qt::NoButton, Qt::AltModifier);

    mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
    // Here Alt arrives only as a key event after the button is already down.
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(&m(), &alt);
    mouse(QEvent::MouseMove, p + QPoint(0, 10), Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(count("DragMoveWindow"), 3) << "Alt pressed during the drag";
    mouse(QEvent::MouseButtonRelease, p + QPoint(0, 10), Qt::NoButton, Qt::AltModifier);
}

TEST_F(ListDrags, AltLetGoBeforeTheMoveLeavesTheDragAGesture)
{
    const QPoint p = rowPoint(3);
    mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
    // Alt goes down and comes back up while the button is held, so the move carries no modifier.
    QTest::keyPress(&m(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(&m(), Qt::Key_Alt);
    mouse(QEvent::MouseMove, p + QPoint(0, 10), Qt::LeftButton);
    EXPECT_EQ(count("DragMoveWindow"), 0) << "Alt no longer held: the window stays";
    EXPECT_FALSE(m().WindowDrag.active);
    mouse(QEvent::MouseButtonRelease, p + QPoint(0, 10), Qt::NoButton);
}

TEST_F(ListDrags, ReleaseAtTheListsEdgeRepaintsIt)
{
    const QRect r = m().ListWindowRect(m().MList);
    // The edge repaint checked below is only expected when the list draws scroll marks.
    ASSERT_TRUE(m().Geometry.trackScrollMarks);
    // One pixel below the list's top, inside the 2-pixel margin above the first row.
    const QPoint top(r.left() + 20, r.top() + 1);
    mouse(QEvent::MouseButtonPress, top, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, top, Qt::NoButton);
    EXPECT_EQ(m().Timer2.interval(), TMainForm::cmListRepaint);

    // Timer2 goes back to idle, so each check sees only what the next release sets.
    m().Timer2.setInterval(TMainForm::cmIdle);
    mouse(QEvent::MouseButtonPress, rowPoint(4), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, rowPoint(4), Qt::NoButton);
    EXPECT_NE(m().Timer2.interval(), TMainForm::cmListRepaint) << "a row's middle";

    m().Timer2.setInterval(TMainForm::cmIdle);
    const QPoint bottom(r.left() + 20, r.bottom() - 1);
    mouse(QEvent::MouseButtonPress, rowPoint(4), Qt::LeftButton);
    // The press is on a row's middle and the release is under the last whole row, which shows that
    // the release point decides the repaint.
    mouse(QEvent::MouseButtonRelease, bottom, Qt::NoButton);
    EXPECT_EQ(m().Timer2.interval(), TMainForm::cmListRepaint) << "below the last whole row";
}
