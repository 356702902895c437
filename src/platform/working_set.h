#pragma once
// The start touches much code and constant data of the program and its libraries that the
// running player never uses again. Giving those pages back leaves them in the system's file cache,
// and a page the player does use comes back at its next use, so the process keeps only those.
#include <cstddef>

namespace platform {

// Unmaps the resident pages of the read-only segments (code and constants) of the program and of
// every library loaded so far. Each library is held open meanwhile, so none can be unloaded and
// its addresses reused, and a load in progress finishes its relocations first. Only mappings that
// hold no page of the process's own (none written and copied) are touched: they read back from
// their files unchanged. Returns the bytes of the mappings so given back.
std::size_t ReleaseCodePages();

}  // namespace platform
