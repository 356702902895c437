// The effect state file, the effect captions and the stored choice of plug-in.
#include "engine/effects.h"
#include "support/full_disk.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <limits>

using namespace engine;

namespace {

// Each word is appended low byte first, matching the little-endian layout that DecodeVstState
// reads.
QByteArray Words(std::initializer_list<quint32> words)
{
    QByteArray b;
    for (quint32 w : words)
        for (int i = 0; i < 4; ++i)
            b.append(char((w >> (8 * i)) & 0xFF));
    return b;
}
// memcpy copies the float's bit pattern into an integer without breaking aliasing rules.
quint32 Bits(float f)
{
    quint32 u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The layout implied by the rows is a program word, a count N, then N float words. Empty input
// gives program −1. Values past paramCount are dropped. An N that the bytes cannot hold, including
// one that is negative as a signed number, keeps the program but gives no values. A leading "CcnK"
// block is not read as this layout.
TEST(EffectState, FilesFromEveryCorner)
{
    const quint32 a = Bits(0.8f), b = Bits(0.7f), c = Bits(0.25f);
    struct Case {
        const char* what;
        QByteArray bytes;
        int paramCount;
        int program;
        std::vector<float> params;
    };
    const Case cases[] = {
        {"empty", QByteArray(), 4, -1, {}},
        {"program only", Words({2}), 4, 2, {}},
        {"N = 0 sets only the program", Words({1, 0}), 4, 1, {}},
        {"all values", Words({0, 3, a, b, c}), 4, 0, {0.8f, 0.7f, 0.25f}},
        {"more values than parameters", Words({0, 3, a, b, c}), 2, 0, {0.8f, 0.7f}},
        {"N above what the file holds", Words({0, 4, a, b, c}), 4, 0, {}},
        {"huge N", Words({0, 0x7FFFFFFF, a}), 4, 0, {}},
        {"negative N", Words({0, 0xFFFFFFFF, a}), 4, 0, {}},
        {"short value", Words({3, 1}) + "ab", 4, 3, {}},
        {"no program", Words({5, 2, a, b}), 4, 5, {0.8f, 0.7f}},
        {"a real FXP file", QByteArray("CcnK") + Words({0x30, a, b}), 4, -1, {}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        const TVstState s = DecodeVstState(t.bytes, t.paramCount);
        EXPECT_EQ(s.Program, t.program);
        EXPECT_EQ(s.Params, t.params);
    }
    // A NaN value is passed through unchanged rather than rejected.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const TVstState odd = DecodeVstState(Words({0, 1, Bits(nan)}), 1);
    ASSERT_EQ(odd.Params.size(), 1u);
    EXPECT_TRUE(std::isnan(odd.Params[0])) << "passed on for the host to clamp";
}

TEST(EffectState, WrittenFileReadsBackAndAFailedWriteKeepsTheOld)
{
    testsupport::TempDir dir;
    const QString path = dir.file("mda.Detune.fxp");
    const TVstState s{1, {0.8f, 0.7f, 0.0f, 1.0f}};
    ASSERT_TRUE(WriteVstState(path, s));
    EXPECT_EQ(testsupport::ReadAll(path), Words({1, 4, Bits(0.8f), Bits(0.7f), 0, Bits(1.0f)}));
    const TVstState back = DecodeVstState(testsupport::ReadAll(path), 4);
    EXPECT_EQ(back.Program, 1);
    EXPECT_EQ(back.Params, s.Params);
    // A default state encodes as program −1 (all bits set) and a count of 0.
    EXPECT_EQ(EncodeVstState(TVstState{}), Words({0xFFFFFFFF, 0}));

    // The rest needs a file system that can be filled. On a full disk the write must fail, and the
    // file written before must still decode to its old values.
    testsupport::SmallFileSystem full;
    if (!full.available())
        GTEST_SKIP() << "no small file system to fill";
    const QString kept = full.file("gain.fxp");
    ASSERT_TRUE(WriteVstState(kept, s));
    ASSERT_TRUE(full.fill());
    EXPECT_FALSE(WriteVstState(kept, TVstState{2, std::vector<float>(4096, 0.5f)}));
    EXPECT_EQ(DecodeVstState(testsupport::ReadAll(kept), 4).Params, s.Params);
    EXPECT_EQ(full.names(), QStringList{"gain.fxp"}) << "no temporary left behind";
}

TEST(EffectLists, CaptionsStoredChoiceAndStateFile)
{
    // The caption is the URI's last segment. With the third argument true, it is prefixed by the
    // file name without its extension, for both "/" and "#" separators.
    EXPECT_EQ(EffectCaption("reverb.lv2", "http://x/plugins/reverb", false), "reverb");
    EXPECT_EQ(EffectCaption("mda.lv2", "http://drobilla.net/plugins/mda/Detune", true), "mda.Detune");
    EXPECT_EQ(EffectCaption("t.lv2", "urn:t#gain", true), "t.gain");

    const QStringList captions{"mda.Ambience", "mda.Detune", "reverb"};
    // The stored path's file name, minus the given extension, is matched against the captions
    // ignoring case. An empty path picks item 0. No match, a different extension or an empty list
    // give −1.
    EXPECT_EQ(StoredItem(captions, "/opt/tavix/plugins/vst/MDA.DETUNE.lv2", ".lv2"), 1) << "case ignored";
    EXPECT_EQ(StoredItem(captions, "", ".lv2"), 0);
    EXPECT_EQ(StoredItem(captions, "/elsewhere/gone.lv2", ".lv2"), -1);
    EXPECT_EQ(StoredItem(captions, "/x/reverb.so", ".lv2"), -1) << "the extension counts";
    EXPECT_EQ(StoredItem({}, "", ".lv2"), -1);

    // The state file is the plug-in path with its extension replaced by .fxp.
    EXPECT_EQ(StateFileOf("/a/plugins/vst/mda.Detune.lv2"), "/a/plugins/vst/mda.Detune.fxp");
}

}  // namespace
