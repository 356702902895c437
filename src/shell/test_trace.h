#pragma once
// A test seam: when TAVIX_TEST_TRACE names a file, a few player events are appended to it, one a line,
// so whole-program tests can observe what the running player did. Nothing is written otherwise.
#include <QString>

namespace shell {
void TestTrace(const QString& line);
}
