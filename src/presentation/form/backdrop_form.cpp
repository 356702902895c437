/*
 * Builds the main window's backdrop. TForm2 owns a Backdrop whose surface is chosen once at
 * construction: a compositor blur request (GlassSurface) or a blurred desktop layer
 * (BlurLayerSurface), which the painter fetches through Layer. Both act on the owner window: the
 * layer surface redraws it on each change, and the glass surface sets its blur region.
 */
#include "presentation/form/backdrop_form.h"

#include "platform/x11_window.h"
#include "shell/form/main_form.h"

namespace {

std::unique_ptr<presentation::BackdropSurface> SurfaceFor(TMainForm& owner, bool composition)
{
    if (composition)
        return std::make_unique<GlassSurface>(owner);
    return std::make_unique<BlurLayerSurface>(owner);
}

}  // namespace

// Parenting to the owner lets Qt delete this object with the window.
TForm2::TForm2(TMainForm& owner, bool composition)
    : QObject(&owner), Backdrop(SurfaceFor(owner, composition))
{
}

void TForm2::WMCopyData(const QString& path)
{
    if (MainForm)
        MainForm->OpenExternalFile(path);
}

const QImage* TForm2::Layer() const
{
    auto* layer = dynamic_cast<const BlurLayerSurface*>(&Backdrop.Surface());
    return layer ? layer->Layer() : nullptr;
}

void BlurLayerSurface::Show(const QRect&, bool)
{
    shown_ = true;
}

void BlurLayerSurface::Hide()
{
    shown_ = false;
    owner_.RedrawAll();
}

void BlurLayerSurface::SetAlpha(int alpha)
{
    // An unchanged alpha causes no redraw.
    if (alpha == alpha_)
        return;
    alpha_ = alpha;
    owner_.RedrawAll();
}

bool BlurLayerSurface::PaintBlur(const QRect& client, const QRect& keep)
{
    // a screen grab would hold the player itself: the desktop background lies under every window
    const quint32 pixmap = platform::RootBackgroundPixmap();
    // The layer is rebuilt only when the client rectangle or the root background pixmap changed;
    // the return value tells whether it was rebuilt.
    if (!layer_.isNull() && client == grabbed_ && pixmap == pixmap_)
        return false;
    grabbed_ = client;
    pixmap_ = pixmap;
    layer_ = presentation::BlurredDesktop(platform::GrabPixmap(pixmap, client), keep);
    owner_.RedrawAll();
    return true;
}

const QImage* BlurLayerSurface::Layer() const
{
    // The stale alpha hides the layer, as do a hidden surface and an empty layer.
    return shown_ && alpha_ != presentation::kBackdropStale && !layer_.isNull() ? &layer_ : nullptr;
}

void GlassSurface::Show(const QRect& placement, bool glass)
{
    glass_ = glass;
    if (glass_)
        Place(placement);
    else
        Hide();
}

void GlassSurface::Place(const QRect& placement)
{
    if (glass_)
        platform::SetBlurBehindRegion(quint32(owner_.winId()), placement.translated(-owner_.ClientOnScreen().topLeft()));
}

void GlassSurface::Hide()
{
    platform::SetBlurBehindRegion(quint32(owner_.winId()), QRect());
}
