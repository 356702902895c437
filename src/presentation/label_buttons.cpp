#include "presentation/label_buttons.h"

#include "presentation/layout.h"

namespace presentation {

using C = SidebarCommand;

const std::array<SidebarButtonSpec, kSidebarButtonCount> kSidebarButtons = {{
    {"r_random", "Normal", "Random", C::Random, nullptr},
    {"r_del", "Delete", "", C::Delete, "pmDel_"},
    {"r_add", "Add", "", C::Add, nullptr},
    {"r_prev", "Prev", "", C::Prev, nullptr},
    {"r_play", "Play", "", C::Play, nullptr},
    {"r_next", "Next", "", C::NextOrResume, nullptr},
    {"r_more", "More", "", C::More, nullptr},
    {"r_vision", "Vision", "", C::Vision, nullptr},
    {"r_view", "View", "", C::View, nullptr},
    {"r_lrc", "Lyrics", "Lyrics off", C::Lyrics, nullptr},
    {"r_ontop", "On top", "", C::OnTop, nullptr},
    {"r_power", "Exit", "", C::Power, nullptr},
    {"r2_repeat", "Repeat off", "", C::RepeatCycle, nullptr},
    {"r2_clear", "Clear", "", C::Clear, "pmClear_"},
    {"r2_newlist", "New list", "", C::NewList, nullptr},
    {"r2_list", "Playlists", "", C::Playlists, nullptr},
    {"r2_locate", "Locate", "", C::Locate, nullptr},
    {"r2_eq", "EQ off", "EQ on", C::Equaliser, nullptr},
    {"r2_win8", "X sidebar", "", C::Sidebar, nullptr},
    {"r2_chskin", "Change", "", C::ChangeSkin, "pmChSkin"},
    {"r2_setfont", "Set font", "", C::SetFont, nullptr},
    {"r2_sellrc", "", "Sel lrc", C::LyricSelector, nullptr},
    {"r2_mini", "Mini mode", "", C::Mini, "pmMini"},
    {"r2_hide", "Hide", "", C::Hide, nullptr},
}};

std::array<QRect, kSidebarButtonCount> LayoutSidebarButtons(int cw, float s, int H, int rowHeight, bool chinese)
{
    std::array<QRect, kSidebarButtonCount> r;
    const int c = RoundEven(2 * s);
    const int w = RoundEven(s * (chinese ? 51 : 60));
    const int left = cw + c - 2 * w - H;
    const int columnLeft[2] = {left, left + w};
    const int columnWidth[2] = {w, w + H - c - 3};
    for (int col = 0; col < 2; ++col) {
        int top = H + 1;
        for (int i = 0; i < kSidebarColumnLength; ++i) {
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
    if (m.repeat)
        return {false, !m.trackPlay};
    return {true, m.trackPlay};
}

void SwapStateText(controls::Label& button)
{
    const QString shown = button.Caption;
    button.setCaption(button.Hint);
    button.Hint = shown;
}

QString RepeatCaption(RepeatMarks m, int language)
{
    // by trackPlay then repeat: off, on, track play, track repeat
    static const char* const captions[3][4] = {
        {"Repeat off", "Repeat on", "Track play", "Trck repeat"},
        {"循环关闭", "循环播放", "单曲播放", "单曲循环"},
        {"循環關閉", "循環播放", "單曲播放", "單曲循環"},
    };
    const int lang = language >= 0 && language < 3 ? language : 0;
    return QString::fromUtf8(captions[lang][(m.trackPlay ? 2 : 0) + (m.repeat ? 1 : 0)]);
}

}  // namespace presentation
