#pragma once
// TSlider: the track bar drawn from bitmaps (a stretched ruler, a two-state thumb, tick points, a
// focus rectangle), a view of a controls::TrackBar: the bar's position is the slider's Value.
// Used for the equaliser bands and the appearance sliders of the options dialog.
#include "controls/control.h"
#include "controls/timer.h"
#include "presentation/slider.h"

#include <QImage>
#include <QWidget>

class TSlider;

// The thumb: a child control painted from the left (normal) or right (pressed) half of its image.
class TSliderThumb : public QWidget {
public:
    explicit TSliderThumb(TSlider* slider);
    void SetImage(const QImage& image);
    void SetNumStates(int n);
    bool Down = false;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TSlider* slider_;
    QImage image_;
    int numStates_ = 2;
};

class TSlider : public QWidget {
public:
    enum Option { soShowFocus = 1, soShowPoints = 2, soSmooth = 4 };
    enum ImageIndex { ImageHThumb = 0, ImageHRuler = 1, ImageVThumb = 2, ImageVRuler = 3 };

    TSlider(controls::TrackBar& bar, Qt::Orientation orientation, QWidget* parent = nullptr);
    ~TSlider() override;

    int Value() const { return m_.Value; }
    void SetValue(int v);
    int MinValue() const { return m_.MinValue; }
    int MaxValue() const { return m_.MaxValue; }
    int Increment() const { return m_.Increment; }
    // Refused writes leave the property as it was (and return false).
    bool SetMinValue(int v);
    bool SetMaxValue(int v);
    bool SetIncrement(int v);
    bool SetEdgeSize(int v);
    int EdgeSize() const { return edgeSize_; }
    void SetOptions(int options);
    int Options() const { return options_; }
    // A user image; a null image puts the default back.
    void SetImage(int index, const QImage& image);
    void SetThumbVisible(bool v);
    bool Vertical() const { return m_.vertical; }

    TSliderThumb* Thumb() const { return thumb_; }
    const presentation::SliderModel& Model() const { return m_; }
    // The paging timer (400 ms); tests step it by hand.
    controls::Timer TrackTimer{presentation::kSliderPageRepeatMs, false};
    bool Tracking() const { return tracking_; }
    bool Dragging() const { return dragging_; }

    void ThumbMouseDown(int button, QPoint local);
    void ThumbMouseMove(QPoint local, bool leftDown);
    void ThumbMouseUp();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void AdjustElements();
    void BuildRulerImage();
    void PlaceThumb();
    void JumpTo(int code);
    void TimerTrack();
    void StopTracking();
    void MoveThumb(int offset);
    QImage DefaultImage(int index) const;
    QImage RulerSource() const;

    controls::TrackBar& bar_;
    int barListener_ = -1;
    presentation::SliderModel m_;
    int options_ = soShowFocus | soShowPoints | soSmooth;
    int edgeSize_ = 2;
    QImage images_[4];
    unsigned userImages_ = 0;
    QImage ruler_;
    QPoint rulerPos_;
    QRect points_;
    TSliderThumb* thumb_;
    bool tracking_ = false, dragging_ = false;
    int grab_ = 0, pressCode_ = 0;
    QPoint lastPointer_;
};
