#include "library/list_state.h"

#include "platform/address.h"

namespace library {

double EntryDuration(ListHost& h, const QString& location)
{
    if (platform::IsAddress(location))
        return 0;
    platform::CueReference ref;
    if (platform::ParseCueReference(location, &ref))
        return double(ref.end - ref.start);
    return h.FileDuration(location);
}

}  // namespace library
