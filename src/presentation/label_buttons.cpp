/*
 * Holds the sidebar's button table and the arithmetic behind those buttons: their rectangles in
 * two columns, the repeat button's four-state cycle and the caption for each state. The table's
 * order and the rectangle indices from LayoutSidebarButtons match, so entry i of the table is
 * placed by rectangle i.
 */
#include "presentation/label_buttons.h"

#include "lang/language_table.h"
#include "presentation/layout.h"

namespace presentation {

using C = SidebarCommand;

// Entries 0 to 11 fill the left column and 12 to 23 the right one; four entries name a menu item
// as the command's sender.
const std::array<SidebarButtonSpec, kSidebarButtonCount> kSidebarButtons = {{
    {"r_random", C::Random, nullptr},
    {"r_del", C::Delete, "pmDel_"},
    {"r_add", C::Add, nullptr},
    {"r_prev", C::Prev, nullptr},
    {"r_play", C::Play, nullptr},
    {"r_next", C::NextOrResume, nullptr},
    {"r_more", C::More, nullptr},
    {"r_vision", C::Vision, nullptr},
    {"r_view", C::View, nullptr},
    {"r_lrc", C::Lyrics, nullptr},
    {"r_ontop", C::OnTop, nullptr},
    {"r_power", C::Power, nullptr},
    {"r2_repeat", C::RepeatCycle, nullptr},
    {"r2_clear", C::Clear, "pmClear_"},
    {"r2_newlist", C::NewList, nullptr},
    {"r2_list", C::Playlists, nullptr},
    {"r2_locate", C::Locate, nullptr},
    {"r2_eq", C::Equaliser, nullptr},
    {"r2_win8", C::Sidebar, nullptr},
    {"r2_chskin", C::ChangeSkin, "pmChSkin"},
    {"r2_setfont", C::SetFont, nullptr},
    {"r2_sellrc", C::LyricSelector, nullptr},
    {"r2_mini", C::Mini, "pmMini"},
    {"r2_hide", C::Hide, nullptr},
}};

std::array<QRect, kSidebarButtonCount> LayoutSidebarButtons(int cw, float s, int H, int rowHeight, bool chinese)
{
    std::array<QRect, kSidebarButtonCount> r;
    const int c = RoundEven(2 * s);
    const int w = RoundEven(s * (chinese ? 51 : 60));
    // Both columns together end three pixels short of the client width, since left + w + (w + H -
    // c - 3) = cw - 3. At s = 1 in English with H = 19 and cw = 800: c = 2, w = 60, left = 663,
    // and the right column starts at 723 and is 74 wide.
    const int left = cw + c - 2 * w - H;
    const int columnLeft[2] = {left, left + w};
    const int columnWidth[2] = {w, w + H - c - 3};
    for (int col = 0; col < 2; ++col) {
        int top = H + 1;
        for (int i = 0; i < kSidebarColumnLength; ++i) {
            // With H = 19 and rowHeight 19 the first six tops run 20, 39 and so on up to 115, and
            // the seventh button starts at 153 after the skipped row.
            if (i == kSidebarColumnLength / 2)
                top += rowHeight;  // the empty row between the two groups
            r[size_t(col * kSidebarColumnLength + i)] = QRect(columnLeft[col], top, columnWidth[col], rowHeight);
            top += rowHeight;
        }
    }
    return r;
}

RepeatMarks NextRepeatMarks(RepeatMarks m)
{
    // From off: repeat on, then track play, then both, then off again. When repeat is set it is
    // cleared and trackPlay flips; otherwise repeat is set and trackPlay is kept.
    if (m.repeat)
        return {false, !m.trackPlay};
    return {true, m.trackPlay};
}

void SwapStateText(controls::Label& button)
{
    // The caption is copied before setCaption replaces it.
    const QString shown = button.Caption;
    button.setCaption(button.Hint);
    button.Hint = shown;
}

QString RepeatCaption(RepeatMarks m, int language)
{
    // by trackPlay then repeat: off, on, track play, track repeat
    using M = lang::Message;
    static constexpr M captions[4] = {M::RepeatOff, M::RepeatOn, M::TrackPlay, M::TrackRepeat};
    // Any language value outside 0 to 2 falls back to English.
    const auto lang = language >= 0 && language < 3 ? platform::UiLanguage(language) : platform::UiLanguage::English;
    // The index is 2 for trackPlay plus 1 for repeat, so both set give 3, TrackRepeat.
    return lang::MessageText(captions[(m.trackPlay ? 2 : 0) + (m.repeat ? 1 : 0)], lang);
}

}  // namespace presentation
