#pragma once
// TForm2: the backdrop behind the main window. On X11 it is never a window of its own (nothing keeps
// a second window directly below ours): with a compositor it is the main window's blur request,
// without one the blurred desktop background painted as the back buffer's bottom layer.
#include "presentation/backdrop.h"

#include <QImage>
#include <QObject>

class TMainForm;

class TForm2 : public QObject {
    Q_OBJECT
public:
    // `composition`: a compositor runs (DwmComposition), so glass is the compositor's blur.
    TForm2(TMainForm& owner, bool composition);
    void WMCopyData(const QString& path);

    presentation::Backdrop Backdrop;
    // The layer the painter draws under the fill; null when none is shown.
    const QImage* Layer() const;
};

// The backdrop without a compositor: the desktop background under the window, blurred.
class BlurLayerSurface : public presentation::BackdropSurface {
public:
    explicit BlurLayerSurface(TMainForm& owner) : owner_(owner) {}
    void Show(const QRect&, bool) override;
    void Place(const QRect&) override {}
    void Hide() override;
    void SetAlpha(int alpha) override;
    bool PaintBlur(const QRect& client, const QRect& keep) override;
    const QImage* Layer() const;

private:
    TMainForm& owner_;
    QImage layer_;
    bool shown_ = false;
    int alpha_ = presentation::kBackdropPainted;
    QRect grabbed_;          // what the layer holds: the rectangle and the background pixmap
    quint32 pixmap_ = 0;
};

// The backdrop under a compositor: the blur request on the main window.
class GlassSurface : public presentation::BackdropSurface {
public:
    explicit GlassSurface(TMainForm& owner) : owner_(owner) {}
    void Show(const QRect& placement, bool glass) override;
    void Place(const QRect& placement) override;
    void Hide() override;
    void SetAlpha(int) override {}
    bool PaintBlur(const QRect&, const QRect&) override { return false; }

private:
    TMainForm& owner_;
    bool glass_ = false;
};
