#pragma once
// Texts of a long list's rows taken on the window's thread a slice at a time, the event loop run
// between slices so that the window stays live.
#include <functional>

namespace library {

class ListHost;

// how long one slice may hold the window; on a busy machine a fixed count of rows takes many times that
constexpr int kRowSliceMs = 20;

// take(from, to) over rows 0..count-1 in slices of at most maxRows that end after kRowSliceMs; between
// slices the events run and keepGoing() says whether to go on. False when it did not.
bool TakeRowsInSlices(int count, int maxRows, ListHost& h, const std::function<bool()>& keepGoing,
                      const std::function<void(int from, int to)>& take);

}  // namespace library
