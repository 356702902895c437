#pragma once
// System-wide key grabs on the X server's root window, each held under the caller's id. The grabs go
// through an X connection of their own, so they work whatever platform Qt runs on and a refused grab
// (BadAccess: another client holds the chord) is an answer here, never an error in Qt's handler.
#include <QObject>
#include <QtGlobal>

#include <functional>
#include <map>
#include <vector>

struct xcb_connection_t;
struct _XCBKeySymbols;  // xcb_key_symbols_t
class QSocketNotifier;

namespace platform {

// X modifier masks of a chord.
enum KeyModifier : quint16 { kmShift = 1, kmLock = 2, kmControl = 4, kmAlt = 8 };

// A key symbol with the modifiers that must be held; the lock keys do not count.
struct KeyChord {
    quint32 keysym = 0;
    quint16 mods = 0;
    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

class GlobalKeys : public QObject {
public:
    // onPress runs on the thread that made the object, with the id of the chord pressed.
    explicit GlobalKeys(std::function<void(int id)> onPress);
    ~GlobalKeys() override;
    bool available() const { return conn_ != nullptr; }
    // Grabs the chord under id in place of what id held (a chord held already stays as it is).
    // False, with nothing held under id, when no key has the symbol or the server refused a grab.
    bool grab(int id, KeyChord chord);
    void ungrab(int id);
    void ungrabAll();
    // The ids held now.
    std::vector<int> ids() const;

private:
    struct Grab {
        KeyChord chord;
        std::vector<quint8> keycodes;
    };
    std::vector<quint16> lockVariants() const;
    bool grabKeys(Grab& g);
    void releaseKeys(const Grab& g);
    void readEvents();
    void remapAll();
    quint16 numLockMask() const;

    std::function<void(int)> onPress_;
    xcb_connection_t* conn_ = nullptr;
    _XCBKeySymbols* symbols_ = nullptr;
    quint32 root_ = 0;
    quint16 numLock_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    std::map<int, Grab> grabs_;
};

}  // namespace platform
