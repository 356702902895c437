#pragma once
// The audio library's façade: the calls the player makes, with the flag values and attribute
// numbers its code uses. Handles are non-zero; 0 (or FALSE) means failure and ErrorGetCode() says why.
// Behind it: FFmpeg, libopenmpt and FluidSynth sources, a mixer, DSP, and the PulseAudio, JACK,
// ALSA, no-sound and WAV-file outputs.
#include <cstdint>

namespace audio {

using DWORD = std::uint32_t;
using QWORD = std::uint64_t;
using HSTREAM = DWORD;
using HCHANNEL = DWORD;
using HMUSIC = DWORD;
using HFX = DWORD;
using HDSP = DWORD;
using HPLUGIN = DWORD;
using BOOL = int;

// Configuration options (SetConfig).
enum : DWORD {
    CONFIG_BUFFER = 0,
    CONFIG_UPDATEPERIOD = 1,
    CONFIG_NET_PLAYLIST = 21,
    CONFIG_UPDATETHREADS = 24,
    CONFIG_DEV_DEFAULT = 36,
};

// Error codes (ErrorGetCode).
enum : int {
    ERROR_OK = 0,
    ERROR_MEM = 1,
    ERROR_FILEOPEN = 2,
    ERROR_DRIVER = 3,
    ERROR_HANDLE = 5,
    ERROR_FORMAT = 6,
    ERROR_POSITION = 7,
    ERROR_INIT = 8,
    ERROR_START = 9,
    ERROR_ALREADY = 14,
    ERROR_ILLPARAM = 20,
    ERROR_DEVICE = 23,
    ERROR_NOPLAY = 24,
    ERROR_NOTAVAIL = 37,
    ERROR_DECODE = 38,
    ERROR_FILEFORM = 41,
    ERROR_SPEAKER = 42,
    ERROR_CODEC = 44,
    ERROR_ENDED = 45,
    ERROR_BUSY = 46,
    ERROR_UNSTREAMABLE = 47,
    ERROR_TIMEOUT = 40,
    ERROR_NONET = 32,
    ERROR_UNKNOWN = -1,
};

// Device 0 is "no sound": streams are decoded and paced in real time but nothing is heard.
BOOL Init(int device, DWORD freq, DWORD flags, void* window = nullptr, const void* clsid = nullptr);
BOOL Free();
BOOL SetConfig(DWORD option, DWORD value);
DWORD GetConfig(DWORD option);
int ErrorGetCode();
// The device Init opened last, -1 before.
int GetDevice();

namespace testing {
// Makes the next Init fail with ERROR_DRIVER (a machine without a usable sound system).
void FailNextInit();
}

}  // namespace audio
