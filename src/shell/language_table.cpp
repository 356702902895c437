/*
 * Builds, once, the flat table of start-up texts. Each kRows entry becomes one row with item -1,
 * then every entry of each combo-box action list becomes an Item row carrying its index. A null
 * Chinese text becomes an empty string, so RowText returns empty for that language and the row's
 * copyFrom names the source component. Rows keep source order, with text rows before list rows.
 */
#include "shell/language_table.h"

#include <QStringList>

namespace shell {

namespace {

using W = TextWindow;
using P = TextProperty;

// One literal row. Most kRows entries give six fields and leave copyFrom null, while a copy row
// adds the source component's name as a seventh.
struct TextRow {
    W window;
    const char* component;
    P property;
    const char* english;
    const char* simplified;  // nullptr: copy from copyFrom
    const char* traditional;
    const char* copyFrom = nullptr;
};

// In the order the start-up assigns them.
const TextRow kRows[] = {
    {W::Main, "lbNext", P::Hint, "Progress", "定位", "定位"},
    {W::Main, "r_lrc", P::Caption, "Lyrics", "歌词", "歌詞"},
    {W::Main, "r_lrc", P::Hint, "Lyrics off", "歌词关闭", "歌詞關閉"},
    {W::Main, "r_del", P::Caption, "Delete", "删除", "刪除"},
    {W::Main, "r2_sellrc", P::Hint, "Sel lrc", "选择歌词", "選擇歌詞"},
    {W::Main, "pnList", P::Caption, "newlist", "新列表", "清單"},
    {W::Main, "pmPlay_", P::Caption, "Play", "播放", "播放"},
    {W::Main, "pmPlay_", P::Hint, "Pause", "暂停", "暫停"},
    {W::Main, "mnOption", P::Caption, "Options", "选项", "選項"},
    {W::Main, "pmOption", P::Caption, "Settings", "设置", "設定"},
    {W::Main, "pmChange", P::Caption, "Change", "切换", "切換"},
    {W::Main, "pmVision", P::Caption, "Vision", "视觉", "視覺"},
    {W::Main, "pmWin8", P::Caption, "Sidebar", "侧边栏", "側邊欄"},
    {W::Main, "pmTsForm", P::Caption, "Transparent", "透明", "透明"},
    {W::Main, "pmToDesktop", P::Caption, "Pin to desk", "嵌入桌面", "嵌入桌面"},
    {W::Main, "pmOnTop", P::Caption, "Stay on top", "总在最前", "總在最前"},
    {W::Main, "pmRadio", P::Caption, "Radio mode", "电台模式", "電台模式"},
    {W::Main, "pmTaskbar", P::Caption, "Taskbar", "任务栏", "工作列"},
    {W::Main, "pmEQ", P::Caption, "Equalizer", "均衡器", "等化器"},
    {W::Main, "mnView", P::Caption, "Mode", "模式", "模式"},
    {W::Main, "pmSelLrc", P::Caption, "Select LRC", "选词", "選擇"},
    {W::Main, "pmSelLrc", P::Hint, "Select LRC", "选词", "選擇"},
    {W::Main, "pmView", P::Caption, "View", "界面", "介面"},
    {W::Main, "pmView", P::Hint, "View", "界面", "介面"},
    {W::Main, "pmChSkin", P::Hint, "Change skin", "换肤", "換膚"},
    {W::Main, "pmSetFont", P::Caption, "Appearance", "外观", "外觀"},
    {W::Main, "pmAllInOne", P::Caption, "All in one", "一体化", "一體化"},
    {W::Main, "pmMini", P::Caption, "Mini mode", "迷你模式", "迷你模式"},
    {W::Main, "pmDesktopLrc", P::Caption, "Desktop LRC", "桌面歌词", "桌面歌詞"},
    {W::Main, "pmMinimalist", P::Caption, "Minimalist", "极简模式", "極簡模式"},
    {W::Main, "pmLrcPanel", P::Caption, "LRC panel", "歌词面板", "歌詞面板"},
    {W::Main, "pmMaximize", P::Caption, "Maximize", "最大化", "最大化"},
    {W::Main, "pmFullScr", P::Caption, "Full screen", "全屏", "全螢幕"},
    {W::Main, "pmShowCover", P::Caption, "Show cover", "显示封面", "顯示封面"},
    {W::Main, "pmLrc", P::Caption, "Lyrics", "歌词", "歌詞"},
    {W::Main, "pmLrc", P::Hint, "Sel lrc ", "选歌词", "選歌詞"},
    {W::Main, "mnList", P::Caption, "List", "列表", "清單"},
    {W::Main, "pmList", P::Caption, "Playlists", "播放列表", "播放清單"},
    {W::Main, "pmAdd", P::Caption, "Add", "添加", "新增"},
    {W::Main, "pmNewlist", P::Caption, "New list", "新建列表", "新增清單"},
    {W::Main, "pmDelete", P::Caption, "Delete", nullptr, nullptr, "r_del"},
    {W::Main, "pmRefresh", P::Caption, "Refresh", "刷新", "重新整理"},
    {W::Main, "pmLocate", P::Caption, "Locate", "定位", "定位"},
    {W::Main, "pmFind", P::Caption, "Find", "查找", "尋找"},
    {W::Main, "pmSort", P::Caption, "Sort", "排序", "排序"},
    {W::Main, "pmRandom", P::Caption, "Random", "随机", "隨機"},
    {W::Main, "pmTrackPlay", P::Caption, "Track play", "单曲播放", "單曲播放"},
    {W::Main, "pmRepeat", P::Caption, "Repeat", "循环", "循環"},
    {W::Main, "pmSwitch", P::Caption, "Auto switch playlists", "自动切换列表", "自動切換清單"},
    {W::Main, "pmGroup", P::Caption, "Grouping", "分组", "分組"},
    {W::Main, "pmListGroup", P::Caption, "Playlists grouping", "列表分组", "清單分組"},
    {W::Main, "pmSortRating", P::Caption, "Sort by rating", "按评分排序", "依評分排序"},
    {W::Main, "pmMLib", P::Caption, "Media library", "媒体库", "媒體庫"},
    {W::Main, "pmPrev", P::Caption, "Prev", "上一首", "上一首"},
    {W::Main, "pmStop", P::Caption, "Stop", "停止", "停止"},
    {W::Main, "pmPlay", P::Caption, "Play", nullptr, nullptr, "pmPlay_"},
    {W::Main, "pmNext", P::Caption, "Next", "下一首", "下一首"},
    {W::Main, "pmMinimize", P::Caption, "Minimize", "最小化", "最小化"},
    {W::Main, "pmPower", P::Caption, "Exit", "退出", "離開"},
    {W::Main, "pmTrueDel__", P::Caption, "Delete file", "删除文件", "刪除檔案"},
    {W::Main, "pmShow___", P::Caption, "Show", "显示", "顯示"},
    {W::Options, "lbLocal", P::Caption, "Local", "本地", "本機"},
    {W::Options, "lbLocal", P::Hint, "Global(w/o wheel)", "全局(不含滚轮)", "全域(不含滾輪)"},
    {W::Options, "cbGlobal", P::Caption, "Global", "全局", "全域"},
    {W::Options, "cbFormFitImage", P::Caption, "Form fit image", "窗口适应图片", "窗口適應圖片"},
    {W::Options, "cbFormFitImage", P::Hint, "Image fit form", "图片适应窗口", "圖片適應窗口"},
    {W::Options, "cbClick", P::Caption, "Click", "单击", "單擊"},
    {W::Options, "cbDblClick", P::Caption, "Double click", "双击", "雙擊"},
    {W::Vst, "vstForm", P::Caption, "VST Config", "VST 配置", "VST 設定"},
};

// The action lists, item by item; the double-click and opposite lists copy them afterwards.
struct ListRow {
    const char* component;
    // All three lists are indexed by the English list's positions, so each translation needs at
    // least as many entries; the four lists here have 10, 6, 8 and 9 entries in every language.
    QStringList english, simplified, traditional;
};
// Kept as a function so the click list is a single static built on first call; ActionLists copies
// it as its first element.
const ListRow& ClickList()
{
    static const ListRow r{"cmbClick",
                           {"Pause", "Stop", "Next", "Prev", "Mini mode", "Minimalist", "Maximize", "All in one",
                            "Vision", "Exit"},
                           {"暂停", "停止", "前进", "后退", "迷你", "极简", "最大", "布局", "视觉", "关闭"},
                           {"暫停", "停止", "前進", "後退", "迷你", "極簡", "最大", "佈局", "視覺", "離開"}};
    return r;
}

// Returns the combo lists in the order their Item rows enter the table: cmbClick, cmbTrayClk,
// cmbRight, cmbUp.
std::vector<ListRow> ActionLists()
{
    return {ClickList(),
            {"cmbTrayClk",
             {"Pause", "Stop", "Next", "Prev", "Show", "Exit"},
             {"暂停", "停止", "前进", "后退", "显示", "关闭"},
             {"暫停", "停止", "前進", "後退", "顯示", "離開"}},
            {"cmbRight",
             {"Next", "Prev", "Forward", "Rewind", "Volume+", "Volume-", "LRC tune", "Exit"},
             {"前进", "后退", "快进", "快退", "音量加", "音量减", "歌词微调", "关闭"},
             {"前進", "後退", "快進", "快退", "音量加", "音量減", "歌詞微調", "離開"}},
            {"cmbUp",
             {"Next", "Prev", "Forward", "Rewind", "Pg UpDn/FullScr", "Volume+", "Volume-", "LRC tune", "Exit"},
             {"前进", "后退", "快进", "快退", "翻页/全屏", "音量加", "音量减", "歌词微调", "关闭"},
             {"前進", "後退", "快進", "快退", "翻頁/全屏", "音量加", "音量減", "歌詞微調", "離開"}}};
}

// Text rows come first, in kRows order, so each copy row's source (r_del before pmDelete, pmPlay_
// before pmPlay) is an earlier row. List rows follow, e.g. cmbClick items 0 to 9, then cmbTrayClk
// items 0 to 5.
std::vector<LanguageRow> BuildTable()
{
    std::vector<LanguageRow> rows;
    // A null pointer yields a null QString, so copy rows carry empty Chinese texts and literal
    // rows an empty copyFrom.
    auto text = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
    // Component names are converted as Latin-1, while the texts are read as UTF-8 because they
    // hold Chinese.
    for (const TextRow& r : kRows)
        rows.push_back({r.window, QString::fromLatin1(r.component), r.property, -1, text(r.english),
                        text(r.simplified), text(r.traditional), text(r.copyFrom)});
    for (const ListRow& l : ActionLists())
        for (int i = 0; i < l.english.size(); ++i)
            rows.push_back({W::Options, QString::fromLatin1(l.component), P::Item, i, l.english[i], l.simplified[i],
                            l.traditional[i], QString()});
    return rows;
}

}  // namespace

const std::vector<LanguageRow>& LanguageTable()
{
    // Built on first call. C++ initialises a function-local static once even with concurrent
    // callers, and the references handed out stay valid until exit.
    static const std::vector<LanguageRow> table = BuildTable();
    return table;
}

const QString& RowText(const LanguageRow& row, platform::UiLanguage language)
{
    // Returns a reference into the row, so the text lives as long as the row; for a table row that
    // is the program's life. English and any language value not named here fall to the English
    // column.
    switch (language) {
    case platform::UiLanguage::SimplifiedChinese: return row.simplified;
    case platform::UiLanguage::TraditionalChinese: return row.traditional;
    default: return row.english;
    }
}

}  // namespace shell
