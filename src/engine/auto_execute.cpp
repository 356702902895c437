/*
 * Checks the auto execute page's field texts and converts between a countdown in minutes and a
 * day, hour and minute moment relative to the current time. checkField bounds one text;
 * ConvertAutoFields checks the edited field and recomputes the other representation from it. The
 * captions, the panel height, the idle tick's action and the disarm rule are chosen from plain
 * flags. Nothing is kept between calls.
 */
#include "engine/auto_execute.h"

#include "lang/language_table.h"

#include <QLocale>

#include <algorithm>

namespace engine {

namespace {

constexpr qint64 kMaxHour = 23;
constexpr qint64 kMaxMinute = 59;

struct CheckedField {
    QString text;
    qint64 value = 0;
    bool reset = false;
};

qint64 fieldLimit(AutoField f)
{
    switch (f) {
    case AutoField::Minutes: return kMaxAutoMinutes;
    case AutoField::Day: return kMaxAutoDay;
    case AutoField::Hour: return kMaxHour;
    case AutoField::Minute: return kMaxMinute;
    }
    return 0;
}

// Empty gives "0" without reset. A non-number or negative value gives the default with reset, and
// a value above the limit gives the limit: hour "30" becomes "23", and "-5" or "abc" becomes "8".
CheckedField checkField(AutoField f, const QString& text)
{
    if (text.isEmpty())
        return {QStringLiteral("0"), 0, false};
    bool ok = false;
    qint64 v = QLocale::c().toLongLong(text, &ok);
    if (!ok)
        v = -1;
    if (v < 0) {
        const QString d = AutoFieldDefault(f);
        return {d, d.toLongLong(), true};
    }
    if (v > fieldLimit(f))
        return {QString::number(fieldLimit(f)), fieldLimit(f), false};
    return {text, v, false};
}

}  // namespace

QString AutoFieldDefault(AutoField field)
{
    switch (field) {
    case AutoField::Minutes: return QStringLiteral("60");
    case AutoField::Day: return QStringLiteral("1");
    case AutoField::Hour: return QStringLiteral("8");
    case AutoField::Minute: return QStringLiteral("0");
    }
    return QStringLiteral("0");
}

QString& AutoFields::operator[](AutoField f)
{
    switch (f) {
    case AutoField::Minutes: return minutes;
    case AutoField::Day: return day;
    case AutoField::Hour: return hour;
    default: return minute;
    }
}

const QString& AutoFields::operator[](AutoField f) const { return const_cast<AutoFields&>(*this)[f]; }

AutoConversion ConvertAutoFields(const AutoFields& current, AutoField sender, QTime now, bool playing, bool rollOver)
{
    AutoConversion out;
    out.fields = current;
    const CheckedField s = checkField(sender, current[sender]);
    out.fields[sender] = s.text;
    out.caretToEnd = s.reset;
    const qint64 h = now.hour(), m = now.minute();
    if (sender == AutoField::Minutes) {
        const qint64 total = s.value + m;
        // From 22:40 with 150 minutes: total 190, minute 190 % 1440 % 60 = 10, hour (3 + 22) % 24
        // = 1, day (150 + 1260 + 30) / 1440 = 1, that is 01:10 tomorrow.
        const qint64 minute = (total % kMinutesPerDay) % 60;
        const qint64 hour = (total / 60 + h) % 24;
        const qint64 day = (s.value - (hour - h) * 60 - (minute - m)) / kMinutesPerDay;
        out.fields.day = QString::number(day);
        out.fields.hour = QString::number(hour);
        out.fields.minute = QString::number(minute);
    } else {
        auto value = [&](AutoField f) { return f == sender ? s.value : checkField(f, current[f]).value; };
        qint64 day = value(AutoField::Day);
        const qint64 hour = value(AutoField::Hour), minute = value(AutoField::Minute);
        // True when today's hour and minute are now or already past.
        const bool reached = h > hour || (h == hour && m >= minute);
        if (rollOver && day == 0 && reached) {
            day = 1;
            out.fields.day = QStringLiteral("1");
        }
        // At 10:30 with day 0 and 08:00, rollOver makes day 1, giving -120 + 1440 - 30 = 1290
        // minutes; without it the result is -150.
        out.fields.minutes = QString::number((hour - h) * 60 + day * kMinutesPerDay + minute - m);
    }
    // While nothing plays the moment is committed; while playing, the minutes are.
    out.commitMoment = !playing;
    out.commitMinutes = playing;
    return out;
}

AutoCaptions AutoExecuteCaptions(bool playing, bool minutesChecked, bool stopChecked, bool shutChecked,
                                 platform::UiLanguage lang)
{
    using M = lang::Message;
    auto text = [lang](M m) { return lang::MessageText(m, lang); };
    AutoCaptions c;
    if (!playing) {
        c.stop = text(M::AutoPlay);
        c.shut = text(M::AutoShut);
    } else if (minutesChecked) {
        c.stop = text(M::AutoStop);
        c.shut = text(M::AutoShut);
    } else {
        c.stop = text(M::AutoStopAtEnd);
        c.shut = text(M::AutoShutAtEnd);
    }
    if (stopChecked && playing)
        c.menu = text(M::AutoStopMenu);
    else if (shutChecked || playing)
        c.menu = text(M::AutoShutMenu);
    else
        c.menu = text(M::AutoPlayMenu);
    return c;
}

qint64 MinutesLeft(qint64 startSeconds, qint64 lengthSeconds, qint64 nowSeconds)
{
    const qint64 left = std::max<qint64>(startSeconds + lengthSeconds - nowSeconds, 0);
    // Rounded up: 61 seconds left gives 2, and 0 or less gives 0.
    return (left + 59) / 60;
}

int AutoPanelHeight(bool minutesChecked, bool playing)
{
    return minutesChecked || !playing ? kAutoMomentRowBottom : kAutoEditHeight;
}

AutoAction DecideAutoTick(const AutoTick& t)
{
    if (!t.autoShutChecked)
        return AutoAction::None;
    // A length of -1 is due at once, even unarmed or during a dialog; otherwise the countdown must
    // be armed with no dialog open and the elapsed time reached.
    const bool due = t.length == -1 || (t.armed && !t.dialogActive && t.length >= 0 && t.elapsed >= t.length);
    if (!due)
        return AutoAction::None;
    // Stop wins when both boxes are checked.
    return t.stopChecked ? AutoAction::Stop : t.shutChecked ? AutoAction::Shut : AutoAction::None;
}

bool ManualCommandDisarms(bool stopChecked, bool shutChecked, bool timed)
{
    return stopChecked || (shutChecked && !timed);
}

}  // namespace engine
