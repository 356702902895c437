/*
 * Converts between shortcut values and their texts through one fixed table of key code, key name
 * and Qt key. The table is built on first use and searched linearly, and the first matching row
 * wins. ShortCutToText takes the key from the low byte and puts the modifier prefixes before its
 * name. TextToShortCut strips blanks, peels off modifier prefixes and matches the rest against the
 * table names with their blanks removed too. KeyName and QtKeyOf are the single-field lookups for
 * one code.
 */
#include "settings/shortcut.h"

#include "settings/settings_rules.h"

#include <Qt>

#include <vector>

namespace settings {

namespace {

struct KeyEntry {
    int code;
    const char* name;
    int qtKey;
};

// Key codes follow the virtual-key numbering the stored shortcuts were made with.
const std::vector<KeyEntry>& keyTable()
{
    // Built once, at the first call, by an immediately run lambda; the digit, numpad, letter and
    // function-key rows are appended after the fixed ones.
    static const std::vector<KeyEntry> table = [] {
        std::vector<KeyEntry> t = {
            {0x08, "BkSp", Qt::Key_Backspace}, {0x09, "Tab", Qt::Key_Tab},      {0x0D, "Enter", Qt::Key_Return},
            {0x13, "Pause", Qt::Key_Pause},     {0x1B, "Esc", Qt::Key_Escape},   {0x20, "Space", Qt::Key_Space},
            {0x21, "PgUp", Qt::Key_PageUp},     {0x22, "PgDn", Qt::Key_PageDown}, {0x23, "End", Qt::Key_End},
            {0x24, "Home", Qt::Key_Home},       {0x25, "Left", Qt::Key_Left},    {0x26, "Up", Qt::Key_Up},
            {0x27, "Right", Qt::Key_Right},     {0x28, "Down", Qt::Key_Down},    {0x2D, "Ins", Qt::Key_Insert},
            {0x2E, "Del", Qt::Key_Delete},
            {0x6A, "Num *", Qt::Key_Asterisk},  {0x6B, "Num +", Qt::Key_Plus},   {0x6D, "Num -", Qt::Key_Minus},
            {0x6E, "Num Del", Qt::Key_Period},  {0x6F, "Num /", Qt::Key_Slash},
            {0xBA, ";", Qt::Key_Semicolon},     {0xBB, "=", Qt::Key_Equal},      {0xBC, ",", Qt::Key_Comma},
            {0xBD, "-", Qt::Key_Minus},         {0xBE, ".", Qt::Key_Period},     {0xBF, "/", Qt::Key_Slash},
            {0xC0, "`", Qt::Key_QuoteLeft},     {0xDB, "[", Qt::Key_BracketLeft}, {0xDC, "\\", Qt::Key_Backslash},
            {0xDD, "]", Qt::Key_BracketRight},  {0xDE, "'", Qt::Key_Apostrophe},
        };
        static const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        static const char* numpad[] = {"Num 0", "Num 1", "Num 2", "Num 3", "Num 4",
                                       "Num 5", "Num 6", "Num 7", "Num 8", "Num 9"};
        for (int d = 0; d < 10; ++d) {
            t.push_back({0x30 + d, digits[d], Qt::Key_0 + d});
            // Top-row and numpad digits share one Qt key, so QtKeyOf cannot tell them apart, while
            // their names differ.
            t.push_back({0x60 + d, numpad[d], Qt::Key_0 + d});
        }
        static const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
        for (int c = 0; c < 26; ++c)
            t.push_back({0x41 + c, letters[c], Qt::Key_A + c});
        static const char* fkeys[] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                      "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                      "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
        for (int f = 0; f < 24; ++f)
            t.push_back({0x70 + f, fkeys[f], Qt::Key_F1 + f});
        return t;
    }();
    return table;
}

}  // namespace

QString KeyName(int keyCode)
{
    for (const KeyEntry& e : keyTable())
        if (e.code == keyCode)
            return QString::fromLatin1(e.name);
    // No table row has code 0, so 0 and any unlisted code give an empty name.
    return {};
}

int QtKeyOf(int keyCode)
{
    for (const KeyEntry& e : keyTable())
        if (e.code == keyCode)
            return e.qtKey;
    return 0;
}

QString ShortCutToText(int shortCut)
{
    // Only the low byte is the key; bits above it other than the three modifiers are ignored.
    const QString key = KeyName(shortCut & 0xFF);
    if (key.isEmpty())
        return {};
    // Modifiers are always written as Ctrl, Alt, Shift in that order, whatever order the text was
    // read in. For example, 0x4000 | 0x74 gives "Ctrl+F5".
    QString s;
    if (shortCut & scCtrl)
        s += QStringLiteral("Ctrl+");
    if (shortCut & scAlt)
        s += QStringLiteral("Alt+");
    if (shortCut & scShift)
        s += QStringLiteral("Shift+");
    return s + key;
}

int TextToShortCut(const QString& text)
{
    QString rest = RemoveBlanks(text);
    int mods = 0;
    // modifiers in any order; "+" alone after them is the key "Num +"'s cousin, so stop at the last part
    for (;;) {
        bool found = false;
        // One sweep may strip several prefixes, and the outer loop repeats until a sweep strips
        // none. So "Shift+Ctrl+A" also works, and a repeated modifier only sets its bit again.
        for (auto [name, bit] : {std::pair{"Ctrl+", int(scCtrl)}, {"Alt+", int(scAlt)}, {"Shift+", int(scShift)}}) {
            const QString prefix = QString::fromLatin1(name);
            // The text must run on past the prefix, so the last part is never taken as a modifier:
            // "Ctrl+" alone stays whole and then matches no key.
            if (rest.size() > prefix.size() && rest.startsWith(prefix, Qt::CaseInsensitive)) {
                mods |= bit;
                rest = rest.mid(prefix.size());
                found = true;
            }
        }
        if (!found)
            break;
    }
    if (rest.isEmpty())
        return 0;
    // Names are compared with their blanks removed, as the text lost its own. For example, "ctrl +
    // alt + num 5" becomes "ctrl+alt+num5", giving Ctrl|Alt with the code 0x65.
    for (const KeyEntry& e : keyTable())
        if (RemoveBlanks(QString::fromLatin1(e.name)).compare(rest, Qt::CaseInsensitive) == 0)
            return e.code | mods;
    return 0;
}

}  // namespace settings
