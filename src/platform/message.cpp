#include "platform/message.h"

namespace platform {

namespace {
MessageHandler& handler()
{
    static MessageHandler h;
    return h;
}
}  // namespace

int ShowMessage(const QString& text, const QString& caption, int flags)
{
    if (handler())
        return handler()(text, caption, flags);
    const int buttons = flags & 0xF;
    if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
        return IDNO;
    return IDOK;
}

MessageHandler SetMessageHandler(MessageHandler h)
{
    MessageHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

}  // namespace platform
