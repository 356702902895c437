#pragma once
// The spectrogram's picture already laid over a plain background. Every pixel of its box moves each
// frame, so blending the whole box over the background each frame is the cost of a frame; composed
// once, a frame blends only the row drawn anew and the window copies the rest as it stands.
#include <QColor>
#include <QImage>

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

private:
    void Invalidate();

    QImage image_;
    QColor over_;
    int rows_ = 0;
    bool valid_ = false;
    bool blank_ = false;    // the picture is transparent but for the stale rows
    std::vector<int> stale_;
};

}  // namespace presentation
