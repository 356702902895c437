#pragma once
// Whether a plug-in file may be loaded into the player. One rule for every kind (effects,
// visualisations, the search plug-in): a file another user could have written runs as this user.
// Header-only and without Qt, so the audio library keeps no link to the rest of the platform layer.
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Owned by this user or root, and writable by no one else.
inline bool OwnAndClosed(const struct stat& st)
{
    const bool owner = st.st_uid == ::geteuid() || st.st_uid == 0;
    return owner && !(st.st_mode & (S_IWGRP | S_IWOTH));
}

// A plug-in file may be opened: a regular file or folder named by an absolute path, which neither it
// nor its folder lets another user write.
inline bool TrustedPluginPath(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    struct stat st {
    }, dir{};
    if (::stat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return false;
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    return ::stat(folder.c_str(), &dir) == 0 && OwnAndClosed(st) && OwnAndClosed(dir);
}

}  // namespace platform
