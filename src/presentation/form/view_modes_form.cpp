// The view modes, the palettes in effect, "Change skin" and the wallpapers of the painted window.
#include "lang/language_table.h"
#include "library/track_rows.h"
#include "platform/runtime.h"
#include "presentation/colours.h"
#include "presentation/form/backdrop_form.h"
#include "presentation/painter.h"
#include "presentation/spectrum.h"
#include "presentation/view_modes.h"
#include "settings/form/options_form.h"
#include "shell/form/main_form.h"

#include <QFileInfo>
#include <QImageReader>

using controls::UiColour;
using namespace presentation;

namespace {

// The labels holding each role's custom colour in their Tag (palette 2's shadow: lbShadow).
std::array<Label*, kColourRoles> TagLabels(TForm1& d, int palette)
{
    // Slots follow the colour roles. Palette 1 has no shadow label, so its slot is null.
    if (palette == 1)
        return {&d.lbBack1, &d.lbPlaying1, &d.lbFore1, nullptr, &d.lbSelected1, &d.lbHighlight1};
    return {&d.lbBack2, &d.lbPlaying2, &d.lbFore2, &d.lbShadow, &d.lbSelected2, &d.lbHighlight2};
}

SchemeTags TagsOf(TForm1& d, int palette)
{
    SchemeTags t;
    const auto labels = TagLabels(d, palette);
    for (size_t r = 0; r < labels.size(); ++r)
        t[r] = labels[r] ? TForm1::LabelColour(*labels[r]) : kNoColour;
    return t;
}

// The colours the appearance page shows for a palette.
SchemeColours ShownColours(const TForm1& d, int palette)
{
    // In palette 1 the fore role is the label's font colour and the shadow slot is unset. In
    // palette 2 the shadow is lbFore2's background colour.
    if (palette == 1)
        return {d.lbBack1.Color, d.lbPlaying1.Color, d.lbFore1.FontColor, UiColour(), d.lbSelected1.Color,
                d.lbHighlight1.Color};
    return {d.lbBack2.Color, d.lbPlaying2.Color, d.lbFore2.FontColor, d.lbFore2.Color, d.lbSelected2.Color,
            d.lbHighlight2.Color};
}

}  // namespace

void TMainForm::BindViewCommands()
{
    // Both items share one handler, and the sender is passed on.
    pmView.OnClick = pmTransp_.OnClick = [this](MenuItem* s) { pmTransp_Click(s); };
    pmChSkin.OnClick = [this](MenuItem* s) { pmChSkinClick(s); };
    // pmChSkin_ passes pmChSkin as sender, so the sender tests in pmChSkinClick treat the two
    // alike.
    pmChSkin_.OnClick = [this](MenuItem*) { pmChSkinClick(&pmChSkin); };
    pmShowCover.OnClick = pmShowCover__.OnClick = [this](MenuItem* s) { pmShowCoverClick(s); };
}

int& TMainForm::ColourPreset(int palette) { return palette == 1 ? ColourPreset1 : ColourPreset2; }

void TMainForm::pmTransp_Click(MenuItem* sender)
{
    Step("pmTransp_Click");
    SetPopupOpen(false);
    const bool panelTaken = VisPanel.visible() && (VideoMode || VisMode >= vmFirstPlugin);
    // A click is ignored while video or a plugin visualisation holds the panel. A call without a
    // sender reapplies the current mode without advancing it, and it returns before the animation,
    // the spectrum and the settings flag.
    if (sender && panelTaken)
        return;
    if (sender)
        ViewMode = NextViewMode(ViewMode);
    UpdateCoverRect();
    const bool compact = pmMini_.checked();
    UpdateBackdropFlags();
    // The click-through items are hidden when the backdrop fills the client under DWM composition.
    // If the item was checked and shown, its click handler is run.
    const bool clickThroughShown = !(BackdropFillsClient && DwmComposition);
    const bool wasShown = pmTsForm.visible();
    pmTsForm.setVisible(clickThroughShown);
    pmTsForm___.setVisible(clickThroughShown);
    if (pmTsForm.checked() && wasShown && !clickThroughShown)
        pmTsFormClick(sender);
    // Entering image mode by a click: with a cover already loaded and the window fitting the
    // image, the back buffer is rebuilt; otherwise a cover search starts.
    if (sender && UiReady && ViewMode == kImageViewMode && !compact && !VisPanel.visible()) {
        if (StreamOpen && !CoverImage.isNull()) {
            if (CoverFit() == settings::cfWindowFitsImage)
                RecreateBackBuffer();
        } else {
            CoverSearchNeeded = true;
            FindCover();
        }
    }
    UpdateBackdropFlags();  // the cover search may have brought a picture
    ApplyBackdrop();
    ApplyColourScheme();
    // When the panel is taken, the opaque background is painted and layering turns off. Otherwise
    // a layered window repaints its current background, and a non-layered one only turns layering
    // on.
    if (!panelTaken) {
        if (LayeredMode)
            PaintRegion(rect(), PartBackgroundCurrent);
        else
            LayeredMode = true;
    } else {
        PaintRegion(rect(), PartBackgroundOpaque);
        LayeredMode = false;
    }
    UpdateViewCaptions();
    if (!sender)
        return;
    if (UiReady) {
        ShowAnimatedCover();
        RedrawAll();
    }
    SetupSpectrum();
    SettingsChanged = true;
}

void TMainForm::ApplyColourScheme()
{
    Step("ApplyColourScheme");
    if (!Form1)
        return;
    TForm1& d = *Form1;
    const int palette = PaletteOf(ViewMode);
    int& preset = ColourPreset(palette);
    const auto tagLabels = TagLabels(d, palette);
    // While the dialog's colours are being applied, they are matched against the presets. A match
    // stores the preset and clears every tag. Preset 0 writes each shown colour into its label's
    // tag as the custom colour.
    if (ApplyingAppearance()) {
        const SchemeColours shown = ShownColours(d, palette);
        preset = RecognisePreset(palette, shown);
        for (size_t r = 0; r < tagLabels.size(); ++r)
            if (tagLabels[r])
                TForm1::SetLabelColour(*tagLabels[r], preset != 0 ? kNoColour : shown[r].packed());
    }
    const SchemeColours c = SchemeInEffect(palette, preset, TagsOf(d, palette));
    Color = c[crBack];
    Gauge1.setColor(c[crFore]);
    if (palette == 1) {
        d.lbPlaying1.setColor(c[crPlaying]);
        d.lbSelected1.setColor(c[crSelected]);
        d.lbHighlight1.setColor(c[crHighlight]);
        d.lbBack1.setColor(Color);
        d.lbFore1.setColor(Color);
        d.lbFore1.setFontColor(c[crFore]);
        d.cbRoundRect.setColor(d.lbBack1.Color);
        d.cbHighlightEnabled.setColor(d.lbSelected1.Color);
    } else {
        d.lbPlaying2.setColor(c[crPlaying]);
        // Palette 2's shadow is drawn as lbFore2's background.
        d.lbFore2.setColor(c[crShadow]);
        d.lbSelected2.setColor(c[crSelected]);
        d.lbHighlight2.setColor(c[crHighlight]);
        d.lbBack2.setColor(Color);
        d.lbFore2.setFontColor(c[crFore]);
        d.cbRoundRect.setColor(d.lbBack2.Color);
        d.cbHighlightEnabled.setColor(d.lbSelected2.Color);
    }
    lbTitle.setFontColor(c[crFore]);
    for (Label* l : {&Gauge1_, &Gauge2_})
        l->setColor(c[crFore]);
    // palette 2's labels keep their font colour
    for (Label* l : {&d.lbSelected1, &d.lbHighlight1})
        if (l->Color.isSet())
            l->setFontColor(UiColour::Rgb(ContrastTextColour(l->Color.value())));
}

void TMainForm::ApplyAppearance()
{
    // The flag is raised only around ApplyColourScheme, so that call alone reads the dialog's
    // colours.
    SetApplyingAppearance(true);
    ApplyColourScheme();
    SetApplyingAppearance(false);
    SetupSpectrum();
    RedrawAll();
    SettingsChanged = true;
}

Palette TMainForm::CurrentPalette() const
{
    Palette p;
    // Unset colours leave the Palette's own defaults.
    const auto take = [](QColor& to, const UiColour& c) {
        if (c.isSet())
            to = c.value();
    };
    take(p.FormColor, Color);
    take(p.TextColor, Gauge1.Color);
    p.Preset2 = ColourPreset2;
    if (!Form1)
        return p;
    const TForm1& d = *Form1;
    take(p.Playing1, d.lbPlaying1.Color);
    take(p.Playing2, d.lbPlaying2.Color);
    take(p.Selected1, d.lbSelected1.Color);
    take(p.Selected2, d.lbSelected2.Color);
    take(p.Highlight1, d.lbHighlight1.Color);
    take(p.Highlight2, d.lbHighlight2.Color);
    take(p.Fore1Back, d.lbFore1.Color);
    take(p.Shadow2, d.lbFore2.Color);
    p.Fore2Tag = TForm1::LabelColour(d.lbFore2);
    p.ShadowTag = TForm1::LabelColour(d.lbShadow);
    return p;
}

void TMainForm::UpdateViewCaptions()
{
    Step("UpdateViewCaptions");
    const QString separator = lang::MessageText(lang::Message::NameSeparator, UiLang);
    pmView.setCaption(pmView.Hint + separator + ViewModeName(ViewMode));
    // The wallpaper's name is shown only in image mode, and only for a wallpaper file.
    if (ViewMode == kImageViewMode && IsWallpaperFile(BackgroundFile))
        pmChSkin.setCaption(pmChSkin.Hint + separator + library::CaptionFromPath(BackgroundFile));
    else
        pmChSkin.setCaption(pmChSkin.Hint);
}

void TMainForm::pmChSkinClick(controls::Control* sender)
{
    Step("pmChSkinClick");
    SetPopupOpen(false);
    if (!LayeredMode)
        return;
    // The palette cycles in compact mode, from the dialog's preset button, from pmChSkin while a
    // cover is shown, or from any sender in a mode below image mode. Otherwise a wallpaper is
    // picked, which includes a call without a sender in image mode.
    const bool cyclePalette = pmMini_.checked() || (Form1 && sender == &Form1->btPreset)
                              || (sender == &pmChSkin && CoverShown) || (sender && ViewMode < kImageViewMode);
    if (cyclePalette) {
        const int palette = PaletteOf(ViewMode);
        int& preset = ColourPreset(palette);
        // Whether the palette's custom colours are complete is passed to NextPreset; without the
        // dialog this is false.
        preset = NextPreset(preset, Form1 && CustomComplete(palette, TagsOf(*Form1, palette)));
        SettingsChanged = true;
    } else {
        PickWallpaper();
    }
    ApplyColourScheme();
    if (ViewMode < kImageViewMode)
        SetupSpectrum();
    RedrawAll();
}

void TMainForm::PickWallpaper()
{
    Step("PickWallpaper");
    // Before the UI is ready, an existing wallpaper is kept.
    if (!UiReady && IsWallpaperFile(BackgroundFile))
        return;
    DropCoverImage();
    if (BackdropForm && !BackdropFillsClient)
        BackdropForm->Backdrop.ApplyView(CurrentBackdropView(), ClientOnScreen());
    const QString folder = AppDir + kWallpaperFolder;
    // a stored wallpaper that is no picture would come back at every press
    if (ViewMode == kImageViewMode && BackgroundFile != WallpaperFile && QFileInfo(WallpaperFile).isFile()
        && QImageReader(WallpaperFile).canRead()) {
        BackgroundFile = WallpaperFile;
        CoverSource = {};
    } else {
        // The next file comes from the folder's list, chosen from the current file's name with a
        // random source, and it is stored as the wallpaper too.
        const QStringList names = ListWallpapers(folder);
        if (!names.isEmpty()) {
            const QString current = BackgroundFile.isEmpty() ? QString() : QFileInfo(BackgroundFile).fileName();
            const int i = NextWallpaperIndex(names, current, platform::RandomBelow);
            BackgroundFile = folder + names[i];
            WallpaperFile = BackgroundFile;
            CoverSource = {};
            SettingsChanged = true;
        } else {
            // With no wallpapers, image mode falls back to mode 1, unless the window is compact or
            // the cover is shown instead.
            const bool coverInstead = Options.airplay.shown && pmShowCover.checked();
            if (ViewMode == kImageViewMode && !pmMini_.checked() && !coverInstead) {
                ViewMode = 1;
                SettingsChanged = true;
            }
            BackgroundFile.clear();
            WallpaperFile.clear();
            CoverSource = {};
        }
    }
    if (UiReady && !BackgroundFile.isEmpty()) {
        // In the fitting case the back buffer is rebuilt around the picture; otherwise the picture
        // is loaded as the cover image.
        const bool fit = ViewMode == kImageViewMode && !pmMini_.checked() && !VisPanel.visible() && !pmFullScr.checked()
            && !pmMaximize.checked() && CoverFit() == settings::cfWindowFitsImage;
        if (fit)
            RecreateBackBuffer();
        else
            LoadCoverImage();
    }
    if (UiReady)
        UpdateViewCaptions();
}
