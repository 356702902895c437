// The started window while it plays on the no-sound output: the lyric line in the title, the A-B
// loop set with Ctrl+1 and Ctrl+2, the pointer watch that shows the controls, the hints, and the
// playing row kept in view. Positions are set on the channel before each tick (a clock of the test's
// own), so nothing waits for the sound.
#include "forms/started_form.h"
#include "support/test_support.h"

#include <QApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Each test gets a started window, from StartedForm, and a temporary folder of its own. The
// helpers make tones, move the playing channel to a chosen second and press Ctrl keys.
struct Player : StartedForm {
    // Holds the tones and lyric files. dir.file(name) gives a path inside it, so a song and its
    // .lrc lie side by side.
    testsupport::TempDir dir;

    // A mono sine of the given length, small enough to make in a moment.
    QString tone(const QString& name, double seconds, int freq = 440)
    {
        const QString f = dir.file(name);
        // sox makes the file from nothing (-n): 8000 samples a second in one channel, with the
        // length and pitch written as numbers. A 25 s tone at this rate is about 200,000 samples.
        testsupport::Run("sox", {"-n", "-r", "8000", "-c", "1", f, "synth", QString::number(seconds), "sine",
                                 QString::number(freq)});
        return f;
    }
    // The ticker's view of the track at the given second.
    void tickAt(double seconds)
    {
        // The position is set as a byte offset turned from seconds, so the next tick reads that
        // second straight from the channel and no real playing time has to pass.
        audio::ChannelSetPosition(main.SourceStream, audio::ChannelSeconds2Bytes(main.SourceStream, seconds),
                                  audio::POS_BYTE);
        // Setting the counter before the tick makes this tick do the once-a-second work, such as
        // lyrics, the A-B check and the title.
        main.SecondTick = 9;  // the once-a-second work runs on this tick
        main.Timer1.fire();
    }
    // Returns what KeyMenuKeyDown returns. The tests treat true as a handled key, and some calls
    // ignore the result on purpose.
    bool ctrl(int key) { return main.KeyMenuKeyDown(key, Qt::ControlModifier); }
};

}  // namespace

TEST(WindowTicker, LyricLineOfTheLrcBesideTheFileFollowsThePosition)
{
    Player p;
    // 25 s is long enough to pass all three lyric marks at 12, 15 and 18 s.
    const QString song = p.tone("song.wav", 25);
    // The upper-case extension checks that the lyric file is found whatever the case of its name.
    // The [ti:] tag is not a timed line.
    testsupport::WriteAll(p.dir.file("song.LRC"),
                          "[ti:song]\r\n[00:12.00]First\r\n[00:15.00]Second\r\n[00:18.00]Last\r\n");
    p.main.show();  // lyrics are read for a window that shows
    p.rows({song});
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    ASSERT_TRUE(p.main.StreamOpen) << p.messages.join('\n').toStdString();
    ASSERT_TRUE(p.main.LyricsLoaded) << "the .lrc beside the file, whatever the case of its name";
    // Each row gives a second and the title expected there. The rows run in order on one track, so
    // the last row is a jump backwards.
    const struct {
        double at;
        const char* title;
    } cases[] = {
        {1.0, "song"},       // before the wait mark
        {5.0, "..."},        // no line yet after 2.9 s
        {11.5, "..."},
        {12.5, "First.."},
        {16.0, "Second.."},
        {19.0, "Last."},     // the last line ends with one dot
        {12.5, "First.."},   // back again
    };
    for (const auto& c : cases) {
        p.tickAt(c.at);
        EXPECT_EQ(p.main.lbTitle.Caption, c.title) << "at " << c.at << " s";
    }
    EXPECT_EQ(p.main.PrevLyricLine, 0) << "moving back marks the line moved to";
    p.main.pmStopClick(&p.main.pmStop);
    EXPECT_FALSE(p.main.LyricsLoaded) << "the lyrics go with the track";
}

TEST(WindowTicker, TheTaskbarTitleOfAPlayerInFrontShowsTheLyricLineOnlyWhileTheVisionShows)
{
    Player p;
    const QString song = p.tone("song.wav", 25);
    testsupport::WriteAll(p.dir.file("song.lrc"), "[00:12.00]First\r\n[00:15.00]Second\r\n[00:18.00]Last\r\n");
    p.main.SetStyleShown(p.main.Options.listPanel, true);
    p.main.show();
    p.rows({song});
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    ASSERT_TRUE(p.main.StreamOpen) << p.messages.join('\n').toStdString();
    ASSERT_TRUE(p.main.LyricsLoaded);
    p.main.activateWindow();
    QApplication::setActiveWindow(&p.main);
    QApplication::processEvents();
    // Without a window manager the window never becomes active, and the taskbar rule cannot be
    // checked.
    if (!p.main.isActiveWindow())
        GTEST_SKIP() << "no window manager made the window active";
    // The visualisation may already show in this layout. Pressing C once hides it, so the test
    // always starts with it hidden.
    if (p.main.VisPanel.visible()) {
        ASSERT_TRUE(p.main.KeyMenuKeyDown(Qt::Key_C, Qt::NoModifier));
    }
    ASSERT_FALSE(p.main.VisPanel.visible());
    p.tickAt(12.5);
    // At 12.5 s the lyric line would be "First..", but with the visualisation hidden the title
    // keeps the entry's name.
    EXPECT_EQ(p.main.windowTitle(), "song") << "in front with the list: the entry's title";
    ASSERT_TRUE(p.main.KeyMenuKeyDown(Qt::Key_C, Qt::NoModifier));
    ASSERT_TRUE(p.main.VisPanel.visible()) << "C shows the visualisation";
    p.tickAt(15.5);
    EXPECT_EQ(p.main.windowTitle(), "Second..") << "the visualisation hides the lyric line: the title shows it";
}

TEST(WindowTicker, CtrlOneAndCtrlTwoSetTheABPointsAndTheTickerLoopsBetweenThem)
{
    Player p;
    p.main.show();  // the thumb moves for a window that shows
    p.rows({p.tone("long.wav", 60)});
    // Nothing is open yet, so the key does nothing and no A point is set.
    p.ctrl(Qt::Key_1);
    EXPECT_FALSE(p.main.PointASet) << "no A point while nothing plays";
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    ASSERT_TRUE(p.main.StreamOpen) << p.messages.join('\n').toStdString();
    // Positions count tenths of a second, so 300 is 30 s into the 60 s tone.
    p.main.SeekTo(300);
    ASSERT_TRUE(p.ctrl(Qt::Key_1));
    EXPECT_EQ(p.main.PointA, 300);
    EXPECT_FALSE(p.main.Gauge1_.visible()) << "not armed before B";
    // Without this second seek, time played since the A press could give B a value a little above
    // A, and the "B at A" case would not be tested.
    p.main.SeekTo(300);  // the points are taken where the track is heard, which moves on meanwhile
    p.ctrl(Qt::Key_2);
    EXPECT_EQ(p.main.PointB, 0) << "a B point at A is ignored";

    p.main.SeekTo(400);
    ASSERT_TRUE(p.ctrl(Qt::Key_2));
    EXPECT_EQ(p.main.PointB, 400);
    EXPECT_TRUE(p.main.Gauge1_.visible());
    EXPECT_TRUE(p.main.Gauge2_.visible());
    EXPECT_LT(p.main.Gauge1_.Left(), p.main.Gauge2_.Left()) << "the markers stand at A and B";

    // 35.0 s is 350 tenths, which lies between A (300) and B (400), so the track goes on.
    p.tickAt(35.0);
    EXPECT_EQ(p.main.Position, 350) << "inside the loop the track goes on";
    // 40.5 s is 405 tenths, past B, so the tick jumps back to A.
    p.tickAt(40.5);
    EXPECT_EQ(p.main.Position, 300) << "past B the ticker goes back to A";
    // Reads the channel's own byte position back in seconds. This shows the channel itself was
    // moved to about 30 s, not only the shown position.
    const double heard = audio::ChannelBytes2Seconds(p.main.SourceStream,
                                                     audio::ChannelGetPosition(p.main.SourceStream, audio::POS_BYTE));
    EXPECT_NEAR(heard, 30.0, 0.5);
}

TEST(WindowTicker, PointerOverTheWindowShowsTheControlsAndThreeQuietSecondsHideThem)
{
    Player p;
    p.main.ControlsShown = false;
    // A known starting interval, since the watch switches Timer2 between 1000 and 3000 ms.
    p.main.Timer2.setInterval(1000);
    // The second argument tells whether the player is active. The point is in window coordinates,
    // so (-5, 50) lies outside the window.
    p.main.WatchPointer(QPoint(50, 50), false);
    EXPECT_FALSE(p.main.ControlsShown) << "an inactive player shows nothing";
    p.main.WatchPointer(QPoint(50, 50), true);
    EXPECT_TRUE(p.main.ControlsShown);
    EXPECT_EQ(p.main.Timer2.interval(), 1000);
    p.main.WatchPointer(QPoint(50, 50), true);
    EXPECT_EQ(p.main.Timer2.interval(), 3000) << "a resting pointer starts the wait";
    p.main.WatchPointer(QPoint(60, 50), true);
    EXPECT_EQ(p.main.Timer2.interval(), 1000) << "moving again cancels it";
    p.main.WatchPointer(QPoint(-5, 50), true);
    EXPECT_EQ(p.main.Timer2.interval(), 3000) << "leaving the window starts it too";
    p.main.Timer2.fire();
    EXPECT_FALSE(p.main.ControlsShown);
    EXPECT_EQ(p.main.Timer2.interval(), 1000);
}

TEST(WindowTicker, ProgressHintsFollowTheLayout)
{
    Player p;
    // The name repeats one phrase four times, so it is sure to be cut in a 40-pixel title strip.
    // 90 s gives a length of 1:30.
    p.rows({p.tone(QString("a title far too long for any title strip ").repeated(4).trimmed() + ".wav", 90)});
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    ASSERT_TRUE(p.main.StreamOpen) << p.messages.join('\n').toStdString();
    // 754 tenths is 75.4 s, which is shown as 1:15.
    p.main.Position = 754;
    p.main.MListPanel.setVisible(false);
    p.main.RefreshProgressHint();
    EXPECT_EQ(p.main.lbProgress.Hint, "1:15/1:30") << "position and length beside the vision layout";
    p.main.MListPanel.setVisible(true);
    p.main.RefreshProgressHint();
    EXPECT_EQ(p.main.lbProgress.Hint, "1:15") << "the list shows the length";
    // Both mini-mode menu items are checked, as the hint looks at the layout through these items.
    p.main.pmMini.setChecked(true);
    p.main.pmMini_.setChecked(true);
    p.main.lbTitle.setBounds(0, 0, 40, 20);
    p.main.RefreshProgressHint();
    EXPECT_EQ(p.main.lbProgress.Hint, p.main.lbTitle.Caption) << "in mini mode a cut title is the hint";

    p.main.pmMini.setChecked(false);
    p.main.pmMini_.setChecked(false);
    p.main.pmPlaying.setChecked(true);
    p.main.RefreshTitleHint();
    EXPECT_TRUE(p.main.lbMove.ShowHint) << "the now-playing view's title does not fit";
    EXPECT_EQ(p.main.lbMove.Hint, p.main.NowTitle);
    p.main.pmPlaying.setChecked(false);
    p.main.RefreshTitleHint();
    EXPECT_FALSE(p.main.lbMove.ShowHint) << "the ordinary layouts have no title hint";
}

TEST(WindowTicker, ThePositionTickRestsBetweenShownSecondsUnlessSomethingMayComeSooner)
{
    Player p;
    const QString song = p.tone("song.wav", 60);
    p.main.show();
    p.rows({song});
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    ASSERT_TRUE(p.main.StreamOpen) << p.messages.join('\n').toStdString();
    // Timers are not live in tests on their own; this makes the rest and wake logic act as it does
    // in the running player.
    for (controls::Timer* t : {&p.main.Timer1, &p.main.Timer2})
        t->setLive(true);  // as with a started engine

    // the tick that shows 10 s: nothing before 11 s can change, so it rests through nine ticks
    p.tickAt(10.0);
    EXPECT_EQ(p.main.Position, 100);
    EXPECT_FALSE(p.main.Timer1.live());
    ASSERT_NE(p.main.PositionWake, nullptr);
    const int wake = p.main.PositionWake->remainingTime();
    EXPECT_TRUE(wake > 800 && wake <= 900) << wake << " ms: the tick 100 ms after the wake shows the next second";
    EXPECT_EQ(p.main.SecondTick, 9) << "as the once-a-second tick";

    // A jump makes the resting tick out of date, so the tick runs again and the wake is stopped.
    p.main.SeekTo(300);
    EXPECT_TRUE(p.main.Timer1.live()) << "a jump wakes it";
    EXPECT_FALSE(p.main.PositionWake->isActive());

    struct Case {
        const char* name;
        double at;
        std::function<void()> arrange;
    } cases[] = {
        {"near the end, whose hand-over must be on time", 58.0, [] {}},
        {"an A-B loop armed", 20.0, [&] { p.main.PointA = 150, p.main.PointB = 250; }},
        {"lyric lines to follow", 20.0,
         [&] {
             // The cases share one window and run in order, so the A-B points from the case before
             // are cleared here. Only the lyric lines then keep the tick running.
             p.main.PointA = p.main.PointB = 0;
             p.main.pmLrc.setChecked(true);
             p.main.LyricLines = {QStringLiteral("a line")};
         }},
    };
    for (const Case& c : cases) {
        c.arrange();
        p.tickAt(c.at);
        EXPECT_TRUE(p.main.Timer1.live()) << c.name;
    }

    p.main.pmPlayClick(&p.main.pmPause_);
    ASSERT_TRUE(p.main.IsPaused());
    // While paused the position cannot change, so the tick goes to rest at once.
    p.main.Timer1.fire();
    EXPECT_FALSE(p.main.Timer1.live()) << "paused: nothing to follow";
    p.main.pmPlayClick(&p.main.pmPlay);
    ASSERT_FALSE(p.main.IsPaused());
    EXPECT_TRUE(p.main.Timer1.live()) << "playing again wakes it";
}
