/*
 * Holds the interface texts in three languages and answers lookups on them. BuildTable turns the
 * compact kRows literals into LanguageRow entries, expanding each combo-box Item row into one row
 * per entry of the matching action list. LanguageTable builds that vector once, on first use, and
 * keeps it for the program's life. TableText, TableItems and RowText read the cached vector by
 * linear scan, so table order decides which row answers. Messages live apart in kMessages, indexed
 * directly by their enum value, which a compile-time check keeps in step with the Message
 * enumeration.
 */
#include "lang/language_table.h"

#include <QStringList>

#include <iterator>

namespace lang {

namespace {

using W = TextWindow;
using P = TextProperty;

// One compact source row, which BuildTable converts into a LanguageRow with the same fields plus
// an item index, turning every null column into an empty QString that RowText returns as is. A row
// may leave one language null and keep the other: lbName3_ has its own simplified text but copies
// pmRandom's traditional one, while pmDelete and pmPlay leave both Chinese columns to r_del and
// pmPlay_.
struct TextRow {
    W window;
    // BuildTable reads this as Latin-1, and lookups compare it exactly, so it must match the name
    // callers pass letter for letter, trailing underscores included, as in pmPlay_ or pmShow___.
    const char* component;
    // Caption and Hint give one row each; Item marks a combo box whose list BuildTable expands
    // from ActionLists.
    P property;
    const char* english;
    const char* simplified;  // nullptr: copy from copyFrom
    const char* traditional;
    // Defaults to null, which BuildTable turns into an empty copyFrom; each copy source named here
    // (r_del, pmPlay_, pmRandom) appears earlier in kRows than the row that copies it.
    const char* copyFrom = nullptr;
    // True only for the four EQ_ preset captions; BuildTable passes it through unchanged, and
    // expanded Item rows always get false.
    bool storedName = false;
};

// In the order the start-up assigns them; a combo box's row stands for its action list's items.
const TextRow kRows[] = {
    {W::Main, "lbNext", P::Hint, "Progress", "定位", "定位"},
    {W::Main, "r_random", P::Caption, "Normal", "顺序", "順序"},
    {W::Main, "r_random", P::Hint, "Random", "随机", "隨機"},
    {W::Main, "r_del", P::Caption, "Delete", "删除", "刪除"},
    {W::Main, "r_add", P::Caption, "Add", "添加", "新增"},
    {W::Main, "r_prev", P::Caption, "Prev", "上一首", "上一首"},
    {W::Main, "r_play", P::Caption, "Play", "播放", "播放"},
    {W::Main, "r_next", P::Caption, "Next", "下一首", "下一首"},
    {W::Main, "r_more", P::Caption, "More", "更多", "更多"},
    {W::Main, "r_vision", P::Caption, "Vision", "视觉", "視覺"},
    {W::Main, "r_lrc", P::Caption, "Lyrics", "歌词", "歌詞"},
    {W::Main, "r_lrc", P::Hint, "Lyrics off", "歌词关闭", "歌詞關閉"},
    {W::Main, "r_view", P::Caption, "View", "界面", "介面"},
    {W::Main, "r_ontop", P::Caption, "On top", "置顶", "置頂"},
    {W::Main, "r_power", P::Caption, "Exit", "退出", "離開"},
    {W::Main, "r2_repeat", P::Caption, "Repeat off", "循环关闭", "循環關閉"},
    {W::Main, "r2_clear", P::Caption, "Clear", "清空", "清除"},
    {W::Main, "r2_newlist", P::Caption, "New list", "新建列表", "新增清單"},
    {W::Main, "r2_list", P::Caption, "Playlists", "播放列表", "播放清單"},
    {W::Main, "r2_locate", P::Caption, "Locate", "定位", "定位"},
    {W::Main, "r2_eq", P::Caption, "EQ off", "均衡器关", "等化器關"},
    {W::Main, "r2_eq", P::Hint, "EQ on", "均衡器开", "等化器開"},
    {W::Main, "r2_win8", P::Caption, "X sidebar", "关侧边栏", "關側邊欄"},
    {W::Main, "r2_setfont", P::Caption, "Set font", "字体", "字型"},
    {W::Main, "r2_sellrc", P::Hint, "Sel lrc", "选择歌词", "選擇歌詞"},
    {W::Main, "r2_chskin", P::Caption, "Change", "换肤", "換膚"},
    {W::Main, "r2_mini", P::Caption, "Mini mode", "迷你模式", "迷你模式"},
    {W::Main, "r2_hide", P::Caption, "Hide", "隐藏", "隱藏"},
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
    {W::Main, "pmAutoShut", P::Caption, "Auto shut", "定时关闭", "定時關閉"},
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
    {W::Main, "pmListGroup", P::Caption, "List grouping", "列表分组", "清單分組"},
    {W::Main, "pmSortRating", P::Caption, "Sort by rating", "按评分排序", "依評分排序"},
    {W::Main, "pmMLib", P::Caption, "Media library", "媒体库", "媒體庫"},
    {W::Main, "pmPrev", P::Caption, "Prev", "上一首", "上一首"},
    {W::Main, "pmStop", P::Caption, "Stop", "停止", "停止"},
    {W::Main, "pmPlay", P::Caption, "Play", nullptr, nullptr, "pmPlay_"},
    {W::Main, "pmNext", P::Caption, "Next", "下一首", "下一首"},
    {W::Main, "pmMinimize", P::Caption, "Minimize", "最小化", "最小化"},
    {W::Main, "pmPower", P::Caption, "Exit", "退出", "離開"},
    {W::Main, "pmTrueDel__", P::Caption, "Phys delete", "彻底删除", "徹底刪除"},
    {W::Main, "pmClearAll__", P::Caption, "Clear all", "清空全部", "清除全部"},
    {W::Main, "pmShow___", P::Caption, "Show", "显示", "顯示"},
    {W::Options, "lbLocal", P::Caption, "Local", "本地", "本機"},
    {W::Options, "lbLocal", P::Hint, "Global(w/o wheel)", "全局(不含滚轮)", "全域(不含滾輪)"},
    {W::Options, "btnPortable", P::Caption, "Portable", "便携", "可攜"},
    {W::Options, "btnPortable", P::Hint, "Keep the settings in the program folder", "设置保存在程序目录",
     "設定儲存在程式目錄"},
    {W::Options, "btnAddfile", P::Caption, "Browse", "浏览", "瀏覽"},
    {W::Options, "btnAddfile", P::Hint, "Add files", "添加文件", "新增檔案"},
    {W::Options, "btnOk", P::Caption, "OK", "确定", "確定"},
    {W::Options, "btnCancel", P::Caption, "Cancel", "取消", "取消"},
    {W::Options, "rbHk", P::Caption, "Hotkeys", "热键", "熱鍵"},
    {W::Options, "rbDev", P::Caption, "Device/DSP/Tune", "设备/DSP/微调", "裝置/DSP/微調"},
    {W::Options, "rbGen", P::Caption, "General", "常规", "一般"},
    {W::Options, "rbFa", P::Caption, "Associations", "文件关联", "檔案關聯"},
    {W::Options, "cbByDir", P::Caption, "By directories", "按目录", "依目錄"},
    {W::Options, "cbByDir", P::Hint, "One list per directory", "每个目录一个列表", "每個目錄一個清單"},
    {W::Options, "cbSubdir", P::Caption, "Include subdirs", "包含子目录", "包含子目錄"},
    {W::Options, "cbRename", P::Caption, "Mod filenames", "修改文件名", "修改檔名"},
    {W::Options, "cbRename", P::Hint, "Rename the files from their tags", "按标签重命名文件", "依標籤重新命名檔案"},
    {W::Options, "cbNextPage", P::Caption, "More", "更多", "更多"},
    {W::Options, "cbGlobal", P::Caption, "Global", "全局", "全域"},
    {W::Options, "cbGlobal", P::Hint, "Global hot keys", "全局热键", "全域熱鍵"},
    {W::Options, "lbName1", P::Caption, "Next list", "下一列表", "下一清單"},
    {W::Options, "lbName2", P::Caption, "Play/Pause", "播放/暂停", "播放/暫停"},
    {W::Options, "lbName3", P::Caption, "Stop", "停止", "停止"},
    {W::Options, "lbName4", P::Caption, "Rewind", "快退", "快退"},
    {W::Options, "lbName5", P::Caption, "Forward", "快进", "快進"},
    {W::Options, "lbName6", P::Caption, "Prev", "上一首", "上一首"},
    {W::Options, "lbName7", P::Caption, "Next", "下一首", "下一首"},
    {W::Options, "lbName8", P::Caption, "Volume+", "音量加", "音量加"},
    {W::Options, "lbName9", P::Caption, "Volume-", "音量减", "音量減"},
    {W::Options, "lbName10", P::Caption, "Mute", "静音", "靜音"},
    {W::Options, "lbName11", P::Caption, "Mini mode", "迷你模式", "迷你模式"},
    {W::Options, "lbName12", P::Caption, "Hide/Show", "隐藏/显示", "隱藏/顯示"},
    {W::Options, "lbName1_", P::Caption, "Exit", "退出", "離開"},
    {W::Options, "lbName2_", P::Caption, "(Phys) Del", "(彻底)删除", "(徹底)刪除"},
    {W::Options, "lbName3_", P::Caption, "Random", "随机", nullptr, "pmRandom"},
    {W::Options, "lbName4_", P::Caption, "Track play", "单曲播放", "單曲播放"},
    {W::Options, "lbName5_", P::Caption, "Vision/List", "视觉/列表", "視覺/清單"},
    {W::Options, "lbName6_", P::Caption, "Transparent", "透明", "透明"},
    {W::Options, "lbName7_", P::Caption, "New list/Add/Find", "新建列表/添加/查找", "新增清單/新增/尋找"},
    {W::Options, "lbName8_", P::Caption, "Clear (all)", "清空(全部)", "清除(全部)"},
    {W::Options, "lbName9_", P::Caption, "Queue/Rating", "队列/评分", "佇列/評分"},
    {W::Options, "lbName10_", P::Caption, "Equalizer/AB repeat", "均衡器/AB 重复", "等化器/AB 重複"},
    {W::Options, "lbName11_", P::Caption, "View/Transform/Double", "界面/变换/双倍", "介面/變換/雙倍"},
    {W::Options, "lbName12_", P::Caption, "OnTop/Taskbar/Sidebar", "置顶/任务栏/侧边栏", "置頂/工作列/側邊欄"},
    {W::Options, "cmbDevice", P::Hint, "Output device", "输出设备", "輸出裝置"},
    {W::Options, "edBuffer", P::Hint, "Buffer (ms)", "缓冲(毫秒)", "緩衝(毫秒)"},
    {W::Options, "cbExclusive", P::Caption, "Exclusive Mode", "独占模式", "獨佔模式"},
    {W::Options, "cbDSDNative", P::Caption, "DSD Native", "原生 DSD", "原生 DSD"},
    {W::Options, "btnConfig", P::Caption, "Config", "配置", "設定"},
    {W::Options, "btnStart", P::Caption, "Start", "启动", "啟動"},
    {W::Options, "btnStop", P::Caption, "Stop", "停止", "停止"},
    {W::Options, "cbVST", P::Caption, "VST", "VST 插件", "VST 外掛"},
    {W::Options, "lbPos", P::Caption, "Seek step", "快进步长", "快轉步長"},
    {W::Options, "lbPosUnit", P::Caption, "sec", "秒", "秒"},
    {W::Options, "lbVolume", P::Caption, "Volume step", "音量步长", "音量步長"},
    {W::Options, "cbMicroResize", P::Caption, "Micro resize", "微调大小", "微調大小"},
    {W::Options, "cbFormFitImage", P::Caption, "Form fit image", "窗口适应图片", "窗口適應圖片"},
    {W::Options, "cbFormFitImage", P::Hint, "Image fit form", "图片适应窗口", "圖片適應窗口"},
    {W::Options, "cbAdd2List", P::Caption, "Add to list", "添加到列表", "加入清單"},
    {W::Options, "cbDel2Recycle", P::Caption, "Delete to trash", "删除到回收站", "刪除到資源回收筒"},
    {W::Options, "cbPlayFollowCursor", P::Caption, "Play follows cursor", "播放跟随光标", "播放跟隨游標"},
    {W::Options, "cbTaskbarProgress", P::Caption, "Taskbar progress", "任务栏进度", "工作列進度"},
    {W::Options, "cbReadOnly", P::Caption, "Read only", "只读", "唯讀"},
    {W::Options, "cbSavePos", P::Caption, "Save position", "保存位置", "儲存位置"},
    {W::Options, "cbAutoplay", P::Caption, "Autoplay", "自动播放", "自動播放"},
    {W::Options, "cbButton", P::Caption, "Buttons", "按钮", "按鈕"},
    {W::Options, "cbWheelTran", P::Caption, "Wheel through", "滚轮穿透", "滾輪穿透"},
    {W::Options, "cbSystray", P::Caption, "Tray icon", "托盘图标", "系統匣圖示"},
    {W::Options, "cbSideHide", P::Caption, "Side hide", "贴边隐藏", "貼邊隱藏"},
    {W::Options, "cbDownLrc", P::Caption, "Download lyrics", "下载歌词", "下載歌詞"},
    {W::Options, "cbDownCover", P::Caption, "Download covers", "下载封面", "下載封面"},
    {W::Options, "cbLocalVol", P::Caption, "Local volume", "本地音量", "本機音量"},
    {W::Options, "gbMouseClk", P::Caption, "Mouse click", "鼠标单击", "滑鼠單擊"},
    {W::Options, "cbClick", P::Caption, "Click", "单击", "單擊"},
    {W::Options, "cmbClick", P::Item, "", "", ""},
    {W::Options, "cbDblClick", P::Caption, "Double click", "双击", "雙擊"},
    {W::Options, "cmbTrayClk", P::Item, "", "", ""},
    {W::Options, "cbRight", P::Caption, "Right", "向右", "向右"},
    {W::Options, "cmbRight", P::Item, "", "", ""},
    {W::Options, "cbLeft", P::Caption, "Left", "向左", "向左"},
    {W::Options, "cbUp", P::Caption, "Up", "向上", "向上"},
    {W::Options, "cmbUp", P::Item, "", "", ""},
    {W::Options, "cbDown", P::Caption, "Down", "向下", "向下"},
    {W::Options, "cbGesture", P::Caption, "Gestures", "手势", "手勢"},
    {W::Options, "cbGesture", P::Hint, "Drag with the left button", "按住左键拖动", "按住左鍵拖曳"},
    {W::Options, "cbGtIncList", P::Caption, "Include list", "包括列表", "包括清單"},
    {W::Options, "cbLrcDir", P::Caption, "Lyrics folder", "歌词目录", "歌詞目錄"},
    {W::Options, "btnBrowse", P::Caption, "Browse", "浏览", "瀏覽"},
    {W::Options, "btnEQPreset", P::Caption, "Presets", "预设", "預設"},
    {W::Options, "btnEQReset", P::Caption, "Reset", "重置", "重設"},
    {W::Options, "btnEQOk", P::Caption, "OK", "确定", "確定"},
    {W::Options, "btnEQCancel", P::Caption, "Cancel", "取消", "取消"},
    {W::Options, "cbEQ", P::Caption, "On", "开启", "開啟"},
    {W::Options, "btFind", P::Caption, "Find next F3", "查找下一个 F3", "尋找下一個 F3"},
    {W::Options, "lbBack1", P::Hint, "Background", "背景", "背景"},
    {W::Options, "lbPlaying1", P::Hint, "Playing", "播放中", "播放中"},
    {W::Options, "lbFore1", P::Hint, "Text", "文字", "文字"},
    {W::Options, "lbSelected1", P::Hint, "Selected", "选中", "選取"},
    {W::Options, "lbHighlight1", P::Hint, "Highlight", "高亮", "醒目"},
    {W::Options, "lbShadow", P::Hint, "Shadow", "阴影", "陰影"},
    {W::Options, "cbRoundRect", P::Hint, "Round corners", "圆角", "圓角"},
    {W::Options, "cbRoundRect", P::Caption, "Rounded", "圆角", "圓角"},
    {W::Options, "btPreset", P::Caption, "Preset", "预设", "預設"},
    {W::Options, "cbIncList", P::Caption, "Include list", "包括列表", "包括清單"},
    {W::Options, "lbDay", P::Caption, "Day", "天", "天"},
    {W::Options, "lbHour", P::Caption, "Hour", "时", "時"},
    {W::Options, "lbMin", P::Caption, "Min", "分", "分"},
    {W::Options, "cbAutostop", P::Caption, "Stop", "停止", "停止"},
    {W::Options, "cbAutoshut", P::Caption, "Shut", "关机", "關機"},
    {W::Options, "cbMinutes", P::Caption, "Minutes", "分钟", "分鐘"},
    {W::Options, "cbShowCover", P::Caption, "Show cover", "显示封面", "顯示封面"},
    {W::Options, "cbLrcPanel", P::Caption, "Lyrics", "歌词", "歌詞"},
    {W::Options, "cbList", P::Caption, "Playlist", "播放列表", "播放清單"},
    {W::Options, "cbRatio", P::Caption, "Ratio", "比例", "比例"},
    {W::Options, "cbLeftRight", P::Caption, "List left", "列表居左", "清單居左"},
    {W::Options, "cbDoubanFm", P::Caption, "Radio style", "电台风格", "電台風格"},
    {W::Options, "cbAirplay", P::Caption, "Airplay style", "播放器风格", "播放器風格"},
    {W::Options, "cbWin10", P::Caption, "Tiles style", "磁贴风格", "磁貼風格"},
    {W::Options, "EQ_Classic", P::Caption, "Classic", "古典", "古典", nullptr, true},
    {W::Options, "EQ_Loudness", P::Caption, "Loudness", "响度", "響度", nullptr, true},
    {W::Options, "EQ_Pop", P::Caption, "Pop", "流行", "流行", nullptr, true},
    {W::Options, "EQ_Rock", P::Caption, "Rock", "摇滚", "搖滾", nullptr, true},
    {W::Options, "pmEQSave", P::Caption, "Save", "保存", "儲存"},
    {W::Options, "pmEQDel", P::Caption, "Delete", "删除", "刪除"},
    {W::Vst, "vstForm", P::Caption, "VST Config", "VST 配置", "VST 設定"},
};

// The action lists, item by item; the double-click and opposite lists copy them afterwards.
struct ListRow {
    // Matched against the component of an Item row in kRows; a list whose name no Item row carries
    // is never used.
    const char* component;
    // Parallel lists: BuildTable walks the English list's indexes and reads the same index from
    // the other two, so each Chinese list must be at least as long. In every list here all three
    // have equal counts, for example ten for cmbClick.
    QStringList english, simplified, traditional;
};
// Returns the single-click list from a function-local static, built on the first call and shared
// after that; ActionLists copies it as its first entry.
const ListRow& ClickList()
{
    static const ListRow r{
        "cmbClick",
        {"Pause", "Stop", "Next", "Prev", "Mini mode", "Minimalist", "Maximize", "All in one", "Vision", "Exit"},
        {"暂停", "停止", "前进", "后退", "迷你", "极简", "最大", "布局", "视觉", "关闭"},
        {"暫停", "停止", "前進", "後退", "迷你", "極簡", "最大", "佈局", "視覺", "離開"}};
    return r;
}

// Builds a fresh vector on each call, one entry per combo box that has an Item row in kRows:
// cmbClick, cmbTrayClk, cmbRight and cmbUp.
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

// Walks kRows in order and keeps that order in the output, which the start-up relies on, since a
// copy row reads what an earlier row assigned. A Caption or Hint row becomes one LanguageRow with
// item -1. An Item row is replaced by one row per entry of the list with the same component,
// indexed from 0, with no copy source and storedName false. For example, the cmbClick row expands
// into ten rows, from item 0 "Pause" to item 9 "Exit". An Item row with no matching list yields no
// rows at all.
std::vector<LanguageRow> BuildTable()
{
    // Built once per call and only read in the loop; each Item row searches all of it.
    const std::vector<ListRow> lists = ActionLists();
    std::vector<LanguageRow> rows;
    // A null literal becomes a null, empty QString, which is how a copy column reaches RowText;
    // anything else is decoded as UTF-8, so the Chinese literals must be UTF-8 bytes.
    auto text = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
    for (const TextRow& r : kRows) {
        // Component names are plain ASCII identifiers, so a Latin-1 conversion reproduces them
        // exactly.
        const QString component = QString::fromLatin1(r.component);
        if (r.property != P::Item) {
            // Field order follows LanguageRow: window, component, property, item index, the three
            // texts, copyFrom and storedName.
            rows.push_back({r.window, component, r.property, -1, text(r.english), text(r.simplified),
                            text(r.traditional), text(r.copyFrom), r.storedName});
            continue;
        }
        // Every list whose component matches contributes its items, with the index starting at 0
        // for each; the Item row's own empty strings are never used.
        for (const ListRow& l : lists)
            if (component == QLatin1String(l.component))
                for (int i = 0; i < l.english.size(); ++i)
                    rows.push_back({r.window, component, P::Item, i, l.english[i], l.simplified[i], l.traditional[i],
                                    QString(), false});
    }
    return rows;
}

// One message's three texts; its position in kMessages must equal the numeric value of its
// message, which MessagesInOrder checks.
struct MessageRow {
    Message message;
    // Plain UTF-8 literals, none of them null; placeholders such as %1 and %2 stay as written for
    // the caller to fill.
    const char* english;
    const char* simplified;
    const char* traditional;
};

using M = Message;
// constexpr so the static_assert below can inspect every row at compile time.
constexpr MessageRow kMessages[] = {
    {M::CantInitDevice, "Can't initialize device !", "声卡未安装或被占用, 不能运行 !",
     "音效卡未安裝或被佔用, 無法運行 !"},
    {M::InformationCaption, "Infomation", "提示", "提示"},
    {M::AudioFiles, "Audio Files", "音频文件", "音訊檔"},
    {M::VideoFiles, "Video Files", "视频文件", "視訊檔"},
    {M::AllFiles, "All Files", "所有文件", "所有檔"},
    {M::InvalidPlaylist, "The file is invalid,will be deleted.", "该文件已失效,即将删除之!",
     "該檔案已無效,即將刪除之!"},
    {M::UnableToWrite, "Unable to write to %1 (%2)", "Unable to write to %1 (%2)", "Unable to write to %1 (%2)"},
    {M::NotDeleted, "%1 could not be deleted (%2). It stays where it was.", "无法删除 %1 (%2), 文件仍在原处。",
     "無法刪除 %1 (%2), 檔案仍在原處。"},
    {M::TrueDeleteQuestion, "Delete %1 selected file(s) for good, starting with \"%2\"?",
     "彻底删除选中的 %1 个文件（第一个是“%2”）吗？", "徹底刪除選取的 %1 個檔案（第一個是「%2」）嗎？"},
    {M::LyricsChangedQuestion, "The lyrics have been modified, save it now?", "歌词文件已修改,是否保存?",
     "歌詞已修改,是否保存?"},
    {M::CreateFolderQuestion, "The folder does not exist, creates it?", "该文件夹不存在，是否创建它？",
     "該資料夾不存在，是否創建它？"},
    {M::BrowseFolder, "Browse folder", "浏览文件夹", "瀏覽資料夾"},
    {M::Video, "Video", "视频", "視訊"},
    {M::Transparency, "Transparency", "透明度", "透明度"},
    {M::ImageTransparency, "Image transparency", "图片透明", "圖片透明"},
    {M::ImageBlur, "Image blur", "图片模糊", "圖片模糊"},
    {M::AlignLeft, "Left", "左对齐", "左對齊"},
    {M::AlignCenter, "Center", "居中", "居中"},
    {M::AlignRight, "Right", "右对齐", "右對齊"},
    {M::AutoPlay, "Play", "播放", "播放"},
    {M::AutoStop, "Stop", "停止", "停止"},
    {M::AutoShut, "Shut", "关机", "關機"},
    {M::AutoStopAtEnd, "Stop@End", "播完停止", "播完停止"},
    {M::AutoShutAtEnd, "Shut@End", "播完关机", "播完關機"},
    {M::AutoStopMenu, "Auto stop", "自停止", "自停止"},
    {M::AutoShutMenu, "Auto shut", "自关机", "自關機"},
    {M::AutoPlayMenu, "Auto play", "自播放", "自播放"},
    {M::InvalidStream, "Invalid stream .", "格式不明, 加载失败 !", "格式不明, 載入失敗 !"},
    {M::Connecting, "Connecting...", "正在连接...", "正在連接..."},
    {M::RepeatOff, "Repeat off", "循环关闭", "循環關閉"},
    {M::RepeatOn, "Repeat on", "循环播放", "循環播放"},
    {M::TrackPlay, "Track play", "单曲播放", "單曲播放"},
    {M::TrackRepeat, "Trck repeat", "单曲循环", "單曲循環"},
    {M::NameSeparator, ": ", " ", " "},
    {M::AddFolderTitle, "Add Folder or URL", "添加文件夹 或 URL", "添加資料夾 或 URL"},
    {M::EqualiserTitle, "Equalizer", "均衡器", "等化器"},
    {M::AppearanceTitle, "Appearance", "外观", "外觀"},
    {M::OptionsTitle, "Options F1", "选项 F1", "選項 F1"},
    {M::FindTitle, "Find Ctrl+F", "查找 Ctrl+F", "尋找Ctrl+F"},
    {M::AutoExecuteTitle, "Auto Execute", "自动执行", "自動執行"},
    {M::LayoutTitle, "All in One", "一体化布局", "一體化佈局"},
};

// a row's place is its message's number
constexpr bool MessagesInOrder()
{
    // Row i must carry Message(i): for example, the InformationCaption row must sit at index 1,
    // right after CantInitDevice.
    for (size_t i = 0; i < std::size(kMessages); ++i)
        if (kMessages[i].message != Message(i))
            return false;
    // The count must also equal Message::Count, so a message added to the enum without a row here
    // fails the build as well.
    return std::size(kMessages) == size_t(Message::Count);
}
// A reordered, missing or extra row stops compilation, which is what lets MessageText index
// kMessages directly.
static_assert(MessagesInOrder());

}  // namespace

// Finds the row by using the enum value as an index, with no search. The message must be a real
// one, not Message::Count, which would index one past the end. The row's three literals go to
// platform::InLanguage together with the language.
QString MessageText(Message message, platform::UiLanguage language)
{
    const MessageRow& r = kMessages[size_t(message)];
    return platform::InLanguage(language, r.english, r.simplified, r.traditional);
}

// Builds the table on the first call through a function-local static, whose initialisation C++
// runs once even with concurrent callers. The returned reference, and the references RowText hands
// out into it, stay valid until program exit.
const std::vector<LanguageRow>& LanguageTable()
{
    static const std::vector<LanguageRow> table = BuildTable();
    return table;
}

// Scans the whole table and returns the first row with the same window, property and component.
// For an Item property that is item 0, because BuildTable emits items in index order. A copy row
// yields its empty literal rather than the copy source's text, and no match also yields an empty
// string, so the two cases look alike to the caller.
QString TableText(TextWindow window, const QString& component, TextProperty property, platform::UiLanguage language)
{
    for (const LanguageRow& r : LanguageTable())
        if (r.window == window && r.property == property && r.component == component)
            return RowText(r, language);
    return {};
}

// Collects every Item row of the component in table order, which is item-index order, so for
// cmbTrayClk in English the result is the six entries from "Pause" to "Exit". A component with no
// Item rows, such as cmbDblClick, gives an empty list.
QStringList TableItems(TextWindow window, const QString& component, platform::UiLanguage language)
{
    QStringList items;
    for (const LanguageRow& r : LanguageTable())
        if (r.window == window && r.property == TextProperty::Item && r.component == component)
            items << RowText(r, language);
    return items;
}

// Returns a reference into the row, so it lives as long as the row does; for rows of LanguageTable
// that is the program's whole life.
const QString& RowText(const LanguageRow& row, platform::UiLanguage language)
{
    switch (language) {
    case platform::UiLanguage::SimplifiedChinese: return row.simplified;
    case platform::UiLanguage::TraditionalChinese: return row.traditional;
    // Any language other than the two Chinese ones, English included, reads the English column.
    default: return row.english;
    }
}

}  // namespace lang
