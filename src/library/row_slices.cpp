/*
 * Calls take over consecutive row ranges and runs the host's events between slices. A slice ends
 * at maxRows rows or once kRowSliceMs have passed, and keepGoing is asked after each pause.
 */
#include "library/row_slices.h"

#include "library/list_state.h"

#include <QElapsedTimer>

#include <algorithm>

namespace library {

bool TakeRowsInSlices(int count, int maxRows, ListHost& h, const std::function<bool()>& keepGoing,
                      const std::function<void(int from, int to)>& take)
{
    constexpr int kRowsPerClockRead = 512;
    QElapsedTimer slice;
    slice.start();
    int inSlice = 0;
    for (int from = 0; from < count;) {
        if (inSlice >= maxRows || (inSlice > 0 && slice.elapsed() >= kRowSliceMs)) {
            h.ProcessMessages();
            if (!keepGoing())
                return false;
            slice.restart();
            inSlice = 0;
        }
        // The clock is read only between chunks of at most 512 rows: with maxRows 1000 and 512
        // already in the slice, the next chunk holds 488.
        const int to = std::min({from + kRowsPerClockRead, from + maxRows - inSlice, count});
        take(from, to);
        inSlice += to - from;
        from = to;
    }
    return true;
}

}  // namespace library
