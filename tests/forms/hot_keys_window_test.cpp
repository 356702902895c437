// Global hot keys on the real X server of the test session: chords are grabbed on the root window,
// sent with xdotool, and run their slot's command in the started window.
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "shell/hotkey_plan.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

bool SendKeys(const QStringList& keys)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
    return p.waitForFinished(5000) && p.exitCode() == 0;
}

// A started window with global keys on and the initial key texts, on an X server.
struct HotKeyForm {
    AppFolders place;
    StartedForm f;
    bool ready = false;
    HotKeyForm()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        setGlobal(true);
        ready = f.main.GlobalHotKeys && f.main.GlobalHotKeys->available();
    }
    // The box cycles through its three states; global keys are on in both checked ones.
    void setGlobal(bool on)
    {
        while (f.options.cbGlobal.checked() != on)
            f.options.cbGlobal.click();
        f.main.RegisterHotKeys();
    }
    void setText(int slot, const QString& text)
    {
        const std::vector<controls::Edit*> edits = f.options.HotKeyEdits();
        for (int e = 0; e < int(edits.size()); ++e)
            if (shell::SlotOfEdit(e) == slot)
                edits[e]->setText(text);
        f.main.RegisterHotKeys();
    }
    // Whether another client may grab the chord now, i.e. we do not hold it.
    static bool freeForOthers(platform::KeyChord chord)
    {
        platform::GlobalKeys other(nullptr);
        return other.grab(1, chord);
    }
};

constexpr quint16 kCtrlAlt = platform::kmControl | platform::kmAlt;
constexpr platform::KeyChord kCtrlAltR{'r', kCtrlAlt}, kCtrlAltQ{'q', kCtrlAlt}, kCtrlAltO{'o', kCtrlAlt};

}  // namespace

// One test, so that no other test of ours holds the chords while it runs.
TEST(HotKeysWindow, ChordsRunTheirCommandsAndEachSlotHoldsOnlyItsCurrentChord)
{
    // another program holds Ctrl+Alt+N before the player starts
    platform::GlobalKeys other(nullptr);
    if (other.available()) {
        ASSERT_TRUE(other.grab(1, platform::KeyChord{'n', kCtrlAlt}));
    }
    HotKeyForm h;
    if (!h.ready)
        GTEST_SKIP() << "no X server";
    const bool before = h.f.main.pmRandom.checked();
    ASSERT_TRUE(SendKeys({"ctrl+alt+r"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.f.main.pmRandom.checked() != before; }, 3000));
    ASSERT_TRUE(SendKeys({"Num_Lock", "ctrl+alt+r", "Num_Lock"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.f.main.pmRandom.checked() == before; }, 3000))
        << "Num Lock does not hide the chord";

    EXPECT_FALSE(HotKeyForm::freeForOthers(kCtrlAltR));
    h.setText(18, QStringLiteral("Ctrl+Alt+Q"));
    EXPECT_TRUE(HotKeyForm::freeForOthers(kCtrlAltR)) << "the old chord is released";
    EXPECT_FALSE(HotKeyForm::freeForOthers(kCtrlAltQ));
    h.setText(18, QString());
    EXPECT_TRUE(HotKeyForm::freeForOthers(kCtrlAltQ)) << "an emptied slot holds nothing";
    EXPECT_FALSE(HotKeyForm::freeForOthers(kCtrlAltO)) << "only the emptied slot is released";

    h.setGlobal(false);
    EXPECT_TRUE(h.f.main.GlobalHotKeys->ids().empty());
    EXPECT_TRUE(HotKeyForm::freeForOthers(kCtrlAltO));
    EXPECT_TRUE(HotKeyForm::freeForOthers(platform::KeyChord{0x1008ff14, 0})) << "media keys too";
}

TEST(HotKeysWindow, TheMediaKeysShareTheTransportSlotsAndTrueDeleteAsksFirst)
{
    AppFolders place;
    StartedForm f;
    std::vector<QString> log;
    f.main.StepLog = &log;
    f.main.WMHotKey(f.main.HotKeyIds[12]);
    EXPECT_NE(std::find(log.begin(), log.end(), "WMHotKey 12"), log.end());

    const QString victim = place.music + "keep me.mp3";
    QFile(victim).open(QIODevice::WriteOnly);
    f.rows({victim});
    f.main.MList.SelectItem(f.main.MList.Item(0), true);
    f.main.WMHotKey(f.main.HotKeyIds[shell::kTrueDeleteSlot]);
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_TRUE(f.messages[0].contains("1 selected")) << f.messages[0].toStdString();
    EXPECT_TRUE(f.messages[0].contains("keep me.mp3"));
    EXPECT_TRUE(QFile::exists(victim)) << "no answer but Yes deletes";
    EXPECT_EQ(f.main.MList.Count(), 1);
}

// The mini chord reaches the player while a row's rename is open: the list leaves the window, and the
// rename goes with it, neither kept nor left open over the strip.
TEST(HotKeysWindow, TheMiniChordDuringARenameCancelsIt)
{
    HotKeyForm h;
    if (!h.ready)
        GTEST_SKIP() << "no X server";
    TMainForm& m = h.f.main;
    const QString song = h.place.music + "song.wav";
    ASSERT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=duration=1", "-y", song}), 0);
    m.FirstActivationDone = true;
    m.resize(480, 270);
    m.NormalClientWidth = 480;
    m.NormalClientHeight = 270;
    m.show();
    h.f.rows({song});
    m.ArrangeLayout();
    // two slow clicks on the row open its editor once the double-click time has passed
    const QRect list = m.ListWindowRect(m.MList);
    const QPoint row(list.left() + 20, m.Geometry.MListPanel.top() + m.Geometry.MList.top() + 2 + m.RowHeight / 2);
    for (int click = 0; click < 2; ++click) {
        h.f.mouse(QEvent::MouseButtonPress, row, Qt::LeftButton, Qt::LeftButton);
        h.f.mouse(QEvent::MouseButtonRelease, row, Qt::LeftButton, Qt::NoButton);
    }
    for (int tick = 0; tick < 20 && !m.InPlaceEditing; ++tick)
        m.Timer2.fire();
    ASSERT_TRUE(m.InPlaceEditing && m.TitleEditor);
    QTest::keyClicks(m.TitleEditor, "renamed");

    h.setText(10, QStringLiteral("Ctrl+Alt+M"));
    ASSERT_TRUE(SendKeys({"ctrl+alt+m"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.pmMini_.checked(); }, 3000));
    EXPECT_FALSE(m.InPlaceEditing) << "the rename stayed open in the mini strip";
    EXPECT_TRUE(m.TitleEditor->isHidden());
    EXPECT_EQ(m.MList.Item(0)->Caption, "song") << "a rename the user never confirmed was kept";
    EXPECT_TRUE(QFile::exists(song));
}
