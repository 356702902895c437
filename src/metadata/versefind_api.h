#pragma once
// The lyrics and cover search plug-in's interface: plugins/Versefind.so exports SearchLRC and
// SearchCover with C linkage. Texts are zero-terminated UTF-16. Both calls return at once; the plug-in
// searches on its own threads and reports through the post-back handle, from any thread.
#include <cstdint>

extern "C" {

// Messages the plug-in posts back: lyrics search ended, cover search ended (also when nothing was found).
enum { VERSEFIND_LRC_DONE = 0x75C, VERSEFIND_COVER_DONE = 0x75E };

// The handle the player passes where a window was expected. post() is safe from any thread and
// stays valid until the player unloads the plug-in.
struct VersefindPostBack {
    void (*post)(void* context, std::uint32_t message);
    void* context;
};

// Saves the lyrics as Folder + "/" + Artist + " - " + Title + ".lrc", then posts VERSEFIND_LRC_DONE.
typedef void (*SearchLRCProc)(const VersefindPostBack* window, const char16_t* artist, const char16_t* title,
                              const char16_t* folder, std::int32_t candidate);
// Saves a cover image into Folder under a name the cover finder accepts, then posts VERSEFIND_COVER_DONE.
typedef void (*SearchCoverProc)(const VersefindPostBack* window, const char16_t* artist, const char16_t* title,
                                const char16_t* album, const char16_t* folder);
}
