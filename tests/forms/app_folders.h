// A program folder with "playlists/" and a music folder beside it, in a temporary folder; the
// program runs from it in portable mode on the drive "/" while the object lives.
#pragma once

#include "platform/app_paths.h"
#include "support/test_support.h"

#include <QDir>

struct AppFolders {
    testsupport::TempDir tmp;
    platform::AppPaths saved = platform::CurrentAppPaths();
    QString app = tmp.path() + "/app/";
    QString music = tmp.path() + "/music/";

    AppFolders()
    {
        QDir().mkpath(app + "playlists");
        QDir().mkpath(music);
        platform::SetCurrentAppPaths(testsupport::PortableAppPaths(app));
    }
    ~AppFolders() { platform::SetCurrentAppPaths(saved); }
};
