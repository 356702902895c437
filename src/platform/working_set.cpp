#include "platform/working_set.h"

#include <sys/mman.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace platform {

namespace {

struct Mapping {
    unsigned long from = 0, to = 0;
    std::string path;
    bool writable = false, executable = false;
    bool copiedPages = false;  // pages written (relocations): the file no longer holds their contents
};

std::vector<Mapping> fileMappings()
{
    std::vector<Mapping> maps;
    FILE* f = std::fopen("/proc/self/smaps", "re");
    if (!f)
        return maps;
    char line[4096];
    bool inFileMapping = false;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long from = 0, to = 0, offset = 0, inode = 0;
        char perms[8] = {}, dev[16] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %7s %lx %15s %lu %n", &from, &to, perms, &offset, dev, &inode, &pathAt) >= 6) {
            std::string path(line + pathAt);
            while (!path.empty() && (path.back() == '\n' || path.back() == ' '))
                path.pop_back();
            inFileMapping = inode != 0 && !path.empty() && path.front() == '/';
            if (inFileMapping)
                maps.push_back({from, to, path, perms[1] == 'w', perms[2] == 'x', false});
            continue;
        }
        unsigned long kb = 0;
        if (inFileMapping && std::sscanf(line, "Anonymous: %lu kB", &kb) == 1 && kb > 0)
            maps.back().copiedPages = true;
    }
    std::fclose(f);
    return maps;
}

}  // namespace

std::size_t ReleaseCodePages()
{
    const std::vector<Mapping> maps = fileMappings();
    // only the program and its libraries: an executable is replaced, never rewritten in place
    std::set<std::string> objects;
    for (const Mapping& m : maps)
        if (m.executable)
            objects.insert(m.path);
    std::size_t released = 0;
    for (const Mapping& m : maps)
        if (!m.writable && !m.copiedPages && objects.count(m.path) &&
            madvise(reinterpret_cast<void*>(m.from), m.to - m.from, MADV_DONTNEED) == 0)
            released += m.to - m.from;
    return released;
}

}  // namespace platform
