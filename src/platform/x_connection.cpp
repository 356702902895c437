/*
 * Opens our own xcb connection and finds the root window of the screen that $DISPLAY names.
 */
#include "platform/x_connection.h"

#include <xcb/xcb.h>

namespace platform {

OwnXConnection OpenOwnXConnection()
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return {};
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Walks the setup's screens up to that number; too few screens leave rem at 0.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return {};
    }
    return {c, it.data->root};
}

}  // namespace platform
