#include "shell/test_trace.h"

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
        f.write(line.toUtf8() + '\n');
}

void WatchEventLoop(QObject* context)
{
    if (qEnvironmentVariable("TAVIX_TEST_TRACE").isEmpty() || qEnvironmentVariable("TAVIX_TEST_LOOP_WATCH").isEmpty())
        return;
    constexpr int kTickMs = 5;
    auto* tick = new QTimer(context);
    tick->setTimerType(Qt::PreciseTimer);
    auto* since = new QElapsedTimer;
    since->start();
    QObject::connect(tick, &QTimer::timeout, context, [since] {
        const qint64 gap = since->restart();
        if (gap >= kLoopGapReportMs)
            TestTrace(QStringLiteral("LoopGap %1").arg(gap));
    });
    QObject::connect(tick, &QObject::destroyed, [since] { delete since; });
    tick->start(kTickMs);
}

}  // namespace shell
