/*
 * Holds system-wide key grabs on the root window through an X connection of its own. The
 * constructor opens the connection, loads the key symbol table, finds the Num Lock bit and has a
 * socket notifier call readEvents whenever the server sends something. grab turns a chord's symbol
 * into every keycode that carries it and grabs each keycode under every lock combination, all or
 * nothing. readEvents drains the queue: it matches presses against the held chords and grabs
 * everything anew after a keyboard mapping change.
 */
#include "platform/global_keys.h"
#include "platform/x_connection.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>


namespace platform {

namespace {

constexpr quint32 kNumLockKeysym = 0xff7f;
// X has eight modifier bits (Shift, Lock, Control, Mod1 to Mod5), and numLockMask tries each in
// turn.
constexpr int kModifierCount = 8;
// the modifiers a chord may name; the lock keys and the pointer buttons are not among them
constexpr quint16 kChordMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

}  // namespace

GlobalKeys::GlobalKeys(std::function<void(int id)> onPress) : onPress_(std::move(onPress))
{
    // Without a connection every member stays null: available() is false, grab refuses and the
    // destructor does nothing.
    const OwnXConnection x = OpenOwnXConnection();
    if (!x.conn)
        return;
    conn_ = x.conn;
    root_ = x.root;
    symbols_ = xcb_key_symbols_alloc(conn_);
    numLock_ = numLockMask();
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(conn_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

GlobalKeys::~GlobalKeys()
{
    if (!conn_)
        return;
    ungrabAll();
    delete notifier_;
    xcb_key_symbols_free(symbols_);
    xcb_disconnect(conn_);
}

quint16 GlobalKeys::numLockMask() const
{
    // The mapping reply holds eight rows of keycodes_per_modifier keycodes each. The answer is the
    // bit of the first row that holds a Num Lock keycode, so one found in row 4 gives 1 << 4 =
    // 0x10. It is 0 when Num Lock has no key or no modifier.
    XcbReply<xcb_keycode_t> numLockCodes(xcb_key_symbols_get_keycode(symbols_, kNumLockKeysym));
    XcbReply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(conn_, xcb_get_modifier_mapping(conn_), nullptr));
    if (!numLockCodes || !map)
        return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    for (int m = 0; m < kModifierCount; ++m)
        for (int k = 0; k < perModifier; ++k)
            for (const xcb_keycode_t* n = numLockCodes.get(); *n != XCB_NO_SYMBOL; ++n)
                if (codes[m * perModifier + k] == *n)
                    return quint16(1u << m);
    return 0;
}

// A grab holds for the chord with and without Caps Lock and Num Lock, so the locks never hide it.
std::vector<quint16> GlobalKeys::lockVariants() const
{
    // With Num Lock on 0x10 the variants are 0, Lock, 0x10 and 0x12, so each keycode takes four
    // grabs; when Num Lock is unknown or is Lock itself, it takes two.
    std::vector<quint16> v{0, XCB_MOD_MASK_LOCK};
    if (numLock_ && numLock_ != XCB_MOD_MASK_LOCK) {
        v.push_back(numLock_);
        v.push_back(numLock_ | XCB_MOD_MASK_LOCK);
    }
    return v;
}

bool GlobalKeys::grabKeys(Grab& g)
{
    g.keycodes.clear();
    XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols_, g.chord.keysym));
    // no key with the symbol: never a grab of keycode 0, which would be every key
    for (const xcb_keycode_t* k = codes.get(); k && *k != XCB_NO_SYMBOL; ++k)
        g.keycodes.push_back(*k);
    if (g.keycodes.empty())
        return false;
    // All checked requests go out before any is waited on, and every one is checked. A single
    // refusal releases the whole set, so nothing of the chord stays held.
    std::vector<xcb_void_cookie_t> cookies;
    for (quint8 code : g.keycodes)
        for (quint16 lock : lockVariants())
            cookies.push_back(xcb_grab_key_checked(conn_, 1, root_, g.chord.mods | lock, code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool ok = true;
    for (xcb_void_cookie_t cookie : cookies)
        if (XcbReply<xcb_generic_error_t> error{xcb_request_check(conn_, cookie)})
            ok = false;
    if (!ok)
        releaseKeys(g);
    return ok;
}

void GlobalKeys::releaseKeys(const Grab& g)
{
    for (quint8 code : g.keycodes)
        for (quint16 lock : lockVariants())
            xcb_ungrab_key(conn_, code, root_, g.chord.mods | lock);
    xcb_flush(conn_);
}

bool GlobalKeys::grab(int id, KeyChord chord)
{
    if (!conn_)
        return false;
    auto held = grabs_.find(id);
    if (held != grabs_.end()) {
        if (held->second.chord == chord)
            return true;
        // The old chord is released before the new one is tried, so a failed grab leaves nothing
        // under id.
        releaseKeys(held->second);
        grabs_.erase(held);
    }
    Grab g{chord, {}};
    if (!grabKeys(g))
        return false;
    grabs_.emplace(id, std::move(g));
    // the replies may have brought events into the connection's queue, where the socket shows none
    QMetaObject::invokeMethod(this, [this] { readEvents(); }, Qt::QueuedConnection);
    return true;
}

void GlobalKeys::ungrab(int id)
{
    auto held = grabs_.find(id);
    if (held == grabs_.end())
        return;
    releaseKeys(held->second);
    grabs_.erase(held);
}

void GlobalKeys::ungrabAll()
{
    for (const auto& [id, g] : grabs_)
        releaseKeys(g);
    grabs_.clear();
}

std::vector<int> GlobalKeys::ids() const
{
    std::vector<int> v;
    for (const auto& [id, g] : grabs_)
        v.push_back(id);
    return v;
}

// After the keyboard mapping changed the keycodes and the Num Lock modifier may differ: grab anew.
void GlobalKeys::remapAll()
{
    // Released while numLock_ still holds the old bit, because releaseKeys derives its lock
    // variants from it.
    for (const auto& [id, g] : grabs_)
        releaseKeys(g);
    numLock_ = numLockMask();
    for (auto it = grabs_.begin(); it != grabs_.end();)
        it = grabKeys(it->second) ? std::next(it) : grabs_.erase(it);
}

void GlobalKeys::readEvents()
{
    std::vector<int> pressed;
    bool remap = false;
    while (XcbReply<xcb_generic_event_t> ev{xcb_poll_for_event(conn_)}) {
        // The high bit only marks an event sent by another client, so it is masked off.
        const quint8 type = ev->response_type & ~0x80;
        if (type == XCB_KEY_PRESS) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(ev.get());
            // Only the chord's modifiers are compared, so a press made with Caps Lock or Num Lock
            // on still matches.
            const quint16 mods = key->state & kChordMask;
            for (const auto& [id, g] : grabs_)
                if (g.chord.mods == mods)
                    for (quint8 code : g.keycodes)
                        if (code == key->detail)
                            pressed.push_back(id);
        } else if (type == XCB_MAPPING_NOTIFY) {
            auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(ev.get());
            xcb_refresh_keyboard_mapping(symbols_, mapping);
            // A change to the pointer mapping leaves keys alone, and only other changes trigger a
            // new grab.
            remap = remap || mapping->request != XCB_MAPPING_POINTER;
        }
        // errors of unchecked requests are only read: no X error ends the program
    }
    if (remap)
        remapAll();
    // The callbacks run after the loop, so onPress may grab or ungrab without disturbing the walk
    // over grabs_.
    for (int id : pressed)
        if (onPress_)
            onPress_(id);
}

}  // namespace platform
