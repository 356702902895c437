// The started window playing a list on the no-sound output: the playing row kept in view, the
// stopped display, and entries that fail to open, which never trap the list.
#include "engine/audio/audio.h"
#include "forms/started_form.h"
#include "support/test_support.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QThread>

#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct Player : StartedForm {
    testsupport::TempDir dir;
    std::vector<QString> log;

    Player()
    {
        // sorting is on by default and would reorder the rows these tests count on
        for (MenuItem* m : {&main.pmRandom, &main.pmRepeat, &main.pmTrackPlay, &main.pmSwitch, &main.pmSort, &main.pmSort__})
            m->setChecked(false);
        main.Options.playFollowsCursor = false;
        main.ListMode = library::lmNormal;
    }
    QString tone(const QString& name, int freq = 440)
    {
        const QString f = dir.file(name);
        testsupport::Run("sox", {"-n", "-r", "8000", "-c", "1", f, "synth", "0.3", "sine", QString::number(freq)});
        return f;
    }
    // Rows of tones named t0, t1... (or as given), each of its own pitch, with "Play follow cursor"
    // on as the player starts.
    void followingRows(const QStringList& names)
    {
        main.Options.playFollowsCursor = true;
        QStringList files;
        for (const QString& name : names)
            files << tone(name + ".wav", 400 + 100 * int(files.size()));
        rows(files);
    }
    static QStringList numbered(int n)
    {
        QStringList names;
        for (int i = 0; i < n; ++i)
            names << QString("t%1").arg(i);
        return names;
    }
    QString damaged(const QString& name)
    {
        const QString f = dir.file(name);
        static const char junk[] = "RIFF\x10\0\0\0WAVEfmt junk that no decoder takes";
        testsupport::WriteAll(f, QByteArray(junk, sizeof(junk) - 1));
        return f;
    }
    // Runs the ticker in real time until the playing entry changes or stops, then lets queued work run
    // and the next entry open.
    void playThrough(int ms = 3000)
    {
        const int index = main.CurrentIndex;
        for (int waited = 0; waited < ms && main.StreamOpen && main.CurrentIndex == index; waited += 20) {
            main.Timer1.fire();
            QThread::msleep(20);
        }
        QApplication::processEvents();
        WaitForOpen(main);
    }
    // Until an entry plays again after a damaged one: its report and the going on past it come from
    // the event loop, and each open may too.
    void waitPastDamaged()
    {
        (void)QTest::qWaitFor([this] { return main.StreamOpen; }, 5000);
    }
};

}  // namespace

// Thirty rows of the same tone, twenty Next clicks, then a check that row 20 lies inside the
// visible window of rows: TopIndex <= 20 < TopIndex + visible.
TEST(WindowPlayback, NextTwentyTimesKeepsThePlayingRowInView)
{
    Player p;
    const QString t = p.tone("t.wav");
    p.rows(QStringList(30, t));
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    ASSERT_TRUE(p.main.StreamOpen) << p.messages.join('\n').toStdString();
    // The number of rows the list view shows at its current height. The assert below needs this to
    // be under 20; otherwise row 20 would be in view without any scrolling, and the test would
    // prove nothing.
    const int visible = p.main.VisibleRows(p.main.MList);
    ASSERT_LT(visible, 20) << "the list must be longer than its view";
    for (int i = 0; i < 20; ++i) {
        p.main.pmNextClick(&p.main.pmNext);
        WaitForOpen(p.main);
    }
    EXPECT_EQ(p.main.CurrentIndex, 20);
    EXPECT_LE(p.main.MList.TopIndex, 20);
    EXPECT_LT(20, p.main.MList.TopIndex + visible) << "the playing row is inside the visible rows";
}

// Pausing first means the stop starts from a paused player. The test can then check that the pause
// mark on pmPlay (its Tag) is cleared along with the title, the caption, the PlayStarted flag and
// the gauge.
TEST(WindowPlayback, StopShowsTheStoppedDisplay)
{
    Player p;
    p.rows({p.tone("Song.wav")});
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    ASSERT_EQ(p.main.windowTitle(), "Song");
    p.main.pmPlayClick(&p.main.pmPause_);
    p.main.pmStopClick(&p.main.pmStop);
    EXPECT_EQ(p.main.windowTitle(), "Tavix");
    EXPECT_EQ(p.main.lbTitle.Caption, "Tavix");
    EXPECT_EQ(p.main.pmPlay.Tag, 0) << "the pause mark goes";
    EXPECT_EQ(p.main.pmPlay.Caption, "Play");
    EXPECT_FALSE(p.main.PlayStarted);
    EXPECT_FALSE(p.main.Gauge1.visible());
    // After a stop, NextIndex is 0, the selected row, so Play starts again from there.
    EXPECT_EQ(p.main.NextIndex, 0) << "the selected row plays next";
}

// Two ways of reaching a damaged second row: the first track running out, and the Right key. Each
// case builds a fresh Player, so messages and the list start empty every time.
TEST(WindowPlayback, ADamagedEntryIsReportedOnceAndPlayingGoesOnPastIt)
{
    // Captureless lambdas convert to plain function pointers, so the case table can hold them as
    // const data.
    struct Case {
        const char* how;
        void (*go)(Player&);
    } const cases[] = {
        {"the end of the first track",
         [](Player& p) {
             p.playThrough();
             p.waitPastDamaged();
         }},
        {"Right",
         [](Player& p) {
             p.main.KeyMenuKeyDown(Qt::Key_Right, Qt::NoModifier);
             p.waitPastDamaged();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Player p;
        // A good row, the damaged row, and a good row at 880 Hz. Row 2 is the one playing is
        // expected to land on.
        p.rows({p.tone("one.wav", 440), p.damaged("broken.wav"), p.tone("three.wav", 880)});
        p.main.pmPlayClick(&p.main.pmPlay);
        WaitForOpen(p.main);
        ASSERT_EQ(p.main.CurrentIndex, 0);
        c.go(p);
        // Exactly one message: the damaged entry is reported once, not once per attempt.
        EXPECT_EQ(p.messages.size(), 1) << p.messages.join('\n').toStdString();
        EXPECT_TRUE(p.main.StreamOpen);
        EXPECT_EQ(p.main.CurrentIndex, 2) << "playing went on with the entry after the damaged one";
        EXPECT_EQ(p.main.MList.Item(1)->Caption, "broken") << "the damaged row keeps its caption";
        EXPECT_EQ(p.main.windowTitle(), "three");
    }
}

TEST(WindowPlayback, PreviousAndADoubleClickMovePastADamagedEntry)
{
    Player p;
    p.rows({p.tone("one.wav", 440), p.damaged("broken.wav"), p.tone("three.wav", 880)});
    // Selecting row 2 and calling the Enter handler with no sender starts the third row. Previous
    // then has to cross the damaged row 1 backwards to reach row 0.
    p.main.MList.SetItemIndex(2);
    p.main.pmPlayEnter_Click(nullptr);
    WaitForOpen(p.main);
    ASSERT_EQ(p.main.CurrentIndex, 2);
    p.main.pmPrevClick(&p.main.pmPrev);
    p.waitPastDamaged();
    EXPECT_EQ(p.main.CurrentIndex, 0) << "previous went on backwards past the damaged entry";
    EXPECT_TRUE(p.main.StreamOpen);

    // the damaged entry's failure comes in after Previous returned (a slow disk): still passed backwards
    p.main.MList.SetItemIndex(2);
    p.main.pmPlayEnter_Click(nullptr);
    WaitForOpen(p.main);
    ASSERT_EQ(p.main.CurrentIndex, 2);
    {
        // The inner block limits slowDisk to the Previous click alone. The assert checks that the
        // open is still Connecting when pmPrevClick returns, so the damaged entry's failure
        // arrives later, outside the block.
        BusyPool slowDisk;
        p.main.pmPrevClick(&p.main.pmPrev);
        ASSERT_TRUE(p.main.Connecting) << "the open answered within the window's wait";
    }
    p.waitPastDamaged();
    EXPECT_EQ(p.main.CurrentIndex, 0) << "a late failure went on forwards from the damaged entry";

    // a double click (Enter) on the damaged row: reported, then the list goes on
    p.messages.clear();
    // Enter on the damaged row itself: one report, then playing is expected on row 2.
    p.main.MList.SetItemIndex(1);
    p.main.pmPlayEnter_Click(nullptr);
    p.waitPastDamaged();
    EXPECT_EQ(p.messages.size(), 1);
    EXPECT_EQ(p.main.CurrentIndex, 2);
    EXPECT_TRUE(p.main.StreamOpen);
}

// Repeat is on, so only the one-round rule can stop the player. Two damaged rows give two reports,
// and then no stream is open and the title falls back to the stopped caption.
TEST(WindowPlayback, AListOfOnlyDamagedEntriesStopsAfterOneRound)
{
    Player p;
    p.rows({p.damaged("a.wav"), p.damaged("b.wav")});
    p.main.pmRepeat.setChecked(true);
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    // Several passes of the event loop let each queued failure report and each move to the next
    // entry run.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_FALSE(p.main.StreamOpen);
    EXPECT_EQ(p.messages.size(), 2) << "each entry reported once, then the player stops";
    EXPECT_EQ(p.main.windowTitle(), "Tavix");
}

// A worked trace. F5 plays t0. Three Down presses put the cursor on t3, and Q queues it. Up moves
// to t2, and Q queues that too. Right plays t3, and a second Right plays t2. With the queue empty,
// two Down presses move the cursor from t2 to t4, and Right plays t4.
TEST(WindowPlayback, AQueueBuiltFromTheKeyboardPlaysBeforeTheRowTheCursorIsOn)
{
    Player p;
    p.followingRows(Player::numbered(6));
    QTest::keyClick(&p.main, Qt::Key_F5);
    WaitForOpen(p.main);
    ASSERT_EQ(p.main.windowTitle(), "t0");
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&p.main, Qt::Key_Down);
    QTest::keyClick(&p.main, Qt::Key_Q);
    QTest::keyClick(&p.main, Qt::Key_Up);
    QTest::keyClick(&p.main, Qt::Key_Q);
    QTest::keyClick(&p.main, Qt::Key_Right);
    WaitForOpen(p.main);
    EXPECT_EQ(p.main.windowTitle(), "t3") << "the first queued row plays first";
    QTest::keyClick(&p.main, Qt::Key_Right);
    WaitForOpen(p.main);
    EXPECT_EQ(p.main.windowTitle(), "t2") << "then the second";
    // with the queue played, Next follows the cursor again
    QTest::keyClick(&p.main, Qt::Key_Down);
    QTest::keyClick(&p.main, Qt::Key_Down);
    QTest::keyClick(&p.main, Qt::Key_Right);
    WaitForOpen(p.main);
    EXPECT_EQ(p.main.windowTitle(), "t4");
}

TEST(WindowPlayback, NextAndPreviousWithTrackPlayOnStepWithoutTouchingTheModeMarks)
{
    // The counter is declared before p so it is destroyed after the window. Listeners still
    // attached when the window is torn down can never write to a dead variable.
    int flips = 0;  // outlives the window and its listeners
    Player p;
    p.followingRows(Player::numbered(3));
    // The option is switched back off after followingRows has built the rows. Right and Left then
    // step from the playing entry, not from the cursor.
    p.main.Options.playFollowsCursor = false;
    QTest::keyClick(&p.main, Qt::Key_F5);
    WaitForOpen(p.main);
    ASSERT_EQ(p.main.windowTitle(), "t0");
    QTest::keyClick(&p.main, Qt::Key_O);  // track play
    ASSERT_TRUE(p.main.pmTrackPlay.checked());
    ASSERT_FALSE(p.main.pmRepeat.checked());
    // every view of a mark (the menus, the media controls' loop status) follows its changes
    for (MenuItem* mark : {&p.main.pmTrackPlay, &p.main.pmRepeat})
        mark->addListener([&flips] { ++flips; });

    QTest::keyClick(&p.main, Qt::Key_Right);
    WaitForOpen(p.main);
    EXPECT_EQ(p.main.windowTitle(), "t1") << "Next goes on past a track played alone";
    QTest::keyClick(&p.main, Qt::Key_Left);
    WaitForOpen(p.main);
    EXPECT_EQ(p.main.windowTitle(), "t0");
    // flips counts every listener call on the track play and repeat marks. Zero means neither Next
    // nor Previous changed a mark, even for a moment.
    EXPECT_EQ(flips, 0) << "the marks never changed on the way";
    EXPECT_TRUE(p.main.pmTrackPlay.checked());
    EXPECT_FALSE(p.main.pmRepeat.checked());
}

// Plays an 8 s tone and sets A at 0.4 s or more (under 1 s) and B at 1.5 s or more. It then ticks
// until the heard position drops by more than 0.3 s, which is the loop back to A.
TEST(WindowPlayback, ABPointsTakenInTheFirstSecondLoopWhereTheyWereHeard)
{
    Player p;
    const QString f = p.dir.file("long.wav");
    // Unlike the tone helper, this checks sox's exit code, because the whole test depends on the
    // file being long enough.
    ASSERT_EQ(testsupport::Run("sox", {"-n", "-r", "8000", "-c", "1", f, "synth", "8", "sine", "440"}), 0);
    p.rows({f});
    QTest::keyClick(&p.main, Qt::Key_F5);
    WaitForOpen(p.main);
    ASSERT_TRUE(p.main.StreamOpen);
    // The position actually heard, in seconds: the source channel's byte position converted with
    // the same channel's format.
    auto heard = [&p] {
        return audio::ChannelBytes2Seconds(p.main.SourceStream,
                                           audio::ChannelGetPosition(p.main.SourceStream, audio::POS_BYTE));
    };
    // the position ticker runs in real time until the condition holds
    auto tickUntil = [&p](const std::function<bool()>& done, int ms) {
        // waited counts only the 20 ms sleeps, not the time each tick takes, so the real wait can
        // run longer than ms.
        for (int waited = 0; waited < ms && !done(); waited += 20) {
            p.main.Timer1.fire();
            QThread::msleep(20);
        }
        return done();
    };
    ASSERT_TRUE(tickUntil([&] { return heard() >= 0.4; }, 3000));
    QTest::keyClick(&p.main, Qt::Key_1, Qt::ControlModifier);
    const double a = heard();
    ASSERT_LT(a, 1.0) << "A is set within the first second";
    ASSERT_TRUE(tickUntil([&] { return heard() >= 1.5; }, 4000));
    QTest::keyClick(&p.main, Qt::Key_2, Qt::ControlModifier);
    const double b = heard();
    // peak keeps the highest position heard. after is set only when the position falls 0.3 s or
    // more below peak: a jump back, not a small jitter.
    double peak = b, after = -1;
    const bool looped = tickUntil(
        [&] {
            const double h = heard();
            if (h + 0.3 < peak)
                after = h;
            peak = std::max(peak, h);
            return after >= 0;
        },
        4000);
    EXPECT_TRUE(looped) << "B after an A set in the first second loops back to A";
    // The peak must reach B less 0.15 s but stay under B plus 0.5 s. The loop waits for B, but not
    // for long past it.
    EXPECT_GE(peak, b - 0.15) << "the loop waits until B has been heard";
    EXPECT_LT(peak, b + 0.5);
    EXPECT_NEAR(after, a, 0.35) << "playing goes on from where A was heard";
}

// Rows 0 to 4 in name order. Shift+Z selects Zebra, row 4, and Ctrl+F with "itsa" selects Itsa
// Bitsy, row 2. After each one, Next must play the selected row, not the row after the one
// playing.
TEST(WindowPlayback, NextGoesToTheRowAShiftLetterJumpOrFindSelected)
{
    Player p;
    p.followingRows({"Apple", "Banana", "Itsa Bitsy", "Mango", "Zebra"});
    QTest::keyClick(&p.main, Qt::Key_F5);
    WaitForOpen(p.main);
    ASSERT_EQ(p.main.windowTitle(), "Apple");
    QTest::keyClick(&p.main, Qt::Key_Z, Qt::ShiftModifier);
    ASSERT_EQ(p.main.MList.Selected(), p.main.MList.Item(4));
    QTest::keyClick(&p.main, Qt::Key_Right);
    WaitForOpen(p.main);
    EXPECT_EQ(p.main.windowTitle(), "Zebra") << "not the row after the one that played";

    // Ctrl+F, the words typed into the find page, Enter, Esc back to the window, Next
    QTest::keyClick(&p.main, Qt::Key_F, Qt::ControlModifier);
    QApplication::processEvents();
    // The find box is looked up by the object name kept in edFind.Name. The test then types into
    // the real QLineEdit.
    auto* find = p.options.findChild<QLineEdit*>(p.options.edFind.Name);
    ASSERT_TRUE(find && find->isVisible());
    QTest::keyClicks(find, "itsa");
    QTest::keyClick(find, Qt::Key_Return);
    QTest::keyClick(find, Qt::Key_Escape);
    ASSERT_EQ(p.main.MList.Selected(), p.main.MList.Item(2));
    QTest::keyClick(&p.main, Qt::Key_Right);
    WaitForOpen(p.main);
    EXPECT_EQ(p.main.windowTitle(), "Itsa Bitsy");
}

// An address whose open never finishes keeps the window in Connecting. This test checks that A
// refuses the add page then, and allows it once F6 has given the address up.
TEST(WindowPlayback, AddWaitsWhileAnAddressIsBeingOpened)
{
    // a server that takes the connection into its backlog and never answers
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    // The zero-initialised sockaddr has port 0, so bind takes a free port. getsockname then reads
    // that port back into at.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&at), size), 0);
    // listen with no accept: the kernel completes the connection into the backlog of 4, but no
    // byte is ever sent back, so the HTTP open waits.
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&at), &size), 0);
    {
        Player p;
        // sin_port is in network byte order; ntohs gives the number the URL needs.
        p.rows({QString("http://127.0.0.1:%1/live.mp3").arg(ntohs(at.sin_port))});
        QTest::keyClick(&p.main, Qt::Key_F5);
        ASSERT_TRUE(p.main.Connecting);
        QTest::keyClick(&p.main, Qt::Key_A);
        EXPECT_FALSE(p.options.isVisible()) << "the add page opened over the address being opened";
        QTest::keyClick(&p.main, Qt::Key_F6);  // Stop gives the address up
        ASSERT_FALSE(p.main.Connecting);
        QTest::keyClick(&p.main, Qt::Key_A);
        EXPECT_TRUE(p.options.isVisible()) << "once stopped, A opens the add page";
        p.options.close();
    }
    ::close(silent);
}

// F5 plays t0 and two Down presses put the cursor on t2. C twice shows the vision view and returns
// to the list, which comes back selected on the playing row t0. So Right plays t1, not t3.
TEST(WindowPlayback, LeavingTheVisionViewMakesThePlayingRowTheNextRow)
{
    Player p;
    p.followingRows(Player::numbered(4));
    QTest::keyClick(&p.main, Qt::Key_F5);
    WaitForOpen(p.main);
    ASSERT_EQ(p.main.windowTitle(), "t0");
    QTest::keyClick(&p.main, Qt::Key_Down);
    QTest::keyClick(&p.main, Qt::Key_Down);
    QTest::keyClick(&p.main, Qt::Key_C);  // the vision view, and back to the list
    QTest::keyClick(&p.main, Qt::Key_C);
    ASSERT_EQ(p.main.MList.Selected(), p.main.MList.Item(0)) << "the list comes back on the playing row";
    QTest::keyClick(&p.main, Qt::Key_Right);
    WaitForOpen(p.main);
    EXPECT_EQ(p.main.windowTitle(), "t1") << "Next goes on from the row shown selected";
}
