#include "platform/x11_window.h"
#include "platform/x_connection.h"

#include <QGuiApplication>
#include <QImage>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// _NET_WM_STATE actions of the client message.
constexpr quint32 kStateRemove = 0, kStateAdd = 1;
constexpr quint32 kSourceApplication = 1;

template <typename T>
using Reply = XcbReply<T>;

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

// One _NET_WM_STATE request for up to two states.
void SendState(xcb_connection_t* c, quint32 window, bool on, const char* first, const char* second)
{
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = Atom(c, "_NET_WM_STATE");
    e.data.data32[0] = on ? kStateAdd : kStateRemove;
    e.data.data32[1] = Atom(c, first);
    e.data.data32[2] = second ? Atom(c, second) : 0;
    e.data.data32[3] = kSourceApplication;
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
}

}  // namespace

void SetStateAbove(quint32 window, bool on)
{
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return;
    SendState(c, window, on, "_NET_WM_STATE_ABOVE", nullptr);
    xcb_flush(c);
}

void SetStatePinned(quint32 window, bool on)
{
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return;
    SendState(c, window, on, "_NET_WM_STATE_BELOW", nullptr);
    SendState(c, window, on, "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER");
    xcb_flush(c);
}

void SetStateSkipTaskbar(quint32 window, bool on)
{
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return;
    SendState(c, window, on, "_NET_WM_STATE_SKIP_TASKBAR", nullptr);
    xcb_flush(c);
}

void SetPointerPassThrough(quint32 window, bool on)
{
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return;
    if (on)
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0, nullptr);
    else
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window, 0, 0, XCB_NONE);
    xcb_flush(c);
}

bool SupportsStateBelow()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    const xcb_atom_t below = Atom(c, "_NET_WM_STATE_BELOW");
    for (quint32 a : Items(c, Root(c), "_NET_SUPPORTED", XCB_ATOM_ATOM))
        if (a == below)
            return true;
    return false;
}

bool CompositorRunning()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    // the screen Root() answers for
    const QByteArray name = "_NET_WM_CM_S0";
    const xcb_atom_t sel = Atom(c, name.constData());
    if (sel == XCB_ATOM_NONE)
        return false;
    Reply<xcb_get_selection_owner_reply_t> r(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, sel), nullptr));
    return r && r->owner != XCB_WINDOW_NONE;
}

void SetBlurBehindRegion(quint32 window, const QRect& region)
{
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return;
    const xcb_atom_t a = Atom(c, "_KDE_NET_WM_BLUR_BEHIND_REGION");
    if (region.isEmpty()) {
        xcb_delete_property(c, window, a);
    } else {
        const quint32 v[4] = {quint32(region.x()), quint32(region.y()), quint32(region.width()),
                              quint32(region.height())};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a, XCB_ATOM_CARDINAL, 32, 4, v);
    }
    xcb_flush(c);
}

quint32 RootBackgroundPixmap()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return 0;
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        const std::vector<quint32> v = Items(c, Root(c), name, XCB_ATOM_PIXMAP);
        if (!v.empty() && v.front())
            return v.front();
    }
    return 0;
}

QImage GrabPixmap(quint32 pixmap, const QRect& rect)
{
    xcb_connection_t* c = Connection();
    if (!c || !pixmap || rect.isEmpty())
        return QImage();
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr));
    // only the true-colour depths hold pixels as 32-bit words
    if (!g || (g->depth != 24 && g->depth != 32))
        return QImage();
    QImage out(rect.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    const QRect part = rect & QRect(0, 0, g->width, g->height);
    if (part.isEmpty())
        return out;
    Reply<xcb_get_image_reply_t> img(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, qint16(part.x()), qint16(part.y()), quint16(part.width()),
                      quint16(part.height()), ~0u),
        nullptr));
    if (!img)
        return QImage();
    const int length = xcb_get_image_data_length(img.get());
    const int rowBytes = part.width() * 4;
    if (length < rowBytes * part.height())
        return QImage();
    const uint8_t* data = xcb_get_image_data(img.get());
    for (int y = 0; y < part.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(out.scanLine(part.y() - rect.y() + y)) + (part.x() - rect.x());
        std::memcpy(line, data + size_t(y) * size_t(rowBytes), size_t(rowBytes));
        for (int x = 0; x < part.width(); ++x)
            line[x] |= 0xff000000u;
    }
    return out;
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

void PresetStates(quint32 window, bool above, bool skipTaskbar)
{
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return;
    const xcb_atom_t aboveAtom = Atom(c, "_NET_WM_STATE_ABOVE");
    const xcb_atom_t skipAtom = Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    std::vector<quint32> states;
    for (quint32 a : Items(c, window, "_NET_WM_STATE", XCB_ATOM_ATOM))
        if (a != aboveAtom && a != skipAtom)
            states.push_back(a);
    if (above)
        states.push_back(aboveAtom);
    if (skipTaskbar)
        states.push_back(skipAtom);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        quint32(states.size()), states.data());
    xcb_flush(c);
}

}  // namespace platform
