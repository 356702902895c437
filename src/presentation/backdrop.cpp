/*
 * Decides when the backdrop is shown, placed, repainted and hidden. ApplyView stores the view that
 * every later call reads, and Visible tracks whether the surface is shown. In the blur case the
 * alpha drops to kBackdropStale before the backdrop is repainted and returns to kBackdropPainted
 * afterwards, so a half-painted copy is never seen. The surface does the screen work.
 */
#include "presentation/backdrop.h"

#include "presentation/blur.h"

#include <QPainter>

namespace presentation {

// With blurBackdrop set and the animated cover shown, the blur applies only in allInOne mode.
bool BlurCase(const BackdropView& v)
{
    return v.blurBackdrop && (!v.animatedCoverShown || v.allInOne);
}

QRect BackdropPlacement(const BackdropView& v, const QRect& client)
{
    // Otherwise the client-relative cover rect moves to screen coordinates: a client at (100,50)
    // with the cover at (10,10) 200x200 gives (110,60) 200x200.
    if (v.fillsClient || v.visPanelVisible)
        return client;
    return QRect(client.topLeft() + v.coverRect.topLeft(), v.coverRect.size());
}

QImage BlurredDesktop(QImage copy, const QRect& keep)
{
    if (copy.isNull())
        return copy;
    // Premultiplied ARGB32 gives the blur its 32-bit, four-byte lanes, and bytesPerLine passes on
    // Qt's own row stride.
    copy = std::move(copy).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    TBlurImageData data;
    InitBlurImageData(uint(copy.width()), uint(copy.height()), int(copy.bytesPerLine()), data, true, kFormat32Bit,
                      copy.bits());
    GaussianBlur(data, kDesktopBlurRadius, kDesktopBlurSigma);
    if (!keep.isEmpty()) {
        QPainter p(&copy);
        // Source mode writes transparent pixels directly; the default blending would leave the
        // blurred pixels unchanged.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(keep, Qt::transparent);
    }
    return copy;
}

Backdrop::Backdrop(std::unique_ptr<BackdropSurface> surface) : surface_(std::move(surface)) {}

void Backdrop::Place(const QRect& client)
{
    surface_->Place(BackdropPlacement(view_, client));
}

void Backdrop::ApplyView(const BackdropView& v, const QRect& client)
{
    view_ = v;
    // Needed neither for filling the client area nor for the animated cover: hidden, and the
    // stored view still governs Restore.
    if (!(v.fillsClient || v.animatedCoverShown)) {
        if (visible_) {
            surface_->Hide();
            visible_ = false;
        }
        return;
    }
    const bool blur = BlurCase(v);
    // invisible while it is being painted
    if (blur)
        alpha_ = kBackdropStale, surface_->SetAlpha(alpha_);
    // Glass only when filling the client area without the blur, that is with a compositor present.
    surface_->Show(BackdropPlacement(v, client), v.fillsClient && !v.blurBackdrop);
    visible_ = true;
    if (v.blurBackdrop)
        PaintBlurBackground(client);
    alpha_ = kBackdropPainted;
    surface_->SetAlpha(alpha_);
}

void Backdrop::PaintBlurBackground(const QRect& client)
{
    if (!BlurCase(view_))
        return;
    // with the animated cover (all in one), the cover's rectangle stays uncovered
    surface_->PaintBlur(client, view_.animatedCoverShown ? view_.coverRect : QRect());
}

void Backdrop::Moved(const QRect& client)
{
    // In the blur case the copy would no longer match what lies behind the window, so it is left
    // in place.
    if (visible_ && !BlurCase(view_))
        Place(client);
}

void Backdrop::Resized(const QRect& client)
{
    if (!visible_)
        return;
    const bool blur = BlurCase(view_);
    if (blur)
        alpha_ = kBackdropStale, surface_->SetAlpha(alpha_);
    Place(client);
    if (blur) {
        PaintBlurBackground(client);
        alpha_ = kBackdropPainted;
        surface_->SetAlpha(alpha_);
    }
}

bool Backdrop::Refresh(const RefreshGuards& g, const QRect& client)
{
    // Only a shown, blurred, settled window is repainted; a drag or an open menu would be caught
    // in the copy.
    if (!visible_ || !view_.blurBackdrop || !g.uiReady || g.dragging || g.menuOpen || !g.windowVisible)
        return false;
    if (!BlurCase(view_))
        return false;
    return surface_->PaintBlur(client, view_.animatedCoverShown ? view_.coverRect : QRect());
}

void Backdrop::Minimise()
{
    if (!visible_)
        return;
    if (BlurCase(view_))
        alpha_ = kBackdropStale, surface_->SetAlpha(alpha_);
    surface_->Hide();
    visible_ = false;
}

void Backdrop::Restore(const QRect& client)
{
    // Nothing to do when the view needs no backdrop or it is already shown.
    if (!(view_.fillsClient || view_.animatedCoverShown) || visible_)
        return;
    surface_->Show(BackdropPlacement(view_, client), view_.fillsClient && !view_.blurBackdrop);
    visible_ = true;
    if (BlurCase(view_)) {
        PaintBlurBackground(client);
        alpha_ = kBackdropPainted;
        surface_->SetAlpha(alpha_);
    }
}

}  // namespace presentation
