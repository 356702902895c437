#pragma once
// The sidebar's 24 text buttons: their table in creation order (the left column first), their
// placement, and the repeat button's four-state cycle with its captions.
#include "controls/control.h"

#include <QRect>
#include <QString>

#include <array>

namespace presentation {

enum class SidebarCommand {
    Random, Delete, Add, Prev, Play, NextOrResume, More, Vision, View, Lyrics, OnTop, Power,
    RepeatCycle, Clear, NewList, Playlists, Locate, Equaliser, Sidebar, ChangeSkin, SetFont, LyricSelector,
    Mini, Hide,
};

struct SidebarButtonSpec {
    const char* name;  // its texts are the language table's rows of this name
    SidebarCommand command;
    const char* sender;    // the menu item passed as the command's sender; null: the button itself
};

inline constexpr int kSidebarButtonCount = 24;
inline constexpr int kSidebarColumnLength = 12;  // per column; an empty row after the sixth
extern const std::array<SidebarButtonSpec, kSidebarButtonCount> kSidebarButtons;

// Places the buttons for a client width: two columns at the right, w = round(60 s) wide in English
// and round(51 s) in Chinese, the right column widened by H - round(2 s) - 3.
std::array<QRect, kSidebarButtonCount> LayoutSidebarButtons(int clientWidth, float uiScale, int stripHeight,
                                                            int rowHeight, bool chinese);

// A two-state button's command shows the other state: the caption and the hint's text change places.
void SwapStateText(controls::Label& button);

// The repeat button's states in click order: repeat off, repeat on, track play, track repeat.
struct RepeatMarks {
    bool repeat = false, trackPlay = false;
    bool operator==(const RepeatMarks&) const = default;
};
RepeatMarks NextRepeatMarks(RepeatMarks m);
// 0 English, 1 Simplified Chinese, 2 Traditional Chinese.
QString RepeatCaption(RepeatMarks m, int language);

}  // namespace presentation
