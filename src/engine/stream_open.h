#pragma once
// The decisions of opening an entry: which creation call a location gets, the span of a CUE track
// reference, the flags of the routing, the length in tenths, the output buffer arithmetic and the
// message of each open error.
#include "platform/codepage.h"

#include <QString>

#include <cstdint>

namespace engine {

// Flag values handed to the audio library.
enum : std::uint32_t {
    kUnicode = 0x80000000u,
    kRoutingBits = 0x200100,    // decoding channel with float samples: it goes through the mixer
    kMusicFlags = 0x80008400u,  // tracker modules: position reset on seeking, volume ramping
    kDsdRawFlags = 0x80200200u,
    kOutputMixerFlags = 0x202100,
    kAddToMixerFlags = 0xC00000,
};

enum class CreateCall { Url, Music, Dts, DtsThenFile, Dsd, Nothing, File };

// The extension as the creation table compares it: dot and case kept, followed by ";" (".WAV;");
// empty when the file name has none.
QString CreationExt(const QString& path);

// The first matching row of the creation table. The DTS and DSD tests are exact (case-sensitive),
// so ".WAV;" takes the plain file call.
CreateCall ChooseCreateCall(bool isUrl, const QString& ext, bool dtsLoaded, bool dsdAvailable);

// Flags of one open: `plain` for files and addresses, `music` for tracker modules, `dsd` for DSD files.
struct CreateFlags {
    std::uint32_t plain = 0, music = 0, dsd = 0;
};
// Opens a channel by the chosen creation call (a WAV that may hold DTS is opened once, as a plain
// file: the same source decodes both); 0 when it could not be opened or the call opens nothing.
std::uint32_t CreateChannel(CreateCall call, const QByteArray& path, const CreateFlags& flags);

// Routing bits: with a JACK or ALSA output or an effect plug-in the source feeds the mixer.
std::uint32_t RoutingBits(bool outputViaMixer, bool vst, bool wadsp);

// A CUE track reference as the opener reads it (platform::ParseCueReference, the one strict form).
// The track plays from its start to its end, to the sample.
struct CueSpan {
    bool valid = false;  // false: not a track reference
    QString audioPath;
    int start = 0;                        // tenths (rounded down), the value CueTrackStart takes
    int length = 0;                       // tenths (rounded up); < 1 means nothing to play
    qint64 startUnits = 0, endUnits = 0;  // exact, in 1/150 s (platform::kCueUnitsPerSecond)
};
CueSpan ParseCueSpan(const QString& location);

// An address the opener accepts: http and https only.
bool IsPlayableAddress(const QString& location);

// Length in tenths from seconds held as a 32-bit float: truncated, at least 1 when seconds > 0.
int LengthTenths(double seconds);

// JACK buffer length in frames from the buffer setting (milliseconds, added as a count of frames
// as the player always did) and the server's limits.
std::uint32_t JackBufferLength(int bufferMs, std::uint32_t pref, std::uint32_t min, std::uint32_t max, int gran);
// Output channels: the smaller of the device's and the source's; 2 at most on a wrapper device.
int JackChannelCount(int deviceOutputs, int sourceChannels, const QString& deviceName);

struct AlsaSetup {
    std::uint32_t flags = 0;
    float buffer = 0;  // seconds
    float period = 0;  // seconds
};
AlsaSetup AlsaBuffer(int bufferMs, bool exclusive);

// Why an entry did not start (TMainForm::OpenError); each has its message.
enum OpenErrorCode : int {
    oeNone = 0,
    oeNoChannel = 1,    // no channel for the entry: its format is not known
    oePlayFailed = 2,   // PulseAudio did not start it
    oeJackStart = 4,
    oeAlsaStart = 5,
    oeAlsaInit = 6,
};

// The message box of an open error: its text and caption. oeNoChannel carries the entry's title.
struct OpenErrorText {
    QString text;
    QString caption;
};
OpenErrorText OpenErrorMessage(int code, const QString& title, platform::UiLanguage language);
// The message of an output that failed while the chosen output (a stored "output" code) was not
// there and another stood in: it names the chosen one.
OpenErrorText UnavailableOutputMessage(int type);

// The title shown while an address connects.
QString ConnectingText(platform::UiLanguage language);

}  // namespace engine

namespace engine {
// The SoundFont for MIDI: the first "*.sf2*" file of the program's plug-in folder, else the
// system's General MIDI font (default-GM.sf2 first, then the first by name); empty when none.
QString FindSoundFont(const QString& pluginsDir, const QString& systemDir = QStringLiteral("/usr/share/sounds/sf2/"));
}  // namespace engine
