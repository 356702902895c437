#pragma once
// Auto execute: the timed stop, start or power-off of the auto execute page. The page's fields, their
// checks and the two conversions between "minutes from now" and "day, hour, minute", the captions,
// and the idle tick's decision, all on plain values so they run without a window.
#include "platform/codepage.h"

#include <QString>
#include <QTime>

namespace engine {

// The page's four number fields.
enum class AutoField { Minutes, Day, Hour, Minute };

// The day offset is bounded so that a countdown never outgrows a year; minutes typed beyond it stop there.
constexpr qint64 kMaxAutoDay = 365;
constexpr qint64 kMinutesPerDay = 1440;
constexpr qint64 kMaxAutoMinutes = kMaxAutoDay * kMinutesPerDay;

// What a field's default puts back ("60" minutes, day "1", hour "8", minute "0").
QString AutoFieldDefault(AutoField field);

// The texts of the four fields.
struct AutoFields {
    QString minutes, day, hour, minute;
    QString& operator[](AutoField f);
    const QString& operator[](AutoField f) const;
};

// One run of the fields' change handler: the texts after it, and what it commits.
struct AutoConversion {
    AutoFields fields;
    bool caretToEnd = false;  // the sender's default was put back
    bool commitMoment = false;  // the day, hour and minute texts become committed (nothing plays)
    bool commitMinutes = false;  // the minutes text becomes committed (playing)
};

// The sender's text is checked (empty -> "0", hour above 23 -> "23", minute 60 or more -> "59", day
// and minutes bounded, a negative or non-number -> the default), then the other representation is
// computed from now. With rollOver a past time with day 0 becomes tomorrow, whatever plays or is
// armed; without it (while the user is still typing the moment) the minutes may be negative.
AutoConversion ConvertAutoFields(const AutoFields& current, AutoField sender, QTime now, bool playing, bool rollOver);

// The whole minutes an armed countdown still has (rounded up), 0 once it is due: what the page shows
// while an action is armed, so its target stays fixed.
qint64 MinutesLeft(qint64 startSeconds, qint64 lengthSeconds, qint64 nowSeconds);

// The captions of the two boxes and of the menu item "Auto shut".
struct AutoCaptions {
    QString stop, shut, menu;
};
AutoCaptions AutoExecuteCaptions(bool playing, bool minutesChecked, bool stopChecked, bool shutChecked,
                                 platform::UiLanguage language);

// The page's layout inside its panel: the minutes row, then the day, hour and minute row.
constexpr int kAutoEditHeight = 21;
constexpr int kAutoMomentRowBottom = 50;
// The panel shows the day, hour and minute row when the action is timed or nothing plays.
int AutoPanelHeight(bool minutesChecked, bool playing);

// The idle tick's choice.
enum class AutoAction { None, Stop, Shut };
struct AutoTick {
    bool autoShutChecked = false;  // pmAutoShut
    bool stopChecked = false, shutChecked = false;
    bool armed = false;  // a timed countdown was armed and not yet fired or disarmed
    qint64 length = 0;  // seconds; -1: the list has ended, act now
    bool dialogActive = false;
    qint64 elapsed = 0;  // seconds of the countdown clock since the arming
};
AutoAction DecideAutoTick(const AutoTick& t);

// A manual play, pause or stop cancels an armed stop, and a shutdown that is not timed.
bool ManualCommandDisarms(bool stopChecked, bool shutChecked, bool timed);

}  // namespace engine
