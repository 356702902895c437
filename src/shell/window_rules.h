#pragma once
// The window commands' decisions on plain data: the automatic switch-on of global keys, the
// visualisation cycle, the window size for a video, and the interface font.
#include "platform/codepage.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace shell {

// Hiding the window with neither global keys ever set up nor a tray icon that can bring it back
// switches global keys on. A tray icon counts only when a tray host exists to show it.
bool ShouldSwitchOnGlobalKeys(int globalTag, bool trayChecked, bool trayHostExists);

// VisMode: 0 spectrogram, 1 bars (VisSubStyle 1..4), 2 wave, 3 + n the n-th plug-in.
enum VisModes : int { vmSpectrogram = 0, vmBars = 1, vmWave = 2, vmFirstPlugin = 3 };
inline constexpr int kLastBarStyle = 4;

struct VisChoice {
    int mode = vmSpectrogram;
    int subStyle = 1;
    bool operator==(const VisChoice&) const = default;
};
// The next visualisation: bar styles first, then the modes; plug-ins whose file is gone are skipped,
// and past the last plug-in it wraps to the spectrogram in one step.
VisChoice NextVisualisation(VisChoice current, int pluginCount, const std::function<bool(int plugin)>& pluginExists);

// The window's client rectangle for a video: at least kMinVideoSize, at most the work area, centred
// where the window was (halves toward zero). Nothing when the size does not change.
inline constexpr int kMinVideoWidth = 200, kMinVideoHeight = 114;
std::optional<QRect> VideoWindowRect(int videoWidth, int videoHeight, const QRect& workArea, const QRect& normal);

// CjkFontKind: the family of the interface font, which shifts the painted texts.
enum CjkFontKinds : int { cfOther = 0, cfSongTi = 1, cfMingLiU = 2, cfYaHei = 3, cfJhengHei = 4 };

struct InterfaceFont {
    QString family;
    int kind = cfOther;
    int pixelSize = 0;   // at zoom step 1; what the form's Tag keeps
    int zoomedSize = 0;  // at the window's zoom step
    bool clearChoice = false;  // the stored choice is not installed: the font list's text is cleared
};

// The Chinese interface font of the language among the installed families: the preferred face
// ("微软雅黑", "微軟正黑體"), else Noto Sans CJK of the language, else WenQuanYi Micro Hei; empty
// for English or when none is installed.
QString ChinesePreferredFamily(platform::UiLanguage language);
QString ChineseInterfaceFamily(const QStringList& families, platform::UiLanguage language);
// The form font's height at a zoom factor: the base height scaled, rounded toward zero.
int ZoomedFontHeight(int baseHeight, double zoomFactor);

// Pixel sizes at the fixed 96 dpi.
inline constexpr int kLatinFontPx = 11;  // 8 pt
inline constexpr int kCjkFontPx = 12;    // 9 pt
// Chooses the interface font from the stored choice, the installed families and the language;
// formDefault is the family the form has when nothing else is chosen. The zoom factor (1, 5/4, 3/2,
// 2, 3, 4) scales the height toward zero.
InterfaceFont ChooseInterfaceFont(const QString& stored, const QStringList& families, platform::UiLanguage language,
                                  const QString& formDefault, double zoomFactor);

}  // namespace shell
