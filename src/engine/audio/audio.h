#pragma once
// The audio library's façade: the calls the player makes, with the flag values and attribute
// numbers its code uses. Handles are non-zero; 0 (or FALSE) means failure and ErrorGetCode() says why.
// Behind it: FFmpeg, libopenmpt and FluidSynth sources, a mixer, DSP, and the PulseAudio, JACK,
// ALSA, no-sound and WAV-file outputs. Paths are UTF-8; UNICODE in the flags is accepted and ignored.
// How one sample travels from a file to the speaker: signal_path.cpp.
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
using HSOUNDFONT = DWORD;
using BOOL = int;

// Configuration options (SetConfig).
enum : DWORD {
    CONFIG_BUFFER = 0,         // playback buffer, milliseconds
    CONFIG_UPDATEPERIOD = 1,   // milliseconds between output refills
    CONFIG_NET_TIMEOUT = 11,   // connect and read time limit of addresses, milliseconds
    CONFIG_NET_PLAYLIST = 21,  // 1: an address that is a playlist is followed to its first http(s) entry
    CONFIG_UPDATETHREADS = 24,
    CONFIG_DEV_DEFAULT = 36,   // 1: device 1 follows the system's default output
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
    ERROR_NOTAUDIO = 17,
    ERROR_NOCHAN = 18,
    ERROR_ILLTYPE = 19,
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

// Flags of stream creation, music loading and the mixer.
enum : DWORD {
    SAMPLE_FLOAT = 0x100,          // samples are 32-bit float (else 16-bit)
    MUSIC_RAMP = 0x200,
    MUSIC_RAMPS = 0x400,           // volume ramping in tracker modules
    MUSIC_POSRESET = 0x8000,       // seeking stops all notes
    MIXER_POSEX = 0x2000,          // accepted, ignored
    MIXER_END = 0x10000,           // a mixer ends when its sources have ended
    MIXER_NONSTOP = 0x20000,
    STREAM_DECODE = 0x200000,      // no output: data is read with ChannelGetData
    MIXER_CHAN_DOWNMIX = 0x400000, // map the source's channels onto the mixer's
    MIXER_CHAN_NORAMPIN = 0x800000,
    DSD_RAW = 0x200,               // native DSD: not offered, creation fails with ERROR_NOTAVAIL
    UNICODE = 0x80000000u,         // accepted, ignored: paths are UTF-8
};

// Device information flags.
// DEVICE_EXCLUSIVE: an ALSA device that can be opened for exclusive use (a hardware one).
enum : DWORD { DEVICE_ENABLED = 1, DEVICE_DEFAULT = 2, DEVICE_INIT = 4, DEVICE_INPUT = 0x10, DEVICE_EXCLUSIVE = 0x100 };

// Channel states (ChannelIsActive).
enum : DWORD { ACTIVE_STOPPED = 0, ACTIVE_PLAYING = 1, ACTIVE_STALLED = 2, ACTIVE_PAUSED = 3 };

// Attributes (ChannelGetAttribute / ChannelSetAttribute).
enum : DWORD { ATTRIB_FREQ = 1, ATTRIB_VOL = 2, ATTRIB_DSD_RATE = 0x14001 };

// Position modes; data read flags (ORed into the length of ChannelGetData).
enum : DWORD {
    POS_BYTE = 0,
    POS_END = 0x10,  // ChannelSetPosition: the channel ends there, at that sample; -1 plays to the end
    DATA_AVAILABLE = 0,
    DATA_FFT1024 = 0x80000002u,  // 512 magnitudes of a 1024-point FFT
    DATA_FLOAT = 0x40000000u,    // float samples whatever the channel's format
};

// Tags (ChannelGetTags), file positions (StreamGetFilePosition), effect types (ChannelSetFX).
enum : DWORD { TAG_ICY = 4, TAG_META = 5, TAG_MP4 = 7, TAG_HTTP = 3 };
enum : DWORD { FILEPOS_CURRENT = 0, FILEPOS_DOWNLOAD = 1, FILEPOS_END = 2 };
enum : DWORD { FX_DX8_PARAMEQ = 7 };

// Channel types reported in ChannelInfo::ctype.
enum : DWORD {
    CTYPE_STREAM = 0x10000,
    CTYPE_STREAM_MIXER = 0x10800,
    CTYPE_STREAM_MIDI = 0x10d00,
    CTYPE_MUSIC_MOD = 0x20000,
    CTYPE_STREAM_FFMPEG = 0x10f00,
};

// JACK output (ASIO's role): sample formats and reset flags.
enum : DWORD { JACK_FORMAT_FLOAT = 19, JACK_FORMAT_DSD_MSB = 0x21, JACK_RESET_PAUSE = 4 };
// ALSA output (WASAPI's role): init flags.
enum : DWORD { ALSA_EXCLUSIVE = 1, ALSA_AUTOFORMAT = 2, ALSA_EVENT = 0x10 };
enum : DWORD { ALSA_FORMAT_FLOAT = 0, ALSA_FORMAT_8BIT = 1, ALSA_FORMAT_16BIT = 2, ALSA_FORMAT_24BIT = 3, ALSA_FORMAT_32BIT = 4 };

struct Info {
    DWORD flags = 0;
    DWORD minbuf = 0;    // milliseconds
    DWORD latency = 0;   // milliseconds
    DWORD initflags = 0;
    DWORD speakers = 2;
    DWORD freq = 0;
};
struct DeviceInfo {
    const char* name = nullptr;    // lives until Free
    const char* driver = nullptr;  // "nosound", or the PulseAudio sink name
    DWORD flags = 0;
};
struct ChannelInfo {
    DWORD freq = 0;
    DWORD chans = 0;
    DWORD flags = 0;
    DWORD ctype = 0;
    DWORD origres = 0;  // bits per sample of the source, 0 when unknown
    HPLUGIN plugin = 0;
    const char* filename = nullptr;
};
struct PeakEqParams {
    float fCenter = 1000.0f;   // Hz
    float fBandwidth = 12.0f;  // semitones, 1..36
    float fGain = 0.0f;        // dB, -15..15
};
struct PluginFormat {
    DWORD ctype;
    const char* name;
    const char* exts;  // "*.ogg;*.oga"
};
struct PluginInfo {
    DWORD version;
    DWORD formatc;
    const PluginFormat* formats;
};
struct JackDeviceInfo {
    const char* name = nullptr;
    const char* driver = nullptr;
};
struct JackInfo {
    char name[32] = {};
    DWORD version = 0;
    DWORD inputs = 0;
    DWORD outputs = 0;
    DWORD bufmin = 0, bufmax = 0, bufpref = 0;  // frames
    int bufgran = 0;
    DWORD initflags = 0;
};
struct AlsaDeviceInfo {
    const char* name = nullptr;  // description
    const char* id = nullptr;    // PCM name: "default", "hw:CARD=x,DEV=0", ...
    DWORD type = 0;
    DWORD flags = 0;
    float minperiod = 0, defperiod = 0;
    DWORD mixfreq = 0, mixchans = 0;
};
struct AlsaInfo {
    DWORD initflags = 0;
    DWORD freq = 0;
    DWORD chans = 0;
    DWORD format = 0;  // ALSA_FORMAT_*
    DWORD buflen = 0;  // bytes
};

// Fills buffer with up to length bytes; returns the bytes written, ORed with STREAMPROC_END at the end.
using STREAMPROC = DWORD (*)(HSTREAM handle, void* buffer, DWORD length, void* user);
constexpr DWORD STREAMPROC_END = 0x80000000u;
// StreamCreate's proc for a push stream (data arrives through StreamPutData).
inline const STREAMPROC STREAMPROC_PUSH = reinterpret_cast<STREAMPROC>(static_cast<std::intptr_t>(-1));
// Works on float samples in place; runs on an output thread: no lock, no allocation, no I/O.
using DSPPROC = void (*)(HDSP handle, DWORD channel, void* buffer, DWORD length, void* user);
using DOWNLOADPROC = void (*)(const void* buffer, DWORD length, void* user);
// The JACK process callback pulls float frames for the enabled channel group; returns bytes written.
using JACKPROC = DWORD (*)(BOOL input, DWORD channel, void* buffer, DWORD length, void* user);
// The ALSA writer pulls float frames; returns bytes written.
using ALSAPROC = DWORD (*)(void* buffer, DWORD length, void* user);

// --- set-up and devices
// Opens a device: 0 "no sound" (paced in real time), 1.. the PulseAudio sinks (1 = the default).
BOOL Init(int device, DWORD freq, DWORD flags, void* window = nullptr, const void* clsid = nullptr);
// Frees every channel and closes the device.
BOOL Free();
// Sets a CONFIG_ value.
BOOL SetConfig(DWORD option, DWORD value);
// Reads a CONFIG_ value.
DWORD GetConfig(DWORD option);
// The error of this thread's last call.
int ErrorGetCode();
// The device Init opened last, -1 before.
int GetDevice();
// Describes the open device.
BOOL GetInfo(Info* info);
// Describes device n; fails past the last one.
BOOL GetDeviceInfo(DWORD device, DeviceInfo* info);

// --- format capabilities (the built-in decoders stand in for format plug-ins)
// Accepts "ffmpeg", "openmpt" or "fluidsynth" (any folder, any "lib"/".so" decoration).
HPLUGIN PluginLoad(const char* file, DWORD flags);
// The formats a decoder family reads, with extension masks.
const PluginInfo* PluginGetInfo(HPLUGIN handle);
// Forgets one capability handle, or all with 0.
BOOL PluginFree(HPLUGIN handle);

// --- creation
// Opens a file through the decoders; offset and length must be 0.
HSTREAM StreamCreateFile(BOOL mem, const char* file, QWORD offset, QWORD length, DWORD flags);
// Opens a file's decoder ahead, also before Init: the next StreamCreateFile of that file takes it.
BOOL StreamPrefetchFile(const char* file);
// Opens an address (file, http, https); a playlist is followed to its first http(s) entry. It may be
// called from any thread.
HSTREAM StreamCreateURL(const char* url, DWORD offset, DWORD flags, DOWNLOADPROC proc, void* user);
// Cuts short every address open under way: each fails at once (ERROR_TIMEOUT); later opens are untouched.
void AbortURLOpens();
// An open made on another thread counts as under way from when it was asked for: the asking thread
// takes a ticket, and the thread that opens uses it before StreamCreateURL.
QWORD URLOpenTicket();
void UseURLOpenTicket(QWORD ticket);
// Loads a tracker module (MO3, IT, XM, S3M, MTM, MOD, UMX).
HMUSIC MusicLoad(BOOL mem, const char* file, QWORD offset, DWORD length, DWORD flags, DWORD freq);
// A push stream (proc STREAMPROC_PUSH) or a callback stream; 16-bit unless SAMPLE_FLOAT.
HSTREAM StreamCreate(DWORD freq, DWORD chans, DWORD flags, STREAMPROC proc, void* user);
// Queues samples of a push stream; length may carry STREAMPROC_END. Returns the bytes queued, -1 on error.
DWORD StreamPutData(HSTREAM handle, const void* buffer, DWORD length);
// Frees a stream.
BOOL StreamFree(HSTREAM handle);
// File position queries; FILEPOS_END gives the file's size.
QWORD StreamGetFilePosition(HSTREAM handle, DWORD mode);

// --- channel control
// Starts or resumes; restart plays from the beginning.
BOOL ChannelPlay(DWORD handle, BOOL restart);
// Pauses, keeping the position.
BOOL ChannelPause(DWORD handle);
// Stops without freeing.
BOOL ChannelStop(DWORD handle);
// Frees a stream, music or mixer.
BOOL ChannelFree(DWORD handle);
// ACTIVE_STOPPED, PLAYING, STALLED or PAUSED.
DWORD ChannelIsActive(DWORD handle);
// The position heard (output latency subtracted) in bytes of the channel's format; -1 on error.
QWORD ChannelGetPosition(DWORD handle, DWORD mode);
// Seeks (POS_BYTE); buffers are flushed, also inside a mixer. POS_END sets where the channel ends.
BOOL ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode);
// Length in bytes; -1 when unknown (live streams).
QWORD ChannelGetLength(DWORD handle, DWORD mode);
// FALSE while the length is a guess from the bit rate (an MP3 without a frame count): it is made
// exact once the decode reaches the end, and seeks past the guess are allowed meanwhile.
BOOL ChannelLengthExact(DWORD handle);
// Byte count to seconds for this channel's format; negative on error.
double ChannelBytes2Seconds(DWORD handle, QWORD pos);
// Seconds to a byte count (whole frames) for this channel's format.
QWORD ChannelSeconds2Bytes(DWORD handle, double pos);
// Reads an attribute.
BOOL ChannelGetAttribute(DWORD handle, DWORD attrib, float* value);
// Sets an attribute (ATTRIB_VOL 0..1 and above).
BOOL ChannelSetAttribute(DWORD handle, DWORD attrib, float value);
// Sample data or FFT of what is heard (a decode channel is consumed); bytes read, -1 on error.
DWORD ChannelGetData(DWORD handle, void* buffer, DWORD length);
// Native rate, channels, flags and type.
BOOL ChannelGetInfo(DWORD handle, ChannelInfo* info);
// Tag block of a kind (TAG_MP4: "Key=Value" UTF-8 strings ending with an empty one); null when none.
const char* ChannelGetTags(DWORD handle, DWORD tags);

// --- effects and DSP (higher priority runs first)
// Adds an effect (FX_DX8_PARAMEQ); 0 on failure.
HFX ChannelSetFX(DWORD handle, DWORD type, int priority);
// Removes an effect.
BOOL ChannelRemoveFX(DWORD handle, HFX fx);
// Reads an effect's parameters (PeakEqParams for FX_DX8_PARAMEQ).
BOOL FXGetParameters(HFX handle, void* params);
// Sets an effect's parameters while playing, without clicks.
BOOL FXSetParameters(HFX handle, const void* params);
// Adds a DSP callback on a channel or mixer.
HDSP ChannelSetDSP(DWORD handle, DSPPROC proc, void* user, int priority);
// Removes a DSP callback; once it returns the callback is never called again.
BOOL ChannelRemoveDSP(DWORD handle, HDSP dsp);

// --- mixer
// A float mixer stream; STREAM_DECODE makes it pull-only.
HSTREAM MixerStreamCreate(DWORD freq, DWORD chans, DWORD flags);
// Adds a decode channel (resampled, channels mapped with MIXER_CHAN_DOWNMIX).
BOOL MixerStreamAddChannel(HSTREAM mixer, DWORD channel, DWORD flags);
// Takes a channel out of its mixer.
BOOL MixerChannelRemove(DWORD channel);

// --- MIDI (FluidSynth)
// Opens a SoundFont.
HSOUNDFONT MidiFontInit(const char* file, DWORD flags);
// Frees a SoundFont.
BOOL MidiFontFree(HSOUNDFONT handle);
struct MidiFont {
    HSOUNDFONT font;
    int preset;
    int bank;
};
// Sets fonts of a MIDI stream; handle 0 sets the default for later MIDI streams.
BOOL MidiStreamSetFonts(HSTREAM handle, const MidiFont* fonts, DWORD count);

// --- DSD and DTS files (FFmpeg; DSD is decoded to PCM)
// Opens a DSF/DFF file as PCM; DSD_RAW fails with ERROR_NOTAVAIL.
HSTREAM DsdStreamCreateFile(BOOL mem, const char* file, QWORD offset, QWORD length, DWORD flags, DWORD freq);
// Opens a DTS file or a DTS-in-WAV file; other WAV files fail with ERROR_FILEFORM.
HSTREAM DtsStreamCreateFile(BOOL mem, const char* file, QWORD offset, QWORD length, DWORD flags);

// --- JACK output (ASIO's role): one device, the running JACK server
// Describes device n; fails past the last one.
BOOL JackGetDeviceInfo(DWORD device, JackDeviceInfo* info);
// Connects a client to the server.
BOOL JackInit(int device, DWORD flags);
// Disconnects.
BOOL JackFree();
// Client name, outputs and buffer sizes.
BOOL JackGetInfo(JackInfo* info);
// Native DSD output is not offered: always FALSE with ERROR_NOTAVAIL.
BOOL JackSetDSD(BOOL dsd);
// The server's rate is fixed: succeeds only when it equals it.
BOOL JackSetRate(double rate);
// The server's rate.
double JackGetRate();
// Sets the process callback of an output channel group's first channel.
BOOL JackChannelEnable(BOOL input, DWORD channel, JACKPROC proc, void* user);
// Joins a channel to the group of another.
BOOL JackChannelJoin(BOOL input, DWORD channel, int channel2);
// Only JACK_FORMAT_FLOAT is accepted.
BOOL JackChannelSetFormat(BOOL input, DWORD channel, DWORD format);
// Registers the ports, connects them to the playback ports and starts pulling.
BOOL JackStart(DWORD buflen, DWORD threads);
// Stops pulling and removes the ports.
BOOL JackStop();
// Pauses a channel group (silence, nothing pulled).
BOOL JackChannelPause(BOOL input, DWORD channel);
// Clears what the flags say (JACK_RESET_PAUSE).
BOOL JackChannelReset(BOOL input, int channel, DWORD flags);

// --- ALSA output (WASAPI's role)
// Describes playback PCM n ("default" first); fails past the last one.
BOOL AlsaGetDeviceInfo(DWORD device, AlsaDeviceInfo* info);
// Describes PCM 0, "default", without listing the others: a listing reads ALSA's whole
// configuration, which then stays in memory.
BOOL AlsaGetDefaultDeviceInfo(AlsaDeviceInfo* info);
// Opens a PCM: shared on its own name, exclusive (ALSA_EXCLUSIVE) only on a "hw:" device.
BOOL AlsaInit(int device, DWORD freq, DWORD chans, DWORD flags, float buffer, float period, ALSAPROC proc, void* user);
// Why the last AlsaInit could not open its device ("Device or resource busy"); empty after a success.
const char* AlsaGetErrorText();
// Closes the PCM.
BOOL AlsaFree();
// Rate, channels, sample format and buffer of the open PCM.
BOOL AlsaGetInfo(AlsaInfo* info);
// Starts the writer thread.
BOOL AlsaStart();
// Stops the writer; reset drops what is queued.
BOOL AlsaStop(BOOL reset);

// --- the system's output volume: PulseAudio's default sink on the library's own connection, else
// ALSA's "Master" control. None of these waits for the sound server.
// Starts following the volume (connecting on a worker thread); the first answers come a moment later.
void SystemVolumeOpen();
// The volume, 0..1 (for PulseAudio in whole percents); FALSE while it is not known yet.
BOOL SystemVolumeGet(float* volume);
// Sets the volume of every channel; the server applies it after the call returns.
BOOL SystemVolumeSet(float volume);
// Mutes or unmutes.
BOOL SystemVolumeToggleMute();

namespace testing {
// Makes the next Init fail with ERROR_DRIVER (a machine without a usable sound system).
void FailNextInit();
// Device 0 also writes what it plays into this WAV file (float) from the next Init; null ends it.
void SetNoSoundCapture(const char* wavPath);
// Xruns counted since the JACK or ALSA output started.
DWORD JackXruns();
DWORD AlsaXruns();
// Lines the libraries behind the façade reported to its quiet log since the start.
DWORD QuietLogLines();
// Caps the instruction set the equaliser's joint pass may use (0 SSE2, 1 AVX2, 2 AVX-512), so each
// pass is checked whatever this processor has. Returns the level in force before.
int LimitEqualiserLevel(int level);
}

}  // namespace audio
