#include "shell/test_trace.h"

#include "platform/file_name.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

namespace shell {

void TestTrace(const QString& line)
{
    static const QString path = qEnvironmentVariable("TAVIX_TEST_TRACE");
    if (path.isEmpty())
        return;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(platform::FileNameBytes(line) + '\n');  // names kept as their bytes read as those bytes
}

void WatchEventLoop(QObject* context)
{
    if (qEnvironmentVariable("TAVIX_TEST_TRACE").isEmpty() || qEnvironmentVariable("TAVIX_TEST_LOOP_WATCH").isEmpty())
        return;
    constexpr int kTickMs = 5;
    auto* tick = new QTimer(context);
    tick->setTimerType(Qt::PreciseTimer);
    auto* since = new QElapsedTimer;
    auto* alive = new QElapsedTimer;
    since->start();
    alive->start();
    QObject::connect(tick, &QTimer::timeout, context, [since, alive] {
        const qint64 gap = since->restart();
        if (gap >= kLoopGapReportMs)
            TestTrace(QStringLiteral("LoopGap %1").arg(gap));
        // a gap is traced only once the loop runs again: the bench waits for this to know it does
        if (alive->hasExpired(kLoopAliveMs)) {
            alive->restart();
            TestTrace(QStringLiteral("LoopAlive"));
        }
    });
    QObject::connect(tick, &QObject::destroyed, [since, alive] {
        delete since;
        delete alive;
    });
    tick->start(kTickMs);
}

}  // namespace shell
