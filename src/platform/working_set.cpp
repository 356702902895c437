#include "platform/working_set.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

namespace {

struct Range {
    std::uintptr_t from = 0, to = 0;
    bool holds(std::uintptr_t a, std::uintptr_t b) const { return from <= a && b <= to; }
};

struct LoadedObject {
    std::string name;  // empty for the program itself
    ElfW(Addr) base = 0;
    std::vector<Range> readOnlySegments;  // page-rounded; relocated data lies in writable ones
};

std::vector<LoadedObject> loadedObjects()
{
    std::vector<LoadedObject> objects;
    // no dlopen inside the callback: it runs under the loader's lock
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
            LoadedObject o{info->dlpi_name ? info->dlpi_name : "", info->dlpi_addr, {}};
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) || ph.p_memsz == 0)
                    continue;
                const std::uintptr_t from = info->dlpi_addr + ph.p_vaddr;
                o.readOnlySegments.push_back({from & ~(page - 1), (from + ph.p_memsz + page - 1) & ~(page - 1)});
            }
            static_cast<std::vector<LoadedObject>*>(out)->push_back(std::move(o));
            return 0;
        },
        &objects);
    return objects;
}

// Opens an already loaded object once more, which waits for a load in progress and keeps the object
// mapped until closed; null when it is no longer the object seen at that base.
void* holdOpen(const LoadedObject& o)
{
    void* handle = dlopen(o.name.empty() ? nullptr : o.name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || map->l_addr != o.base) {
        dlclose(handle);
        return nullptr;
    }
    return handle;
}

struct Mapping {
    std::uintptr_t from = 0, to = 0;
    bool readOnly = false;
    bool ownPages = false;  // written (copied) pages: the file no longer holds their contents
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
        if (std::sscanf(line, "%lx-%lx %7s %lx %15s %lu", &from, &to, perms, &offset, dev, &inode) == 6) {
            inFileMapping = inode != 0;
            if (inFileMapping)
                maps.push_back({from, to, perms[1] != 'w', false});
            continue;
        }
        // a written page shows as Anonymous while resident and as Swap once swapped out
        unsigned long kb = 0;
        if (inFileMapping && (std::sscanf(line, "Anonymous: %lu kB", &kb) == 1 ||
                              std::sscanf(line, "Swap: %lu kB", &kb) == 1) && kb > 0)
            maps.back().ownPages = true;
    }
    std::fclose(f);
    return maps;
}

}  // namespace

std::size_t ReleaseCodePages()
{
    std::vector<Range> held;
    std::vector<void*> handles;
    for (const LoadedObject& o : loadedObjects()) {
        if (o.readOnlySegments.empty())
            continue;
        if (void* h = holdOpen(o)) {
            handles.push_back(h);
            held.insert(held.end(), o.readOnlySegments.begin(), o.readOnlySegments.end());
        }
    }
    std::size_t released = 0;
    // the mappings are read only now that every object in them is held
    for (const Mapping& m : fileMappings()) {
        if (!m.readOnly || m.ownPages)
            continue;
        for (const Range& r : held) {
            if (r.holds(m.from, m.to)) {
                if (madvise(reinterpret_cast<void*>(m.from), m.to - m.from, MADV_DONTNEED) == 0)
                    released += m.to - m.from;
                break;
            }
        }
    }
    for (void* h : handles)
        dlclose(h);
    return released;
}

}  // namespace platform
