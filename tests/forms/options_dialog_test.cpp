// The options dialog on the started window: what OK, Cancel and the close box commit or give up,
// the page markers across activations, the buffer applied by output, the add results, the arming of
// the auto execute, and the equaliser's effects on the playing source.
#include "engine/audio/audio_test_util.h"
#include "engine/output_devices.h"
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "library/track_rows.h"
#include "platform/runtime.h"
#include "presentation/form/t_slider.h"
#include "settings/options_logic.h"
#include "settings/shortcut.h"
#include "support/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {


// Test fixture: a started window whose main form records the names of the steps it runs into log,
// so a test can ask afterwards whether a given step ran.
struct Dialog : StartedForm {
    // Names of the steps run while StepLog points here; tests clear it just before the action
    // under test, so called() sees only that action's steps.
    std::vector<QString> log;
    Dialog() { main.StepLog = &log; }
    // the window outlives the log: its stop at the end must not write into it
    ~Dialog() { main.StepLog = nullptr; }
    // Linear search over everything logged since the last clear; a step logged more than once
    // still counts as one hit.
    bool called(const char* step) const { return std::find(log.begin(), log.end(), QString(step)) != log.end(); }
    // The options mode opened and activated, as F1 does, without mapping a window.
    void openOptions(RadioButton& page)
    {
        page.setChecked(true);
        // The tag selects the options mode; the Cancel test later checks it is still omOptions
        // after leaving the dialog.
        options.Tag = settings::omOptions;
        main.ShowOptionsPage();
        // Reset so that the FormActivate below counts as the first activation of a fresh opening;
        // a later activation in the same opening must keep the edit markers, as the
        // visit-to-the-main-window test checks.
        options.MarkersClearedThisOpening = false;
        options.FormActivate();
    }
    // Writes a stereo 44.1 kHz, 1 kHz sine of the given length with sox into the temporary folder
    // and returns its path.
    QString tone(testsupport::TempDir& dir, const QString& name, double seconds = 20)
    {
        const QString f = dir.file(name);
        testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", f, "synth", QString::number(seconds), "sine", "1000"});
        return f;
    }
    // Gives the list the one file, clicks Play and waits until the stream is open, so callers can
    // check StreamOpen, SourceStream and Position straight away.
    void play(const QString& file)
    {
        rows({file});
        main.pmPlayClick(&main.pmPlay);
        WaitForOpen(main);
    }
};

}  // namespace

TEST(OptionsDialog, CancelAndTheCloseBoxRestoreTheMarkedPagesAndApplyNone)
{
    // The same scenario runs once through Cancel and once through the close box; both must behave
    // alike.
    for (const bool closeBox : {false, true}) {
        Dialog f;
        TForm1& d = f.options;
        f.openOptions(d.rbDev);
        // Edits are made on several pages (buffer, seek step, association, hot key) so the test
        // can check that each of them is given up.
        d.edBuffer.setText("1000");
        d.edPos.setText("30");
        d.cbVideo.setEnabled(true);
        d.MarkEdited(TForm1::Edited::Associations);  // the association page's own handler marks it
        d.cbVideo.setChecked(true);
        // Ctrl+Alt+K typed into the second hot key edit; the assert proves the edit took before
        // Cancel restores Ctrl+Alt+P.
        d.Edit3KeyDown(&d.Edit2, 'K', settings::scCtrl | settings::scAlt);
        ASSERT_EQ(d.Edit2.text(), "Ctrl+Alt+K");
        // Cleared so WriteFileAssociations and RegisterHotKeys below are judged on the cancel
        // alone.
        f.log.clear();
        const audio::DWORD buffer = audio::GetConfig(audio::CONFIG_BUFFER);
        if (closeBox)
            d.CloseBox();
        else
            d.btnCancelClick();
        EXPECT_EQ(d.edBuffer.text(), "600") << "close box " << closeBox;
        EXPECT_EQ(f.main.Options.bufferMs, 600);
        EXPECT_EQ(d.edPos.text(), "5");
        EXPECT_FALSE(d.cbVideo.checked());
        EXPECT_EQ(d.Edit2.text(), "Ctrl+Alt+P");
        EXPECT_EQ(d.lbHk2.Caption, "F5");
        EXPECT_EQ(d.Tag, settings::omOptions);
        EXPECT_FALSE(f.called("WriteFileAssociations"));
        // Even a cancel re-registers the hot keys, because the texts they are built from were just
        // restored.
        EXPECT_TRUE(f.called("RegisterHotKeys")) << "the hot keys come back from the restored texts";
        EXPECT_EQ(audio::GetConfig(audio::CONFIG_BUFFER), buffer) << "the buffer was not applied";
        EXPECT_FALSE(d.OptionsActive);
    }
}

TEST(OptionsDialog, EditsSurviveAVisitToTheMainWindowAndOkCommitsThem)
{
    Dialog f;
    TForm1& d = f.options;
    f.openOptions(d.rbDev);
    d.edPos.setText("700");
    d.edVolume.setText("51");
    // A key with no modifier for the eighth hot key; after OK both the edit and its label carry
    // the hint PgUp.
    d.Edit3KeyDown(&d.Edit8, 0x21, 0);
    d.FormActivate();  // back from the main window
    EXPECT_TRUE(d.IsEdited(TForm1::Edited::Steps)) << "the steps edited before the visit are still to be committed";
    EXPECT_TRUE(d.IsEdited(TForm1::Edited::HotKeys));
    d.btnOkClick();
    // Out-of-range steps fall back to defaults rather than being clamped: 700 becomes 5, not 600,
    // and 51 becomes 2, not 50.
    EXPECT_EQ(f.main.Options.seekStep, 5) << "a seek step outside 1..600 is 5";
    EXPECT_EQ(d.edPos.text(), "5");
    EXPECT_EQ(f.main.Options.volumeStep, 2) << "a volume step outside 1..50 is 2";
    EXPECT_EQ(d.Edit8.Hint, "PgUp");
    EXPECT_EQ(d.lbHk8.Hint, "PgUp");
    EXPECT_EQ(f.main.pmVolumeUp_.ShortCut, "PgUp") << "the local key follows the committed label";
}

TEST(OptionsDialog, AnOptionActsOnlyOnceCommittedAndIsSavedAsCommitted)
{
    // The first pass cancels and the second confirms; each pass gets its own settings folder, so
    // one pass's saved file cannot feed the other.
    for (const bool ok : {false, true}) {
        AppFolders place;  // the settings file this window saves is its own
        Dialog f;
        TForm1& d = f.options;
        f.openOptions(d.rbGen);
        // Precondition: follow-cursor starts on, so the click below really turns it off in the
        // dialog.
        ASSERT_TRUE(f.main.FollowCursor());
        d.cbPlayFollowCursor.click();  // the user unticks it
        d.cbDel2Recycle.click();       // and ticks this one
        EXPECT_TRUE(f.main.FollowCursor()) << "an edit not confirmed changes nothing yet";
        EXPECT_FALSE(f.main.Options.deleteToTrash);
        if (ok)
            d.btnOkClick();
        else
            d.btnCancelClick();
        EXPECT_EQ(f.main.FollowCursor(), !ok) << "OK " << ok;
        EXPECT_EQ(f.main.Options.deleteToTrash, ok);
        EXPECT_EQ(d.cbPlayFollowCursor.checked(), !ok) << "Cancel shows the committed value again";
        EXPECT_EQ(d.cbDel2Recycle.checked(), ok);
        // Saving writes the main window's committed options, so the file tells what was committed
        // rather than what the dialog shows.
        ASSERT_TRUE(f.main.SaveSettings());
        // the file is UTF-16 with its byte order mark
        const QByteArray bytes = testsupport::ReadAll(platform::CurrentAppPaths().settingsFile);
        // Half the byte count is the number of UTF-16 units; contains() finds the keys whether or
        // not the byte order mark stays at the front.
        const QString saved
            = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        // With OK the saved values are play_follow_cursor=0 and del_to_recycle=1; with Cancel they
        // stay 1 and 0.
        EXPECT_TRUE(saved.contains(QStringLiteral("play_follow_cursor=%1").arg(ok ? 0 : 1))) << saved.toStdString();
        EXPECT_TRUE(saved.contains(QStringLiteral("del_to_recycle=%1").arg(ok ? 1 : 0)));
    }
}

TEST(OptionsDialog, GlobalCyclesThroughItsThreeStatesWithTheSpaceKey)
{
    Dialog f;
    TForm1& d = f.options;
    // The dialog is opened for real, and processEvents lets it appear, because the Space key must
    // reach an actual focused QCheckBox.
    f.main.pmOptionClick(&f.main.pmOption);
    QApplication::processEvents();
    // The box is found by its caption among the dialog's checkboxes, because key events need the
    // Qt widget itself.
    QCheckBox* global = nullptr;
    for (QCheckBox* b : d.findChildren<QCheckBox*>())
        if (b->text() == "Global")
            global = b;
    ASSERT_TRUE(global);
    const struct {
        int tag;
        bool checked;
        const char* caption;
    } steps[] = {{1, true, "Global"}, {2, true, "Global(w/o wheel)"}, {0, false, "Global"}};
    for (const auto& s : steps) {
        global->setFocus();
        QTest::keyClick(global, Qt::Key_Space);
        EXPECT_EQ(d.cbGlobal.Tag, s.tag);
        EXPECT_EQ(global->isChecked(), s.checked) << s.tag;
        EXPECT_EQ(global->text(), s.caption) << s.tag;
        EXPECT_TRUE(d.IsEdited(TForm1::Edited::HotKeys));
    }
    d.close();
}

TEST(OptionsDialog, TheLyricsFolderIsAskedForAndFallsBackToTheDefault)
{
    // A single settings folder serves both answers; the folder under test is deleted at the start
    // of each pass instead.
    AppFolders place;
    for (const int answer : {platform::IDOK, platform::IDCANCEL}) {
        Dialog f;
        TForm1& d = f.options;
        QStringList asked;
        // The platform message box is replaced by a handler that records the question and returns
        // the answer under test.
        const platform::MessageHandler old = platform::SetMessageHandler([&](const QString& text, const QString&, int) {
            asked << text;
            return answer;
        });
        f.openOptions(d.rbGen);
        const QString missing = place.tmp.path() + "/Lyrics Here";
        // Removed first, because the OK pass creates it and the next pass needs it missing again.
        QDir(missing).removeRecursively();
        d.edLrcDir.setText(missing);
        d.btnOkClick();
        // Restored right after OK, because the handler captures asked and answer by reference, and
        // both go out of scope when the pass ends.
        platform::SetMessageHandler(old);
        EXPECT_EQ(asked, QStringList{"The folder does not exist, creates it?"});
        // Accepting keeps the typed folder with a trailing slash; refusing falls back to AppDir +
        // "plugins/lyrics/", which is also written back into the edit.
        const QString want = answer == platform::IDOK ? missing + "/" : f.main.AppDir + "plugins/lyrics/";
        EXPECT_EQ(f.main.LrcDir, want);
        if (answer != platform::IDOK) {
            EXPECT_EQ(d.edLrcDir.text(), want) << "the default is shown";
        }
        EXPECT_EQ(QFileInfo(missing).isDir(), answer == platform::IDOK);
    }
}

TEST(OptionsDialog, TheBufferIsAppliedByOutputAndReopensThePlayingEntry)
{
    testsupport::TempDir dir;
    {  // unchanged: nothing at all
        Dialog f;
        f.play(f.tone(dir, "a.wav"));
        ASSERT_TRUE(f.main.StreamOpen);
        f.openOptions(f.options.rbDev);
        // "0600" is numerically the current 600, so the buffer counts as unchanged: no StopStream
        // is logged and the source stays open.
        f.options.edBuffer.setText("0600");
        f.log.clear();
        f.options.btnOkClick();
        EXPECT_FALSE(f.called("StopStream"));
        EXPECT_EQ(f.main.SourceStream != 0, true);
    }
    {  // PulseAudio's role: buffer and update period, the entry on from where it was
        Dialog f;
        f.play(f.tone(dir, "b.wav"));
        // Seeking to 30 s first lets the test show that the reopened entry resumes near where it
        // was, within 2 s.
        f.main.SeekTo(30);
        const std::uint32_t before = f.main.SourceStream;
        f.openOptions(f.options.rbDev);
        f.options.edBuffer.setText("1000");
        f.options.btnOkClick();
        WaitForOpen(f.main);  // the entry is opened again on the changed buffer
        EXPECT_EQ(audio::GetConfig(audio::CONFIG_BUFFER), 1000u);
        // With a 1000 ms buffer the update period expected in the audio configuration is 200.
        EXPECT_EQ(audio::GetConfig(audio::CONFIG_UPDATEPERIOD), 200u);
        EXPECT_EQ(f.main.Options.bufferMs, 1000);
        EXPECT_TRUE(f.main.StreamOpen);
        EXPECT_NE(f.main.SourceStream, before) << "the entry was opened again";
        EXPECT_NEAR(f.main.Position, 30, 2);
    }
    {  // limits with the edit corrected
        Dialog f;
        // Numbers are clamped to 50..5000 and the edit shows the corrected value ("20" → 50,
        // "9000" → 5000); for "abc" 50 is stored but the edit keeps the typed text. One window
        // serves all three cases, reopening the options each time.
        for (auto [typed, stored, shown] : {std::tuple{"abc", 50, "abc"}, {"20", 50, "50"}, {"9000", 5000, "5000"}}) {
            f.openOptions(f.options.rbDev);
            f.options.edBuffer.setText(typed);
            f.options.btnOkClick();
            EXPECT_EQ(f.main.Options.bufferMs, stored) << typed;
            EXPECT_EQ(f.options.edBuffer.text(), shown) << typed;
        }
    }
    {  // ALSA's role: the mixer goes, to be made again with the new buffer
        Dialog f;
        // Output item 0 is made an ALSA output and given a decode-only mixer, so the buffer change
        // must free that mixer and clear the handle.
        f.main.OutputTypes = {engine::otAlsa};
        f.main.OpenOutputItem = 0;
        f.main.MixerStream = audio::MixerStreamCreate(44100, 2, audio::STREAM_DECODE);
        const std::uint32_t mixer = f.main.MixerStream;
        f.openOptions(f.options.rbDev);
        f.options.edBuffer.setText("800");
        f.options.btnOkClick();
        EXPECT_EQ(f.main.MixerStream, 0u);
        audio::ChannelInfo info;
        EXPECT_FALSE(audio::ChannelGetInfo(mixer, &info)) << "the old mixer was freed";
        f.main.OutputTypes.clear();
    }
    {  // a reopen that fails is reported and leaves the stream closed
        Dialog f;
        const QString file = f.tone(dir, "gone.wav");
        f.play(file);
        ASSERT_TRUE(f.main.StreamOpen);
        // The file is deleted while playing, so reopening it on the new buffer must fail, leaving
        // the stream closed with exactly one message.
        QFile::remove(file);
        f.openOptions(f.options.rbDev);
        f.options.edBuffer.setText("700");
        f.options.btnOkClick();
        EXPECT_FALSE(f.main.StreamOpen);
        EXPECT_EQ(f.messages.size(), 1) << f.messages.join('\n').toStdString();
    }
}

TEST(OptionsDialog, TheAddPageAddsTheAddressLinesTheFolderOrChosenFiles)
{
    testsupport::TempDir dir;
    Dialog f;
    TForm1& d = f.options;
    d.Tag = settings::omAdd;
    f.main.ShowOptionsPage();
    d.FormActivate();
    // Memo1Enter marks the address box as the one in use, so OK adds its lines; the empty line and
    // the line of spaces are dropped.
    d.Memo1.setLines({"", "   ", "http://radio.example/live"});
    d.Memo1Enter();
    d.btnOkClick();
    EXPECT_EQ(d.Tag, settings::orAddLines);
    EXPECT_EQ(d.Memo1.Lines, QStringList{"http://radio.example/live"}) << "blank lines leave the box";
    ASSERT_EQ(f.main.MList.Count(), 1);
    EXPECT_EQ(library::SubItem(f.main.MList.Item(0), library::tsLocation), "http://radio.example/live");

    // Leaving the box means the next OK takes the folder named in ShellView.Hint, and that folder
    // is also remembered as the open dialog's start folder.
    d.Memo1Exit();
    const QString folder = dir.file("album");
    QDir().mkpath(folder);
    f.tone(dir, "album/one.wav", 1);
    d.Tag = settings::omAdd;
    d.FormActivate();
    d.ShellView.Hint = folder;
    d.btnOkClick();
    EXPECT_EQ(d.Tag, settings::orAddFolder);
    EXPECT_EQ(f.main.OpenDialog1.InitialDir, folder);
    bool added = false;
    // Every row is searched, because the list already holds the stream added above.
    for (int r = 0; r < f.main.MList.Count(); ++r)
        added = added || library::SubItem(f.main.MList.Item(r), library::tsLocation) == folder + "/one.wav";
    EXPECT_TRUE(added) << "the folder's file is listed";

    // a folder typed among the addresses is scanned in its place, never listed as a stream
    const QString typed = dir.file("typed");
    QDir().mkpath(typed);
    f.tone(dir, "typed/two.wav", 1);
    d.Tag = settings::omAdd;
    d.FormActivate();
    // A folder path mixed with an address: the folder yields its files as rows, while the address
    // stays a single row.
    d.Memo1.setLines({typed, "http://radio.example/other"});
    d.Memo1Enter();
    d.btnOkClick();
    EXPECT_EQ(d.Tag, settings::orAddLines);
    QStringList rows;
    for (int r = 0; r < f.main.MList.Count(); ++r)
        rows << library::SubItem(f.main.MList.Item(r), library::tsLocation);
    EXPECT_TRUE(rows.contains(typed + "/two.wav")) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains("http://radio.example/other"));
    EXPECT_FALSE(rows.contains(typed)) << "the folder is no stream";
}

TEST(OptionsDialog, AddingToAnEmptyListPicksARandomRowAndStartsIt)
{
    testsupport::TempDir dir;
    Dialog f;
    const QStringList files{f.tone(dir, "a.wav", 1), f.tone(dir, "b.wav", 1), f.tone(dir, "c.wav", 1)};
    // Random order and auto play are both on, so adding to the empty list must pick a row and
    // start it.
    f.main.pmRandom.setChecked(true);
    f.main.Options.autoPlay = true;
    // A fixed seed makes the random pick the same on every run.
    platform::SeedRng(7);
    f.main.AddFromOptions(settings::orAddFiles, files);
    WaitForOpen(f.main);
    EXPECT_EQ(f.main.MList.Count(), 3);
    EXPECT_GE(f.main.MList.ItemIndex(), 0);
    EXPECT_TRUE(f.called("pmGroupClick"));
    EXPECT_TRUE(f.main.StreamOpen) << "auto play started the new list";
    EXPECT_TRUE(f.main.pmAdd.enabled());
}

TEST(OptionsDialog, AutoExecuteArmsForTheTypedMinutes)
{
    Dialog f;
    TForm1& d = f.options;
    f.main.pmAutoShut.setChecked(true);
    d.cbAutostop.setChecked(true);
    d.cbMinutes.setChecked(true);
    // The typed minutes times 60 give the length: 90 → 5400 s, 4 → 240 s.
    for (auto [typed, seconds] : {std::pair{"90", 5400}, {"4", 240}}) {
        d.Tag = settings::omAutoExecute;
        d.EditMinutes.setText(typed);
        f.log.clear();
        // Leaving the auto execute mode arms it when pmAutoShut is checked, even though the exit
        // here is Cancel.
        d.btnCancelClick();  // Escape leaves the mode as any other way does
        EXPECT_EQ(f.main.AutoShutLength, seconds) << typed;
        EXPECT_TRUE(f.main.AutoExecuteArmed());
    }
    // With pmAutoShut unchecked, the same exit leaves the auto execute unarmed.
    f.main.pmAutoShut.setChecked(false);
    f.log.clear();
    d.btnCancelClick();
    EXPECT_FALSE(f.main.AutoExecuteArmed()) << "not armed while the option is off";
}

TEST(OptionsDialog, EnterMakesALineInTheAddressBoxAndOkElsewhere)
{
    Dialog f;
    TForm1& d = f.options;
    d.Tag = settings::omAdd;
    f.main.ShowOptionsPage();
    // A real dialog is needed here, because Return has to travel through Qt's key handling inside
    // the QPlainTextEdit.
    d.ShowDialog();
    QApplication::processEvents();
    auto* memo = d.findChild<QPlainTextEdit*>();
    ASSERT_TRUE(memo);
    memo->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(memo, "http://a");
    // Return inside the box starts a new line; the dialog must stay visible rather than treating
    // the key as OK.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "http://b");
    EXPECT_EQ(d.Memo1.Lines, (QStringList{"http://a", "http://b"}));
    EXPECT_TRUE(d.isVisible()) << "Enter in the box did not close the dialog";
    d.close();
}

// --- the equaliser ---

TEST(Equaliser, GainsAreLimitedAndReachEffectsOnlyWhileOn)
{
    Dialog f;
    TMainForm& m = f.main;
    // While the equaliser is off the gain is only stored and the call returns false; gains are
    // limited to ±15 dB, so 20 becomes 15 and −20 becomes −15.
    EXPECT_FALSE(m.SetEqBandGain(0, 20)) << "off: stored, no effect";
    EXPECT_EQ(m.Equaliser.Gain(0), 15.0f);
    m.SetEqBandGain(1, -20);
    EXPECT_EQ(m.Equaliser.Gain(1), -15.0f);

    testsupport::TempDir dir;
    f.play(f.tone(dir, "eq.wav"));
    ASSERT_TRUE(m.StreamOpen);
    for (std::uint32_t fx : m.EqFxHandles)
        EXPECT_EQ(fx, 0u) << "no effects while off";
    // Ticking the option also checks the menu's pmEQ and creates one effect per band on the
    // playing source, carrying the band centre and the stored gain.
    f.options.cbEQ.setChecked(true);
    EXPECT_TRUE(m.pmEQ.checked());
    for (int i = 0; i < 10; ++i) {
        audio::PeakEqParams p;
        ASSERT_TRUE(audio::FXGetParameters(m.EqFxHandles[size_t(i)], &p)) << i;
        EXPECT_EQ(p.fCenter, m.EqBands[size_t(i)].centre);
        EXPECT_EQ(p.fGain, m.Equaliser.Gain(i));
    }
    // With the equaliser on the call returns true, even though a 0.0005 dB change is below the
    // threshold.
    EXPECT_TRUE(m.SetEqBandGain(0, 15.0005f)) << "within 0.001 dB nothing is set";
    // The first handle is kept so that, once the option is unticked, FXGetParameters can show the
    // effect is gone.
    const std::uint32_t first = m.EqFxHandles[0];
    f.options.cbEQ.setChecked(false);
    for (std::uint32_t fx : m.EqFxHandles)
        EXPECT_EQ(fx, 0u);
    audio::PeakEqParams p;
    EXPECT_FALSE(audio::FXGetParameters(first, &p)) << "the effect was removed";

    f.options.cbEQ.setChecked(true);
    m.pmStopClick(&m.pmStop);
    // Stopping and playing a new file makes a new source; its ten effects are created again, and
    // band 9, the last, is checked.
    f.play(f.tone(dir, "eq2.wav"));  // a new source: its effects are made again
    EXPECT_TRUE(audio::FXGetParameters(m.EqFxHandles[9], &p)) << "the reopened source has its bands";
}

TEST(Equaliser, PresetsFollowTheSlidersAndSurviveARestart)
{
    // One settings folder spans both blocks, so the second window loads what the first saved.
    AppFolders place;
    {
        Dialog f;
        TForm1& d = f.options;
        d.EQ_Rock.click();
        // A slider's position minus 15 gives its band's gain in dB: 12 gives −3 here, 15 gives 0,
        // 27 gives +12. Only a user move unchecks the preset.
        d.Slider1.setPosition(10);  // a program's move
        EXPECT_TRUE(d.EQ_Rock.checked());
        d.Slider1.userMove(12);  // the user's
        EXPECT_FALSE(d.EQ_Rock.checked());
        EXPECT_EQ(f.main.Equaliser.Gain(0), -3.0f);

        // saving without a checked preset makes one; a second save under its name overwrites it
        d.pmEQSaveClick();
        EXPECT_TRUE(d.EditEQ.visible());
        // OK stays disabled while the name is empty.
        EXPECT_FALSE(d.btnEQOk.enabled());
        d.EditEQ.setText("R&B: late");
        EXPECT_TRUE(d.btnEQOk.enabled());
        d.btnEQOkClick();
        MenuItem* mine = d.CheckedPresetItem();
        ASSERT_TRUE(mine);
        EXPECT_EQ(mine->Caption, "R&B: late");
        // Gains are compared as the preset's comma-separated text, looked up through the menu
        // item's preset index.
        const auto gainsOf
            = [&](const MenuItem* item) { return f.main.Equaliser.Presets()[size_t(d.PresetIndex(item))].gains; };
        EXPECT_TRUE(gainsOf(mine).startsWith("-3,2,0,"));
        const int items = d.PopupMenu2.Count();
        d.Slider2.userMove(20);
        d.pmEQSaveClick();
        // Names are compared without regard to case, so "r&b: LATE" overwrites the first save
        // instead of adding an item; band 2 is now 20 − 15 = 5.
        d.EditEQ.setText("r&b: LATE");
        d.btnEQOkClick();
        EXPECT_EQ(d.PopupMenu2.Count(), items) << "the same name overwrote its gains";
        EXPECT_TRUE(gainsOf(mine).startsWith("-3,5,"));

        // with a preset checked, saving only renames it
        d.EQ_Pop.click();
        d.pmEQSaveClick();
        // With Pop checked, the name box is pre-filled with its caption and saving renames the
        // preset; the preset at index 2 is flagged changed.
        EXPECT_EQ(d.EditEQ.text(), "Pop");
        d.EditEQ.setText("Pop 2");
        d.btnEQOkClick();
        EXPECT_EQ(d.EQ_Pop.Caption, "Pop 2");
        EXPECT_TRUE(f.main.Equaliser.Presets()[2].changed);

        // deleting: the built-in hides, the user's preset goes
        d.EQ_Classic.click();
        d.pmEQDelClick();
        EXPECT_FALSE(d.EQ_Classic.visible());
        EXPECT_EQ(d.Slider1.position(), 15) << "the sliders are reset";
        // Loudness is checked before saving, so the restart can show that the checked preset is
        // restored.
        d.EQ_Loudness.click();
        ASSERT_TRUE(f.main.SaveSettings());
    }
    {
        Dialog g;
        TForm1& d = g.options;
        EXPECT_FALSE(d.EQ_Classic.visible()) << "a deleted built-in stays hidden";
        EXPECT_EQ(d.EQ_Pop.Caption, "Pop 2");
        EXPECT_TRUE(d.EQ_Loudness.checked());
        // After the restart the user's preset sits at menu position 4; deleting it removes its
        // item entirely.
        MenuItem* mine = d.PopupMenu2.Item(4);
        ASSERT_TRUE(mine);
        EXPECT_EQ(mine->Caption, "R&B: late") << "a name with \":\" and \"&\" round-trips";
        mine->click();
        d.pmEQDelClick();
        EXPECT_EQ(d.PopupMenu2.IndexOf(mine), -1);
    }
}

// Presets > Save on the shown page: a name of blanks is no name, so OK stays disabled until a name
// is typed, and the name is kept without its blanks.
TEST(Equaliser, ANameOfBlanksSavesNoPreset)
{
    Dialog f;
    TForm1& d = f.options;
    // The equaliser page is shown for real, so the Save action can be triggered through its
    // QAction.
    f.main.pmEQClick(&f.main.pmEQ);
    QApplication::processEvents();
    QAction* save = nullptr;
    for (QMenu* menu : d.findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            if (a->text() == QString(d.pmEQSave.Caption).replace(u'&', QStringLiteral("&&")))
                save = a;
    ASSERT_TRUE(save);
    save->trigger();
    auto* name = d.findChild<QLineEdit*>("EditEQ");
    auto* ok = d.findChild<QPushButton*>("btnEQOk");
    ASSERT_TRUE(name && ok);
    ASSERT_TRUE(name->isVisible());
    const int items = d.PopupMenu2.Count();
    // Three spaces keep OK disabled, and clicking it adds nothing; typing "Mine " then gives "
    // Mine ", which is saved trimmed as "Mine".
    QTest::keyClicks(name, "   ");
    EXPECT_FALSE(ok->isEnabled()) << "three spaces are no name";
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(d.PopupMenu2.Count(), items);
    QTest::keyClicks(name, "Mine ");
    ASSERT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_EQ(d.PopupMenu2.Count(), items + 1);
    ASSERT_TRUE(d.CheckedPresetItem());
    EXPECT_EQ(d.CheckedPresetItem()->Caption, "Mine");
    d.close();
}

// Through the no-sound output's capture: band 5's slider dragged to +12 dB while a 1 kHz tone plays
// raises what is heard by 12 dB once the new setting has glided in.
TEST(Equaliser, ASliderMovedByHandIsHeardAtOnce)
{
    testsupport::TempDir dir;
    const QString heardFile = dir.file("heard.wav");
    // Playback through the no-sound output is written to heard.wav; capture is switched off only
    // after the block, when the window is gone.
    audio::testing::SetNoSoundCapture(heardFile.toUtf8().constData());
    {
        Dialog f;
        const QString tone = dir.file("k1.wav");
        // A volume of 0.1 leaves headroom: a +12 dB boost, about four times the amplitude, reaches
        // roughly 0.4, still below full scale.
        ASSERT_EQ(testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", tone, "synth", "6", "sine", "1000", "vol", "0.1"}), 0);
        f.options.cbEQ.setChecked(true);
        f.options.EQ_Pop.click();
        // A program move to 15 sets band 5 to 0 dB and keeps Pop checked, so the later drag is the
        // only hand move.
        f.options.Slider5.setPosition(15);
        f.main.pmEQClick(&f.main.pmEQ);
        QApplication::processEvents();
        auto* band5 = dynamic_cast<TSlider*>(f.options.findChild<QWidget*>("Slider5"));
        ASSERT_TRUE(band5);
        f.play(tone);
        ASSERT_TRUE(f.main.StreamOpen) << f.messages.join('\n').toStdString();
        // About a second of unboosted tone plays before the drag, for the 0.2–0.8 s measurement
        // window.
        testsupport::Spin(1000);
        EXPECT_TRUE(f.options.EQ_Pop.checked()) << "a program's move keeps the preset";
        // the thumb dragged up to +12 dB
        TSliderThumb* thumb = band5->Thumb();
        const QPoint grab(thumb->width() / 2, thumb->height() / 2);
        // The drag target is the grab point shifted by the distance from the thumb's current y to
        // the offset of value 27.
        const QPoint to = grab + QPoint(0, band5->Model().OffsetOfValue(27) - thumb->y());
        QTest::mousePress(thumb, Qt::LeftButton, {}, grab);
        // The move event is sent directly with the left button held in its buttons, so the thumb
        // sees a drag rather than a hover.
        QMouseEvent move(QEvent::MouseMove, to, thumb->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(thumb, &move);
        QTest::mouseRelease(thumb, Qt::LeftButton, {}, to);
        EXPECT_EQ(band5->Value(), 27);
        EXPECT_EQ(f.main.Equaliser.Gain(4), 12.0f);
        EXPECT_FALSE(f.options.EQ_Pop.checked()) << "a hand move leaves the preset";
        // Another 1.5 s plays so that the new gain has glided in before the 1.6–2.2 s window.
        testsupport::Spin(1500);
        f.options.close();
    }
    audio::testing::SetNoSoundCapture(nullptr);
    // The stereo capture is folded to mono; onset is the first sample reaching 0.01, so the
    // windows are measured from where the tone begins rather than from any leading silence.
    const std::vector<float> heard = audiotest::Mono(audiotest::ReadFloatWav(heardFile), 2);
    size_t onset = 0;
    while (onset < heard.size() && std::fabs(heard[onset]) < 0.01f)
        ++onset;
    // At least 2 s must follow the onset, or the 1.6–2.2 s window would run past the end of the
    // capture.
    ASSERT_LT(onset + 2 * 44100, heard.size()) << "the tone was not heard";
    auto level = [&](double from, double to) {
        return audiotest::RmsDb(std::vector<float>(heard.begin() + long(onset + from * 44100), heard.begin() + long(onset + to * 44100)));
    };
    // The later window must be 12 dB louder than the earlier one, give or take 0.5 dB, matching
    // band 5's move from 15 to 27.
    EXPECT_NEAR(level(1.6, 2.2) - level(0.2, 0.8), 12.0, 0.5);
}
