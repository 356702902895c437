/*
 * Draws a track bar from bitmaps and keeps it in step with a controls::TrackBar. TSlider holds the
 * value, range and lengths in its SliderModel m_, a ruler image built to the widget's length, and
 * a child TSliderThumb painted from one state slice of its image. AdjustElements does all layout:
 * it rebuilds the ruler, centres ruler and thumb across each other, gives the model its lengths
 * and places the thumb by value. A press on the ruler pages toward the pointer, repeated by
 * TrackTimer. A press on the thumb is forwarded to ThumbMouseDown/Move/Up, which drag it. Each
 * change of Value is reported with bar_.userMove, and the bar's listener feeds its position back
 * through SetValue.
 */
#include "presentation/form/t_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Indexed by ImageIndex: horizontal thumb, horizontal ruler, vertical thumb, vertical ruler.
const char* const kDefaultImages[4] = {":/slider/W95_HTB", ":/slider/W95_HRL", ":/slider/W95_VTB", ":/slider/W95_VRL"};
// Tick lengths in pixels across the track; the ticks at MinValue and MaxValue get the longer one.
constexpr int kTickLength = 3, kEndTickLength = 4;
// The dotted focus rectangle sits this many pixels inside each edge of the slider.
constexpr int kFocusInset = 2;
constexpr QSize kDefaultSize{140, 40};

// The image with its olive pixels made transparent.
QImage Keyed(const QImage& source)
{
    QImage img = source.convertToFormat(QImage::Format_ARGB32);
    // ARGB32 lets each pixel be read and written as one QRgb. Only the low 24 bits are compared,
    // so the source alpha doesn't matter, and a matching pixel becomes 0, fully transparent.
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0xFFFFFFu) == presentation::kSliderTransparent)
                row[x] = 0;
    }
    return img;
}

}  // namespace

// the images live in the forms library, a static one: its resources are registered by hand
static void InitSliderImages() { Q_INIT_RESOURCE(slider_images); }

TSliderThumb::TSliderThumb(TSlider* slider) : QWidget(slider), slider_(slider)
{
    setCursor(Qt::PointingHandCursor);
}

void TSliderThumb::SetImage(const QImage& image)
{
    // Reapplying the state count resizes the thumb to one slice of the new image.
    image_ = image;
    SetNumStates(numStates_);
}

void TSliderThumb::SetNumStates(int n)
{
    // At least one state, so the width division never divides by zero; e.g. a 22×11 image with 2
    // states gives an 11×11 thumb.
    numStates_ = std::max(n, 1);
    resize(image_.width() / numStates_, image_.height());
    update();
}

void TSliderThumb::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = image_.width() / numStates_;
    // Slice 1 only when pressed and the image has a second slice; otherwise slice 0.
    const int state = Down && numStates_ > 1 ? 1 : 0;
    p.drawImage(QPoint(0, 0), image_, QRect(state * w, 0, w, image_.height()));
}

// Left reports 1, any other button 2. ThumbMouseDown takes focus for either but drags only on 1;
// the point is in thumb coordinates.
void TSliderThumb::mousePressEvent(QMouseEvent* e) { slider_->ThumbMouseDown(e->button() == Qt::LeftButton ? 1 : 2, e->position().toPoint()); }
void TSliderThumb::mouseMoveEvent(QMouseEvent* e)
{
    // buttons() rather than button(), since a move event carries no triggering button.
    slider_->ThumbMouseMove(e->position().toPoint(), e->buttons() & Qt::LeftButton);
}
void TSliderThumb::mouseReleaseEvent(QMouseEvent*) { slider_->ThumbMouseUp(); }

TSlider::TSlider(controls::TrackBar& bar, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), bar_(bar), thumb_(new TSliderThumb(this))
{
    // The resources must be registered before DefaultImage loads them below.
    InitSliderImages();
    setFocusPolicy(Qt::StrongFocus);
    m_.vertical = orientation == Qt::Vertical;
    m_.MinValue = bar.Min;
    // Max is kept at least one Increment above Min; e.g. a bar with Min 5, Max 5 and an Increment
    // of 1 gives MaxValue 6.
    m_.MaxValue = std::max(bar.Max, bar.Min + m_.Increment);
    m_.Value = bar.position();
    for (int i = 0; i < 4; ++i)
        images_[i] = DefaultImage(i);
    thumb_->SetImage(images_[m_.vertical ? ImageVThumb : ImageHThumb]);
    TrackTimer.OnTimer = [this] { TimerTrack(); };
    // AdjustElements is called directly, so ruler, thumb and model lengths are ready straight
    // after construction.
    resize(kDefaultSize);
    AdjustElements();
    // the bar written by code moves the slider
    barListener_ = bar_.addListener([this] { SetValue(bar_.position()); });
}

// Unhooks from the bar so its later writes don't call into a destroyed slider.
TSlider::~TSlider() { bar_.removeListener(barListener_); }

// Default images are keyed exactly like user images.
QImage TSlider::DefaultImage(int index) const { return Keyed(QImage(QString::fromLatin1(kDefaultImages[index]))); }

QImage TSlider::RulerSource() const { return images_[m_.vertical ? ImageVRuler : ImageHRuler]; }

void TSlider::SetValue(int v)
{
    // The thumb is placed even when the value is unchanged, so callers such as SetIncrement can
    // re-clamp and reposition through here.
    v = m_.Clamp(v);
    const bool changed = v != m_.Value;
    m_.Value = v;
    PlaceThumb();
    if (changed)
        bar_.userMove(v);  // the bar's own writes reach here unchanged; any change is the user's
}

bool TSlider::SetMinValue(int v)
{
    // Writing the current value succeeds without touching the model or the bar; the bar's bound
    // changes only when the model accepts.
    if (v == m_.MinValue)
        return true;
    if (!m_.SetMinValue(v))
        return false;
    bar_.Min = v;
    update();
    return true;
}

bool TSlider::SetMaxValue(int v)
{
    if (v == m_.MaxValue)
        return true;
    if (!m_.SetMaxValue(v))
        return false;
    bar_.Max = v;
    update();
    return true;
}

bool TSlider::SetIncrement(int v)
{
    if (v == m_.Increment)
        return true;
    if (!m_.SetIncrement(v))
        return false;
    // The value is re-clamped through the model under the new increment, and the thumb moved to
    // match.
    SetValue(m_.Value);
    update();
    return true;
}

bool TSlider::SetEdgeSize(int v)
{
    const QImage src = RulerSource();
    const int length = m_.vertical ? src.height() : src.width();
    // The two edges must fit inside the ruler image; e.g. a 40-pixel image accepts 0 to 19. A
    // refused value returns false, and the current value returns true.
    if (v == edgeSize_ || 2 * v >= length || v < 0)
        return v == edgeSize_;
    edgeSize_ = v;
    AdjustElements();
    update();
    return true;
}

void TSlider::SetOptions(int options)
{
    options_ = options;
    m_.smooth = options & soSmooth;
    update();
}

void TSlider::SetImage(int index, const QImage& image)
{
    if (index < 0 || index > 3)
        return;
    images_[index] = image.isNull() ? DefaultImage(index) : Keyed(image);
    // One bit per index: set for a user image, cleared when a null image restores the default.
    userImages_ = image.isNull() ? userImages_ & ~(1u << index) : userImages_ | (1u << index);
    // Only the thumb image of the current orientation reaches the thumb; ruler images are read
    // through RulerSource in AdjustElements.
    if (index == (m_.vertical ? ImageVThumb : ImageHThumb))
        thumb_->SetImage(images_[index]);
    AdjustElements();
    update();
}

void TSlider::SetThumbVisible(bool v) { thumb_->setVisible(v); }

void TSlider::BuildRulerImage()
{
    const QImage src = RulerSource();
    const int imageLength = m_.vertical ? src.height() : src.width();
    // A negative widget length gives an empty ruler rather than an invalid image.
    const int target = std::max(m_.vertical ? height() : width(), 0);
    ruler_ = m_.vertical ? QImage(src.width(), target, QImage::Format_ARGB32)
                         : QImage(target, src.height(), QImage::Format_ARGB32);
    ruler_.fill(Qt::transparent);
    QPainter p(&ruler_);
    // Source mode copies each piece's alpha as it is, instead of blending it over the transparent
    // fill.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const presentation::RulerPiece& r : presentation::BuildRuler(imageLength, edgeSize_, target)) {
        // Each piece is copied unscaled, n pixels from srcFrom to dstFrom, so the pieces
        // BuildRuler returns are what fill the target length.
        const int n = r.dstTo - r.dstFrom;
        if (m_.vertical)
            p.drawImage(QRect(0, r.dstFrom, src.width(), n), src, QRect(0, r.srcFrom, src.width(), n));
        else
            p.drawImage(QRect(r.dstFrom, 0, n, src.height()), src, QRect(r.srcFrom, 0, n, src.height()));
    }
}

void TSlider::AdjustElements()
{
    const int value = m_.Value;
    BuildRulerImage();
    const int thumbAcross = m_.vertical ? thumb_->width() : thumb_->height();
    const int rulerAcross = m_.vertical ? ruler_.width() : ruler_.height();
    const int across = std::max(thumbAcross, rulerAcross);
    // E.g. a thumb 11 across and a ruler 5 across put the ruler at (11-5)/2 = 3 and the thumb at
    // 0, with across = 11.
    const int rulerAt = rulerAcross < thumbAcross ? (thumbAcross - rulerAcross) / 2 : 0;
    const int thumbAt = rulerAcross < thumbAcross ? 0 : (rulerAcross - thumbAcross) / 2;
    if (m_.vertical) {
        rulerPos_ = QPoint(rulerAt, 0);
        thumb_->move(thumbAt, thumb_->y());
        // Ticks go one pixel past the thicker of ruler and thumb, out to the far edge.
        points_ = QRect(QPoint(across + 1, 0), QPoint(width() - 1, ruler_.height()));
    } else {
        rulerPos_ = QPoint(0, rulerAt);
        thumb_->move(thumb_->x(), thumbAt);
        points_ = QRect(QPoint(0, across + 1), QPoint(ruler_.width(), height() - 1));
    }
    // The model maps values to thumb offsets from these three lengths.
    m_.rulerLength = m_.vertical ? ruler_.height() : ruler_.width();
    m_.thumbLength = m_.vertical ? thumb_->height() : thumb_->width();
    m_.clientLength = m_.vertical ? height() : width();
    m_.Value = value;
    PlaceThumb();
}

void TSlider::PlaceThumb()
{
    const int offset = m_.OffsetOfValue(m_.Value);
    if (m_.vertical)
        thumb_->move(thumb_->x(), offset);
    else
        thumb_->move(offset, thumb_->y());
}

void TSlider::MoveThumb(int offset)
{
    offset = m_.SnapOffset(offset);
    if (m_.vertical)
        thumb_->move(thumb_->x(), offset);
    else
        thumb_->move(offset, thumb_->y());
    // Outside a drag only the thumb moves. During one, the value follows the snapped offset and
    // the bar hears only of real changes.
    if (!dragging_)
        return;
    const int v = m_.Clamp(m_.ValueAtOffset(offset));
    if (v != m_.Value) {
        m_.Value = v;
        bar_.userMove(v);
    }
}

void TSlider::JumpTo(int code) { SetValue(m_.JumpTarget(code)); }

void TSlider::TimerTrack()
{
    const QRect thumb = thumb_->geometry();
    // Paging goes on only while the pointer is still on the side of the thumb it was pressed on.
    // It stops once the thumb reaches the pointer, and a press on the thumb never pages.
    if (presentation::HitTest(m_.vertical, thumb, lastPointer_) != pressCode_ || pressCode_ == presentation::scOnThumb)
        return;
    JumpTo(pressCode_);
    // The first page happens at the press itself; the timer then repeats it.
    if (!TrackTimer.enabled())
        TrackTimer.setEnabled(true);
}

void TSlider::StopTracking()
{
    TrackTimer.setEnabled(false);
    tracking_ = false;
}

void TSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(rulerPos_, ruler_);
    // focusIn and focusOut repaint so this rectangle follows the focus.
    if ((options_ & soShowFocus) && hasFocus()) {
        QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
        p.setPen(pen);
        p.drawRect(rect().adjusted(kFocusInset, kFocusInset, -kFocusInset - 1, -kFocusInset - 1));
    }
    if (!(options_ & soShowPoints))
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::WindowText));
    for (int g : m_.TickValues(m_.Increment)) {
        // One tick per value, at the thumb's centre for it; e.g. a thumb 11 long at offset 20
        // ticks at 25.
        const int at = m_.OffsetOfValue(g) + m_.thumbLength / 2;
        const int length = g == m_.MinValue || g == m_.MaxValue ? kEndTickLength : kTickLength;
        if (m_.vertical)
            p.drawRect(QRect(points_.left(), at, length, 1));
        else
            p.drawRect(QRect(at, points_.top(), 1, length));
    }
}

void TSlider::resizeEvent(QResizeEvent*)
{
    AdjustElements();
    update();
}

void TSlider::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    tracking_ = true;
    lastPointer_ = e->position().toPoint();
    // The side hit at the press stays fixed for the whole hold; moves only update lastPointer_,
    // which the timer reads.
    pressCode_ = presentation::HitTest(m_.vertical, thumb_->geometry(), lastPointer_);
    TimerTrack();
}

void TSlider::mouseMoveEvent(QMouseEvent* e)
{
    if (tracking_)
        lastPointer_ = e->position().toPoint();
}

void TSlider::mouseReleaseEvent(QMouseEvent*) { StopTracking(); }

// The second press of a double click pages no further: the first press already paged.
void TSlider::mouseDoubleClickEvent(QMouseEvent*) {}

void TSlider::keyPressEvent(QKeyEvent* e)
{
    const bool modifiers = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int code = presentation::KeyJumpCode(e->key(), m_.vertical, modifiers);
    // Keys without a jump code go to QWidget's default handling.
    if (!code) {
        QWidget::keyPressEvent(e);
        return;
    }
    JumpTo(code);
    e->accept();
}

void TSlider::focusInEvent(QFocusEvent*) { update(); }
void TSlider::focusOutEvent(QFocusEvent*) { update(); }

void TSlider::ThumbMouseDown(int button, QPoint local)
{
    setFocus(Qt::MouseFocusReason);
    if (button != 1)
        return;
    // The grab point along the track, so that point stays under the pointer while dragging.
    grab_ = m_.vertical ? local.y() : local.x();
    dragging_ = true;
    thumb_->Down = true;
    thumb_->update();
}

void TSlider::ThumbMouseMove(QPoint local, bool leftDown)
{
    // To slider coordinates, minus the grab point; e.g. a grab at 4 with the pointer at 50 puts
    // the thumb at 46.
    const QPoint p = thumb_->mapToParent(local);
    if (dragging_ && leftDown)
        MoveThumb((m_.vertical ? p.y() : p.x()) - grab_);
}

void TSlider::ThumbMouseUp()
{
    dragging_ = false;
    thumb_->Down = false;
    thumb_->update();
}
