#pragma once
// A test seam: when TAVIX_TEST_TRACE names a file, a few player events are appended to it, one a line,
// so whole-program tests can observe what the running player did. Nothing is written otherwise.
#include <QString>

class QObject;

namespace shell {
void TestTrace(const QString& line);

// A benchmark's seam: with TAVIX_TEST_LOOP_WATCH set as well, every gap of context's event loop of
// kLoopGapReportMs or more is traced as "LoopGap <ms>": how long the window stood still; and
// "LoopAlive" about every kLoopAliveMs while the loop runs.
inline constexpr int kLoopGapReportMs = 20;
inline constexpr int kLoopAliveMs = 500;
void WatchEventLoop(QObject* context);
}
