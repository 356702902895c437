// The 16-bit converter of the outputs: limits, rounding, every 16-bit sample back as it was decoded,
// and the same result whatever a sample's place in the buffer (the vector steps and the scalar
// tail), also when converting in place.
#include "engine/audio/pcm16.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using audio::FloatToS16;

namespace {

struct Case {
    float in;
    std::int16_t out;
};
// 0.5 / 32768 lies halfway between 0 and 1: to even, as the other 16-bit paths round.
const Case kCases[] = {{0.0f, 0},
                       {1.0f, 32767},
                       {-1.0f, -32768},
                       {1.5f, 32767},
                       {-7.0f, -32768},
                       {std::numeric_limits<float>::infinity(), 32767},
                       {-std::numeric_limits<float>::infinity(), -32768},
                       {std::numeric_limits<float>::quiet_NaN(), 0},
                       {0.5f, 16384},
                       {-0.5f, -16384},
                       {0.5f / 32768.0f, 0},
                       {1.5f / 32768.0f, 2},
                       {0.6f / 32768.0f, 1},
                       {-0.6f / 32768.0f, -1},
                       {32766.6f / 32768.0f, 32767},
                       {1000.3f / 32768.0f, 1000}};
constexpr size_t kCaseCount = sizeof(kCases) / sizeof(kCases[0]);

}  // namespace

// Every case at every place of buffers of 1 to 19 samples, into a separate buffer and in place.
TEST(Pcm16, ClipsAndRoundsAtEveryPlace)
{
    for (size_t length = 1; length <= 19; ++length)
        for (size_t place = 0; place < length; ++place)
            for (size_t k = 0; k < kCaseCount; ++k) {
                std::vector<float> in(length);
                for (size_t i = 0; i < length; ++i)
                    in[i] = kCases[(k + i) % kCaseCount].in;
                in[place] = kCases[k].in;
                std::vector<std::int16_t> out(length + 1, 0x5555);
                FloatToS16(in.data(), out.data(), length);
                ASSERT_EQ(out[place], kCases[k].out) << kCases[k].in << " at " << place << " of " << length;
                EXPECT_EQ(out[length], 0x5555) << "written past the end, " << length;

                std::vector<float> buf = in;
                FloatToS16(buf.data(), reinterpret_cast<std::int16_t*>(buf.data()), length);
                ASSERT_EQ(std::memcmp(buf.data(), out.data(), length * sizeof(std::int16_t)), 0)
                    << "in place differs, " << length << " samples";
            }
}

// A decoder makes the float s / 32768 of a 16-bit sample s: every one comes back as itself, in the
// vector steps and the tail alike (an odd count).
TEST(Pcm16, EverySixteenBitSampleRoundTrips)
{
    std::vector<float> in;
    for (int v = -32768; v <= 32767; ++v)
        in.push_back(float(v) / 32768.0f);
    in.push_back(-1.0f);
    std::vector<std::int16_t> out(in.size());
    FloatToS16(in.data(), out.data(), in.size());
    for (size_t i = 0; i + 1 < in.size(); ++i)
        ASSERT_EQ(out[i], int(i) - 32768) << "sample " << int(i) - 32768;
    EXPECT_EQ(out.back(), -32768);
}
