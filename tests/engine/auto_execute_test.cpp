// The auto execute page's checks and conversions, captions, and the idle tick's decision.
#include "engine/auto_execute.h"

#include <gtest/gtest.h>

using namespace engine;
using platform::UiLanguage;

namespace {

// One row gives the fields before the edit, the field that was edited, the clock and whether
// playback runs. It also gives the fields expected afterwards and whether the caret jumps to the
// end. In the rows, the caret jumps exactly when the edited text was no number and a default was
// put back.
struct ConversionCase {
    const char* what;
    AutoFields before;
    AutoField sender;
    QTime now;
    bool playing;
    AutoFields after;
    bool caretToEnd;
};

// Each row is traced through ConvertAutoFields with the last argument true. Worked example for the
// third row: at 08:15 with day 0, a moment of 07:00 has already passed, so it moves to tomorrow.
// That gives day 1 and 24h − 1h15 = 1365 minutes. Other rows: a clamped day of 365 gives 365 ×
// 1440 = 525600. Letters in the day field bring back day 1, which at 00:00 with 08:00 is 32 h =
// 1920.
TEST(AutoExecute, ConversionsBetweenMinutesAndMoment)
{
    // 22:30 tests minutes that cross midnight, 08:15 tests a moment already past today, and 00:00
    // makes the moment equal the minutes from midnight.
    const QTime t2230(22, 30), t0815(8, 15), t0000(0, 0);
    const ConversionCase cases[] = {
        {"120 minutes at 22:30 is tomorrow 00:30", {"120", "", "", ""}, AutoField::Minutes, t2230, false,
         {"120", "1", "0", "30"}, false},
        {"1500 minutes at 22:30 is tomorrow 23:30", {"1500", "", "", ""}, AutoField::Minutes, t2230, false,
         {"1500", "1", "23", "30"}, false},
        {"a past 07:00 typed at 08:15 with day 0 becomes tomorrow", {"5", "0", "7", "0"}, AutoField::Hour, t0815,
         false, {"1365", "1", "7", "0"}, false},
        {"the same while playing", {"5", "0", "7", "0"}, AutoField::Hour, t0815, true, {"1365", "1", "7", "0"}, false},
        {"the same typed while an action is armed", {"5", "0", "7", "0"}, AutoField::Minute, t0815, true,
         {"1365", "1", "7", "0"}, false},
        {"hour 24 is 23", {"0", "0", "24", "0"}, AutoField::Hour, t0000, false, {"1380", "0", "23", "0"}, false},
        {"minute 75 is 59", {"0", "0", "1", "75"}, AutoField::Minute, t0000, false, {"119", "0", "1", "59"}, false},
        {"empty minutes are 0", {"", "", "", ""}, AutoField::Minutes, t0815, true, {"0", "0", "8", "15"}, false},
        {"letters put the day's default back", {"0", "abc", "8", "0"}, AutoField::Day, t0000, false,
         {"1920", "1", "8", "0"}, true},
        {"a negative minutes field puts 60 back", {"-5", "", "", ""}, AutoField::Minutes, t0000, false,
         {"60", "0", "1", "0"}, true},
        {"a typographic minus is no number either", {"\u22125", "", "", ""}, AutoField::Minutes, t0000, false,
         {"60", "0", "1", "0"}, true},
        {"day 99999 is bounded to 365", {"0", "99999", "0", "0"}, AutoField::Day, t0000, false,
         {"525600", "365", "0", "0"}, false},
        {"365 days of minutes give day 365", {"525600", "", "", ""}, AutoField::Minutes, t0000, false,
         {"525600", "365", "0", "0"}, false},
        {"minutes beyond a year stop there", {"900000", "", "", ""}, AutoField::Minutes, t0000, false,
         {"525600", "365", "0", "0"}, false},
        {"minutes beyond 64 bits are no number", {"99999999999999999999", "", "", ""}, AutoField::Minutes, t0000,
         false, {"60", "0", "1", "0"}, true},
    };
    for (const ConversionCase& c : cases) {
        // Only the fifth argument is fixed here; AMomentStillBeingTypedStaysToday passes false
        // instead, and there a past moment stays on day 0.
        const AutoConversion r = ConvertAutoFields(c.before, c.sender, c.now, c.playing, true);
        EXPECT_EQ(r.fields.minutes, c.after.minutes) << c.what;
        EXPECT_EQ(r.fields.day, c.after.day) << c.what;
        EXPECT_EQ(r.fields.hour, c.after.hour) << c.what;
        EXPECT_EQ(r.fields.minute, c.after.minute) << c.what;
        EXPECT_EQ(r.caretToEnd, c.caretToEnd) << c.what;
        // The two commit flags are exclusive and depend only on playing, whatever field was edited
        // or whatever text it held.
        EXPECT_EQ(r.commitMoment, !c.playing) << c.what << ": the moment is committed while nothing plays";
        EXPECT_EQ(r.commitMinutes, c.playing) << c.what << ": the minutes are committed while playing";
    }
}

TEST(AutoExecute, AMomentStillBeingTypedStaysToday)
{
    // day 0 typed first at 15:00, the hour still at its 8: not tomorrow yet, and 16:30 then is today
    const QTime t1500(15, 0);
    // 08:00 typed at 15:00 is 7 h in the past, so the minutes go negative (−420) instead of
    // wrapping to tomorrow as they do when the last argument is true.
    AutoConversion r = ConvertAutoFields({"60", "0", "8", "0"}, AutoField::Day, t1500, false, false);
    EXPECT_EQ(r.fields.day, "0");
    EXPECT_EQ(r.fields.minutes, "-420");
    // The previous result is fed back; 16:30 is 90 minutes after 15:00, still day 0.
    r = ConvertAutoFields({"-420", "0", "16", "30"}, AutoField::Minute, t1500, false, false);
    EXPECT_EQ(r.fields.day, "0");
    EXPECT_EQ(r.fields.minutes, "90");
}

TEST(AutoExecute, MinutesLeftOfAnArmedCountdown)
{
    // The target is the first value plus the second, 1000 + 3600 = 4600. The seconds left are
    // rounded up to whole minutes: at 1001, 3599 s give 60, and at 4540, 60 s give 1.
    EXPECT_EQ(MinutesLeft(1000, 3600, 1000), 60);
    EXPECT_EQ(MinutesLeft(1000, 3600, 1001), 60) << "a started minute still counts";
    EXPECT_EQ(MinutesLeft(1000, 3600, 4540), 1);
    EXPECT_EQ(MinutesLeft(1000, 3600, 4600), 0);
    EXPECT_EQ(MinutesLeft(1000, 3600, 9000), 0) << "past the target the minutes stop at 0";
}

TEST(AutoExecute, CaptionsInThreeLanguages)
{
    // One language's expected captions: the stop button, the shut button, and the three menu
    // texts.
    struct Texts {
        const char *play, *stop, *stopEnd, *shut, *shutEnd, *menuStop, *menuShut, *menuPlay;
    };
    const std::pair<UiLanguage, Texts> languages[] = {
        {UiLanguage::English, {"Play", "Stop", "Stop@End", "Shut", "Shut@End", "Auto stop", "Auto shut", "Auto play"}},
        {UiLanguage::SimplifiedChinese, {"播放", "停止", "播完停止", "关机", "播完关机", "自停止", "自关机", "自播放"}},
        {UiLanguage::TraditionalChinese, {"播放", "停止", "播完停止", "關機", "播完關機", "自停止", "自關機", "自播放"}},
    };
    // Which box is ticked: neither, the stop box or the shut box; the loops try all 36
    // combinations of language, playing, minutes and box.
    enum Box { none, stopBox, shutBox };
    for (const auto& [lang, t] : languages)
        for (bool playing : {false, true})  // stopped and paused are both "not playing"
            for (bool minutes : {false, true})
                for (Box box : {none, stopBox, shutBox}) {
                    const AutoCaptions c = AutoExecuteCaptions(playing, minutes, box == stopBox, box == shutBox, lang);
                    const QString what = QStringLiteral("lang %1 playing %2 minutes %3 box %4")
                                             .arg(int(lang)).arg(playing).arg(minutes).arg(int(box));
                    // Not playing shows Play on the stop button. While playing, a minutes
                    // countdown shows Stop and otherwise Stop@End.
                    EXPECT_EQ(c.stop, QString::fromUtf8(!playing ? t.play : minutes ? t.stop : t.stopEnd)) << qPrintable(what);
                    EXPECT_EQ(c.shut, QString::fromUtf8(!playing || minutes ? t.shut : t.shutEnd)) << qPrintable(what);
                    // The stop box names the menu Auto stop only while playing. Otherwise the shut
                    // box or playing gives Auto shut, so a ticked stop box while stopped falls
                    // back to Auto play.
                    const char* menu = box == stopBox && playing ? t.menuStop
                                       : box == shutBox || playing ? t.menuShut
                                                                   : t.menuPlay;
                    EXPECT_EQ(c.menu, QString::fromUtf8(menu)) << qPrintable(what);
                }
}

// The first argument true always shows the moment row; with it false, the second argument true
// hides that row and only the minutes row shows.
TEST(AutoExecute, PanelShowsTheMomentRowWhenTimedOrIdle)
{
    EXPECT_EQ(AutoPanelHeight(false, true), kAutoEditHeight) << "at the list's end only the minutes row shows";
    EXPECT_EQ(AutoPanelHeight(true, true), kAutoMomentRowBottom);
    EXPECT_EQ(AutoPanelHeight(false, false), kAutoMomentRowBottom);
}

// The rows encode these rules. Nothing acts while the first flag is clear. A −1 in the fifth field
// acts at once, even with the dialog active. Otherwise the fourth flag must be set and the last
// value must reach the fifth: 59 of 60 waits and 60 acts. A due action also waits while the sixth
// flag is set. The second and third flags choose Stop or Shut.
TEST(AutoExecute, IdleTickDecision)
{
    struct Case {
        const char* what;
        AutoTick tick;
        AutoAction want;
    };
    const Case cases[] = {
        {"a box ticked in the dialog with 0/0 is not armed", {true, true, false, false, 0, false, 0}, AutoAction::None},
        {"a shutdown ticked with stale values is not armed", {true, false, true, false, 60, false, 5000}, AutoAction::None},
        {"armed, not yet due", {true, true, false, true, 60, false, 59}, AutoAction::None},
        {"armed and due stops", {true, true, false, true, 60, false, 60}, AutoAction::Stop},
        {"armed and due powers off", {true, false, true, true, 60, false, 61}, AutoAction::Shut},
        {"the active dialog makes a due action wait", {true, false, true, true, 60, true, 120}, AutoAction::None},
        {"the list's end acts at once", {true, true, false, false, -1, false, 0}, AutoAction::Stop},
        {"the list's end acts with the dialog active", {true, false, true, false, -1, true, 0}, AutoAction::Shut},
        {"nothing acts without Auto shut checked", {false, true, false, true, -1, false, 100}, AutoAction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideAutoTick(c.tick), c.want) << c.what;
}

TEST(AutoExecute, ManualCommandDisarms)
{
    // By these four rows, the first flag alone is enough to disarm. The second flag disarms only
    // while the third is clear.
    EXPECT_TRUE(ManualCommandDisarms(true, false, true)) << "a manual command cancels an armed stop";
    EXPECT_TRUE(ManualCommandDisarms(false, true, false)) << "and a shutdown at the list's end";
    EXPECT_FALSE(ManualCommandDisarms(false, true, true)) << "a timed shutdown survives it";
    EXPECT_FALSE(ManualCommandDisarms(false, false, false));
}

}  // namespace
