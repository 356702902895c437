// The view-mode cycle and its flags, the palettes' presets, recognition and cycle, and the wallpaper
// choice.
#include "presentation/view_modes.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace presentation;
using controls::SystemColour;
using controls::UiColour;

TEST(ViewModes, CycleWrapsAndFlagsFollowTheMode)
{
    // The modes run 1 to 4 and 4 wraps to 1.
    EXPECT_EQ(NextViewMode(1), 2);
    EXPECT_EQ(NextViewMode(3), 4);
    EXPECT_EQ(NextViewMode(4), 1);
    // In these cases the backdrop fills the client only in mode 3 without the vis panel and in
    // mode 4 when compact. It is blurred only in those same cases, and only when dwm is false.
    struct Case { int mode; bool compact, visPanel, dwm, fills, blur; };
    const Case cases[] = {
        {3, false, false, false, true, true},  {3, false, false, true, true, false}, {3, false, true, false, false, false},
        {4, true, false, false, true, true},   {4, false, false, false, false, false}, {2, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        const ViewFlags f = DeriveViewFlags(c.mode, c.compact, c.visPanel, c.dwm);
        EXPECT_EQ(f.backdropFillsClient, c.fills) << c.mode << c.compact << c.visPanel;
        EXPECT_EQ(f.blurBackdrop, c.blur) << c.mode << c.compact << c.visPanel << c.dwm;
    }
    EXPECT_TRUE(AnimatedCoverShownFor(true, true, false, false, 4, false, true));
    EXPECT_TRUE(AnimatedCoverShownFor(true, true, false, false, 1, true, false));
    EXPECT_FALSE(AnimatedCoverShownFor(true, true, false, false, 1, true, true)) << "airplay paints the cover";
    EXPECT_FALSE(AnimatedCoverShownFor(true, true, false, true, 4, false, false)) << "compact mode";
}

TEST(ViewModes, PaletteCycleReachesCustomColoursOnlyWhenComplete)
{
    // With the second argument true the presets cycle 1, 2, 0 and back. With it false, 2 goes back
    // to 1, skipping 0, the custom colours.
    EXPECT_EQ(NextPreset(1, true), 2);
    EXPECT_EQ(NextPreset(2, true), 0);
    EXPECT_EQ(NextPreset(0, true), 1);
    EXPECT_EQ(NextPreset(2, false), 1);
    // The six tags are in the scheme's colour order. The kNoColour sits in the crShadow slot,
    // which palette 1 does not check.
    SchemeTags tags = {0x112233, 0xFF00, 0, kNoColour, 0xFFFFFF, 0x808080};
    EXPECT_TRUE(CustomComplete(1, tags)) << "palette 1 has no shadow";
    EXPECT_FALSE(CustomComplete(2, tags));
    tags[crShadow] = 0;
    EXPECT_TRUE(CustomComplete(2, tags));
    // custom colours are packed $00BBGGRR
    const SchemeColours c = SchemeInEffect(2, 0, tags);
    EXPECT_EQ(c[crBack].value(), QColor(0x33, 0x22, 0x11));
    EXPECT_FALSE(c[crBack].isSystem());
    EXPECT_EQ(SchemeInEffect(2, 1, tags)[crBack], UiColour::System(SystemColour::BtnFace));
}

TEST(ViewModes, PresetRecognitionComparesStoredValues)
{
    // This turns every set colour, including system references, into its plain RGB value.
    const auto rgb = [](SchemeColours c) {
        for (UiColour& u : c)
            if (u.isSet())
                u = UiColour::Rgb(u.value());
        return c;
    };
    // palette 1: the presets' RGB values are recognised, the system references they set are not
    EXPECT_EQ(RecognisePreset(1, rgb(PresetColours(1, 1))), 1);
    EXPECT_EQ(RecognisePreset(1, rgb(PresetColours(1, 2))), 2);
    // The presets as stored hold system references, and these do not match the RGB values that are
    // recognised, so the result is 0.
    EXPECT_EQ(RecognisePreset(1, PresetColours(1, 1)), 0);
    SchemeColours edited = rgb(PresetColours(1, 1));
    edited[crPlaying] = UiColour::Rgb(QColor(0, 254, 0));
    // Changing one colour by a single step of green, to (0, 254, 0), is enough to make the colours
    // match no preset.
    EXPECT_EQ(RecognisePreset(1, edited), 0);
    // palette 2: the background must be clBtnFace itself, the others RGB
    SchemeColours p2 = rgb(PresetColours(2, 1));
    EXPECT_EQ(RecognisePreset(2, p2), 0) << "clBtnFace's RGB value is not clBtnFace";
    p2[crBack] = UiColour::System(SystemColour::BtnFace);
    EXPECT_EQ(RecognisePreset(2, p2), 1);
    // Swapping fore and shadow in preset 1 gives colours recognised as preset 2 of palette 2.
    std::swap(p2[crFore], p2[crShadow]);
    EXPECT_EQ(RecognisePreset(2, p2), 2);
}

TEST(ViewModes, WallpaperFilesAreTheElevenPictureExtensions)
{
    struct Case { const char* name; bool yes; };
    // Matching ignores case and looks only at the text after the last dot. A bare name, a near
    // miss like "peg" and a trailing ".bak" all fail.
    const Case cases[] = {{"x.PNG", true}, {"a.jpeg", true}, {"b.exif", true}, {"c.Tiff", true},  {"x.txt", false},
                          {"noext", false}, {"x.peg", false}, {"png", false},  {"x.png.bak", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsWallpaperName(QString::fromLatin1(c.name)), c.yes) << c.name;

    testsupport::TempDir dir;
    // The folder holds three picture files, two others and a subfolder named like a picture. Only
    // the three files are listed, in the order A, b, c.
    for (const char* name : {"c.jpg", "A.png", "b.GIF", "x.txt", "noext"}) {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir(dir.path()).mkdir("d.png");
    EXPECT_EQ(ListWallpapers(dir.path()), (QStringList{"A.png", "b.GIF", "c.jpg"}));
    // InFolder holds only for a file directly in the folder, not for one in a subfolder.
    EXPECT_TRUE(InFolder(dir.path() + "/A.png", dir.path() + "/"));
    EXPECT_FALSE(InFolder(dir.path() + "/d.png/A.png", dir.path() + "/"));
}

TEST(ViewModes, WallpapersStepInOrderAndWrapOrComeAtRandom)
{
    const QStringList names = {"a.png", "b.png", "c.png"};
    int asked = 0;
    // The stub checks that it is asked about all 3 names, counts its calls and always answers 1.
    const auto random = [&](int n) {
        ++asked;
        EXPECT_EQ(n, 3);
        return 1;
    };
    // The current name is matched without regard to case, and the next index after the last one
    // wraps to 0. The count stays 0 because a known name never asks for a random index.
    EXPECT_EQ(NextWallpaperIndex(names, "A.PNG", random), 1);
    EXPECT_EQ(NextWallpaperIndex(names, "b.png", random), 2);
    EXPECT_EQ(NextWallpaperIndex(names, "c.png", random), 0);
    EXPECT_EQ(asked, 0);
    // An empty name or one not in the list asks the stub, which answers 1.
    EXPECT_EQ(NextWallpaperIndex(names, QString(), random), 1) << "no background: random";
    EXPECT_EQ(NextWallpaperIndex(names, "cover.jpg", random), 1) << "a cover file: random";
    EXPECT_EQ(asked, 2);
    // A single wallpaper comes back to itself at index 0, and an empty list gives -1.
    EXPECT_EQ(NextWallpaperIndex({"only.png"}, "only.png", random), 0);
    EXPECT_EQ(NextWallpaperIndex({}, "a.png", random), -1);
}
