#pragma once
// The benchmarks' timing: the median of a number of runs, in microseconds.
#include <algorithm>
#include <chrono>
#include <vector>

namespace benchtiming {

// Runs f(i) for i = 0 .. runs - 1 and returns the median duration; the longest one into worst.
template <typename F>
double MedianMicros(int runs, F&& f, double* worst = nullptr)
{
    std::vector<double> t;
    t.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        const auto a = std::chrono::steady_clock::now();
        f(i);
        t.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
    }
    if (worst)
        *worst = *std::max_element(t.begin(), t.end());
    std::nth_element(t.begin(), t.begin() + runs / 2, t.end());
    return t[size_t(runs / 2)];
}

}  // namespace benchtiming
