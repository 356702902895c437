/*
 * Pure rules for the window's look, with no state of their own. They cycle and name the four view
 * modes, derive the backdrop flags, build each palette's colours from a preset or from custom
 * tags, and pick wallpapers from a folder. RecognisePreset builds each preset with PresetColours
 * to find which one the shown colours match. NextPreset's cycle depends on whether CustomComplete
 * holds. NextWallpaperIndex works on a name list such as ListWallpapers returns.
 */
#include "presentation/view_modes.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace presentation {

using controls::SystemColour;
using controls::UiColour;

namespace {

const QColor kLime(0, 255, 0);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

const char* const kViewModeNames[kViewModes] = {"Windows 8", "Transparent", "Aero Glass", "Image"};

const char* const kPictureExtensions[] = {"bmp", "dib", "jpg", "jpeg", "jpe", "jfif",
                                          "png", "gif", "tif", "tiff", "exif"};

}  // namespace

// Any out-of-range mode (0, negative, 4 or more) restarts at 1; for example, 2 gives 3 and 4 gives
// 1.
int NextViewMode(int mode) { return mode >= kViewModes || mode < 1 ? 1 : mode + 1; }

QString ViewModeName(int mode)
{
    // A mode outside 1 to 4 yields a null string instead of reading past the table.
    return mode >= 1 && mode <= kViewModes ? QString::fromLatin1(kViewModeNames[mode - 1]) : QString();
}

ViewFlags DeriveViewFlags(int viewMode, bool compactMode, bool visPanelVisible, bool dwmComposition)
{
    ViewFlags f;
    // The backdrop fills the client in image mode only when compact, and in mode 3 only while the
    // vision panel is hidden.
    f.backdropFillsClient = (viewMode == kImageViewMode && compactMode) || (viewMode == 3 && !visPanelVisible);
    // Blur is wanted only when the backdrop fills the client and composition is off.
    f.blurBackdrop = f.backdropFillsClient && !dwmComposition;
    return f;
}

bool AnimatedCoverShownFor(bool coverImage, bool coverAnimated, bool visPanelVisible, bool compactMode, int viewMode,
                           bool coverShown, bool airplay)
{
    // In image mode the cover-shown and airplay flags do not matter; other modes need the cover
    // shown and airplay off.
    return coverImage && coverAnimated && !visPanelVisible && !compactMode
           && (viewMode == kImageViewMode || (coverShown && !airplay));
}

// Only the shadow role depends on the palette: it counts in palette 2 alone.
bool HasShadow(int palette, ColourRole role) { return role != crShadow || palette == 2; }

SchemeColours PresetColours(int palette, int preset)
{
    SchemeColours c;
    c[crPlaying] = UiColour::Rgb(kLime);
    c[crSelected] = UiColour::System(SystemColour::GradientInactiveCaption);
    c[crHighlight] = UiColour::System(SystemColour::Highlight);
    // Palette 1 takes system colours, the window's for preset 2 and the caption's otherwise, and
    // leaves the shadow at its default.
    if (palette == 1) {
        c[crBack] = UiColour::System(preset == 2 ? SystemColour::Window : SystemColour::GradientActiveCaption);
        c[crFore] = UiColour::System(preset == 2 ? SystemColour::WindowText : SystemColour::CaptionText);
    } else {
        c[crBack] = UiColour::System(SystemColour::BtnFace);
        // Preset 2 swaps black text on a white shadow for the other preset's white on black.
        c[crFore] = UiColour::Rgb(preset == 2 ? kBlack : kWhite);
        c[crShadow] = UiColour::Rgb(preset == 2 ? kWhite : kBlack);
    }
    return c;
}

SchemeColours SchemeInEffect(int palette, int preset, const SchemeTags& tags)
{
    // Any other preset, 0 included, takes the custom tags; a role the palette lacks keeps its
    // default colour.
    if (preset == 1 || preset == 2)
        return PresetColours(palette, preset);
    SchemeColours c;
    for (int r = 0; r < kColourRoles; ++r)
        if (HasShadow(palette, ColourRole(r)))
            c[size_t(r)] = UiColour::FromPacked(tags[size_t(r)]);
    return c;
}

bool CustomComplete(int palette, const SchemeTags& tags)
{
    // A palette-1 shadow tag is never checked, so it may stay unset in a complete scheme.
    for (int r = 0; r < kColourRoles; ++r)
        if (HasShadow(palette, ColourRole(r)) && tags[size_t(r)] == kNoColour)
            return false;
    return true;
}

int RecognisePreset(int palette, const SchemeColours& shown)
{
    // Preset 1 is tried first, so it wins if both presets match.
    for (int preset : {1, 2}) {
        SchemeColours want = PresetColours(palette, preset);
        // only the background of palette 2 is compared as the reference it was set as
        for (int r = 0; r < kColourRoles; ++r)
            if (want[size_t(r)].isSystem() && !(palette == 2 && r == crBack))
                want[size_t(r)] = UiColour::Rgb(want[size_t(r)].value());
        bool same = true;
        for (int r = 0; r < kColourRoles; ++r)
            if (HasShadow(palette, ColourRole(r)) && !(shown[size_t(r)] == want[size_t(r)]))
                same = false;
        if (same)
            return preset;
    }
    // 0 means the shown colours are custom.
    return 0;
}

int NextPreset(int preset, bool customComplete)
{
    // From 2, complete custom colours give 0 and incomplete ones give 1; from 0 the next is 1.
    const int next = preset + 1;
    if (next == 3)
        return customComplete ? 0 : 1;
    return next;
}

bool IsWallpaperName(const QString& fileName)
{
    // Only the text after the last dot counts, so "a.b.PNG" checks "PNG". A name without a dot, or
    // ending in one, never matches.
    const int dot = int(fileName.lastIndexOf(u'.'));
    if (dot < 0)
        return false;
    const QString ext = fileName.mid(dot + 1);
    return std::any_of(std::begin(kPictureExtensions), std::end(kPictureExtensions),
                       [&](const char* e) { return ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0; });
}

bool InFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty())
        return false;
    // Compares the file's parent directory, so a file in a subfolder does not count.
    // canonicalFilePath is empty for a path that does not exist, hence the check on a.
    const QString dir = QFileInfo(path).absolutePath();
    const QString a = QFileInfo(dir).canonicalFilePath(), b = QFileInfo(folder).canonicalFilePath();
    return !a.isEmpty() && a == b;
}

QStringList ListWallpapers(const QString& folder)
{
    QStringList names;
    // Hidden files are included; QDir::Files leaves out directories.
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        if (IsWallpaperName(f.fileName()))
            names << f.fileName();
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

int NextWallpaperIndex(const QStringList& names, const QString& currentName,
                       const std::function<int(int)>& randomBelow)
{
    const int n = int(names.size());
    if (n == 0)
        return -1;
    // Without a current name, the choice is random even when only one name is listed.
    if (currentName.isEmpty())
        return randomBelow(n);
    if (n == 1)
        return 0;
    const QString wanted = currentName.toUpper();
    // For example, with names a, b, c and current "C", the result is index 0, wrapping to the
    // first.
    for (int i = 0; i < n; ++i)
        if (names[i].toUpper() == wanted)
            return (i + 1) % n;
    // A current name that is not listed falls back to a random pick.
    return randomBelow(n);
}

}  // namespace presentation
