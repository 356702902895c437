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
    if (whole && blank_)
        p.fillRect(QRect(0, 0, picture.width(), rows), background);  // nothing to blend but the new rows
    if (whole && !blank_) {
        compose(QRect(0, 0, picture.width(), rows));
    } else {
        for (int row : stale_)
            if (row >= 0 && row < rows)
                compose(QRect(0, row, picture.width(), 1));
    }
    stale_.clear();
    rows_ = rows;
    over_ = background;
    valid_ = true;
    blank_ = false;
    return image_;
}

}  // namespace presentation
