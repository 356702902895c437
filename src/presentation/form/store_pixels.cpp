// The window's pixels held once. Qt keeps every top-level window's pixels in a backing store and
// sends the X server changed parts of it; a buffer of the window's own beside it held the same
// pixels a second time. Once shown, the painter draws into the store's memory and sends what it
// painted. Qt clears a part of the store before it repaints it itself (a show, a resize, a child
// edit box), so the pixels move into a buffer of their own for that paint and back after it.
#include "shell/form/main_form.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <cstring>

namespace {

// X11's store (and the offscreen platform's) is one image that keeps its pixels from one paint to
// the next; Wayland's swaps buffers.
bool StoreKeepsPixels()
{
    static const bool one = QGuiApplication::platformName() == QLatin1String("xcb")
                            || QGuiApplication::platformName() == QLatin1String("offscreen");
    return one;
}

constexpr int kBytesPerPixel = 4;

// The device a widget painter draws on: the store in a paint event, a picture in a grab.
const QPaintDevice* PaintedDevice(const QPainter& p)
{
    return p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
}

}  // namespace

QImage* TMainForm::StoreImage()
{
    if (!StoreKeepsPixels())
        return nullptr;
    QBackingStore* store = backingStore();
    if (!store || store->size().isEmpty())
        return nullptr;
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    // The painter draws one pixel per pixel, four bytes each, with its alpha premultiplied: a
    // store without alpha (a window that cannot be translucent) takes those bytes as drawing the
    // buffer into it would, the colours over black.
    const QImage::Format format = image->format();
    if ((format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32)
        || image->devicePixelRatio() != 1.0)
        return nullptr;
    return image;
}

bool TMainForm::BackBufferInStore() const
{
    return StorePixels && !BackBuffer.isNull() && BackBuffer.constBits() == StorePixels;
}

void TMainForm::CheckBackBufferStore()
{
    if (!BackBufferInStore())
        return;
    const QImage* image = StoreImage();
    if (image && image->constBits() == StorePixels && image->bytesPerLine() == BackBuffer.bytesPerLine()
        && image->width() >= BackBuffer.width() && image->height() >= BackBuffer.height())
        return;
    // the store went away under the view (it is never expected to): start from a clear buffer
    Step("BackBufferStoreLost");
    StorePixels = nullptr;
    BackBuffer = presentation::NewBackBuffer(BackBuffer.width(), BackBuffer.height());
    update();
    QMetaObject::invokeMethod(this, [this] { RedrawAll(); }, Qt::QueuedConnection);
}

void TMainForm::DetachBackBufferFromStore()
{
    CheckBackBufferStore();
    if (!BackBufferInStore())
        return;
    StorePixels = nullptr;
    BackBuffer = BackBuffer.copy();  // a deep copy: the view let go of the store
}

void TMainForm::AttachBackBufferToStore(const QRegion& painted)
{
    if (BackBufferInStore() || BackBuffer.isNull())
        return;
    QImage* image = StoreImage();
    if (!image || image->width() < BackBuffer.width() || image->height() < BackBuffer.height())
        return;
    if (windowHandle() != ExposeWatched) {
        ExposeWatched = windowHandle();
        ExposeWatched->installEventFilter(this);
    }
    // Qt's image is written through the pointer it was made on, never through its own bits(),
    // which would copy it away from the memory the X server reads while a copy of it is alive
    uchar* const bits = const_cast<uchar*>(image->constBits());
    const qsizetype stride = image->bytesPerLine();
    const size_t rowBytes = size_t(BackBuffer.width()) * kBytesPerPixel;
    const size_t storeRowBytes = size_t(image->width()) * kBytesPerPixel;
    for (int y = 0; y < image->height(); ++y) {
        uchar* row = bits + y * stride;
        size_t copied = 0;
        if (y < BackBuffer.height()) {
            std::memcpy(row, BackBuffer.constScanLine(y), rowBytes);
            copied = rowBytes;
        }
        std::memset(row + copied, 0, storeRowBytes - copied);  // transparent past the buffer
    }
    BackBuffer = QImage(bits, BackBuffer.width(), BackBuffer.height(), stride, QImage::Format_ARGB32_Premultiplied);
    StorePixels = bits;
    // the paint event showed its own region; the rest of the store changed with it
    const QRegion rest = QRegion(rect()) - painted;
    if (!rest.isEmpty())
        ShowPainted(rest);
}

void TMainForm::ShowPainted(const QRegion& region)
{
    if (region.isEmpty())
        return;
    if (!BackBufferInStore()) {
        update(region);
        return;
    }
    // the parts painted in one pass go to the X server together once it is over
    PendingShow += region;
    if (ShowQueued)
        return;
    ShowQueued = true;
    QMetaObject::invokeMethod(this, [this] { SendPendingShow(); }, Qt::QueuedConnection);
}

void TMainForm::SendPendingShow()
{
    ShowQueued = false;
    const QRegion region = PendingShow & rect();
    PendingShow = QRegion();
    if (region.isEmpty())
        return;
    CheckBackBufferStore();
    if (!BackBufferInStore()) {
        update(region);  // the pixels left the store meanwhile: a paint event shows them
        return;
    }
    if (isVisible() && windowHandle() && windowHandle()->handle())
        backingStore()->flush(region, windowHandle());
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // an expose repaints the store when Qt has parts of it to paint again
    if (watched == ExposeWatched && (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest))
        DetachBackBufferFromStore();
    return QWidget::eventFilter(watched, event);
}

void TMainForm::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const bool toStore = PaintedDevice(p) == StoreImage();
    CheckBackBufferStore();
    if (toStore && BackBufferInStore()) {
        // Qt cleared this region of the store without its paint being seen coming: paint all again
        p.end();
        Step("StoreRepaintedUnseen");
        RedrawAll();
        if (VisPanel.visible() && LayeredMode)
            PaintRegion(VisPanel.Bounds, presentation::PartVisualisation);
        PaintAnimatedCoverFrame(CoverRect);
        return;
    }
    // A copy of the buffer, into the store or a grab's picture, clamped to the buffer: a window
    // larger than its buffer shows transparency there.
    p.fillRect(rect(), Qt::transparent);
    if (!BackBuffer.isNull()) {
        const QRect r = rect().intersected(BackBuffer.rect());
        p.drawImage(r.topLeft(), BackBuffer, r);
    }
    p.end();
    if (toStore)
        AttachBackBufferToStore(event->region());
}
