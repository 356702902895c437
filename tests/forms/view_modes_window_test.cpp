// The started window's view modes, palettes and wallpapers: the view key's cycle, "Change skin" on
// the palette or through the wallpaper folder, and the appearance page's colours in effect.
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "platform/runtime.h"
#include "presentation/view_modes.h"
#include "presentation/window_size.h"
#include "settings/options_logic.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using controls::SystemColour;
using controls::UiColour;

namespace {

struct Views : AppFolders, StartedForm {
    // Base classes are built before members, so app already holds the application folder when this
    // path is formed.
    QString wallpapers = app + presentation::kWallpaperFolder;
    Views()
    {
        main.FirstActivationDone = true;
        main.resize(480, 270);
        main.show();
    }
    void wallpaper(const QString& name, QColor colour)
    {
        // The folder is created on the first picture, which lets a test run with an empty folder
        // simply by making no pictures.
        QDir().mkpath(wallpapers);
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(colour);
        // a picture under another name is still no wallpaper
        ASSERT_TRUE(img.save(wallpapers + name, "PNG"));
    }
    // a key, and the picture it chose read
    void key(int qtKey)
    {
        // The key must be handled as a menu key. waitForCover then waits for the picture the key
        // chose to be read before any check runs.
        ASSERT_TRUE(main.KeyMenuKeyDown(qtKey, Qt::NoModifier));
        waitForCover();
    }
    // Only the file name is compared, so the checks do not depend on the temporary folder's path.
    QString shownWallpaper() const { return QFileInfo(main.BackgroundFile).fileName(); }
    // The options dialog shown on its appearance page, as its menu command shows it.
    void openAppearance()
    {
        // The Tag picks the page that the options dialog opens on.
        options.Tag = settings::omAppearance;
        main.ShowOptionsPage();
        options.ShowDialog();
        // Pending events are processed so the dialog is laid out and painted before the tests grab
        // its widgets.
        QApplication::processEvents();
    }
};

}  // namespace

TEST(ViewModesWindow, TheViewKeyCyclesTheModesAndThePainterTakesEachPalette)
{
    Views f;
    f.wallpaper("a.png", Qt::red);
    // The window starts in mode 1, whose form colour is the active caption gradient.
    ASSERT_EQ(f.main.ViewMode, 1);
    EXPECT_EQ(f.main.MakePaintState().palette.FormColor, controls::SystemColourValue(SystemColour::GradientActiveCaption));
    f.key(Qt::Key_V);
    EXPECT_EQ(f.main.ViewMode, 2);
    EXPECT_EQ(f.main.pmView.Caption, "View: Transparent");
    EXPECT_TRUE(f.main.SettingsChanged);
    presentation::PaintState s = f.main.MakePaintState();
    EXPECT_EQ(s.palette.FormColor, controls::SystemColourValue(SystemColour::BtnFace));
    EXPECT_EQ(s.palette.TextColor, QColor(Qt::white));
    EXPECT_EQ(s.palette.Shadow2, QColor(Qt::black));
    f.key(Qt::Key_V);
    EXPECT_EQ(f.main.ViewMode, 3);
    EXPECT_TRUE(f.main.BackdropFillsClient);
    f.key(Qt::Key_V);
    EXPECT_EQ(f.main.ViewMode, 4);
    EXPECT_EQ(f.shownWallpaper(), "a.png");
    EXPECT_FALSE(f.main.CoverImage.isNull());
    // The 13 characters are "Change skin: "; in mode 4 the caption has more after them, and back
    // in mode 1 it is the bare text.
    EXPECT_EQ(f.main.pmChSkin.Caption.left(13), "Change skin: ");
    f.key(Qt::Key_V);
    EXPECT_EQ(f.main.ViewMode, 1);
    EXPECT_EQ(f.main.pmChSkin.Caption, "Change skin");

    // a plug-in in the shown vision panel keeps the mode
    f.main.VisPanel.setVisible(true);
    // With a plug-in shown in the vision panel, pressing V in mode 1 leaves the mode at 1.
    f.main.VisMode = presentation::vmFirstPlugin;
    f.key(Qt::Key_V);
    EXPECT_EQ(f.main.ViewMode, 1);
}

TEST(ViewModesWindow, ChangeSkinStepsThroughTheWallpapersInModeFour)
{
    Views f;
    // Four files are made, but notes.txt, although it holds PNG data, is absent from the expected
    // order and must never be shown.
    f.wallpaper("a.png", Qt::red);
    f.wallpaper("B.jpg", Qt::green);
    f.wallpaper("c.bmp", Qt::blue);
    f.wallpaper("notes.txt", Qt::black);
    // The seed fixes the random first wallpaper, and the loop needs only its position in the
    // order.
    platform::SeedRng(7);
    f.main.ViewMode = 3;
    f.key(Qt::Key_V);
    ASSERT_EQ(f.main.ViewMode, 4);
    // The order is case-insensitive: in plain byte order "B.jpg" would come before "a.png".
    const QStringList order = {"a.png", "B.jpg", "c.bmp"};
    int at = int(order.indexOf(f.shownWallpaper()));
    ASSERT_GE(at, 0) << f.shownWallpaper().toStdString();
    // Four steps over three files wrap once; starting from index 2, the wallpapers shown are 0, 1,
    // 2, 0.
    for (int step = 0; step < 4; ++step) {
        f.key(Qt::Key_I);
        at = (at + 1) % 3;
        EXPECT_EQ(f.shownWallpaper(), order[at]);
        EXPECT_EQ(f.main.WallpaperFile, f.main.BackgroundFile);
    }
    // ColourPreset2 stayed at 1 through the stepping, so Change skin moved only the wallpaper.
    EXPECT_EQ(f.main.ColourPreset2, 1) << "the wallpaper changed, not the palette";
    // with a cover shown the menu's command cycles the palette instead
    f.main.CoverShown = true;
    f.key(Qt::Key_I);
    EXPECT_EQ(f.shownWallpaper(), order[at]);
    EXPECT_EQ(f.main.ColourPreset2, 2);
}

TEST(ViewModesWindow, AWallpaperThatIsNoPictureShowsNothingAndIsSteppedOver)
{
    Views f;
    f.wallpaper("a.png", Qt::red);
    // A .png name holding text data, which no image reader can decode.
    QFile broken(f.wallpapers + "b.png");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    platform::SeedRng(3);
    f.main.ViewMode = 3;
    f.key(Qt::Key_V);
    ASSERT_EQ(f.main.ViewMode, 4);
    int shownA = 0;
    // With one good and one broken file, eight steps pass a.png several times. At least two
    // showings fails if stepping sticks on the broken file.
    for (int step = 0; step < 8; ++step) {
        f.key(Qt::Key_I);
        if (f.shownWallpaper() == "a.png") {
            ++shownA;
            EXPECT_FALSE(f.main.CoverImage.isNull());
        } else {
            EXPECT_TRUE(f.main.CoverImage.isNull()) << f.shownWallpaper().toStdString();
            EXPECT_TRUE(f.main.BackgroundFile.isEmpty()) << "an undecodable picture is no background";
        }
    }
    EXPECT_GE(shownA, 2) << "Change skin stayed on the broken file";
}

TEST(ViewModesWindow, AnEmptyWallpaperFolderLeavesModeFourUnlessAirplayShowsTheCover)
{
    for (bool airplay : {false, true}) {
        Views f;
        f.main.SetStyleShown(f.main.Options.airplay, airplay);
        f.main.pmShowCover.setChecked(airplay);
        f.main.ViewMode = 3;
        f.key(Qt::Key_V);
        // An empty folder gives mode 4 only when airplay shows the cover; otherwise V drops back
        // to mode 1. Neither case sets a background or wallpaper file.
        EXPECT_EQ(f.main.ViewMode, airplay ? 4 : 1) << airplay;
        EXPECT_TRUE(f.main.BackgroundFile.isEmpty());
        EXPECT_TRUE(f.main.WallpaperFile.isEmpty());
    }
}

TEST(ViewModesWindow, ChangeSkinCyclesThePaletteAndReachesCustomColoursOnlyWhenAllAreSet)
{
    Views f;
    const QColor white = controls::SystemColourValue(SystemColour::Window);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        f.main.pmChSkinClick(&f.main.pmChSkin);
        seen.push_back(f.main.ColourPreset1);
    }
    // With no custom colours set, the clicks alternate between presets 2 and 1, starting from 1.
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 2}));
    EXPECT_EQ(f.main.MakePaintState().palette.FormColor, white);
    for (Label* l : {&f.options.lbBack1, &f.options.lbPlaying1, &f.options.lbFore1, &f.options.lbSelected1,
                     &f.options.lbHighlight1})
        l->Tag = 0x204060;
    f.main.pmChSkinClick(&f.main.pmChSkin);
    // Preset 0 is reached only because all five labels now carry a colour. One more click wraps to
    // preset 1.
    EXPECT_EQ(f.main.ColourPreset1, 0);
    EXPECT_EQ(f.main.MakePaintState().palette.FormColor, QColor(0x60, 0x40, 0x20));
    f.main.pmChSkinClick(&f.main.pmChSkin);
    EXPECT_EQ(f.main.ColourPreset1, 1);
}

TEST(ViewModesWindow, EditedColoursAreRecognisedAsAPresetOrKeptAsCustomWithContrastText)
{
    Views f;
    f.options.OptionsActive = true;
    QColor answer;
    bool cancel = false;
    // Stands in for the colour dialog: it returns nullopt when cancel is set, and otherwise the
    // colour in answer.
    f.options.ChooseColour = [&](QColor) -> std::optional<QColor> {
        if (cancel)
            return std::nullopt;
        return answer;
    };
    f.options.cbHighlightEnabled.setChecked(true);
    // Reset so the cancelled pick below can show that nothing was marked changed.
    f.main.SettingsChanged = false;
    cancel = true;
    f.options.lbSelected1.click();
    EXPECT_FALSE(f.main.SettingsChanged) << "a cancelled colour dialog changes nothing";
    EXPECT_EQ(f.main.ColourPreset1, 1);
    cancel = false;
    // the selection label's text: white up to a sum of 384, black above
    for (auto [colour, text] : {std::pair{QColor(128, 128, 128), QColor(Qt::white)}, {QColor(129, 128, 128), QColor(Qt::black)}}) {
        answer = colour;
        f.options.lbSelected1.click();
        EXPECT_EQ(f.options.lbSelected1.FontColor.value(), text) << colour.red();
        EXPECT_EQ(f.main.ColourPreset1, 0) << "the preset's system references are no RGB values";
        // The chosen colour is kept in the label's Tag in the packed red, green, blue layout.
        EXPECT_EQ(f.options.lbSelected1.Tag, colour.red() | colour.green() << 8 | colour.blue() << 16);
        EXPECT_EQ(f.main.MakePaintState().palette.Selected1, colour);
    }
    EXPECT_TRUE(f.main.SettingsChanged);

    // the RGB values of preset 2 are recognised and the custom colours forgotten
    const auto rgb = [](SystemColour c) { return controls::SystemColourValue(c); };
    answer = rgb(SystemColour::Window);
    f.options.lbBack1.click();
    // The text sample takes the chosen background as its fill.
    EXPECT_EQ(f.options.lbFore1.Color.value(), answer) << "the text sample shows the background";
    answer = rgb(SystemColour::WindowText);
    f.options.lbFore1.click();
    answer = rgb(SystemColour::GradientInactiveCaption);
    f.options.lbSelected1.click();
    answer = rgb(SystemColour::Highlight);
    f.options.lbHighlight1.click();
    answer = QColor(0, 255, 0);
    f.options.lbPlaying1.click();
    // The five picks match preset 2's RGB values, so preset 2 is selected and every custom Tag is
    // set back to -1.
    EXPECT_EQ(f.main.ColourPreset1, 2);
    for (Label* l : {&f.options.lbBack1, &f.options.lbPlaying1, &f.options.lbFore1, &f.options.lbSelected1,
                     &f.options.lbHighlight1})
        EXPECT_EQ(l->Tag, -1) << l->Name.toStdString();
    EXPECT_TRUE(f.options.lbBack1.Color.isSystem()) << "the preset put its references back";

    // palette 2's background is recognised only as clBtnFace itself
    f.main.ViewMode = 2;
    // The view is switched to mode 2 and its appearance applied, so the second palette's labels
    // are the ones in effect.
    f.main.pmTransp_Click(nullptr);
    f.main.ApplyAppearance();
    EXPECT_EQ(f.main.ColourPreset2, 0) << "preset 1 leaves system references on the selection labels";
    answer = rgb(SystemColour::BtnFace);
    f.options.lbBack2.click();
    EXPECT_EQ(f.main.ColourPreset2, 0);
    // Choosing the BtnFace value keeps preset 0 and stores 0xF0F0F0 as a custom Tag.
    EXPECT_EQ(f.options.lbBack2.Tag, 0xF0F0F0);
}

TEST(ViewModesWindow, TheAppearancePageShowsItsColoursAndItsButtonsAct)
{
    Views f;
    f.openAppearance();
    // Widgets are found by object name, the same names the control objects carry.
    auto* back = f.options.findChild<QLabel*>("lbBack1");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->autoFillBackground());
    EXPECT_EQ(back->palette().color(QPalette::Window), controls::SystemColourValue(SystemColour::GradientActiveCaption));
    // A pixel 3 rows from the top of the grabbed label confirms that its background is actually
    // painted, not just set in the palette.
    EXPECT_EQ(back->grab().toImage().pixelColor(back->width() / 2, 3),
              controls::SystemColourValue(SystemColour::GradientActiveCaption));
    // Sending the click from the dialog's preset button moves the palette to the next preset, and
    // the label follows at once.
    f.main.pmChSkinClick(&f.options.btPreset);
    EXPECT_EQ(back->palette().color(QPalette::Window), controls::SystemColourValue(SystemColour::Window));

    QStringList captions;
    for (int i = 0; i < 3; ++i) {
        f.options.btAlignment.click();
        captions << f.options.btAlignment.Caption;
    }
    // Three clicks cycle the alignment caption through Center, Right and Left, in that order.
    EXPECT_EQ(captions, (QStringList{"Center", "Right", "Left"}));
    const int zoom = f.main.ZoomStep;
    f.options.btFontSize.click();
    // The font-size button advances the window's zoom by one step.
    EXPECT_EQ(f.main.ZoomStep, presentation::NextZoomStep(zoom));
}

TEST(ViewModesWindow, TheAppearanceChecksAndTextSamplesFollowThePaletteTheAlignmentAndTheZoom)
{
    Views f;
    f.openAppearance();
    auto* round = f.options.findChild<QCheckBox*>("cbRoundRect");
    auto* highlight = f.options.findChild<QCheckBox*>("cbHighlightEnabled");
    auto* back = f.options.findChild<QLabel*>("lbBack1");
    auto* fore = f.options.findChild<QLabel*>("lbFore1");
    ASSERT_TRUE(round && highlight && back && fore);
    // the right end of a check box holds no text: its own colour shows there
    auto shown = [](QWidget* w) { return w->grab().toImage().pixelColor(w->width() - 2, w->height() / 2); };
    // Sampling 2 pixels from the right edge, at mid-height, reads each check box's own fill
    // colour.
    EXPECT_EQ(shown(round), controls::SystemColourValue(SystemColour::GradientActiveCaption)) << "the background's";
    EXPECT_EQ(shown(highlight), controls::SystemColourValue(SystemColour::GradientInactiveCaption)) << "the selection's";

    QColor answer(200, 30, 30);
    f.options.ChooseColour = [&](QColor) -> std::optional<QColor> { return answer; };
    // Clicking the label asks ChooseColour, and the rounded-corners box should repaint with the
    // answer.
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    EXPECT_EQ(shown(round), answer) << "the rounded-corners box takes the chosen background";
    // A click 8 pixels from the left, at mid-height, is expected to check the box, as the next
    // assertion requires.
    QTest::mouseClick(highlight, Qt::LeftButton, {}, QPoint(8, highlight->height() / 2));
    ASSERT_TRUE(f.options.cbHighlightEnabled.checked());
    answer = QColor(30, 30, 200);
    auto* selected = f.options.findChild<QLabel*>("lbSelected1");
    QTest::mouseClick(selected, Qt::LeftButton, {}, selected->rect().center());
    EXPECT_EQ(shown(highlight), answer) << "the highlight box takes the chosen selection colour";

    // the alignment button moves the title samples' text
    auto* alignment = f.options.findChild<QAbstractButton*>("btAlignment");
    ASSERT_TRUE(alignment);
    // The same cycle as the button's captions, now read from the title sample's horizontal
    // alignment.
    const Qt::Alignment expected[] = {Qt::AlignHCenter, Qt::AlignRight, Qt::AlignLeft};
    for (Qt::Alignment a : expected) {
        QTest::mouseClick(alignment, Qt::LeftButton);
        EXPECT_EQ(fore->alignment() & Qt::AlignHorizontal_Mask, a) << alignment->text().toStdString();
    }

    // the large zoom steps make the text samples taller and stand their text on the bottom
    auto* zoom = f.options.findChild<QAbstractButton*>("btFontSize");
    ASSERT_TRUE(zoom);
    // The zoom button is clicked until step 4 is reached; up to that step the samples keep the
    // background label's height and centred text.
    while (f.main.ZoomStep != 4)
        QTest::mouseClick(zoom, Qt::LeftButton);
    EXPECT_EQ(fore->height(), back->height());
    EXPECT_EQ(fore->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
    QTest::mouseClick(zoom, Qt::LeftButton);
    ASSERT_EQ(f.main.ZoomStep, 5);
    // At step 5 the sample is 5/3 as tall; for a 30-pixel background label that is 50 pixels.
    EXPECT_EQ(fore->height(), back->height() * 5 / 3);
    EXPECT_EQ(fore->alignment() & Qt::AlignVertical_Mask, Qt::AlignBottom);
    EXPECT_EQ(fore->font().pixelSize(), QFontInfo(f.main.font()).pixelSize()) << "the sample shows the window's text size";
}
