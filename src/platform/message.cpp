#include "platform/message.h"

namespace platform {

namespace {
MessageHandler& handler()
{
    static MessageHandler h;
    return h;
}
int g_showing = 0;
}  // namespace

int ShowMessage(const QString& text, const QString& caption, int flags)
{
    if (handler()) {
        // the handler may run an event loop of its own (a modal box)
        ++g_showing;
        const int answer = handler()(text, caption, flags);
        --g_showing;
        return answer;
    }
    const int buttons = flags & 0xF;
    if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
        return IDNO;
    return IDOK;
}

bool MessageShowing() { return g_showing > 0; }

MessageHandler SetMessageHandler(MessageHandler h)
{
    MessageHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

}  // namespace platform
