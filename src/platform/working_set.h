#pragma once
// The start touches much code and constant data of the program and its libraries that the
// running player never uses again. Giving those pages back leaves them in the system's file cache,
// and a page the player does use comes back at its next use, so the process keeps only those.
#include <cstddef>

namespace platform {

// Unmaps the read-only mappings of the program and its shared libraries (their code and constant
// data) that hold no page of their own, i.e. none written and copied; they read back from their
// files unchanged. Returns the bytes of the mappings so given back.
std::size_t ReleaseCodePages();

}  // namespace platform
