/*
 * A triple buffer between one writer and mutex-guarded readers. Write fills the writer's own slot,
 * then swaps it into the hand-over slot with the fresh bit set. A reader swaps its own slot for
 * the hand-over one only when that bit is set, and then copies from its own slot. The writer takes
 * no lock, and each of the three slot indices is held by exactly one of back_, middle_ and front_.
 */
#include "engine/capture_buffer.h"

#include <cstring>

namespace engine {

namespace {
constexpr int kFresh = 0x10;
}

CaptureBuffer::CaptureBuffer() = default;

void CaptureBuffer::Write(const void* data, std::uint32_t bytes)
{
    // Samples are 4-byte floats, so a trailing partial sample is dropped: 10 bytes give 2 samples.
    const std::uint32_t n = bytes / 4;
    // An empty block is not handed over, so the reader keeps seeing the previous one.
    if (n == 0)
        return;
    Slot& s = slots_[back_];
    if (s.data.size() < n)
        s.data.resize(n);  // only for a block larger than any this slot held
    std::memcpy(s.data.data(), data, size_t(n) * 4);
    // samples, not the vector's size, marks the block's length, because the vector may still be
    // larger from an earlier block.
    s.samples = n;
    // hand the block over; the slot we get back is no longer seen by the reader
    back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & 3;
}

void CaptureBuffer::takeLatest()
{
    // The relaxed load only decides whether to swap. The acq_rel exchange pairs with the writer's
    // exchange, which makes the slot's data visible. The exchange also stores front_ without
    // kFresh, so the same block is not taken twice.
    if (middle_.load(std::memory_order_relaxed) & kFresh)
        front_ = middle_.exchange(front_, std::memory_order_acq_rel) & 3;
}

std::uint32_t CaptureBuffer::Read(float* out, std::uint32_t maxSamples)
{
    std::lock_guard<std::mutex> g(readers_);
    takeLatest();
    const Slot& s = slots_[front_];
    const std::uint32_t m = s.samples < maxSamples ? s.samples : maxSamples;
    if (m)
        std::memcpy(out, s.data.data(), size_t(m) * 4);
    return m;
}

std::uint32_t CaptureBuffer::Filled()
{
    std::lock_guard<std::mutex> g(readers_);
    takeLatest();
    return slots_[front_].samples * 4;
}

void CaptureBuffer::Clear()
{
    std::lock_guard<std::mutex> g(readers_);
    for (Slot& s : slots_) {
        // Swapping with an empty vector frees the capacity; clear() would keep it.
        std::vector<float>().swap(s.data);
        s.samples = 0;
    }
    // Restores the starting assignment 0, 1 and 2 with the fresh bit cleared.
    back_ = 0;
    middle_.store(1);
    front_ = 2;
}

std::uint32_t PullAndCapture(PullFn pull, std::uint32_t source, void* buffer, std::uint32_t length,
                             bool captureOn, CaptureBuffer& capture)
{
    // A null pull or a negative result gives 0, and a result larger than length is cut to length,
    // so Write never reads past the buffer.
    std::int64_t n = pull ? pull(source, buffer, length) : -1;
    if (n < 0)
        n = 0;
    if (n > std::int64_t(length))
        n = length;
    if (captureOn && n > 0)
        capture.Write(buffer, std::uint32_t(n));
    return std::uint32_t(n);
}

}  // namespace engine
