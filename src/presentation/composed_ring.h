#pragma once
// The spectrogram's picture already laid over a plain background. Every pixel of its box moves each
// frame, so blending the whole box over the background each frame is the cost of a frame; composed
// once, a frame blends only the row drawn anew and the window copies the rest as it stands.
#include <QColor>
#include <QImage>
#include <QRect>

#include <vector>

namespace presentation {

class ComposedRing {
public:
    // The first `rows` rows of `picture` laid over `background` (filled as the painter fills), in the
    // picture's own row order. Only rows marked since the last call are blended again, unless the
    // picture's size, the row count or the background changed.
    const QImage& Over(const QImage& picture, int rows, const QColor& background);
    // Row `row` of a ring of `rows` rows was drawn anew.
    void RowChanged(int row, int rows);
    // The picture is all transparent again (its size may have changed): room for it is made now,
    // so the first frame does not pay for it.
    void PictureCleared(const QImage& picture);
    // Room for a composed picture is held.
    bool HoldsPicture() const { return !image_.isNull(); }

    // A buffer's area (in the picture's place) shows the ring scrolled to `shift`: set while it is
    // painted, sealed by BufferWritten() with the buffer's cacheKey() once the painting is over. Any
    // other write to the buffer changes its key, and then the next frame copies every row again.
    void ShownIn(const QRect& area, int shift);
    void BufferWritten(qint64 bufferKey);
    // How many rows down the buffer's area (keyed as when the paint began) can move to show the ring
    // at `shift`, only the rows above them copied from it; 0 when they must all be copied.
    int RowsToScroll(qint64 bufferKey, const QRect& area, int shift) const;

private:
    void Invalidate();
    struct Shown {
        qint64 key = 0;  // 0: no buffer known to show the ring
        QRect area;
        int shift = 0, rows = 0;
        quint64 generation = 0;
    };

    QImage image_;
    QColor over_;
    int rows_ = 0;
    bool valid_ = false;
    bool blank_ = false;    // the picture is transparent but for the stale rows
    std::vector<int> stale_;
    quint64 generation_ = 0;  // counts whole compositions: rows shown before one are stale
    std::vector<int> redrawn_;  // rows composed again since the buffer's area was shown
    Shown shown_;
    bool shownPending_ = false;
};

}  // namespace presentation
