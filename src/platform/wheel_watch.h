#pragma once
// A watch on every pointer button pressed or released anywhere on the X server (XInput2 raw button
// events on the root window, on a connection of our own). It only observes: the events still reach
// the window under the pointer.
#include <QObject>
#include <QtGlobal>

#include <functional>

struct xcb_connection_t;
class QSocketNotifier;

namespace platform {

class WheelWatch : public QObject {
public:
    // onButton runs on the thread that made the object with the X button number (4 and 5 the
    // wheel) and whether it went down.
    explicit WheelWatch(std::function<void(int button, bool pressed)> onButton);
    ~WheelWatch() override;
    // An X server with XInput 2 answered.
    bool available() const { return conn_ != nullptr; }
    bool watching() const { return watching_; }
    void start();
    void stop();

private:
    void select(bool on);
    void readEvents();

    std::function<void(int, bool)> onButton_;
    xcb_connection_t* conn_ = nullptr;
    quint32 root_ = 0;
    quint8 opcode_ = 0;
    bool watching_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace platform
