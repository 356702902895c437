/*
 * Clamps the saved vision mode to the plug-ins listed and fills in an unset bar style.
 */
#include "presentation/spectrum_state.h"

namespace presentation {

bool SpectrumState::FitVisionToPlugins()
{
    constexpr int kUnset = -1;
    if (VisMode == kUnset)
        VisMode = vmFirstPlugin;
    const int last = vmFirstPlugin + VisPluginCount - 1;
    // Only the upper bound is checked, so modes 0 to 2 keep their built-in display.
    const bool lowered = VisMode > last;
    if (lowered)
        VisMode = last;
    if (VisSubStyle == 0)
        VisSubStyle = bsStriped;
    return lowered;
}

}  // namespace presentation
