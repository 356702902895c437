#pragma once
// The lyrics and cover search plug-in's interface: a third-party plugins/Versefind.so exports SearchLRC
// and SearchCover with C linkage. The player has no online service of its own; only such a plug-in
// reaches the network, and without it (or without either export) downloads stay off silently.
//
// The contract:
// - Texts are zero-terminated UTF-16. Folder names carry no trailing "/".
// - Both calls come from the player's main thread and return at once; the search runs on the plug-in's
//   own threads. They never throw: a C++ plug-in catches everything before returning.
// - Each call is answered by exactly one post through the handle it was given, from any thread, also
//   when nothing was found or the search failed; a search never answered keeps further searches of
//   its kind waiting until the player restarts.
// - The texts are the tags as they are. File names built from them leave out \ / | ? * < > : and "
//   and write NUL as "_" (the player's rule for names made of tags), so artist "AC/DC", title
//   "Live?" gives "ACDC - Live.lrc".
// - The player asks for one search at a time and unloads the plug-in at close only while no answer is
//   awaited; the handle stays valid until then.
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

// Saves the lyrics as Folder + "/" + Artist + " - " + Title + ".lrc" (the name rule above): text the
// player's text reader takes (UTF-8, UTF-16 with a mark, or a legacy code page), with timed lines
// "[mm:ss.xx]line" and optionally "[NO:n]", the number n (from 1) of the candidate saved. Candidate is
// the wanted candidate's index from 0. Then posts VERSEFIND_LRC_DONE.
typedef void (*SearchLRCProc)(const VersefindPostBack* window, const char16_t* artist, const char16_t* title,
                              const char16_t* folder, std::int32_t candidate);
// Saves a cover image (".bmp", ".jpg", ".jpeg", ".png" or ".gif") into Folder, the track's own folder,
// under a name that holds the album (the name rule above), then posts VERSEFIND_COVER_DONE.
typedef void (*SearchCoverProc)(const VersefindPostBack* window, const char16_t* artist, const char16_t* title,
                                const char16_t* album, const char16_t* folder);
}
