#pragma once
// The one check that a stored order may index rows: the settings reader and the list loader share it.
#include <cstddef>
#include <vector>

namespace platform {

// True when order holds every value 0..n-1 exactly once.
inline bool IsPermutation(const std::vector<int>& order, int n)
{
    if (n < 0 || order.size() != std::size_t(n))
        return false;
    std::vector<bool> seen(order.size(), false);
    for (int v : order) {
        if (v < 0 || v >= n || seen[std::size_t(v)])
            return false;
        seen[std::size_t(v)] = true;
    }
    return true;
}

}  // namespace platform
