// Playback control on the no-sound output: the handlers and the state they leave, the end of a
// track and of the list, the queue, re-opening while paused, seek and volume, the command timer.
#include "forms/started_form.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Tones made once for the whole suite: three short ones and a 3-second one.
struct Tones {
    // The folder is owned by a function-local static, so the generated files live until the
    // program exits and every test shares them.
    testsupport::TempDir dir;
    QStringList shortFiles;
    QString longFile;
    Tones()
    {
        // The loop makes four 0.4-second files. Tests take the first three with mid(0, 3) or all
        // four.
        const int freqs[] = {440, 660, 880, 550};
        for (int i = 0; i < 4; ++i) {
            const QString f = dir.file(QStringLiteral("t%1.wav").arg(i));
            // sox synthesises from its null input (-n) a 44100 Hz stereo sine of 0.4 s at the
            // given frequency.
            testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", f, "synth", "0.4", "sine", QString::number(freqs[i])});
            shortFiles << f;
        }
        longFile = dir.file("long.wav");
        // The 3-second length gives the cue spans below room: in the tenths the form counts in,
        // the file is 30 long, so spans such as 10 to 20 and 10 to 25 fit inside it.
        testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", longFile, "synth", "3", "sine", "440"});
    }
};
// The static is built on the first call only, so sox runs once per test binary and only if some
// test asks for tones.
Tones& tones()
{
    static Tones t;
    return t;
}

// Pins the options the tests rely on and routes the system volume through its own fields, so tests
// read the volume and mute effects from plain members.
struct Player : StartedForm {
    // The form appends step names here through the StepLog pointer; tests clear it before the part
    // they check.
    std::vector<QString> log;
    // The SystemVolume get and set lambdas read and write this. Starting at 0.5, one volume step
    // of 2 gives 0.52.
    float systemVolume = 0.5f;
    // Counts toggleMute calls; a mute that goes to the system shows here as one increment.
    int muteToggles = 0;

    Player()
    {
        // design values, whatever a settings file left behind
        main.LocalVolume = 1.0f;
        main.Options.ownVolume = false;
        main.Options.doubleClickOn = false;
        main.Options.playFollowsCursor = false;
        main.Options.seekStep = 5;
        main.Options.volumeStep = 2;
        // With random, repeat, track play and switch all off, the play order is the plain row
        // sequence.
        for (MenuItem* m : {&main.pmRandom, &main.pmRepeat, &main.pmTrackPlay, &main.pmSwitch})
            m->setChecked(false);
        // In normal mode the end of the list shows the stopped state; the temporary mode ends the
        // program instead.
        main.ListMode = library::lmNormal;
        // The lambdas capture this, so they are only valid while this Player lives.
        main.SystemVolume.get = [this](float* v) { *v = systemVolume; return true; };
        main.SystemVolume.set = [this](float v) { systemVolume = v; return true; };
        main.SystemVolume.toggleMute = [this] { ++muteToggles; return true; };
        // The form writes into log through this pointer, so it must be cleared before log is
        // destroyed.
        main.StepLog = &log;
    }
    // Members of Player go before the StartedForm base, so main outlives log; nulling the pointer
    // keeps the form's teardown from writing into the freed vector.
    ~Player() { main.StepLog = nullptr; }
    // True if the step was logged at any point since the last log.clear().
    bool stepped(const QString& name) const { return std::find(log.begin(), log.end(), name) != log.end(); }
    // Drives the position ticker in real time until the playing entry changes or stops, and the next
    // entry, if any, has opened.
    bool tickUntilTrackEnds(int ms = 3000)
    {
        // Both the index and the channel handle are recorded. With repeat and track play the index
        // stays the same and only a new channel shows that the track changed.
        const int index = main.CurrentIndex;
        const std::uint32_t source = main.SourceStream;
        // Polls every 20 ms, 150 rounds for the default 3000 ms, which is far more than a
        // 0.4-second tone needs.
        for (int waited = 0; waited < ms; waited += 20) {
            // fire() runs the ticker's handler at once, without waiting for the event loop.
            main.Timer1.fire();
            if (!main.StreamOpen || main.CurrentIndex != index || main.SourceStream != source) {
                // Waits for the next entry's open to finish, so callers see a settled state and
                // not one halfway through the handover.
                WaitForOpen(main);
                return true;
            }
            // The no-sound output advances the position in real time, so the loop has to sleep for
            // the track to reach its end.
            QThread::msleep(20);
        }
        // Returns false if nothing changed within ms; callers ASSERT on it.
        return false;
    }
};

}  // namespace

TEST(Playback, PlayPauseResumeStopFromEachState)
{
    Player p;
    p.rows(tones().shortFiles.mid(0, 3));
    // pmPlayClick branches on its sender. With pmPause_ it only toggles an open stream, so with
    // nothing open it leaves the state alone.
    p.main.pmPlayClick(&p.main.pmPause_);
    EXPECT_FALSE(p.main.StreamOpen) << "Space never starts playback";
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    ASSERT_TRUE(p.main.StreamOpen) << p.messages.join('\n').toStdString();
    EXPECT_EQ(p.main.CurrentIndex, 0);
    EXPECT_EQ(p.main.windowTitle(), "t0") << "the window title is the entry's title";
    EXPECT_EQ(audio::ChannelIsActive(p.main.SourceStream), audio::ACTIVE_PLAYING);
    EXPECT_TRUE(p.main.PlayStarted);

    p.main.pmPlayClick(&p.main.pmPause_);
    // Tag 1 marks the paused state, and the caption then offers "Play".
    EXPECT_EQ(p.main.pmPlay.Tag, 1);
    EXPECT_EQ(audio::ChannelIsActive(p.main.SourceStream), audio::ACTIVE_PAUSED);
    EXPECT_EQ(p.main.pmPlay.Caption, "Play");
    p.main.pmPlayClick(&p.main.pmPause_);
    EXPECT_EQ(p.main.pmPlay.Tag, 0);
    EXPECT_EQ(audio::ChannelIsActive(p.main.SourceStream), audio::ACTIVE_PLAYING);
    EXPECT_EQ(p.main.pmPlay.Caption, "Pause");

    // The handle is kept because stopping resets SourceStream to 0, and the freed channel can then
    // only be queried through this copy.
    const std::uint32_t source = p.main.SourceStream;
    p.main.pmStopClick(&p.main.pmStop);
    EXPECT_FALSE(p.main.StreamOpen);
    EXPECT_EQ(p.main.SourceStream, 0u);
    EXPECT_EQ(audio::ChannelIsActive(source), audio::ACTIVE_STOPPED) << "the channel is freed";
    EXPECT_TRUE(p.stepped("ShowStoppedState"));
    p.main.pmStopClick(&p.main.pmStop);
    EXPECT_FALSE(p.main.StreamOpen) << "stop from the menu while stopped does nothing";
    // A nullptr sender is how the hot key path calls the handler; unlike the menu item, it starts
    // playback when stopped.
    p.main.pmStopClick(nullptr);
    WaitForOpen(p.main);
    EXPECT_TRUE(p.main.StreamOpen) << "the stop hot key while stopped plays";
}

TEST(Playback, NextWhilePausedPlaysTheNextEntryUnpaused)
{
    Player p;
    p.rows(tones().shortFiles.mid(0, 3));
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    p.main.pmPlayClick(&p.main.pmPause_);
    // Track play is switched on while paused, to check that next still advances and leaves the
    // mode as it was.
    p.main.pmTrackPlay.setChecked(true);
    p.main.pmNextClick(&p.main.pmNext);
    WaitForOpen(p.main);
    EXPECT_EQ(p.main.CurrentIndex, 1) << "next with track play on still advances";
    EXPECT_EQ(p.main.pmPlay.Tag, 0);
    EXPECT_EQ(audio::ChannelIsActive(p.main.SourceStream), audio::ACTIVE_PLAYING);
    EXPECT_TRUE(p.main.pmTrackPlay.checked()) << "the modes are put back";
    EXPECT_FALSE(p.main.pmRepeat.checked());
    // With three rows, two more nexts go 1 to 2 and then wrap to 0.
    p.main.pmNextClick(&p.main.pmNext);
    WaitForOpen(p.main);
    p.main.pmNextClick(&p.main.pmNext);
    WaitForOpen(p.main);
    EXPECT_EQ(p.main.CurrentIndex, 0) << "next wraps at the end of the list";
    p.main.pmPrevClick(&p.main.pmPrev);
    WaitForOpen(p.main);
    EXPECT_EQ(p.main.CurrentIndex, 0) << "previous on the first entry of the order does nothing";
    // Next goes to 1 and previous returns to 0, after which GoingBack must be cleared again.
    p.main.pmNextClick(&p.main.pmNext);
    WaitForOpen(p.main);
    p.main.pmPrevClick(&p.main.pmPrev);
    WaitForOpen(p.main);
    EXPECT_EQ(p.main.CurrentIndex, 0);
    EXPECT_FALSE(p.main.GoingBack) << "the order steps forwards again";
}

TEST(Playback, RandomOrderPlaysEachEntryOncePerRound)
{
    Player p;
    // All four rows, so one round of the random order is the first entry plus three nexts.
    p.rows(tones().shortFiles);
    p.main.pmRandomClick(&p.main.pmRandom);
    ASSERT_TRUE(p.main.pmRandom.checked());
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    QList<int> played{p.main.CurrentIndex};
    for (int i = 0; i < 3; ++i) {
        p.main.pmNextClick(&p.main.pmNext);
        WaitForOpen(p.main);
        played << p.main.CurrentIndex;
    }
    // After sorting, the list equals 0..3 only if no row came twice and none was skipped.
    std::sort(played.begin(), played.end());
    EXPECT_EQ(played, (QList<int>{0, 1, 2, 3}));
}

TEST(Playback, EndOfTrackAdvancesAndEndOfListStopsOrRepeats)
{
    Player p;
    p.rows(tones().shortFiles.mid(0, 2));
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    // The first 0.4-second row ends and the ticker opens row 1.
    ASSERT_TRUE(p.tickUntilTrackEnds());
    EXPECT_EQ(p.main.CurrentIndex, 1) << "the ticker hands over to the next entry";
    EXPECT_TRUE(p.main.StreamOpen);
    EXPECT_TRUE(p.main.Timer1.enabled()) << "the ticker is on again after the tick that changed tracks";

    // Row 1 is the last and repeat is off, so the stream closes instead of opening another entry.
    ASSERT_TRUE(p.tickUntilTrackEnds());
    EXPECT_FALSE(p.main.StreamOpen) << "without repeat the list ends";
    EXPECT_EQ(p.main.NextIndex, 0) << "the entry the order gives is selected";
    EXPECT_EQ(p.main.MList.ItemIndex(), 0);
    EXPECT_TRUE(p.stepped("ShowStoppedState"));

    // Repeat is on and playback starts from the last row, so its end must wrap round to row 0.
    p.main.pmRepeat.setChecked(true);
    p.main.NextIndex = 1;
    p.main.MList.SetItemIndex(1);
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    ASSERT_TRUE(p.tickUntilTrackEnds());
    EXPECT_TRUE(p.main.StreamOpen) << "with repeat the list starts again";
    EXPECT_EQ(p.main.CurrentIndex, 0);

    // With track play added, row 0 reopens itself; the helper sees this only through the new
    // channel handle, because the index stays 0.
    p.main.pmTrackPlay.setChecked(true);
    ASSERT_TRUE(p.tickUntilTrackEnds());
    EXPECT_EQ(p.main.CurrentIndex, 0) << "repeat and track play: the same entry again";
    EXPECT_TRUE(p.main.StreamOpen);
}

TEST(Playback, EndOfListSwitchesPlaylistOrEndsATemporaryList)
{
    Player p;
    // One row, so the first track end is also the end of the list.
    p.rows(tones().shortFiles.mid(0, 1));
    // The playlist rows carry only their file paths in SubItems; the files are never opened here.
    for (const char* f : {"/lists/a.m3u8", "/lists/b.m3u8"}) {
        ListItem* r = p.main.ListView1.Add();
        r->SubItems = QStringList{f};
    }
    p.main.pmSwitch.setChecked(true);
    p.main.pmRepeat.setChecked(true);  // switching lists goes with repeat
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    ASSERT_TRUE(p.tickUntilTrackEnds());
    EXPECT_TRUE(p.stepped("SelectNextPlaylist"));
    EXPECT_EQ(p.main.PlayingListIndex, -1);

    // The log is cleared so the ShowStoppedState check below only sees the second run.
    p.log.clear();
    p.main.pmSwitch.setChecked(false);
    p.main.pmRepeat.setChecked(false);
    // With switch and repeat off, only the temporary mode decides what happens at the end of the
    // list.
    p.main.ListMode = library::lmTemporary;
    // NextIndex goes back to 0, so play starts on the only row again.
    p.main.NextIndex = 0;
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    ASSERT_TRUE(p.tickUntilTrackEnds());
    EXPECT_FALSE(p.main.StreamOpen);
    EXPECT_FALSE(p.stepped("ShowStoppedState")) << "a temporary list ends the program instead";
}

TEST(Playback, QueuedRowPlaysNext)
{
    Player p;
    p.rows(tones().shortFiles);
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    // Row 3 is queued while row 0 plays. The fourth subitem shows its place in the queue as "1_".
    p.main.MList.SetItemIndex(3);
    p.main.pmQueue_Click(&p.main.pmQueue_);
    EXPECT_EQ(p.main.MList.Item(3)->SubItems.value(3), "1_");
    p.main.MList.SetItemIndex(0);
    p.main.pmQueue_Click(&p.main.pmQueue_);
    EXPECT_EQ(p.main.MList.Item(0)->SubItems.value(3), "") << "the playing row is not queued";
    // The first next takes the queued row before the order.
    p.main.pmNextClick(&p.main.pmNext);
    WaitForOpen(p.main);
    EXPECT_EQ(p.main.CurrentIndex, 3);
    p.main.pmNextClick(&p.main.pmNext);
    WaitForOpen(p.main);
    EXPECT_EQ(p.main.CurrentIndex, 2) << "after the queue the order goes on (row 1 took the queued row's place)";
}

TEST(Playback, FailedOpenReportsUnderTheEntrysTitle)
{
    Player p;
    // A path that does not exist. The title used in the message is the file name without its
    // folder and extension: "/nowhere/Gone Song.mp3" gives "Gone Song".
    p.rows({QStringLiteral("/nowhere/Gone Song.mp3")});
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    EXPECT_FALSE(p.main.StreamOpen);
    EXPECT_EQ(p.main.CurrentIndex, 0) << "the failed entry stays current, so that going on moves past it";
    // Exactly one message: the failure is reported once, not once per retry.
    EXPECT_EQ(p.messages, QStringList{"Gone Song: Invalid stream ."});
    EXPECT_EQ(p.main.SourceStream, 0u);
    EXPECT_EQ(p.main.OpenError, 0);
}

TEST(Playback, CueTrackPlaysItsOwnSpan)
{
    Player p;
    // The reference is path|start|end, with an optional *title, in tenths of a second. Here the
    // span runs from 1.0 s to 2.0 s of the 3-second file.
    const QString ref = tones().longFile + QStringLiteral("|10|20*Second");
    // This second reference's end of 10 comes before its start of 20.
    p.rows({ref, tones().longFile + QStringLiteral("|20|10")});
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    ASSERT_TRUE(p.main.StreamOpen);
    EXPECT_EQ(p.main.CueTrackStart, 10);
    // Gauge1.Tag holds the span's length: 20 - 10 = 10.
    EXPECT_EQ(p.main.Gauge1.Tag, 10);
    // The byte position counts from the file's start, so a cue start of 10 tenths should read
    // about 1.0 s.
    const double at = audio::ChannelBytes2Seconds(p.main.SourceStream,
                                                  audio::ChannelGetPosition(p.main.SourceStream, audio::POS_BYTE));
    EXPECT_NEAR(at, 1.0, 0.15) << "playback starts at the track's own start";
    // The span is 1 s long and ends well within the helper's 3000 ms.
    ASSERT_TRUE(p.tickUntilTrackEnds());
    EXPECT_EQ(p.messages, QStringList{"long: Invalid stream ."})
        << "the next reference, whose end is before its start, fails";
}

// Re-opening the playing entry while paused (a device change) must leave exactly one channel,
// playing, and must not start the entry a second time.
TEST(Playback, ReopenWhilePausedKeepsOneChannel)
{
    Player p;
    p.rows({tones().longFile});
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    const std::uint32_t before = p.main.SourceStream;
    // Converts a channel's byte position to seconds of audio played.
    const auto heard = [](std::uint32_t channel) {
        return audio::ChannelBytes2Seconds(channel, audio::ChannelGetPosition(channel, audio::POS_BYTE));
    };
    // paused somewhere inside the track, however slowly the machine plays it there
    const QDeadlineTimer patience(10000);
    // Waits up to 10 s for at least 0.3 s to play, so that the pause falls inside the track.
    while (heard(before) < 0.3 && !patience.hasExpired())
        QThread::msleep(10);
    ASSERT_GE(heard(before), 0.3) << "the track never played";
    p.main.pmPlayClick(&p.main.pmPause_);
    // The position at the pause, the reference for both bounds below.
    const double was = heard(before);
    // Cleared so the UpdateAppTitle check only sees what the reopen logged.
    p.log.clear();
    QElapsedTimer sinceReopen;
    sinceReopen.start();
    p.options.cmbDevice.userSelect(-1);  // the device page's choice (the no-sound output again)
    WaitForOpen(p.main);
    EXPECT_TRUE(p.main.StreamOpen);
    // A reopen makes a new channel; the old handle must be dead.
    EXPECT_NE(p.main.SourceStream, before);
    EXPECT_EQ(audio::ChannelIsActive(before), audio::ACTIVE_STOPPED) << "the old channel is gone";
    // a channel reopened at a position may wait for its first decoded block on a loaded machine
    const QDeadlineTimer fill(10000);
    while (audio::ChannelIsActive(p.main.SourceStream) == audio::ACTIVE_STALLED && !fill.hasExpired())
        QThread::msleep(10);
    EXPECT_EQ(audio::ChannelIsActive(p.main.SourceStream), audio::ACTIVE_PLAYING);
    EXPECT_EQ(p.main.pmPlay.Tag, 0);
    EXPECT_FALSE(p.stepped("UpdateAppTitle")) << "the entry was not started anew";
    // the position is kept to the tenth it is held in, and has moved on by no more than the time since
    const double at = heard(p.main.SourceStream);
    const double played = sinceReopen.elapsed() / 1000.0;
    // For example, a pause at 0.34 s is held as 0.3, so the reopened position must be at least
    // 0.29.
    EXPECT_GE(at, std::floor(was * 10) / 10 - 0.01) << "the position is kept";
    // The upper bound allows what could have played since the reopen began, plus 0.05 s.
    EXPECT_LE(at, was + played + 0.05) << "the position is kept";
}

TEST(Playback, EnterOnThePausedCueRowResumesItFromItsStart)
{
    Player p;
    // A cue span from 10 to 25 tenths, so the span's start is 1.0 s into the file.
    p.rows({tones().longFile + QStringLiteral("|10|25")});
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    // Plays for 200 ms so that the pause falls after the span's start.
    QThread::msleep(200);
    p.main.pmPlayClick(&p.main.pmPause_);
    const std::uint32_t source = p.main.SourceStream;
    p.main.MList.SetItemIndex(0);
    p.log.clear();
    // Enter on the row that is already open and paused resumes the same channel rather than
    // opening the entry again.
    p.main.pmPlayEnter_Click(&p.main.pmPlayEnter_);
    EXPECT_EQ(p.main.SourceStream, source);
    EXPECT_EQ(p.main.pmPlay.Tag, 0);
    EXPECT_EQ(p.main.Position, 0);
    EXPECT_FALSE(p.stepped("UpdateAppTitle"));
    // This is the absolute file position, so it includes the cue start of 1.0 s.
    const double at = audio::ChannelBytes2Seconds(source, audio::ChannelGetPosition(source, audio::POS_BYTE));
    EXPECT_NEAR(at, 1.1, 0.15);
}

TEST(Playback, SeekForwardRewindBounds)
{
    Player p;
    p.rows({tones().longFile});
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    // A 3-second file is 30 tenths long.
    ASSERT_EQ(p.main.Gauge1.Tag, 30);
    p.main.Options.seekStep = 5;
    p.main.Position = 20;
    // From 20, a seek step of 5 carries past the end, so the result is clamped to the length of
    // 30. A nullptr sender is passed, as in the hot key path.
    p.main.pmForward_Click(nullptr);
    EXPECT_EQ(p.main.Position, 30) << "forward stops at the length";
    // From 30 the same step carries below zero, so it is clamped to 0.
    p.main.pmRewind_Click(nullptr);
    EXPECT_EQ(p.main.Position, 0) << "rewind stops at 0";
    p.main.pmPlayClick(&p.main.pmPause_);
    // 20 tenths is 2.0 s, which the byte position below confirms; the seek also takes the stream
    // out of pause.
    p.main.SeekTo(20);
    EXPECT_EQ(p.main.pmPlay.Tag, 0) << "seeking while paused resumes";
    const double at = audio::ChannelBytes2Seconds(p.main.SourceStream,
                                                  audio::ChannelGetPosition(p.main.SourceStream, audio::POS_BYTE));
    EXPECT_NEAR(at, 2.0, 0.15);
}

TEST(Playback, VolumeStepsOnTheSystemOrTheChannel)
{
    Player p;
    p.rows({tones().longFile});
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    p.main.Options.volumeStep = 2;
    // The own-volume option is off and the channel is at 1.0, so the step goes to the system: 0.5
    // + 2/100 = 0.52.
    p.main.pmVolumeUp_Click(nullptr);
    EXPECT_FLOAT_EQ(p.systemVolume, 0.52f) << "option off, channel at full: the system volume";
    p.main.pmMute_Click(nullptr);
    EXPECT_EQ(p.muteToggles, 1);

    p.main.Options.ownVolume = true;
    // With own volume on, the step lowers the channel: 1.0 - 0.02 = 0.98, both in LocalVolume and
    // in the channel attribute.
    p.main.pmVolumeDn_Click(nullptr);
    EXPECT_FLOAT_EQ(p.main.LocalVolume, 0.98f);
    float v = 0;
    audio::ChannelGetAttribute(p.main.SourceStream, audio::ATTRIB_VOL, &v);
    EXPECT_FLOAT_EQ(v, 0.98f);
    // The own-volume mute silences the channel and records the mute in cbLocalVol.Tag, without
    // calling the system toggle.
    p.main.pmMute_Click(nullptr);
    audio::ChannelGetAttribute(p.main.SourceStream, audio::ATTRIB_VOL, &v);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(p.options.cbLocalVol.Tag, 1);
    p.main.pmMute_Click(nullptr);
    audio::ChannelGetAttribute(p.main.SourceStream, audio::ATTRIB_VOL, &v);
    EXPECT_FLOAT_EQ(v, 0.98f) << "un-mute goes back to the channel volume, not to full";
    EXPECT_EQ(p.options.cbLocalVol.Tag, 0);

    p.main.Options.ownVolume = false;
    // With the option off again, LocalVolume is below full, so the step goes to the channel first:
    // 0.98 + 0.02 = 1.0. The system volume stays at 0.52.
    p.main.pmVolumeUp_Click(nullptr);
    EXPECT_FLOAT_EQ(p.main.LocalVolume, 1.0f) << "a step up first raises the lowered channel";
    EXPECT_FLOAT_EQ(p.systemVolume, 0.52f);
}

TEST(CommandTimer, ProgressClickSeeksOnlyAfterTheDoubleClickTime)
{
    Player p;
    // The double-click interval is pinned to 500 ms so that the tick count below does not depend
    // on the desktop's setting.
    QApplication::setDoubleClickInterval(500);
    p.rows({tones().longFile});
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    // The bar is 300 pixels wide. A click at x 150 on a 30-tenth track maps to 150 / 300 × 30 =
    // 15.
    p.main.lbProgress.setBounds(10, 0, 300, 10);
    // ClickValid must be set for the mouse-up to count as a click.
    p.main.ClickValid = true;
    p.main.Options.doubleClickOn = true;

    p.main.lbProgressMouseUp(1, 150, 5);
    // The click is not acted on at once: it arms Timer2 at 102 ms to wait out the double-click
    // time.
    EXPECT_EQ(p.main.Timer2.interval(), 102);
    for (int i = 0; i < 5; ++i)
        p.main.Timer2.fire();
    EXPECT_EQ(p.main.Timer2.interval(), 102) << "still within the double-click time";
    EXPECT_EQ(p.main.Position, 0);
    // The wait ends on the sixth tick. The seek is done and the timer goes back to its 1000 ms
    // idle interval.
    p.main.Timer2.fire();
    EXPECT_EQ(p.main.Timer2.interval(), 1000);
    EXPECT_EQ(p.main.Position, 15) << "150 of 300 pixels of a 3-second track";
    EXPECT_EQ(p.main.PressX, -1);
    EXPECT_TRUE(p.main.Timer2.enabled());

    // A first click, one tick, then a second click inside the wait: the pending seek is cancelled
    // and ClickTicks resets.
    p.main.lbProgressMouseUp(1, 60, 5);
    p.main.Timer2.fire();
    p.main.lbProgressMouseUp(1, 60, 5);  // the second click within the wait
    EXPECT_EQ(p.main.Timer2.interval(), 1000);
    EXPECT_EQ(p.main.ClickTicks, 0);
    // Eight ticks are more than the wait takes, so a single-click seek would have happened by now.
    for (int i = 0; i < 8; ++i)
        p.main.Timer2.fire();
    EXPECT_EQ(p.main.Position, 15) << "a double click does not seek";

    p.main.Options.doubleClickOn = false;
    // x 300 is the bar's full width, so the position is the track's end at 30.
    p.main.lbProgressMouseUp(1, 300, 5);
    EXPECT_EQ(p.main.Position, 30) << "without the double-click action the click seeks at once";
}

TEST(CommandTimer, CodesReturnToIdleAndStayEnabled)
{
    Player p;
    // Timer2's interval doubles as a pending command. After one fire of each of these values, the
    // timer is back at the 1000 ms idle interval and still running.
    for (int code : {31, 500, 3000}) {
        p.main.Timer2.setInterval(code);
        p.main.Timer2.fire();
        EXPECT_EQ(p.main.Timer2.interval(), 1000) << code;
        EXPECT_TRUE(p.main.Timer2.enabled()) << code;
    }
    // Firing with 3000 hides the shown controls.
    p.main.ControlsShown = true;
    p.main.Timer2.setInterval(3000);
    p.main.Timer2.fire();
    EXPECT_FALSE(p.main.ControlsShown);
    p.main.Timer2.setInterval(1000);
    // restarts() counts how often the timer was restarted. Setting 1000 while already at 1000 must
    // not restart it.
    const int restarts = p.main.Timer2.restarts();
    p.main.Timer2.setInterval(1000);
    EXPECT_EQ(p.main.Timer2.restarts(), restarts) << "cancelling with the idle interval does not push the idle tick back";
    p.main.Timer2.setInterval(100);
    // While ListBusy is set, twenty ticks at 100 ms leave ClickTicks at 0.
    p.main.ListBusy = true;
    for (int i = 0; i < 20; ++i)
        p.main.Timer2.fire();
    EXPECT_EQ(p.main.ClickTicks, 0) << "the rename wait does not count while the list is busy";
    p.main.ListBusy = false;
}

TEST(Playback, NoDeviceListMeansTheNoSoundOutputAndAFailedSinkIsReported)
{
    Player p;
    EXPECT_EQ(audio::GetDevice(), 0) << "an empty list is the no-sound output";
    // One device entry, type 0 with device 1, which matches combo item 0.
    p.main.OutputTypes = {0};
    p.main.OutputDevices = {1};
    p.options.cmbDevice.setItems({"Missing sink"});
    p.options.cmbDevice.setItemIndex(0);
    // Makes the next output init fail, so cmbDeviceSelect has to fall back.
    audio::testing::FailNextInit();
    p.main.cmbDeviceSelect();
    EXPECT_EQ(audio::GetDevice(), 0) << "the library still runs, on the no-sound device";
    p.rows({tones().longFile});
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    EXPECT_FALSE(p.main.StreamOpen);
    // The message comes from the failed output, so the stream never reaches its own open error.
    EXPECT_EQ(p.messages, QStringList{"Infomation: Error playing stream !"}) << "the output's error, not the stream's";
}

TEST(Playback, StopMovesARenamedEntryWithoutReplacingAnything)
{
    Player p;
    testsupport::TempDir d;
    // All three paths sit in a folder of their own, so the moves never touch the shared tones.
    const QString old = d.file("old.wav"), renamed = d.file("new.wav"), taken = d.file("taken.wav");
    QFile::copy(tones().shortFiles[0], old);
    // An existing file at the target, whose content shows whether it was overwritten.
    testsupport::WriteAll(taken, "keep me");
    // The taken target comes first. Its refused move leaves old in place, so the same old file can
    // be moved for real in the second round.
    for (const QString& target : {taken, renamed}) {
        p.rows({old});
        p.main.pmPlayClick(&p.main.pmPlay);
        WaitForOpen(p.main);
        ASSERT_TRUE(p.main.StreamOpen);
        p.main.DeferredMove = {old, target, QString()};  // the rename editor's record, applied when playing stops
        // The flag that makes stopping apply DeferredMove; it must be cleared whether or not the
        // move happened.
        p.main.RenamePending = true;
        p.main.pmStopClick(&p.main.pmStop);
        EXPECT_FALSE(p.main.RenamePending);
        if (target == taken) {
            EXPECT_EQ(testsupport::ReadAll(taken), "keep me") << "an existing file is never replaced";
            EXPECT_TRUE(QFileInfo::exists(old));
            EXPECT_EQ(p.main.MList.Item(0)->SubItems.value(0), old) << "the row follows only a real move";
        } else {
            EXPECT_FALSE(QFileInfo::exists(old));
            EXPECT_TRUE(QFileInfo::exists(renamed));
            // After a real move, the renamed file is looked for in the last row.
            EXPECT_EQ(p.main.MList.Item(p.main.MList.Count() - 1)->SubItems.value(0), renamed);
        }
        // PlayingItem is cleared together with the rows, so it points at no removed row when the
        // next round plays.
        p.main.MList.Clear();
        p.main.PlayingItem = nullptr;
    }
}
