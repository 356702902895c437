#pragma once
// What the JACK and ALSA outputs last played, kept for the visualisation stream. The output thread
// writes and never waits; the reader always sees one whole block, the latest, and may read it again
// until the next one replaces it. Three slots change hands by one atomic exchange each way.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace engine {

class CaptureBuffer {
public:
    CaptureBuffer();
    // Output thread: copies one block of float samples (bytes is a multiple of 4). A slot grows only
    // when a block larger than any before arrives.
    void Write(const void* data, std::uint32_t bytes);
    // Reader: up to maxSamples float samples of the latest block; 0 when nothing was captured.
    std::uint32_t Read(float* out, std::uint32_t maxSamples);
    // Bytes of the latest block as the reader sees it.
    std::uint32_t Filled();
    // Frees the blocks; only while no output runs.
    void Clear();

private:
    struct Slot {
        std::vector<float> data;
        std::uint32_t samples = 0;
    };
    void takeLatest();
    Slot slots_[3];
    int back_ = 0;                    // the writer's own slot
    std::atomic<int> middle_{1};      // the hand-over slot; bit 4 set while it holds a fresh block
    int front_ = 2;                   // the reader's own slot
    std::mutex readers_;              // readers only: the writer never takes it
};

// The output callbacks' step: pull a block from the source (-1 counts as 0) and, while capturing,
// copy it. Returns the bytes written into buffer.
using PullFn = std::int64_t (*)(std::uint32_t source, void* buffer, std::uint32_t length);
std::uint32_t PullAndCapture(PullFn pull, std::uint32_t source, void* buffer, std::uint32_t length,
                             bool captureOn, CaptureBuffer& capture);

}  // namespace engine
