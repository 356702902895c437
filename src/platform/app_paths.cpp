/*
 * Decides where the player keeps its data and settings, either beside the program (portable) or in
 * the XDG folders. It also finds the mount root of the program folder. ResolveAppPaths computes
 * the result, and SetCurrentAppPaths stores it in a single process-wide value that CurrentAppPaths
 * returns.
 */
#include "platform/app_paths.h"

#include "platform/file_name.h"
#include "platform/folder_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
// Left beside the program by `cmake --install` (cmake/install.cmake).
constexpr char kInstalledMark[] = "tavix.installed";

// A function-local static, created on first use and shared by every caller in the process.
AppPaths& current()
{
    static AppPaths p;
    return p;
}

bool writableFolder(const QString& dir)
{
    // The folder must allow both writing and entering (W_OK|X_OK) for files to be created in it.
    return ::access(platform::FileNameBytes(dir).constData(), W_OK | X_OK) == 0;
}

QString xdgFolder(const char* var, const QString& fallbackUnderHome)
{
    const QByteArray v = qgetenv(var);
    // An unset, empty or relative variable is ignored, and the default folder under home is used
    // instead.
    if (!v.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(v)))
        return WithSlash(QString::fromLocal8Bit(v));
    return WithSlash(QDir::homePath()) + fallbackUnderHome;
}
}  // namespace

QString MountRoot(const QString& path)
{
    QString p = QFileInfo(path).absoluteFilePath();
    struct stat st {};
    // A path that cannot be stat'ed gives "/".
    if (::stat(platform::FileNameBytes(p).constData(), &st) != 0)
        return QStringLiteral("/");
    const dev_t dev = st.st_dev;
    // Climbs one parent at a time while the parent is on the same device. The climb stops at "/",
    // at a parent on another file system, or at one that cannot be stat'ed.
    while (p.size() > 1) {
        QString parent = QFileInfo(p).path();
        if (parent == p)
            break;
        struct stat pst {};
        if (::stat(platform::FileNameBytes(parent).constData(), &pst) != 0 || pst.st_dev != dev)
            break;
        p = parent;
    }
    return WithSlash(p);
}

AppPaths ResolveAppPaths(const QString& programDir)
{
    AppPaths r;
    r.programDir = WithSlash(QFileInfo(programDir).absoluteFilePath());
    // An installed program keeps its files in the XDG folders whoever runs it: root may write into
    // any prefix, and a prefix the user owns (~/.local) is no program folder of the user's.
    const bool installed = QFileInfo::exists(r.programDir + QLatin1String(kInstalledMark));
    // The marker file forces the XDG folders even when the program folder is writable.
    if (!installed && writableFolder(r.programDir)) {
        r.portable = true;
        r.appDir = r.programDir;
        r.settingsFile = r.appDir + QStringLiteral("tavix.ini");
    } else {
        r.appDir = xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share/")) + QStringLiteral("tavix/");
        const QString config = xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config/")) + QStringLiteral("tavix/");
        // Both folders are created before use; a failure here is not reported.
        QDir().mkpath(r.appDir);
        QDir().mkpath(config);
        r.settingsFile = config + QStringLiteral("tavix.ini");
    }
    // Computed in both modes, though only the portable one is described as using it.
    r.driveRoot = MountRoot(r.programDir);
    return r;
}

const AppPaths& CurrentAppPaths() { return current(); }
void SetCurrentAppPaths(const AppPaths& paths) { current() = paths; }

}  // namespace platform
