// The window's rendered cover: the cached bitmaps the painter copies, the cover area, and an animated
// cover played frame by frame in the back buffer's cover area (X11 window managers do not keep a
// window under another, so no window stands behind the main one for it).
#include "shell/form/main_form.h"

#include "presentation/cover_render.h"
#include "presentation/view_modes.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

#include <QFileInfo>
#include <QMovie>
#include <QPainter>

namespace {

// A missing slider reads as kSliderOff.
int SliderOr(const TrackBar* slider)
{
    return slider ? slider->position() : presentation::kSliderOff;
}

// The check ignores case, so ".GIF" counts.
bool IsGif(const QString& path) { return path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive); }

}  // namespace

bool TMainForm::IsWallpaperFile(const QString& path) const
{
    // A picture in the application's wallpaper folder is treated as a wallpaper, not as a cover.
    return presentation::InFolder(path, AppDir + presentation::kWallpaperFolder);
}

// The visualisation panel hides the cover while it fills the window; this window shows none.
bool TMainForm::VisPanelShown() const { return VisPanel.visible(); }

void TMainForm::RenderCover()
{
    Step("RenderCover");
    // An embedded picture can count as a shown cover; a picture file counts only when it is not a
    // wallpaper.
    CoverShown = StreamOpen && pmShowCover.checked() && !CoverImage.isNull()
                 && (!CoverSource.empty() || !IsWallpaperFile(BackgroundFile));
    // Only a GIF file whose reading found several frames animates; embedded pictures never do.
    CoverAnimated = !CoverImage.isNull() && CoverSource.empty() && IsGif(BackgroundFile) && CoverImageAnimated;
    presentation::CoverAreaInput area;
    area.client = QSize(Geometry.CW, Geometry.CH);
    if (Form1) {
        area.doubanFm = Options.doubanFm.shown;
        area.win10 = Options.win10.shown;
        area.leftRight = Form1->cbLeftRight.checked();
    }
    area.lrcPanel = pmLrcPanel.checked();
    area.split2Left = Geometry.lbResiz2_.left();
    area.split6Top = Geometry.lbResiz6.top();
    // The bitmaps are rebuilt on every call, even when the checks below return early.
    const presentation::RenderedCover r = presentation::RenderCoverBitmaps(
        CoverImage, presentation::CoverTargetArea(area), SliderOr(Form1 ? &Form1->SliderImgTrans : nullptr),
        SliderOr(Form1 ? &Form1->SliderImgBlur : nullptr), CoverAnimated, &CoverScale);
    WallpaperBitmap = r.wallpaper;
    BlurredWallpaperBitmap = r.blurred;

    const bool airplay = Options.airplay.shown;
    // Returns without starting or stopping the animation while the visualisation panel or mini
    // view shows, before the UI is ready, or when neither view mode 4 nor a cover without airplay
    // applies.
    if (VisPanelShown() || pmMini.checked() || !UiReady || !(ViewMode == 4 || (CoverShown && !airplay)))
        return;
    if (CoverAnimated) {
        // The rectangle is set first, because each frame is painted into CoverRect.
        UpdateCoverRect();
        AnimatedCoverShown = true;
        ShowAnimatedCover();
    } else {
        StopCoverAnimator();
    }
}

void TMainForm::UpdateCoverRect()
{
    presentation::CoverRectInput in;
    in.client = QRect(0, 0, Geometry.CW, Geometry.CH);
    in.pnPlaying = Geometry.pnPlaying;
    in.sidebar = pmWin8.checked();
    in.listVisible = MList.visible();
    in.viewMode = ViewMode;
    if (Form1) {
        in.airplay = Options.airplay.shown;
        in.sliderTrans2 = Form1->SliderTrans2.position();
    }
    const QRect r = presentation::CoverRectFor(in);
    // An unchanged rectangle keeps the overlay; a new one drops it, since its size no longer fits.
    if (r == CoverRect)
        return;
    CoverRect = r;
    CoverOverlay = QImage();
    shell::TestTrace(QStringLiteral("CoverRect %1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
}

void TMainForm::RefreshCoverDisplay()
{
    Step("RefreshCoverDisplay");
    if (!CoverImage.isNull() && (pmShowCover.checked() || ViewMode == 4))
        RecreateBackBuffer();
}

void TMainForm::ShowAnimatedCover()
{
    Step("ShowAnimatedCover");
    // With no file name there is nothing to play.
    if (!AnimatedCoverShown || BackgroundFile.isEmpty())
        return;
    // The movie is created once and kept; each frame change repaints the whole cover rectangle.
    if (!CoverAnimator) {
        CoverAnimator = new QMovie(this);
        connect(CoverAnimator, &QMovie::frameChanged, this, [this] { PaintAnimatedCoverFrame(CoverRect); });
    }
    // The movie restarts only when the file name differs, so the same file keeps its current
    // frame.
    if (CoverAnimator->fileName() != BackgroundFile) {
        CoverAnimator->stop();
        CoverAnimator->setFileName(BackgroundFile);
    }
    // A running movie is just repainted now; a stopped one starts and then paints through
    // frameChanged.
    if (CoverAnimator->state() == QMovie::Running)
        PaintAnimatedCoverFrame(CoverRect);
    else
        CoverAnimator->start();
}

void TMainForm::StopCoverAnimator()
{
    if (CoverAnimator)
        CoverAnimator->stop();
    AnimatedCoverShown = false;
    // Dropping the overlay means the next animation starts without the window's old pixels.
    CoverOverlay = QImage();
}

void TMainForm::KeepCoverOverlay(const QRect& painted)
{
    if (!AnimatedCoverShown || BackBuffer.isNull())
        return;
    // Only the part of the painted area inside both the cover area and the back buffer is kept.
    const QRect r = painted.intersected(CoverRect).intersected(BackBuffer.rect());
    if (r.isEmpty())
        return;
    // The overlay is made again, fully transparent, when the cover area's size changed, so the
    // frame shows through wherever the window has not painted.
    if (CoverOverlay.size() != CoverRect.size()) {
        CoverOverlay = QImage(CoverRect.size(), QImage::Format_ARGB32_Premultiplied);
        CoverOverlay.fill(Qt::transparent);
    }
    QPainter o(&CoverOverlay);
    // Source mode copies pixels, alpha included, instead of blending them over the old overlay.
    o.setCompositionMode(QPainter::CompositionMode_Source);
    o.drawImage(r.translated(-CoverRect.topLeft()), BackBuffer, r);
    o.end();
    PaintAnimatedCoverFrame(r);
}

void TMainForm::PaintAnimatedCoverFrame(const QRect& area)
{
    CheckBackBufferStore();
    if (!CoverAnimator || !AnimatedCoverShown || BackBuffer.isNull() || !UiReady || !LayeredMode)
        return;
    // Any fit other than cfNone stretches the frame.
    const bool stretched = CoverFit() > settings::cfNone;
    presentation::ComposeAnimatedFrame(BackBuffer, CoverRect, area, CoverAnimator->currentImage(), CoverOverlay,
                                       stretched);
    // Only the part of the area inside the cover goes to the screen.
    ShowPainted(area.intersected(CoverRect));
}
