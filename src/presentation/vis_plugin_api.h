/* The player's own visualisation plug-in interface, a versioned C ABI. A plug-in is a shared library
 * "plugins/vis_*.so" exporting TAVIX_VIS_ENTRY; the player asks it for the table of the version it
 * speaks and gets null when the plug-in does not speak it. Every call but post_frame comes from the
 * player's main thread; the plug-in draws on threads of its own and hands each picture to post_frame. */
#ifndef TAVIX_VIS_PLUGIN_API_H
#define TAVIX_VIS_PLUGIN_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TAVIX_VIS_API_VERSION 1u
#define TAVIX_VIS_ENTRY "tavix_vis_entry"

typedef struct TavixVisHost {
    void* context;
    /* Thread-safe. The newest picture: height rows of width 32-bit ARGB pixels, stride bytes apart;
     * copied before the call returns. */
    void (*post_frame)(void* context, const uint32_t* argb, int width, int height, int stride);
} TavixVisHost;

typedef struct TavixVisPlugin {
    uint32_t version; /* TAVIX_VIS_API_VERSION */
    void* (*create)(void);
    /* Starts drawing at the panel's size; non-zero when it runs. The host outlives the plug-in. */
    int (*attach)(void* self, const TavixVisHost* host, int width, int height);
    void (*set_play_state)(void* self, int playing);
    /* Interleaved 16-bit samples of the sound heard; the plug-in copies what it keeps. */
    void (*feed_pcm)(void* self, const int16_t* samples, int frames, int channels, int rate);
    /* The song title, UTF-8, NUL-terminated. */
    void (*set_info)(void* self, const char* title);
    void (*resize)(void* self, int width, int height);
    /* Asks the plug-in's threads to end; returns at once. */
    void (*quit)(void* self);
    /* Non-zero once every thread of the plug-in has ended. */
    int (*is_free)(void* self);
    /* Frees the instance; called only after is_free said so. */
    void (*destroy)(void* self);
} TavixVisPlugin;

typedef const TavixVisPlugin* (*TavixVisEntry)(uint32_t version);

/* A plug-in's entry point for its table (in C++, at file scope). */
#define TAVIX_VIS_DEFINE_ENTRY(table)                                                                        \
    extern "C" __attribute__((visibility("default"))) const TavixVisPlugin* tavix_vis_entry(uint32_t version) \
    {                                                                                                        \
        return version == TAVIX_VIS_API_VERSION ? &(table) : nullptr;                                         \
    }

#ifdef __cplusplus
}
#endif

#endif
