#pragma once
// Where the player keeps its own files.
#include <QString>

namespace platform {

struct AppPaths {
    QString programDir;    // folder of the executable, with "/"
    QString appDir;        // AppDir: the program folder when writable and not installed, else $XDG_DATA_HOME/tavix/
    QString settingsFile;  // AppDir + "tavix.ini", or $XDG_CONFIG_HOME/tavix/tavix.ini
    bool portable = false; // settings live beside the program
    QString driveRoot;     // portable mode's "drive": mount root of the program folder, with "/"
};

// programDir: the executable's folder. Portable (files beside the program) when that folder is
// writable and was not placed by `cmake --install`. Creates the data and config folders when they
// are used.
AppPaths ResolveAppPaths(const QString& programDir);

// The paths in force for this process (set once at start; tests set their own).
const AppPaths& CurrentAppPaths();
void SetCurrentAppPaths(const AppPaths& paths);

// Mount point of the file system that holds path, with a trailing "/".
QString MountRoot(const QString& path);

}  // namespace platform
