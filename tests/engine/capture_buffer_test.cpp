// The capture buffer between an output thread and the visualisation reader.
#include "engine/capture_buffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace engine;

namespace {
std::int64_t g_result = 0;
std::int64_t fakePull(std::uint32_t, void* buffer, std::uint32_t length)
{
    if (g_result > 0)
        std::memset(buffer, 0, std::min<std::uint32_t>(length, std::uint32_t(g_result)));
    return g_result;
}
}  // namespace

TEST(CaptureBuffer, LatestBlockIsReadRepeatedly)
{
    CaptureBuffer c;
    float out[8];
    EXPECT_EQ(c.Read(out, 8), 0u) << "nothing captured yet";
    const float a[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    c.Write(a, sizeof a);
    EXPECT_EQ(c.Filled(), 16u);
    EXPECT_EQ(c.Read(out, 8), 4u);
    EXPECT_EQ(c.Read(out, 2), 2u) << "not consumed";
    EXPECT_FLOAT_EQ(out[1], 0.2f);
    const float b[6] = {1, 2, 3, 4, 5, 6};
    c.Write(b, sizeof b);  // a larger block grows a slot
    c.Write(a, sizeof a);
    EXPECT_EQ(c.Read(out, 8), 4u) << "the latest block wins";
    c.Clear();
    EXPECT_EQ(c.Filled(), 0u);
}

TEST(CaptureBuffer, PullErrorGivesNothingAndCapturesNothing)
{
    CaptureBuffer c;
    float buf[16];
    g_result = -1;
    EXPECT_EQ(PullAndCapture(fakePull, 1, buf, sizeof buf, true, c), 0u);
    EXPECT_EQ(c.Filled(), 0u);
    g_result = 32;
    EXPECT_EQ(PullAndCapture(fakePull, 1, buf, sizeof buf, false, c), 32u);
    EXPECT_EQ(c.Filled(), 0u) << "capturing off";
    EXPECT_EQ(PullAndCapture(fakePull, 1, buf, sizeof buf, true, c), 32u);
    EXPECT_EQ(c.Filled(), 32u);
}

// Every block the writer hands over is uniform (all samples equal its sequence number, sizes
// varying); a reader that ever sees two values in one block saw a torn or freed block.
TEST(CaptureBuffer, ReaderNeverSeesATornBlock)
{
    CaptureBuffer c;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        std::vector<float> block(4096);
        for (int seq = 1; seq < 20000; ++seq) {
            const size_t n = 64 + size_t(seq * 37) % 4000;
            std::fill(block.begin(), block.begin() + long(n), float(seq));
            c.Write(block.data(), std::uint32_t(n * 4));
        }
        stop = true;
    });
    std::vector<float> out(4096);
    int torn = 0, reads = 0;
    while (!stop) {
        const std::uint32_t m = c.Read(out.data(), 4096);
        ++reads;
        for (std::uint32_t i = 1; i < m; ++i)
            if (out[i] != out[0]) {
                ++torn;
                break;
            }
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}
