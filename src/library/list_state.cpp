#include "library/list_state.h"

#include "platform/address.h"
#include "platform/message.h"

namespace library {

int ListHost::ShowMessage(const QString& text, const QString& caption, int flags)
{
    return platform::ShowMessage(text, caption, flags);
}

bool ListHost::ReadTagInfo(const QString&, QString*, QString*) { return false; }

double ListHost::GetEntryDuration(const QString& location)
{
    if (platform::IsAddress(location))
        return 0;
    platform::CueReference ref;
    if (platform::ParseCueReference(location, &ref))
        return double(ref.end - ref.start);
    return FileDuration(location);
}

double ListHost::FileDuration(const QString&) { return 0; }

}  // namespace library
