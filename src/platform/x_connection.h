#pragma once
// A connection of our own to the X server of $DISPLAY, beside Qt's: what it asks for and the errors
// it gets stay out of Qt's event handling.
#include <QtGlobal>

#include <cstdlib>
#include <memory>

struct xcb_connection_t;

namespace platform {

struct OwnXConnection {
    xcb_connection_t* conn = nullptr;  // null when no X server answers
    quint32 root = 0;                  // the root window of the default screen
};
OwnXConnection OpenOwnXConnection();

// A reply or event from xcb, freed with free() as xcb allocates it.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

}  // namespace platform
