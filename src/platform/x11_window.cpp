#include "platform/x11_window.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// _NET_WM_STATE actions of the client message.
constexpr quint32 kStateRemove = 0, kStateAdd = 1;
constexpr quint32 kSourceApplication = 1;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t* Connection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit items of a window property of type WINDOW or ATOM.
std::vector<quint32> Items(xcb_connection_t* c, xcb_window_t w, const char* property, xcb_atom_t type)
{
    std::vector<quint32> out;
    const xcb_atom_t a = Atom(c, property);
    if (a == XCB_ATOM_NONE)
        return out;
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, a, type, 0, 4096), nullptr));
    if (!r || r->format != 32)
        return out;
    const int n = xcb_get_property_value_length(r.get()) / 4;
    const auto* v = static_cast<const quint32*>(xcb_get_property_value(r.get()));
    out.assign(v, v + n);
    return out;
}

}  // namespace

bool X11Available() { return Connection() != nullptr; }

quint32 ActiveWindow()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return 0;
    const std::vector<quint32> v = Items(c, Root(c), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return v.empty() ? 0 : v.front();
}

std::vector<quint32> StackingOrder()
{
    xcb_connection_t* c = Connection();
    return c ? Items(c, Root(c), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW) : std::vector<quint32>();
}

QRect WindowRect(quint32 window)
{
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return QRect();
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!g)
        return QRect();
    Reply<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, Root(c), 0, 0), nullptr));
    if (!t)
        return QRect();
    return QRect(t->dst_x, t->dst_y, g->width, g->height);
}

namespace {

void SendWmState(quint32 window, const char* state, bool on)
{
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = Atom(c, "_NET_WM_STATE");
    e.data.data32[0] = on ? kStateAdd : kStateRemove;
    e.data.data32[1] = Atom(c, state);
    e.data.data32[2] = 0;
    e.data.data32[3] = kSourceApplication;
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c);
}

}  // namespace

void SetStateAbove(quint32 window, bool on)
{
    SendWmState(window, "_NET_WM_STATE_ABOVE", on);
}

void SetStateSkipTaskbar(quint32 window, bool on)
{
    SendWmState(window, "_NET_WM_STATE_SKIP_TASKBAR", on);
}

bool HasStateAbove(quint32 window)
{
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return false;
    const xcb_atom_t above = Atom(c, "_NET_WM_STATE_ABOVE");
    for (quint32 a : Items(c, window, "_NET_WM_STATE", XCB_ATOM_ATOM))
        if (a == above)
            return true;
    return false;
}

}  // namespace platform
