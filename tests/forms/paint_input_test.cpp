// The painted window's input: presses and releases on the painted labels reach their handlers, the
// rename editors are real edit boxes drawn by the painter, and the lyric panel's line change is stepped
// by a timer.
#include "forms/started_form.h"
#include "support/test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// A started window on the no-sound output with three rows of short tones (a 3-second first one).
struct Window : StartedForm {
    // The temporary folder holds the tone files for as long as the window lives.
    testsupport::TempDir dir;

    Window()
    {
        // Double-click handling is off, so a strip click seeks at once. Random, repeat, track play
        // and switch are off, so next and previous move by one row, as the test expects.
        main.Options.doubleClickOn = false;
        for (MenuItem* m : {&main.pmRandom, &main.pmRepeat, &main.pmTrackPlay, &main.pmSwitch})
            m->setChecked(false);
        // Three rows: the first tone is 3 seconds long, the others half a second.
        for (int i = 0; i < 3; ++i) {
            const QString f = dir.file(QStringLiteral("t%1.wav").arg(i));
            testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", f, "synth", i == 0 ? "3" : "0.5", "sine", "440"});
            ListItem* r = main.MList.Add();
            r->Caption = QFileInfo(f).completeBaseName();
            // The file path goes in the first subitem, followed by six empty columns.
            r->SubItems = QStringList{f, {}, {}, {}, {}, {}, {}};
        }
        // NextIndex 0 makes the first play start at row 0.
        main.NextIndex = 0;
        main.ShowListControls();  // the player had started empty
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
    {
        // The global point is computed from the window's mapping so the event looks as if it came
        // from the platform. sendEvent delivers it synchronously, without an event loop.
        QMouseEvent e(type, QPointF(p), QPointF(main.mapToGlobal(p)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&main, &e);
    }
    // A press holds its own button; a release reports no buttons held, as the platform does after
    // the button comes up.
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { send(QEvent::MouseButtonPress, p, b, b); }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { send(QEvent::MouseButtonRelease, p, b, {}); }
    void click(const Label& l, QPoint inside = QPoint(5, 6))
    {
        // Press and release at the same point, by default 5 px right and 6 px down from the
        // label's top-left corner.
        press(l.Bounds.topLeft() + inside);
        release(l.Bounds.topLeft() + inside);
    }
};

}  // namespace

TEST(PaintedInput, TransportButtonsActOnTheLeftReleaseOfTheirOwnPress)
{
    Window w;
    TMainForm& m = w.main;
    // The play button is 19 px square and does not overlap next, so the offsets used below land on
    // one button only.
    ASSERT_EQ(m.l_play.Bounds.size(), QSize(19, 19));
    ASSERT_FALSE(m.l_play.Bounds.intersects(m.l_next.Bounds));

    // a right press and release on play: nothing, and the last press point stays
    m.PressX = 7;
    w.press(m.l_play.Bounds.topLeft() + QPoint(3, 4), Qt::RightButton);
    w.release(m.l_play.Bounds.topLeft() + QPoint(3, 4), Qt::RightButton);
    EXPECT_FALSE(m.StreamOpen);
    EXPECT_EQ(m.PressX, 7);

    // the left press records its point inside the label; the release plays and forgets the press
    w.press(m.l_play.Bounds.topLeft() + QPoint(3, 4));
    // The recorded point is relative to the label: the press was 3 px right and 4 px down from its
    // corner.
    EXPECT_EQ(m.PressX, 3);
    EXPECT_EQ(m.PressY, 4);
    w.release(QPoint(300, 100));  // released away from the button: still the button's release
    WaitForOpen(m);
    ASSERT_TRUE(m.StreamOpen) << "play";
    EXPECT_EQ(m.CurrentIndex, 0);
    // PressX -1 marks that no press is pending any more.
    EXPECT_EQ(m.PressX, -1);

    w.click(m.l_play);
    EXPECT_EQ(m.pmPlay.Tag, 1) << "play again pauses";
    w.click(m.l_next);
    WaitForOpen(m);
    EXPECT_EQ(m.CurrentIndex, 1) << "next skips even while paused";
    EXPECT_EQ(m.pmPlay.Tag, 0);
    w.click(m.l_prev);
    WaitForOpen(m);
    EXPECT_EQ(m.CurrentIndex, 0);
    w.click(m.l_stop);
    EXPECT_FALSE(m.StreamOpen);
    w.click(m.l_stop);
    EXPECT_FALSE(m.StreamOpen) << "stop while stopped does nothing (the menu item is the sender)";

    // a press on the window itself is not a button's
    w.press(QPoint(300, 100));
    // A press outside any button records window coordinates, 300, not an offset inside a label.
    EXPECT_EQ(m.PressX, 300);
    w.release(QPoint(300, 100));
    EXPECT_FALSE(m.StreamOpen);
}

TEST(PaintedInput, ProgressStripClickSeeksAndMovesValidateTheNextClick)
{
    Window w;
    TMainForm& m = w.main;
    m.pmPlayClick(&m.pmPlay);
    WaitForOpen(m);
    ASSERT_TRUE(m.StreamOpen);
    ASSERT_TRUE(m.Gauge1.visible());
    // The track length in Tag is 30 and the strip is 480 px wide, so a click at x lands at round(x
    // × 30 / 480); x = 240 gives 15.
    ASSERT_EQ(m.Gauge1.Tag, 30);
    ASSERT_EQ(m.lbProgress.Bounds, QRect(0, 0, 480, 19));
    // The thumb is 3 px high in a 19 px strip, so its top at (19 − 3) / 2 = 8 centres it.
    EXPECT_EQ(m.Gauge1.Bounds.size(), QSize(3, 3));
    EXPECT_EQ(m.Gauge1.Top(), 8) << "the thumb sits in the middle of the strip";

    // ClickValid is preset, so the first press counts.
    m.ClickValid = true;
    w.press(QPoint(240, 9));
    w.release(QPoint(240, 9));
    EXPECT_EQ(m.Position, 15) << "half the strip is half the track";
    EXPECT_EQ(m.Gauge1.Left(), 240);

    // A press while a rename is open clears ClickValid, so the release that follows does not seek
    // and the position stays 15.
    m.InPlaceEditing = true;
    w.press(QPoint(120, 9));  // the press that ends a rename does not count
    m.InPlaceEditing = false;
    EXPECT_FALSE(m.ClickValid);
    w.release(QPoint(120, 9));
    EXPECT_EQ(m.Position, 15);
    m.AppActive = true;
    w.send(QEvent::MouseMove, QPoint(100, 9), Qt::NoButton, {});
    EXPECT_TRUE(m.ClickValid) << "a move with no button down makes the next press count";
    w.press(QPoint(120, 9));
    w.release(QPoint(120, 9));
    EXPECT_EQ(m.Position, 8) << "round(120 x 30 / 480) = round(7.5): halves go to the even neighbour";
}

TEST(PaintedInput, WithADoubleClickActionAStripClickSeeksOnceTheDoubleClickTimeIsOut)
{
    Window w;
    TMainForm& m = w.main;
    // The platform interval is saved and set to 500 ms, then restored at the end.
    const int interval = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(500);
    w.main.Options.doubleClickOn = true;
    w.main.Options.doubleClickAction = 0;  // play/pause
    m.pmPlayClick(&m.pmPlay);
    WaitForOpen(m);
    ASSERT_TRUE(m.StreamOpen && m.Gauge1.visible());
    ASSERT_EQ(m.Gauge1.Tag, 30);
    m.ClickValid = true;

    // one click in the middle of the strip: the track moves only when no second click came
    w.press(QPoint(240, 9));
    w.release(QPoint(240, 9));
    // Timer2 is fired by hand, so the number of fires decides rather than wall time: five leave
    // the seek pending, and the sixth carries it out.
    for (int tick = 0; tick < 5; ++tick)
        m.Timer2.fire();
    EXPECT_EQ(m.Position, 0) << "sought within the double-click time";
    m.Timer2.fire();
    EXPECT_EQ(m.Position, 15) << "half the strip is half the track";
    // The heard position within 2 of 15 shows that the audio channel moved, not only the counter.
    EXPECT_NEAR(m.HeardPosition(), 15, 2) << "the channel did not move";
    EXPECT_EQ(m.Timer2.interval(), int(TMainForm::cmIdle));

    // a double click runs the double-click action and does not seek
    w.press(QPoint(96, 9));
    w.release(QPoint(96, 9));
    // One fire between the two clicks keeps them inside the double-click time.
    m.Timer2.fire();
    w.press(QPoint(96, 9));
    w.release(QPoint(96, 9));
    for (int tick = 0; tick < 8; ++tick)
        m.Timer2.fire();
    EXPECT_TRUE(m.IsPaused()) << "the double click did not pause";
    EXPECT_EQ(audio::ChannelIsActive(m.SourceStream), audio::ACTIVE_PAUSED);
    EXPECT_EQ(m.Position, 15) << "the double click sought";
    QApplication::setDoubleClickInterval(interval);
}

TEST(PaintedInput, RenameEditorsAreRealEditBoxesThePainterDraws)
{
    Window w;
    TMainForm& m = w.main;
    // The editors are created lazily; none exist before EnsureRenameEditors.
    EXPECT_EQ(m.TitleEditor, nullptr) << "edit boxes were made before any rename";
    m.EnsureRenameEditors();
    ASSERT_NE(m.TitleEditor, nullptr);
    ASSERT_NE(m.AlbumEditor, nullptr);
    EXPECT_TRUE(m.TitleEditor->isHidden());
    EXPECT_FALSE(m.TitleEditor->hasFrame());
    m.TitleEditor->setText(QStringLiteral("Visible text"));
    m.TitleEditor->resize(200, 19);
    // The editor is grabbed on its own. Every pixel must have zero alpha, so the text is drawn
    // only by the window's painter.
    const QImage own = m.TitleEditor->grab().toImage();
    int opaque = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            opaque += qAlpha(own.pixel(x, y)) > 0;
    EXPECT_EQ(opaque, 0) << "the edit box paints nothing itself";

    // open over the second row of the track list, as the rename module places it
    m.LayeredMode = true;
    m.RedrawAll();
    const presentation::Layout& g = m.Geometry;
    // The list's top plus its 2 px offset plus one row height is the top of the second row, index
    // 1.
    const int rowTop = g.MListPanel.top() + g.MList.top() + 2 + m.RowHeight;
    // The editor's left equals the list's content left, so the paint state reports an offset of 0
    // within the row.
    m.TitleEditor->setGeometry(g.MListPanel.left() + g.pnRect.left(), rowTop, 250, m.RowHeight);
    m.TitleEditor->setText(QStringLiteral("Queen - Bohemian Rhapsody"));
    m.TitleEditor->show();
    // Only with InPlaceEditing set does MakePaintState report the visible editor.
    m.InPlaceEditing = true;
    const presentation::PaintState s = m.MakePaintState();
    EXPECT_TRUE(s.inPlaceEditing);
    EXPECT_TRUE(s.editors[0].visible);
    EXPECT_FALSE(s.editors[0].inPlaylists);
    EXPECT_EQ(s.editors[0].row, 1);
    EXPECT_EQ(s.editors[0].left, 0);
    EXPECT_EQ(s.editors[0].text, QStringLiteral("Queen - Bohemian Rhapsody"));
    // The second editor slot, the album editor, stays hidden and is not painted.
    EXPECT_FALSE(s.editors[1].visible);

    const QImage before = m.BackBuffer.copy();
    m.TitleEditor->setText(QStringLiteral("Queen - Innuendo"));  // a change repaints the list at once
    const QRect row(g.MListPanel.left(), rowTop, 250, m.RowHeight);
    EXPECT_NE(before.copy(row), m.BackBuffer.copy(row));
    // 16 is the length of the new text: setText leaves the caret at its end.
    EXPECT_EQ(m.MakePaintState().editors[0].caret, 16);
}

TEST(PaintedInput, LyricLineChangeIsSteppedByATimer)
{
    Window w;
    TMainForm& m = w.main;
    m.LayeredMode = true;
    m.pmLrc.setChecked(true);
    m.pmLrcPanel.setChecked(true);
    m.LyricLine = 3;
    m.PrevLyricLine = 2;
    m.FormPaint();
    EXPECT_EQ(m.PrevLyricLine, 3) << "the change is taken by the paint that follows it";
    EXPECT_TRUE(m.LyricTimer.enabled());
    EXPECT_EQ(m.LyricTimer.interval(), 100) << "the second step after 100 ms";
    EXPECT_GT(m.MakePaintState().lyricOffset, 0) << "the first step shows the lines low";
    // The restart count is saved, so a second paint with no change can be shown not to restart the
    // steps.
    const int restarts = m.LyricTimer.restarts();
    m.FormPaint();
    EXPECT_EQ(m.LyricTimer.restarts(), restarts) << "a paint without a change does not restart the steps";

    m.pmLrcPanel.setChecked(false);
    m.LyricLine = 4;
    m.FormPaint();
    EXPECT_EQ(m.PrevLyricLine, 3) << "no panel, no animation";
}

TEST(PaintedInput, TheWindowPaintsThePlayingRowInLimeOnceAnotherRowIsSelected)
{
    Window w;
    TMainForm& m = w.main;
    m.LayeredMode = true;
    m.pmPlayClick(&m.pmPlay);
    WaitForOpen(m);
    ASSERT_TRUE(m.StreamOpen);
    // Row 0 is playing; selecting row 2 separates the selection from the playing row.
    ASSERT_EQ(m.CurrentIndex, 0);
    m.MList.SetItemIndex(2);  // the list's change repaints the window after the command
    QCoreApplication::processEvents();
    const presentation::Layout& g = m.Geometry;
    // Counts strongly green, nearly opaque pixels in the first 200 px of a row, with the row's top
    // computed as in the rename test.
    auto lime = [&](int row) {
        const int top = g.MListPanel.top() + g.MList.top() + 2 + row * m.RowHeight;
        int n = 0;
        for (int y = top; y < top + m.RowHeight; ++y)
            for (int x = g.MListPanel.left(); x < g.MListPanel.left() + 200; ++x) {
                const QColor c = m.BackBuffer.pixelColor(x, y);
                n += c.green() > 200 && c.red() < 80 && c.blue() < 80 && c.alpha() > 200;
            }
        return n;
    };
    EXPECT_GT(lime(0), 20) << "the playing row";
    EXPECT_EQ(lime(1), 0);
    EXPECT_EQ(lime(2), 0) << "the selected row";
}
