#include "platform/wheel_watch.h"
#include "platform/x_connection.h"

#include <QSocketNotifier>

#include <dlfcn.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace platform {

namespace {

// raw events came with XInput 2.0; 2.2 is what current servers speak
constexpr quint32 kXiMajor = 2, kXiMinor = 2;

// xcb's XInput library is opened with the first watch rather than linked: a player that never
// watches the wheel does not load it.
struct XInputLib {
    xcb_extension_t* id = nullptr;
    decltype(&xcb_input_xi_query_version) queryVersion = nullptr;
    decltype(&xcb_input_xi_query_version_reply) queryVersionReply = nullptr;
    decltype(&xcb_input_xi_select_events) selectEvents = nullptr;
};

const XInputLib* XInput()
{
    static const XInputLib lib = [] {
        XInputLib l;
        void* h = ::dlopen("libxcb-xinput.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!h)
            return l;
        l.id = static_cast<xcb_extension_t*>(::dlsym(h, "xcb_input_id"));
        l.queryVersion = reinterpret_cast<decltype(l.queryVersion)>(::dlsym(h, "xcb_input_xi_query_version"));
        l.queryVersionReply =
            reinterpret_cast<decltype(l.queryVersionReply)>(::dlsym(h, "xcb_input_xi_query_version_reply"));
        l.selectEvents = reinterpret_cast<decltype(l.selectEvents)>(::dlsym(h, "xcb_input_xi_select_events"));
        return l;
    }();
    return lib.id && lib.queryVersion && lib.queryVersionReply && lib.selectEvents ? &lib : nullptr;
}

}  // namespace

WheelWatch::WheelWatch(std::function<void(int, bool)> onButton) : onButton_(std::move(onButton))
{
    const XInputLib* xi = XInput();
    if (!xi)
        return;
    const OwnXConnection x = OpenOwnXConnection();
    if (!x.conn)
        return;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x.conn, xi->id);
    XcbReply<xcb_input_xi_query_version_reply_t> version(
        ext && ext->present
            ? xi->queryVersionReply(x.conn, xi->queryVersion(x.conn, kXiMajor, kXiMinor), nullptr)
            : nullptr);
    if (!version || version->major_version < kXiMajor) {
        xcb_disconnect(x.conn);
        return;
    }
    conn_ = x.conn;
    root_ = x.root;
    opcode_ = ext->major_opcode;
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(conn_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

WheelWatch::~WheelWatch()
{
    if (!conn_)
        return;
    delete notifier_;
    xcb_disconnect(conn_);
}

void WheelWatch::select(bool on)
{
    struct {
        xcb_input_event_mask_t head;
        quint32 bits;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.bits = on ? XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE : 0;
    XInput()->selectEvents(conn_, root_, 1, &mask.head);
    xcb_flush(conn_);
}

void WheelWatch::start()
{
    if (!conn_ || watching_)
        return;
    watching_ = true;
    select(true);
}

void WheelWatch::stop()
{
    if (!conn_ || !watching_)
        return;
    watching_ = false;
    select(false);
}

void WheelWatch::readEvents()
{
    while (XcbReply<xcb_generic_event_t> ev{xcb_poll_for_event(conn_)}) {
        if ((ev->response_type & ~0x80) != XCB_GE_GENERIC)
            continue;
        const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(ev.get());
        if (ge->extension != opcode_
            || (ge->event_type != XCB_INPUT_RAW_BUTTON_PRESS && ge->event_type != XCB_INPUT_RAW_BUTTON_RELEASE))
            continue;
        // events already queued when the watch stopped are dropped
        if (!watching_)
            continue;
        const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(ev.get());
        if (onButton_)
            onButton_(int(raw->detail), ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS);
    }
}

}  // namespace platform
