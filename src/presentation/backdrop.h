#pragma once
// The backdrop behind the translucent main window: glass from the compositor, or, without one, a
// blurred copy of the desktop background painted as the window's bottom layer. This class keeps the
// backdrop's state and decides when it is shown, placed, hidden and repainted; a surface carries
// the decisions out on the screen.
#include <QImage>
#include <QRect>

#include <memory>

namespace presentation {

// What the view mode decided for the backdrop, read from the main window.
struct BackdropView {
    bool fillsClient = false;         // BackdropFillsClient
    bool blurBackdrop = false;        // BlurBackdrop: fills the client and no compositor
    bool animatedCoverShown = false;  // AnimatedCoverShown
    bool allInOne = false;            // pmAllInOne checked
    bool visPanelVisible = false;
    QRect coverRect;                  // within the client area
};

// Only in the blur case is the backdrop a blurred copy of what lies behind the window.
bool BlurCase(const BackdropView& v);
// The backdrop's rectangle on the screen for a client area at `client` (screen coordinates): the
// whole client area, or the cover rectangle while only the animated cover needs it.
QRect BackdropPlacement(const BackdropView& v, const QRect& client);

// The blur of the desktop copy.
inline constexpr int kDesktopBlurRadius = 5;
inline constexpr float kDesktopBlurSigma = 3.0f;
// The backdrop's layer from a copy of the desktop under the window: blurred, and `keep` (the animated
// cover's rectangle) left transparent. A null copy gives a null layer.
QImage BlurredDesktop(QImage copy, const QRect& keep);

// Alpha of a backdrop whose content is stale (hidden from view) and of a painted one.
inline constexpr int kBackdropStale = 0;
inline constexpr int kBackdropPainted = 255;

// The screen side of the backdrop.
class BackdropSurface {
public:
    virtual ~BackdropSurface() = default;
    // Shows the backdrop at `placement`; `glass` asks the compositor to blur behind it.
    virtual void Show(const QRect& placement, bool glass) = 0;
    virtual void Place(const QRect& placement) = 0;
    virtual void Hide() = 0;
    virtual void SetAlpha(int alpha) = 0;
    // Copies and blurs what lies behind `client`, leaving `keep` (client coordinates) uncovered when
    // it is not empty. False when the copy would equal the last one and was skipped.
    virtual bool PaintBlur(const QRect& client, const QRect& keep) = 0;
};

// What Timer3's refresh waits for.
struct RefreshGuards {
    bool uiReady = false;         // the window has been activated once
    bool dragging = false;        // the window is moved or sized by the mouse
    bool menuOpen = false;        // a pop-up menu or the options dialog is open
    bool windowVisible = false;
};

class Backdrop {
public:
    explicit Backdrop(std::unique_ptr<BackdropSurface> surface);

    BackdropSurface& Surface() { return *surface_; }
    const BackdropSurface& Surface() const { return *surface_; }
    void SetSurface(std::unique_ptr<BackdropSurface> surface) { surface_ = std::move(surface); }
    bool Visible() const { return visible_; }
    int Alpha() const { return alpha_; }
    const BackdropView& View() const { return view_; }

    // A view change while the window is shown: show, place and paint the backdrop, or hide it.
    void ApplyView(const BackdropView& v, const QRect& client);
    // The client area moved: the backdrop follows, except in the blur case, where the end of the
    // drag places and repaints it.
    void Moved(const QRect& client);
    // The client area changed size (PlaceBackdropForm without an animated cover).
    void Resized(const QRect& client);
    // Timer3's duty: true when it repainted.
    bool Refresh(const RefreshGuards& g, const QRect& client);
    // Minimised or hidden: a stale copy must not show when the window comes back.
    void Minimise();
    // Restored: shown again when the view still needs it.
    void Restore(const QRect& client);
    // The placement rule, for callers that keep the backdrop behind a window raised again.
    void Place(const QRect& client);

private:
    void PaintBlurBackground(const QRect& client);

    std::unique_ptr<BackdropSurface> surface_;
    BackdropView view_;
    bool visible_ = false;
    int alpha_ = kBackdropPainted;
};

}  // namespace presentation
