#pragma once
// The view modes, the two colour palettes with their presets, and the choice of wallpapers: the
// window's rules as plain functions.
#include "controls/ui_colour.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace presentation {

constexpr int kViewModes = 4;
constexpr int kImageViewMode = 4;
// The view mode after mode (4 wraps to 1).
int NextViewMode(int mode);
// "Windows 8", "Transparent", "Aero Glass", "Image" for modes 1 to 4.
QString ViewModeName(int mode);

struct ViewFlags {
    bool backdropFillsClient = false;
    bool blurBackdrop = false;
};
ViewFlags DeriveViewFlags(int viewMode, bool compactMode, bool visPanelVisible, bool dwmComposition);
// The cover runs as an animation on the backdrop window instead of being painted.
bool AnimatedCoverShownFor(bool coverImage, bool coverAnimated, bool visPanelVisible, bool compactMode, int viewMode,
                           bool coverShown, bool airplay);

// Palette 1 serves view mode 1, palette 2 the others.
inline int PaletteOf(int viewMode) { return viewMode == 1 ? 1 : 2; }

// One palette's colours by role. Palette 1 has no shadow.
enum ColourRole { crBack, crPlaying, crFore, crShadow, crSelected, crHighlight, kColourRoles };
using SchemeColours = std::array<controls::UiColour, kColourRoles>;
// The custom colours as packed RGB, -1 for none.
using SchemeTags = std::array<int, kColourRoles>;
constexpr int kNoColour = -1;

bool HasShadow(int palette, ColourRole role);
// The colours of a preset (1 or 2) of a palette, as the presets set them (system references where
// the preset names a system colour).
SchemeColours PresetColours(int palette, int preset);
// The colours a palette's state puts into effect: a preset, or (0) the custom colours.
SchemeColours SchemeInEffect(int palette, int preset, const SchemeTags& tags);
// Every custom colour of the palette is set.
bool CustomComplete(int palette, const SchemeTags& tags);
// The preset the shown colours match (1 or 2), else 0. Compares stored values: palette 1 needs the
// RGB values of its system colours, palette 2 the background as the system reference clBtnFace itself.
int RecognisePreset(int palette, const SchemeColours& shown);
// "Change skin"'s cycle: 1, 2, then custom when complete, else 1 again.
int NextPreset(int preset, bool customComplete);

// The folder of the wallpapers under the program folder.
inline const QString kWallpaperFolder = QStringLiteral("plugins/wallpaper/");
// A name with one of the picture extensions (compared without case).
bool IsWallpaperName(const QString& fileName);
// The path lies directly in the folder (both resolved to their canonical forms).
bool InFolder(const QString& path, const QString& folder);
// The folder's wallpaper files (not folders), sorted by name without case.
QStringList ListWallpapers(const QString& folder);
// The wallpaper to take from names (not empty): a random one without a current name or when it is not
// listed, the only one, else the one after it (wrapping). Names compare in upper case.
int NextWallpaperIndex(const QStringList& names, const QString& currentName,
                       const std::function<int(int)>& randomBelow);

}  // namespace presentation
