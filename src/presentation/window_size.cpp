/*
 * Stateless arithmetic for the window's geometry and related display text: zoom step cycling and
 * captions, minimum sizes, snapping a dragged window to the work area's edges, drag thresholds,
 * the time and lyric line a preview drag points at, and shortening the tray tip. Each function
 * stands alone.
 */
#include "presentation/window_size.h"

#include <algorithm>
#include <cstdlib>

namespace presentation {

// 3 gives 4, 6 gives 1, and 0 or 9 give 1.
int NextZoomStep(int step) { return step >= 1 && step < kZoomSteps ? step + 1 : 1; }

QString ZoomCaption(int step)
{
    static const int percent[kZoomSteps] = {100, 125, 150, 200, 300, 400};
    // Out-of-range steps are clamped for the caption, not wrapped: step 0 shows "100%" and step 9
    // shows "400%".
    const int i = std::clamp(step, 1, kZoomSteps) - 1;
    return QString::number(percent[i]) + u'%';
}

QSize RaiseToMinimum(QSize size, QSize minimum)
{
    return {std::max(size.width(), minimum.width()), std::max(size.height(), minimum.height())};
}

int MinimalistMinimumHeight(int rowHeight, int progressHeight) { return rowHeight * 4 + progressHeight / 2; }

int SnapDistance(int workExtent, int windowExtent)
{
    const int room = workExtent - windowExtent;
    // Work 1000 and window 995 leave room 5, so snapping reaches only 5 pixels. Room 0 keeps 10. A
    // negative room becomes a negative distance whose open intervals are empty, so no snap occurs.
    return room < kSnapDistance && room != 0 ? room : kSnapDistance;
}

namespace {

int SnapAxis(int pos, int start, int workExtent, int windowExtent)
{
    const int d = SnapDistance(workExtent, windowExtent);
    // Strict bounds: with d 10 and start 0, pos 9 snaps to 0 and pos 10 stays where it is.
    if (start - d < pos && pos < start + d)
        pos = start;
    // The far edge is checked second, so it wins when both edges are within reach.
    const int end = start + workExtent - windowExtent;
    if (end - d < pos && pos < end + d)
        pos = end;
    return pos;
}

}  // namespace

QPoint SnapToWorkArea(QPoint p, QSize window, const QRect& work)
{
    return {SnapAxis(p.x(), work.left(), work.width(), window.width()),
            SnapAxis(p.y(), work.top(), work.height(), window.height())};
}

bool DragThresholdReached(QPoint press, QPoint now)
{
    return std::abs(now.x() - press.x()) >= kDragThreshold || std::abs(now.y() - press.y()) >= kDragThreshold;
}

bool AlongDragAxis(int axis, QPoint press, QPoint now)
{
    const int dx = std::abs(now.x() - press.x()), dy = std::abs(now.y() - press.y());
    // More than kAxisSlack along the axis and over three times the movement across it: dy 10 with
    // dx 3 qualifies (9 < 10), dx 4 does not.
    if (axis == 1)
        return dy > kAxisSlack && 3 * dx < dy;
    if (axis == 2)
        return dx > kAxisSlack && 3 * dy < dx;
    return false;
}

int PreviewTime(int position, int length, int seekStep, int distance, int workExtent, bool forward)
{
    // Computed in long long so the product cannot overflow. For example, seekStep 50, distance 240
    // and extent 1200 give 50*240*120/1200 = 1200.
    const long long offset = workExtent > 0 ? 1LL * seekStep * std::abs(distance) * 120 / workExtent : 0;
    const long long t = forward ? position + offset : position - offset;
    return int(std::clamp<long long>(t, 0, std::max(length, 0)));
}

int LyricLineAt(const std::vector<int>& starts, int offset, int time)
{
    // With starts {1000, 5000} and offset 0, time 1000 gives -1, 3000 gives 0, 5000 gives 0 and
    // 6000 gives 1.
    if (starts.empty() || time <= starts.front() - offset)
        return -1;
    for (size_t i = 0; i + 1 < starts.size(); ++i)
        if (starts[i + 1] - offset >= time)
            return int(i);
    return int(starts.size()) - 1;
}

QString TrayTipText(const QString& title)
{
    QString tip;
    int count = 0;
    // count counts a surrogate pair as one character, so a pair is never split; a lone surrogate
    // counts as one.
    for (qsizetype i = 0; i < title.size() && count < kTrayTipLength; ++count) {
        const bool pair = title.at(i).isHighSurrogate() && i + 1 < title.size() && title.at(i + 1).isLowSurrogate();
        const qsizetype n = pair ? 2 : 1;
        tip += title.mid(i, n);
        i += n;
    }
    return tip;
}

}  // namespace presentation
