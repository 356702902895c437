#include "presentation/composed_ring.h"

#include <QPainter>

#include <algorithm>

namespace presentation {

void ComposedRing::RowChanged(int row, int rows)
{
    if (!valid_ && !blank_)
        return;
    // a picture drawn round its ring unshown is composed again whole: the list stays short
    if (stale_.size() >= size_t(std::max(rows, 1))) {
        Invalidate();
        return;
    }
    stale_.push_back(row);
}

void ComposedRing::Invalidate()
{
    valid_ = blank_ = false;
    stale_.clear();
}

void ComposedRing::PictureCleared(const QImage& picture)
{
    Invalidate();
    if (image_.size() != picture.size() || image_.format() != picture.format()) {
        image_ = picture.isNull() ? QImage() : QImage(picture.size(), picture.format());
        image_.fill(0);
    }
    blank_ = true;
}

const QImage& ComposedRing::Over(const QImage& picture, int rows, const QColor& background)
{
    rows = std::clamp(rows, 0, picture.height());
    if (image_.size() != picture.size() || image_.format() != picture.format()) {
        image_ = QImage(picture.size(), picture.format());
        Invalidate();
    }
    const bool whole = !valid_ || rows != rows_ || background != over_;
    if (!whole && stale_.empty())
        return image_;
    // the same two steps as the painter's (a fill, then the picture blended over), so the pixels match
    QPainter p(&image_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    auto compose = [&](const QRect& band) {
        p.fillRect(band, background);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(band.topLeft(), picture, band);
        p.setCompositionMode(QPainter::CompositionMode_Source);
    };
    if (whole) {
        ++generation_;
        redrawn_.clear();
    }
    if (whole && blank_)
        p.fillRect(QRect(0, 0, picture.width(), rows), background);  // nothing to blend but the new rows
    if (whole && !blank_) {
        compose(QRect(0, 0, picture.width(), rows));
    } else {
        for (int row : stale_)
            if (row >= 0 && row < rows) {
                compose(QRect(0, row, picture.width(), 1));
                redrawn_.push_back(row);
            }
        if (redrawn_.size() > size_t(rows)) {  // drawn round the ring: nothing shown stays
            shown_.key = 0;
            redrawn_.clear();
        }
    }
    stale_.clear();
    rows_ = rows;
    over_ = background;
    valid_ = true;
    blank_ = false;
    return image_;
}

void ComposedRing::ShownIn(const QRect& area, int shift)
{
    shown_ = Shown{0, area, shift, rows_, generation_};
    shownPending_ = true;
    redrawn_.clear();
}

void ComposedRing::BufferWritten(qint64 bufferKey)
{
    shown_.key = shownPending_ ? bufferKey : 0;
    shownPending_ = false;
}

int ComposedRing::RowsToScroll(qint64 bufferKey, const QRect& area, int shift) const
{
    const Shown& was = shown_;
    if (was.key == 0 || was.key != bufferKey || was.area != area || was.rows != rows_
        || was.generation != generation_ || rows_ < 1)
        return 0;
    const int down = ((was.shift - shift) % rows_ + rows_) % rows_;
    if (down < 1 || down >= area.height())
        return 0;
    // the rows that move must be the rows shown before: a row composed again since may only lie in
    // the band copied from the ring
    for (int row : redrawn_)
        if (((row - shift) % rows_ + rows_) % rows_ >= area.top() + down)
            return 0;
    return down;
}

}  // namespace presentation
