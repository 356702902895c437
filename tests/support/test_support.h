#pragma once
// Shared test helpers: temporary folders, running real tools, reading files.
#include "platform/app_paths.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>
#include <string>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace testsupport {

// A temporary folder for one test, removed afterwards; path() ends without "/".
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.path() + u'/' + name; }

private:
    QTemporaryDir dir_;
};

// The whole file, once the writes the player hands to its background writer have landed.
QByteArray ReadAll(const QString& path);
bool WriteAll(const QString& path, const QByteArray& data);

// Runs a program and waits; returns its exit code (-1 when it could not start or timed out).
int Run(const QString& program, const QStringList& args, QByteArray* out = nullptr, int timeoutMs = 60000);
bool HaveProgram(const QString& program);

// Program paths for a portable player whose folder (with settings and playlists) is app, ending in "/".
platform::AppPaths PortableAppPaths(const QString& app);

// The shared tag corpus folder (../shared/corpus beside the checkout), empty when absent.
QString CorpusDir();
// The one line a corpus test skips with when CorpusDir() is empty: it names the folder looked for.
std::string CorpusMissing();

// Waits ms milliseconds with the event loop running, as the player would.
void Spin(int ms);

}  // namespace testsupport
