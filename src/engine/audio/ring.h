#pragma once
// Single-producer single-consumer float ring: the hand-over between a source's worker and the
// output thread. Lock-free and allocation-free after Init; indices only grow, so a consumer can
// skip to a position the producer published (seek flush) without racing it.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace audio::detail {

class Ring {
public:
    void Init(size_t minCapacity)
    {
        size_t cap = 1024;
        while (cap < minCapacity)
            cap <<= 1;
        buf_.reset(new float[cap]());
        mask_ = cap - 1;
        cap_ = cap;
        read_.store(0);
        write_.store(0);
    }
    size_t Capacity() const { return cap_; }
    size_t Fill() const { return size_t(write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire)); }
    size_t Free() const { return cap_ - Fill(); }
    uint64_t WriteIndex() const { return write_.load(std::memory_order_acquire); }
    uint64_t ReadIndex() const { return read_.load(std::memory_order_acquire); }

    // Producer side.
    size_t Write(const float* src, size_t n)
    {
        const uint64_t w = write_.load(std::memory_order_relaxed);
        n = std::min(n, cap_ - size_t(w - read_.load(std::memory_order_acquire)));
        CopyIn(src, w, n);
        write_.store(w + n, std::memory_order_release);
        return n;
    }
    // Consumer side.
    size_t Read(float* dst, size_t n)
    {
        const uint64_t r = read_.load(std::memory_order_relaxed);
        n = std::min(n, size_t(write_.load(std::memory_order_acquire) - r));
        CopyOut(dst, r, n);
        read_.store(r + n, std::memory_order_release);
        return n;
    }
    // Consumer side: drops everything before pos (a position the producer has already written).
    void SkipTo(uint64_t pos)
    {
        if (pos > read_.load(std::memory_order_relaxed))
            read_.store(pos, std::memory_order_release);
    }

private:
    void CopyIn(const float* src, uint64_t at, size_t n)
    {
        const size_t i = size_t(at & mask_);
        const size_t first = std::min(n, cap_ - i);
        std::memcpy(buf_.get() + i, src, first * sizeof(float));
        std::memcpy(buf_.get(), src + first, (n - first) * sizeof(float));
    }
    void CopyOut(float* dst, uint64_t at, size_t n) const
    {
        const size_t i = size_t(at & mask_);
        const size_t first = std::min(n, cap_ - i);
        std::memcpy(dst, buf_.get() + i, first * sizeof(float));
        std::memcpy(dst + first, buf_.get(), (n - first) * sizeof(float));
    }
    std::unique_ptr<float[]> buf_;
    size_t mask_ = 0, cap_ = 0;
    alignas(64) std::atomic<uint64_t> read_{0};
    alignas(64) std::atomic<uint64_t> write_{0};
};

}  // namespace audio::detail
