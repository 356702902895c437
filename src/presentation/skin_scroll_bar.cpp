/*
 * Computes the painted list scroll bar's model, layout and input loops. ListScrollInfo turns a
 * list into a scroll model, ApplyScrollCode and PosFromY turn messages and pointer positions back
 * into a TopIndex, and GetBarRect and GetBarParts place the strip and the thumb that BarHitTest
 * checks points against. BarPaging and ThumbDrag each hold one press-to-release mouse loop: Press
 * or Start begins it, timer or move calls follow, and Release ends it.
 */
#include "presentation/skin_scroll_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace presentation {

namespace {

// a x b / c rounded to the nearest, halves away from zero, as the system's MulDiv; 0 for c == 0
int MulDiv(int a, int b, int c)
{
    // The 64-bit product keeps a x b from overflowing before the division.
    return c == 0 ? 0 : int(std::llround(double(std::int64_t(a) * b) / c));
}

// The strip reaches this much further left than the two scroll bars' widths.
constexpr int kStripExtra = 4;

}  // namespace

ScrollInfo ListScrollInfo(int count, int topIndex, int rowsPerPage)
{
    ScrollInfo si;
    si.max = std::max(count - 1, 0);
    si.page = std::max(rowsPerPage, 0);
    // The top row is held to 0..count - page. With 10 rows, 4 per page and topIndex 8, max is 9
    // and pos is 6.
    si.pos = si.trackPos = std::clamp(topIndex, 0, std::max(count - si.page, 0));
    return si;
}

bool HasScrollBar(int count, int rowsPerPage) { return count > rowsPerPage; }

int ApplyScrollCode(const ScrollInfo& si, int code, int thumbPos)
{
    // This is the highest TopIndex that still fills a page: with max 9 and page 4 it is 6. It is
    // never below min, even when page exceeds max.
    const int last = std::max(si.max - si.page + 1, si.min);
    int p = si.pos;
    switch (code) {
    case sbLineUp:
        p -= 1;
        break;
    case sbLineDown:
        p += 1;
        break;
    case sbPageUp:
        // A page of 0 still moves by one row.
        p -= std::max(si.page, 1);
        break;
    case sbPageDown:
        p += std::max(si.page, 1);
        break;
    case sbThumbPosition:
    case sbThumbTrack:
        p = thumbPos;
        break;
    case sbTop:
        p = si.min;
        break;
    case sbBottom:
        p = last;
        break;
    default:
        break;
    }
    return std::clamp(p, si.min, last);
}

QRect GetBarRect(const QSize& list, bool hasScrollBar, int systemScrollBarWidth, int scrollBarWidth)
{
    if (!hasScrollBar)
        return QRect();
    // The strip runs from here to the list's right edge. In a list 300 wide, with widths 17 and 8,
    // it spans 271 to 299 and is 29 wide.
    const int left = list.width() - systemScrollBarWidth - scrollBarWidth - kStripExtra;
    return QRect(left, 0, list.width() - left, list.height());
}

BarParts GetBarParts(const QRect& strip, const ScrollInfo& si, int scrollBarWidth, int listHeight)
{
    BarParts p;
    p.upArea = QRect(strip.left(), strip.top(), strip.width(), 0);
    p.downArea = QRect(strip.left(), strip.top() + strip.height(), strip.width(), 0);
    p.track = strip;
    // A negative span means the page covers every row, so the thumb fills the strip.
    const int span = si.max - si.min - si.page;
    if (span < 0) {
        p.thumb = strip;
        return p;
    }
    // The thumb's length is the bar width, shortened on short lists, and held between 1 and the
    // strip's height.
    const int length = std::clamp(std::min(scrollBarWidth, listHeight - (3 * scrollBarWidth) / 2), 1,
                                  std::max(strip.height(), 1));
    // The last trackPos sits at the bottom. With max 9, page 4, a strip 100 high and a thumb 8
    // long, trackPos 6 gives 6 x 92 / 6 = 92.
    const int top = strip.top() + MulDiv(si.trackPos, strip.height() - length, span + 1);
    p.thumb = QRect(strip.left(), top, strip.width(), length);
    return p;
}

int BarHitTest(const QRect& strip, const BarParts& parts, const QPoint& p)
{
    if (!strip.contains(p))
        return bhNone;
    if (parts.thumb.contains(p))
        return bhThumb;
    return p.y() < parts.thumb.top() ? bhAboveThumb : bhBelowThumb;
}

int PosFromY(int y, int grabOffset, const QRect& strip, int thumbLength, const ScrollInfo& start)
{
    const int last = std::max(start.max - start.page + 1, start.min);
    const int travel = strip.height() - thumbLength;
    if (travel <= 0)
        return start.min;
    // The pointer's offset inside the thumb is taken off first, so the thumb does not jump on
    // grab. With a travel of 92 over 6 positions, an offset of 46 gives 3.
    const int p = start.min + MulDiv(y - grabOffset - strip.top(), start.max - start.page - start.min + 1, travel);
    return std::clamp(p, start.min, last);
}

int BarPaging::Press(int hit, const QRect& activeArea)
{
    active_ = true;
    repeating_ = false;
    // Any hit other than above the thumb pages down.
    code_ = hit == bhAboveThumb ? sbPageUp : sbPageDown;
    area_ = activeArea;
    return kFirstDelayMs;
}

bool BarPaging::TimerFired(const QPoint& pointer)
{
    if (!active_)
        return false;
    // Once the timer has fired, Release no longer pages, so a held button is not paged one extra
    // time.
    repeating_ = true;
    return area_.contains(pointer);
}

bool BarPaging::Release(const QPoint& pointer)
{
    const bool once = active_ && !repeating_ && area_.contains(pointer);
    active_ = false;
    return once;
}

void ThumbDrag::Start(const QPoint& p, const QRect& strip, const BarParts& parts, const ScrollInfo& si)
{
    active_ = true;
    strip_ = strip;
    start_ = si;
    thumbTop_ = parts.thumb.top();
    thumbLength_ = parts.thumb.height();
    // This is where in the thumb the press landed, and it is kept through the whole drag.
    grab_ = p.y() - thumbTop_;
    centreX_ = parts.thumb.left() + parts.thumb.width() / 2;
    pos_ = si.pos;
}

bool ThumbDrag::Near(const QPoint& p) const { return std::abs(p.x() - centreX_) < kNearPixels; }

ThumbDrag::Step ThumbDrag::Move(const QPoint& p, int rowCount, int rowsPerPage)
{
    int top = thumbTop_;
    // Away from the thumb sideways, the position returns to the start and the thumb is drawn at
    // its starting top.
    if (Near(p)) {
        pos_ = PosFromY(p.y(), grab_, strip_, thumbLength_, start_);
        top = p.y() - grab_;
    } else {
        pos_ = start_.pos;
    }
    const int track = strip_.height();
    int row = pos_;
    if (track > thumbLength_) {
        // The thumb's travel is scaled to the rows, truncating. Moving down adds a page so the
        // page's lowest row comes into view. With a track of 100, a thumb of 8, 10 rows and 4 per
        // page, top 46 from 0 gives 46 x 5 / 92 = 2, then 6.
        row = (top - strip_.top()) * (rowCount - 1 - rowsPerPage) / (track - thumbLength_);
        if (top > thumbTop_)
            row += rowsPerPage;
    }
    row = std::clamp(row, 0, std::max(rowCount - 1, 0));
    top = std::clamp(top, strip_.top(), std::max(strip_.top() + track - thumbLength_, strip_.top()));
    return {pos_, top, row};
}

int ThumbDrag::Release(const QPoint& p)
{
    // Released far from the thumb, it keeps the position the last Move left.
    if (Near(p))
        pos_ = PosFromY(p.y(), grab_, strip_, thumbLength_, start_);
    active_ = false;
    return pos_;
}

}  // namespace presentation
