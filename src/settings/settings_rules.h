#pragma once
// The rules the settings readers and writer apply besides moving values: window sizes, stored orders,
// equaliser preset and hot-key value forms, and the all-in-one layout styles.
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace settings {

// Zoom factor of a zoom step: 1, 1.25, 1.5, 2, 3 for steps 1 to 5; 4 for 6 and any other value.
double ZoomFactor(int zoomStep);
// The smallest client size at a scale (zoom factor x dots per inch / 96); wide: sidebar or all-in-one.
QSize MinimumClientSize(double scale, bool wide);

// The stored client size brought into bounds. apply is false for the untouched pair 480 x 270. A
// size narrower or lower than leastShown (the progress strip, the least the window shows) is no
// size the user left the window at: the design pair replaces it.
struct StoredSize {
    int w = 480, h = 270;
    bool marked = false;  // a value was changed: rewrite the file
    bool apply = true;
};
StoredSize FitStoredSize(int w, int h, bool microResize, double scale, bool wide, QSize workArea, int leastShown);

// "3,0,2,1": each part that is no number counts as 0. An order is used only when it is a
// permutation of 0..n-1 (IsPermutation); anything else could point past the rows.
std::vector<int> ParseStoredOrder(const QString& text);
bool IsPermutation(const std::vector<int>& order);
QString JoinOrder(const std::vector<int>& order);

// "Name:3,1,0": the caption is everything before the last ":" so a name holding ":" survives.
struct PresetValue {
    bool hasColon = false;
    QString caption, gains;
};
PresetValue SplitPreset(const QString& value);

// "Ctrl+Alt+P|P": global before the first "|", local after it.
struct HotKeyValue {
    bool hasBar = false;
    QString global, local;
};
HotKeyValue SplitHotKey(const QString& value);
QString RemoveBlanks(const QString& text);

// The all-in-one layout styles read from the settings: at most one style stays on, and the
// combinations that cannot be shown are turned off.
struct LayoutStyles {
    int showCoverTag = 0;
    bool showCoverChecked = false;
    int lrcPanelTag = 0;
    int listTag = 1;
    int doubanFmTag = 0;
    int airplayTag = 0;
    int win10Tag = 0;
    // inputs of the check-mark rules
    bool occupied = false;  // compact mode, vision or the playing panel shown
    bool sidebar = false;   // pmWin8 checked
    int playingTag = 0;     // the now-playing view is chosen
    // results
    int allInOneTag = 0;
    bool doubanFmChecked = false, airplayChecked = false, win10Checked = false;
    bool lrcPanelChecked = false, listUnchecked = false;
};
// Returns true when a stored value was corrected (the file must be rewritten).
bool ApplyLayoutStyleRules(LayoutStyles& s);

}  // namespace settings
