// A dbus-daemon of the test's own, so tests never meet the user's session or each other's players.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>

namespace testsupport {

struct PrivateBus {
    QProcess daemon;
    QString address;
    QStringList connections;
    PrivateBus()
    {
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (daemon.waitForStarted(5000) && daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString& n : connections)
            QDBusConnection::disconnectFromBus(n);
        daemon.kill();
        daemon.waitForFinished(5000);
    }
    QDBusConnection connect(const QString& name)
    {
        connections << name;
        return QDBusConnection::connectToBus(address, name);
    }
};

}  // namespace testsupport
