#include "presentation/spectrum_state.h"

#include <gtest/gtest.h>

using namespace presentation;

// The stored mode and bar style at start, against the plug-ins found this time.
TEST(SpectrumState, StoredVisionFitsThePluginsListedAtStart)
{
    struct Case {
        int mode, style, plugins;
        int wantMode, wantStyle;
        bool lowered;
    };
    const Case cases[] = {
        {-1, 0, 2, vmFirstPlugin, bsStriped, false},         // unset: the first plug-in
        {-1, 0, 0, vmWave, bsStriped, true},                 // unset, none listed: the last built-in display
        {vmFirstPlugin + 3, bsGradient, 2, vmFirstPlugin + 1, bsGradient, true},  // past the list: its last
        {vmFirstPlugin + 1, bsDotted, 2, vmFirstPlugin + 1, bsDotted, false},
        {vmBars, bsPlain, 0, vmBars, bsPlain, false},        // built-in displays need no plug-in
    };
    for (const Case& c : cases) {
        SpectrumState s;
        s.VisMode = c.mode;
        s.VisSubStyle = c.style;
        s.VisPluginCount = c.plugins;
        EXPECT_EQ(s.FitVisionToPlugins(), c.lowered) << c.mode << " with " << c.plugins;
        EXPECT_EQ(s.VisMode, c.wantMode) << c.mode << " with " << c.plugins;
        EXPECT_EQ(s.VisSubStyle, c.wantStyle) << c.mode << " with " << c.plugins;
    }
}
