// Format capabilities: the built-in decoder families stand in for format plug-ins and report
// the extensions they read.
#include "engine/audio/internal.h"

#include <algorithm>

namespace audio {
using namespace detail;
namespace {

// Each entry is a format's display name and its semicolon-separated extension patterns; every
// entry within one family carries that family's stream type.
const PluginFormat kFfmpeg[] = {
    {CTYPE_STREAM_FFMPEG, "MPEG audio", "*.mp3;*.mp2;*.mp1"},
    {CTYPE_STREAM_FFMPEG, "Ogg Vorbis / Opus / FLAC", "*.ogg;*.oga;*.opus;*.spx"},
    {CTYPE_STREAM_FFMPEG, "FLAC", "*.flac"},
    {CTYPE_STREAM_FFMPEG, "WAV / AIFF / AU", "*.wav;*.aif;*.aiff;*.aifc;*.au;*.snd;*.w64"},
    {CTYPE_STREAM_FFMPEG, "MP4 audio (AAC, ALAC)", "*.m4a;*.m4b;*.mp4;*.aac;*.3gp"},
    {CTYPE_STREAM_FFMPEG, "Windows Media Audio", "*.wma;*.asf"},
    {CTYPE_STREAM_FFMPEG, "Monkey's Audio", "*.ape;*.mac"},
    {CTYPE_STREAM_FFMPEG, "WavPack", "*.wv"},
    {CTYPE_STREAM_FFMPEG, "TTA", "*.tta"},
    {CTYPE_STREAM_FFMPEG, "Musepack", "*.mpc;*.mp+;*.mpp"},
    {CTYPE_STREAM_FFMPEG, "TAK", "*.tak"},
    {CTYPE_STREAM_FFMPEG, "AC-3 / DTS", "*.ac3;*.dts"},
    {CTYPE_STREAM_FFMPEG, "DSD (as PCM)", "*.dsf;*.dff"},
    {CTYPE_STREAM_FFMPEG, "Matroska audio", "*.mka;*.webm"},
};
const PluginFormat kOpenMpt[] = {
    {CTYPE_MUSIC_MOD, "Tracker modules", "*.mo3;*.it;*.xm;*.s3m;*.mtm;*.mod;*.umx"},
};
const PluginFormat kMidi[] = {
    {CTYPE_STREAM_MIDI, "MIDI", "*.mid;*.midi;*.rmi;*.kar"},
};
// Entry i belongs to the handle i + 1 that PluginLoad returns for kNames[i], so kInfos and kNames
// must keep the same order; the first field is passed through unchanged.
const PluginInfo kInfos[] = {
    {0x05010000, DWORD(std::size(kFfmpeg)), kFfmpeg},
    {0x00060900, DWORD(std::size(kOpenMpt)), kOpenMpt},
    {0x02030100, DWORD(std::size(kMidi)), kMidi},
};
const char* const kNames[] = {"ffmpeg", "openmpt", "fluidsynth"};
// Bit i is set while the family kNames[i] is loaded; PluginGetInfo tests it and PluginFree clears
// it.
std::atomic<unsigned> g_loaded{0};  // bit per family

}  // namespace

HPLUGIN PluginLoad(const char* file, DWORD)
{
    if (!file)
        return Fail(ERROR_FILEOPEN), 0;
    std::string name = file;
    // The path is reduced to a bare family name: "/usr/lib/libOpenMPT.so.0" loses its directory,
    // becomes lower case, loses the "lib" prefix and everything from the first dot, leaving
    // "openmpt".
    name = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name.rfind("lib", 0) == 0)
        name = name.substr(3);
    if (const size_t dot = name.find('.'); dot != std::string::npos)
        name = name.substr(0, dot);
    for (DWORD i = 0; i < std::size(kNames); ++i)
        if (name == kNames[i]) {
            g_loaded.fetch_or(1u << i);
            Ok();
            // Handles start at 1 so that 0 can mean failure, and loading the same family twice
            // gives the same handle.
            return i + 1;
        }
    return Fail(ERROR_FILEFORM), 0;
}

const PluginInfo* PluginGetInfo(HPLUGIN handle)
{
    // A handle of 0, one past the table, or one whose family bit is clear has no info.
    if (handle == 0 || handle > std::size(kInfos) || !(g_loaded.load() & (1u << (handle - 1))))
        return Fail(ERROR_HANDLE), nullptr;
    Ok();
    return &kInfos[handle - 1];
}

BOOL PluginFree(HPLUGIN handle)
{
    // Handle 0 unloads every family at once.
    if (handle == 0) {
        g_loaded.store(0);
        return Ok();
    }
    // fetch_and clears the bit and returns the old mask, so freeing a family that is not loaded
    // fails instead of succeeding a second time.
    if (handle > std::size(kInfos) || !(g_loaded.fetch_and(~(1u << (handle - 1))) & (1u << (handle - 1))))
        return Fail(ERROR_HANDLE);
    return Ok();
}

}  // namespace audio
