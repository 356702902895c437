#pragma once
// The video add-on: a video file's sound is an ordinary channel of the audio library (its FFmpeg
// source, or silence of the file's length when it has none), so it takes the player's route; its
// picture comes from libmpv, opened with the first video, drawn by software at the size the window
// asks for and kept to the channel's heard position.
#include "engine/audio/audio.h"

#include <vector>

namespace audio {

struct VideoInfo {
    DWORD width = 0, height = 0;  // the picture's display size; 0 x 0 when the file has none
    BOOL picture = 0;             // the picture will be drawn (libmpv opened)
};

// Called on the picture's thread when a new frame can be taken.
using VIDEOFRAMEPROC = void (*)(DWORD handle, void* user);

// Whether libmpv is installed; nothing is loaded.
BOOL VideoInit();
// Opens a file (or an http(s) address): the sound channel, created with flags as StreamCreateFile
// would, and the picture beside it. Fails only when neither sound nor a length can be read.
HSTREAM VideoStreamCreateFile(const char* file, DWORD flags);
// The picture's size; FALSE for a channel that is no video.
BOOL VideoChannelGetInfo(DWORD handle, VideoInfo* info);
// Starts drawing at width x height, announcing each frame to proc.
BOOL VideoChannelSetWindow(DWORD handle, int width, int height, VIDEOFRAMEPROC proc, void* user);
// Draws at a new size from the next frame on.
BOOL VideoChannelResizeWindow(DWORD handle, int width, int height);
// The newest frame, 0xffRRGGBB pixels row by row without padding; FALSE when none yet.
BOOL VideoChannelGetFrame(DWORD handle, std::vector<std::uint32_t>* pixels, int* width, int* height);
// Ends every picture (the sound channels are the library's).
void VideoFree();

}  // namespace audio
