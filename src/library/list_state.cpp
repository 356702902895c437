/*
 * Gives an entry's length in tenths of a second. The window-bound form passes the host's
 * FileDuration to the rule form, so tests can run the rule without a window.
 */
#include "library/list_state.h"

#include "platform/address.h"

namespace library {

double EntryDuration(ListHost& h, const QString& location)
{
    return EntryDuration(location, [&h](const QString& file) { return h.FileDuration(file); });
}

double EntryDuration(const QString& location, const std::function<double(const QString&)>& fileDuration)
{
    if (platform::IsAddress(location))
        return 0;
    platform::CueReference ref;
    if (platform::ParseCueReference(location, &ref))
        return ref.endUnits > ref.startUnits ? double(ref.endUnits - ref.startUnits) / platform::kCueUnitsPerTenth : 0;
    return fileDuration(location);
}

}  // namespace library
