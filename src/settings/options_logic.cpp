/*
 * Window-free rules behind the options dialog: each function takes the mode, a key event or typed
 * text and returns what the dialog should show or use, without touching a widget. The dialog calls
 * them from its handlers and applies the returned plan, recorded key or checked number itself.
 */
#include "settings/options_logic.h"

#include "settings/shortcut.h"

#include <algorithm>

namespace settings {

OptionsPagePlan PlanOptionsPage(int mode)
{
    static constexpr OptionsPanel panels[] = {OptionsPanel::AddFolder, OptionsPanel::Equaliser, OptionsPanel::SetFont,
                                              OptionsPanel::RadioButtonsOnly, OptionsPanel::Find, OptionsPanel::AutoShut,
                                              OptionsPanel::Layout};
    // any other value lays out the add page
    OptionsPagePlan plan;
    // Example: mode 3 (omOptions) picks RadioButtonsOnly, so the radio buttons and OK/Cancel show;
    // mode 2 picks SetFont with neither; -1 or 9 lay out the add page with OK/Cancel.
    plan.panel = panels[mode >= omAdd && mode <= omLayout ? mode : omAdd];
    plan.radioButtons = plan.panel == OptionsPanel::RadioButtonsOnly;
    plan.okCancel = plan.panel == OptionsPanel::AddFolder || plan.radioButtons;
    return plan;
}

namespace {

// The key's name as the recorder shows it: "PgUp", "PgDn", else the first letter a-z upper-cased.
QString RecorderKeyName(int keyCode)
{
    QString name = KeyName(keyCode).toLower();
    if (name == u"pgup")
        return QStringLiteral("PgUp");
    if (name == u"pgdn")
        return QStringLiteral("PgDn");
    // Only a lowercase ASCII first letter is raised; the rest of the name stays lower-case.
    if (!name.isEmpty() && name[0] >= u'a' && name[0] <= u'z')
        name[0] = name[0].toUpper();
    return name;
}

}  // namespace

RecordedKey RecordHotKey(int keyCode, int modifiers, const QString& text, const QString& hint, RecorderLabel label)
{
    constexpr int kDeleteKey = 0x2E;
    RecordedKey r;
    r.text = text;
    // Delete empties the edit, which counts as changed whenever the committed text was not empty.
    if (keyCode == kDeleteKey) {
        r.text.clear();
        r.marked = r.text != hint;
        return r;
    }
    QStringList held;
    // Modifiers are listed in the order Ctrl, Alt, Shift: Ctrl and Shift held with PgUp give
    // "Ctrl+Shift+PgUp".
    for (auto [name, bit] : {std::pair{"Ctrl", int(scCtrl)}, {"Alt", int(scAlt)}, {"Shift", int(scShift)}})
        if (modifiers & bit)
            held << QString::fromLatin1(name);
    const QString name = keyCode ? RecorderKeyName(keyCode) : QString();
    if (!name.isEmpty()) {  // a modifier alone (or a key the table lacks) only shows what is held
        if (label == RecorderLabel::Row)
            r.label = name;
        else if (label == RecorderLabel::Channel)
            r.label = QStringLiteral("(Alt+) ") + name;
        // without modifiers the edit ends up holding the key alone, however it held one before
        r.text = held.isEmpty() ? name : held.join(u'+') + u'+' + name;
    }
    r.marked = r.text != hint;
    return r;
}

int CheckedStep(const QString& text, int lo, int hi, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Text that does not convert is treated like an out-of-range number: "12" with lo 1 and hi 10
    // gives fallback.
    return ok && v >= lo && v <= hi ? v : fallback;
}

BufferValue ParseBufferText(const QString& text)
{
    constexpr int kLowest = 50, kHighest = 5000;
    bool ok = false;
    BufferValue b;
    b.ms = text.trimmed().toInt(&ok);
    // Example: "abc" gives 50 with no correction, while "10" gives 50 and "9000" gives 5000, each
    // with its new text in corrected.
    if (!ok)
        b.ms = kLowest;
    if (b.ms < kLowest || b.ms > kHighest) {
        b.ms = std::clamp(b.ms, kLowest, kHighest);
        b.corrected = QString::number(b.ms);
    }
    return b;
}

AutoShutTime AutoShutMinutes(const QString& text)
{
    constexpr int kDefaultMinutes = 60;
    constexpr std::int64_t kSecondsPerMinute = 60;
    bool ok = false;
    AutoShutTime t;
    t.minutes = text.trimmed().toInt(&ok);
    if (!ok)
        t.minutes = kDefaultMinutes;
    // resetText is also set when the user typed 60 itself; zero and negative minutes pass through
    // unchanged.
    t.resetText = t.minutes == kDefaultMinutes;
    // The product is taken in 64 bits, so even the largest int of minutes does not overflow.
    t.seconds = std::int64_t(t.minutes) * kSecondsPerMinute;
    return t;
}

QStringList NonBlankLines(const QStringList& lines)
{
    QStringList out;
    // The lines kept are returned with their blanks; only the test trims.
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty())
            out << l;
    return out;
}

}  // namespace settings
