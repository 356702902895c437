/*
 * Routes a message to the installed handler and returns its answer, or else gives the answer a
 * headless run would. After EndMessages(true), or when it is called while a handler is showing a
 * box, the text goes to stderr and the default answer is returned. g_showing counts handler calls
 * in progress, for MessageShowing.
 */
#include "platform/message.h"

#include <cstdio>

namespace platform {

namespace {
MessageHandler& handler()
{
    static MessageHandler h;
    return h;
}
int g_showing = 0;
bool g_ended = false;

int HeadlessAnswer(int flags)
{
    // The low four bits hold the button set. A Yes/No box, with or without Cancel, is answered No;
    // every other box is answered OK.
    const int buttons = flags & 0xF;
    if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
        return IDNO;
    return IDOK;
}

void ToStderr(const QString& text, const QString& caption)
{
    const QString line = caption.isEmpty() ? text : caption + QStringLiteral(": ") + text;
    std::fprintf(stderr, "tavix: %s\n", line.toLocal8Bit().constData());
}
}  // namespace

int ShowMessage(const QString& text, const QString& caption, int flags)
{
    if (g_ended) {
        ToStderr(text, caption);
        return HeadlessAnswer(flags);
    }
    if (handler()) {
        // the handler may run an event loop of its own (a modal box)
        ++g_showing;
        const int answer = handler()(text, caption, flags);
        --g_showing;
        if (g_ended) {
            ToStderr(text, caption);
            return HeadlessAnswer(flags);
        }
        return answer;
    }
    return HeadlessAnswer(flags);
}

void EndMessages(bool ended)
{
    g_ended = ended;
}

bool MessagesEnded()
{
    return g_ended;
}

bool MessageShowing() { return g_showing > 0; }

MessageHandler SetMessageHandler(MessageHandler h)
{
    MessageHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

}  // namespace platform
