/*
 * Test helpers for files, child programs, the shared corpus and waiting with events. ReadAll first
 * waits for the player's background writes, so a test reads what the player saved.
 */
#include "support/test_support.h"

#include "platform/background_write.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace testsupport {

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/tavix-test-XXXXXX")) {}

QByteArray ReadAll(const QString& path)
{
    // Waiting first means a read never sees a list file that is still queued for writing.
    platform::WaitForBackgroundWrites();  // the player writes its lists in the background
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

int Run(const QString& program, const QStringList& args, QByteArray* out, int timeoutMs)
{
    QProcess p;
    // With out, stdout is kept for the caller and stderr is captured but never read. Without out,
    // stderr goes to the test's own stderr.
    p.setProcessChannelMode(out ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    // Closing stdin gives a program that reads input end-of-file at once, instead of a wait until
    // the timeout.
    p.closeWriteChannel();
    // On timeout the child is killed and then waited for, so no process is left behind, and the
    // result is -1.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    // A crash counts as -1, the same as a failed start.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool HaveProgram(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

platform::AppPaths PortableAppPaths(const QString& app)
{
    platform::AppPaths p;
    p.programDir = p.appDir = app;
    p.settingsFile = app + QStringLiteral("tavix.ini");
    p.portable = true;
    p.driveRoot = QStringLiteral("/");
    return p;
}

namespace {
const QString kCorpusBeside = QStringLiteral(TAVIX_SOURCE_DIR "/../shared/corpus");
}

QString CorpusDir()
{
    const QString env = qEnvironmentVariable("TAVIX_CORPUS");
    // TAVIX_CORPUS is used only when it names a folder that exists. Otherwise the folder beside
    // the checkout is tried.
    if (!env.isEmpty() && QDir(env).exists())
        return env;
    return QDir(kCorpusBeside).exists() ? QDir(kCorpusBeside).absolutePath() : QString();
}

std::string CorpusMissing()
{
    return ("no corpus: " + QDir::cleanPath(kCorpusBeside) + " is missing (TAVIX_CORPUS may name another)").toStdString();
}

void Spin(int ms)
{
    QElapsedTimer t;
    t.start();
    // Each turn handles events for up to 10 ms and then sleeps 5 ms, so the wait can run past ms
    // by about one turn.
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

}  // namespace testsupport
