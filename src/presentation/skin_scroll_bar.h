#pragma once
// The lists' thin painted scroll bars: the strip at a list's right edge, its thumb, what a point in
// it hits, and the two mouse loops (paging while the button is held, dragging the thumb) as state
// machines fed by the window's mouse events and one timer. The list's scrolling is a scroll model
// over its TopIndex (min 0, max Count - 1, page = the whole rows that fit).
#include <QPoint>
#include <QRect>

#include <optional>

namespace presentation {

// The list's scroll information, as a scroll bar reports it.
struct ScrollInfo {
    int min = 0, max = 0, page = 0, pos = 0, trackPos = 0;
};

// The scroll model of a list of count rows at topIndex with rowsPerPage whole rows in view.
ScrollInfo ListScrollInfo(int count, int topIndex, int rowsPerPage);
// A list has a scroll bar (and so a strip) only when its rows do not all fit.
bool HasScrollBar(int count, int rowsPerPage);

// Scroll codes of a scroll message.
enum ScrollCode : int {
    sbLineUp = 0, sbLineDown = 1, sbPageUp = 2, sbPageDown = 3, sbThumbPosition = 4, sbThumbTrack = 5,
    sbTop = 6, sbBottom = 7, sbEndScroll = 8
};
// The list's TopIndex after a scroll message with a code (and the thumb's position for 4 and 5).
int ApplyScrollCode(const ScrollInfo& si, int code, int thumbPos = 0);

// What a point in the strip hits.
enum BarHit : int { bhNone = 0, bhUpArrow = 1, bhDownArrow = 2, bhAboveThumb = 3, bhBelowThumb = 4, bhThumb = 5 };

struct BarParts {
    QRect upArea, track, thumb, downArea;
};

// The strip in the list's coordinates: its right edge, wide enough to cover the system scroll bar
// and more; empty when the list has no scroll bar.
QRect GetBarRect(const QSize& list, bool hasScrollBar, int systemScrollBarWidth, int scrollBarWidth);
// The parts across the strip; listHeight is this list's own height (the thumb's length follows it).
BarParts GetBarParts(const QRect& strip, const ScrollInfo& si, int scrollBarWidth, int listHeight);
int BarHitTest(const QRect& strip, const BarParts& parts, const QPoint& p);

// The position a thumb dragged to pointer y stands for (limited to min .. max - page + 1).
int PosFromY(int y, int grabOffset, const QRect& strip, int thumbLength, const ScrollInfo& start);

// The paging loop: pages once on a quick click's release, and while the button is held pages after
// 1000 ms and then every 80 ms, pausing while the pointer is outside the area fixed at the press.
class BarPaging {
public:
    static constexpr int kFirstDelayMs = 1000, kRepeatMs = 80;
    // Starts on a press above (page up) or below (page down) the thumb; the timer's next interval.
    int Press(int hit, const QRect& activeArea);
    // The timer fired: whether to page now. The timer goes on at kRepeatMs either way.
    bool TimerFired(const QPoint& pointer);
    // The button is up: whether to page once (a click that did not repeat, released in the area).
    bool Release(const QPoint& pointer);
    bool active() const { return active_; }
    int scrollCode() const { return code_; }

private:
    bool active_ = false, repeating_ = false;
    int code_ = sbPageDown;
    QRect area_;
};

// The thumb drag: the list follows the pointer while it stays within 150 pixels of the thumb's
// centre sideways; farther away it snaps back to where it started, and follows again on return.
class ThumbDrag {
public:
    static constexpr int kNearPixels = 150;
    struct Step {
        int pos;       // the position the thumb stands for
        int thumbTop;  // where the thumb is drawn (limited to the strip)
        int row;       // the row to make visible
    };
    void Start(const QPoint& p, const QRect& strip, const BarParts& parts, const ScrollInfo& si);
    // rowCount and rowsPerPage give the row to make visible.
    Step Move(const QPoint& p, int rowCount, int rowsPerPage);
    // The position written on release.
    int Release(const QPoint& p);
    bool active() const { return active_; }

private:
    bool Near(const QPoint& p) const;
    bool active_ = false;
    QRect strip_;
    ScrollInfo start_;
    int grab_ = 0, thumbTop_ = 0, thumbLength_ = 0, centreX_ = 0, pos_ = 0;
};

}  // namespace presentation
