#include "shell/test_trace.h"

#include <QFile>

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

}  // namespace shell
