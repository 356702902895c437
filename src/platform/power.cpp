/*
 * Talks to logind's Manager on the system bus without blocking. callManager sends a call with
 * interactive authorisation allowed and delivers the reply to a callback. SleepInhibitor keeps the
 * lock descriptor from an Inhibit reply in shared State. A generation counter and a weak pointer
 * make late replies harmless: a reply arriving after Release or after destruction is discarded.
 * PowerOff reports its outcome only through its callback, and never before it has returned.
 */
#include "platform/power.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QTimer>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

// Sends a Manager call and hands its reply to done on the main thread; false when there is no bus.
bool callManager(const QString& method, const QVariantList& args, std::function<void(const QDBusMessage&)> done)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage msg = QDBusMessage::createMethodCall(kService, kPath, kManager, method);
    msg.setArguments(args);
    // Lets the desktop ask the user for authorisation instead of refusing outright.
    msg.setInteractiveAuthorizationAllowed(true);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(msg, -1));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [done = std::move(done)](QDBusPendingCallWatcher* w) {
        const QDBusMessage reply = w->reply();
        // The reply is copied out first, so the watcher can be scheduled for deletion before done
        // runs.
        w->deleteLater();
        done(reply);
    });
    return true;
}

}  // namespace

struct SleepInhibitor::State {
    QDBusUnixFileDescriptor lock;
    int generation = 0;  // a reply for an earlier Take is dropped
};

SleepInhibitor::SleepInhibitor() : state_(std::make_shared<State>()) {}

SleepInhibitor::~SleepInhibitor() { Release(); }

// Take releases first, and Release raises the generation. If the generation is 0, Take moves it to
// 1 and captures 1; a Release before the reply arrives moves it to 2, so the reply for 1 is
// dropped.
void SleepInhibitor::Take(const QString& why)
{
    Release();
    const int generation = state_->generation;
    std::weak_ptr<State> weak = state_;
    callManager(QStringLiteral("Inhibit"),
                {QStringLiteral("sleep:idle"), QStringLiteral("Tavix"), why, QStringLiteral("block")},
                [weak, generation](const QDBusMessage& reply) {
                    // If the inhibitor was destroyed before the reply came, the weak pointer is
                    // empty and the descriptor is not kept.
                    const std::shared_ptr<State> s = weak.lock();
                    if (!s || s->generation != generation || reply.type() != QDBusMessage::ReplyMessage
                        || reply.arguments().isEmpty())
                        return;
                    const auto fd = reply.arguments().first().value<QDBusUnixFileDescriptor>();
                    if (fd.isValid())
                        s->lock = fd;
                });
}

void SleepInhibitor::Release()
{
    ++state_->generation;
    state_->lock = QDBusUnixFileDescriptor();
}

bool SleepInhibitor::Held() const { return state_->lock.isValid(); }

void PowerOff(std::function<void(bool ok)> done)
{
    // The single argument true is the interactive flag of PowerOff.
    const bool sent = callManager(QStringLiteral("PowerOff"), {true}, [done](const QDBusMessage& reply) {
        if (done)
            done(reply.type() == QDBusMessage::ReplyMessage);
    });
    // Without a bus, the failure is queued on the event loop, so done never runs inside PowerOff
    // itself.
    if (!sent && done)
        QTimer::singleShot(0, [done] { done(false); });
}

}  // namespace platform
