#pragma once
// The options dialog's rules that need no window: the layout plan per mode, the hot-key recorder,
// the three-state boxes, and the checks of typed numbers.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace settings {

// The dialog's modes and the results it closes with (its Tag).
enum OptionsMode : int {
    omAdd = 0,
    omEqualiser = 1,
    omAppearance = 2,
    omOptions = 3,
    omFind = 4,
    omAutoExecute = 5,
    omLayout = 6,
    orAddFolder = -1,
    orAddLines = -2,
    orAddFiles = -3,
    orCancelled = -4,
};

enum class OptionsPanel { AddFolder, Equaliser, SetFont, RadioButtonsOnly, Find, AutoShut, Layout };

// What a mode shows: its panel (which names the window), and whether the four page radio buttons and
// OK/Cancel show. The client width is the shown panel's width plus twice its left
// (modes 0 and 1 measure pnEQ, the options mode its pages).
struct OptionsPagePlan {
    OptionsPanel panel = OptionsPanel::AddFolder;
    bool radioButtons = false;
    bool okCancel = false;
};
OptionsPagePlan PlanOptionsPage(int mode);

// The hot-key recorder: one key pressed in a hot-key edit. keyCode is the player's key code (0 for
// a modifier pressed alone or a key outside the table); modifiers are the scCtrl/scAlt/scShift bits.
struct RecordedKey {
    QString text;                  // the edit's text after the key
    std::optional<QString> label;  // the row's local shortcut label, when the key sets it
    bool marked = false;           // the text now differs from the committed one
};
enum class RecorderLabel { Row, None, Channel };  // Channel: "(Alt+) " before the key's name
RecordedKey RecordHotKey(int keyCode, int modifiers, const QString& text, const QString& hint, RecorderLabel label);

// The three-state boxes (cbGlobal, cbFormFitImage): one click moves 0 → 1 → 2 → 0.
inline int NextTriState(int state) { return state == 1 ? 2 : state == 2 ? 0 : 1; }

// A typed step: the text as an integer (0 when it does not convert), else fallback when outside lo..hi.
int CheckedStep(const QString& text, int lo, int hi, int fallback);

// The output buffer typed in ms: 50 when it does not convert, then limited to 50..5000; corrected
// is the edit's new text when the limit applied.
struct BufferValue {
    int ms = 0;
    std::optional<QString> corrected;
};
BufferValue ParseBufferText(const QString& text);
inline constexpr int kBufferUpdateDivisor = 5;

// The auto-execute minutes: 60 when the text does not convert (the edit then shows "60").
struct AutoShutTime {
    int minutes = 60;
    std::int64_t seconds = 3600;
    bool resetText = false;
};
AutoShutTime AutoShutMinutes(const QString& text);

// The address box's lines without those that are blank after trimming.
QStringList NonBlankLines(const QStringList& lines);

}  // namespace settings
