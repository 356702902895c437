/*
 * Holds the equaliser's fixed band layout and the helpers its model and window share: clamping a
 * gain, testing gains for equality within a tolerance, parsing a preset's gains text and stripping
 * accelerator marks.
 */
#include "engine/equaliser.h"

#include "platform/number_list.h"

#include <algorithm>
#include <cmath>

namespace engine {

const std::array<EqBand, kEqBandCount>& DesignEqBands()
{
    // A function-local static is built once, on the first call, so the returned reference stays
    // valid.
    static const std::array<EqBand, kEqBandCount> bands = {{{80, 4},
                                                            {170, 4},
                                                            {310, 4},
                                                            {600, 4},
                                                            {1000, 5},
                                                            {3000, 6},
                                                            {6000, 5},
                                                            {10000, 4},
                                                            {12000, 3},
                                                            {14000, 3}}};
    return bands;
}

float ClampEqGain(float gain) { return std::clamp(gain, -kEqMaxGain, kEqMaxGain); }

// Tolerance rather than ==, so a gain that comes back through float arithmetic does not count as a
// change.
bool EqGainUnchanged(float current, float stored) { return std::fabs(current - stored) <= kEqGainTolerance; }

std::vector<int> ParseEqGains(const QString& text)
{
    return platform::ParseNumberList(text);
}

QString WithoutAccelerators(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            // A trailing lone "&" is dropped: "&File" gives "File", and "A&&B" gives "A&B".
            if (++i < caption.size())  // the marked character; "&&" leaves one "&"
                out += caption[i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

}  // namespace engine
