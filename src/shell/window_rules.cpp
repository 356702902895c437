#include "shell/window_rules.h"

#include <algorithm>

namespace shell {

bool ShouldSwitchOnGlobalKeys(int globalTag, bool trayChecked, bool trayHostExists)
{
    return globalTag == 0 && !(trayChecked && trayHostExists);
}

VisChoice NextVisualisation(VisChoice v, int pluginCount, const std::function<bool(int)>& pluginExists)
{
    if (v.mode == vmBars && v.subStyle < kLastBarStyle) {
        ++v.subStyle;
        return v;
    }
    ++v.mode;
    if (v.mode == vmBars)
        v.subStyle = 1;
    // each step moves forward, so a list of missing files ends at the wrap
    while (v.mode >= vmFirstPlugin && v.mode < pluginCount + vmFirstPlugin && pluginExists
           && !pluginExists(v.mode - vmFirstPlugin))
        ++v.mode;
    if (v.mode >= pluginCount + vmFirstPlugin)
        v.mode = vmSpectrogram;
    return v;
}

std::optional<QRect> VideoWindowRect(int videoWidth, int videoHeight, const QRect& workArea, const QRect& normal)
{
    if (videoWidth <= 0 || videoHeight <= 0)
        return std::nullopt;  // no video size known: nothing to fit
    const int w = std::min(std::max(videoWidth, kMinVideoWidth), std::max(workArea.width(), kMinVideoWidth));
    const int h = std::min(std::max(videoHeight, kMinVideoHeight), std::max(workArea.height(), kMinVideoHeight));
    if (w == normal.width() && h == normal.height())
        return std::nullopt;
    // C++ division truncates toward zero, as the halves should
    return QRect(normal.left() - (w - normal.width()) / 2, normal.top() - (h - normal.height()) / 2, w, h);
}

namespace {

struct KnownFont {
    const char* name;
    int kind;
};
const KnownFont kKnownFonts[] = {
    {"宋体", cfSongTi}, {"細明體", cfMingLiU}, {"微软雅黑", cfYaHei}, {"微軟正黑體", cfJhengHei}};

// A first character at or above '[' marks a font that takes the larger size.
constexpr char16_t kLargeFontFirstChar = 91;

}  // namespace

QString ChinesePreferredFamily(platform::UiLanguage language)
{
    return QString::fromUtf8(language == platform::UiLanguage::SimplifiedChinese ? "微软雅黑" : "微軟正黑體");
}

QString ChineseInterfaceFamily(const QStringList& families, platform::UiLanguage language)
{
    if (language == platform::UiLanguage::English)
        return {};
    // the preferred face first, then the common free faces
    const QStringList candidates = {ChinesePreferredFamily(language),
                                    language == platform::UiLanguage::SimplifiedChinese
                                        ? QStringLiteral("Noto Sans CJK SC")
                                        : QStringLiteral("Noto Sans CJK TC"),
                                    QStringLiteral("WenQuanYi Micro Hei")};
    const QString installed = families.join(u'\n');
    for (const QString& c : candidates)
        if (installed.contains(c))
            return c;
    return {};
}

InterfaceFont ChooseInterfaceFont(const QString& stored, const QStringList& families, platform::UiLanguage language,
                                  const QString& formDefault, double zoomFactor)
{
    InterfaceFont r;
    r.family = formDefault;
    if (!stored.isEmpty()) {
        if (families.contains(stored))
            r.family = stored;
        else
            r.clearChoice = true;
    }
    int fallbackKind = cfOther;
    if ((stored.isEmpty() || r.clearChoice) && language != platform::UiLanguage::English) {
        const QString chinese = ChineseInterfaceFamily(families, language);
        if (!chinese.isEmpty()) {
            r.family = chinese;
            // a free face takes the kind of the preferred face it stands in for
            if (chinese != ChinesePreferredFamily(language))
                fallbackKind = language == platform::UiLanguage::SimplifiedChinese ? cfYaHei : cfJhengHei;
        }
    }
    for (const KnownFont& k : kKnownFonts)
        if (r.family == QString::fromUtf8(k.name))
            r.kind = k.kind;
    if (r.kind == cfOther)
        r.kind = fallbackKind;
    r.pixelSize = kLatinFontPx;
    if (fallbackKind != cfOther
        || (!r.family.isEmpty() && r.family.at(0).unicode() >= kLargeFontFirstChar)) {
        r.pixelSize = kCjkFontPx;
        if (r.kind == cfOther)
            r.kind = cfMingLiU;
    }
    r.zoomedSize = ZoomedFontHeight(r.pixelSize, zoomFactor);
    return r;
}

int ZoomedFontHeight(int baseHeight, double zoomFactor)
{
    // on the negative height, as the font heights are kept, so the product truncates toward zero
    return -int(-baseHeight * zoomFactor);
}

}  // namespace shell
