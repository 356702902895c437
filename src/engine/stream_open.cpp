/*
 * Makes the choices of opening an entry as plain functions. The extension picks a creation call,
 * which CreateChannel then makes. A CUE reference becomes exact bounds plus tenths, and the output
 * settings become routing bits and buffer sizes. Open-error texts come from the language table or
 * fixed English words, and FindSoundFont searches the plug-in folder before the system folder.
 */
#include "engine/stream_open.h"

#include "engine/audio/audio.h"
#include "engine/output_devices.h"

#include "lang/language_table.h"
#include "platform/address.h"
#include "platform/folder_list.h"

#include <QFileInfo>
#include <QUrl>

#include <cmath>

namespace engine {

QString CreationExt(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder: "/a.b/track" gives empty and "/a/Song.WAV"
    // gives ".WAV;".
    if (dot < 0 || dot < slash)
        return {};
    return path.mid(dot) + u';';
}

CreateCall ChooseCreateCall(bool isUrl, const QString& ext, bool dtsLoaded, bool dsdAvailable)
{
    if (isUrl)
        return CreateCall::Url;
    // The order of the tests matters: a URL never reaches the extension tests, and ".it;" matches
    // "*.IT;" in the tracker list regardless of case.
    if (!ext.isEmpty()
        && QStringLiteral("*.MO3;*.IT;*.XM;*.S3M;*.MTM;*.MOD;*.UMX;").contains(ext, Qt::CaseInsensitive))
        return CreateCall::Music;
    if (dtsLoaded && ext == QLatin1String(".dts;"))
        return CreateCall::Dts;
    if (dtsLoaded && ext == QLatin1String(".wav;"))
        return CreateCall::DtsThenFile;
    if (dsdAvailable && (ext == QLatin1String(".dff;") || ext == QLatin1String(".dsf;")))
        return CreateCall::Dsd;
    // Without the DTS decoder a ".dts;" file gets no channel, while ".wav;" falls through to the
    // plain file call.
    if (ext == QLatin1String(".dts;"))
        return CreateCall::Nothing;
    return CreateCall::File;
}

std::uint32_t CreateChannel(CreateCall call, const QByteArray& path, const CreateFlags& flags)
{
    const char* p = path.constData();
    switch (call) {
    case CreateCall::Url:
        return audio::StreamCreateURL(p, 0, flags.plain, nullptr, nullptr);
    case CreateCall::Music:
        return audio::MusicLoad(0, p, 0, 0, flags.music, 0);
    case CreateCall::Dts:
        return audio::DtsStreamCreateFile(0, p, 0, 0, flags.plain);
    case CreateCall::DtsThenFile:
        // DTS inside a WAV is decoded by the same FFmpeg source as PCM: the plain open is the channel
        // either call would give, without opening and decoding the file a second time
    case CreateCall::File:
        return audio::StreamCreateFile(0, p, 0, 0, flags.plain);
    case CreateCall::Dsd:
        return audio::DsdStreamCreateFile(0, p, 0, 0, flags.dsd, 0);
    case CreateCall::Nothing:
        break;
    }
    return 0;
}

std::uint32_t RoutingBits(bool outputViaMixer, bool vst, bool wadsp)
{
    return outputViaMixer || vst || wadsp ? std::uint32_t(kRoutingBits) : 0u;
}

CueSpan ParseCueSpan(const QString& location)
{
    CueSpan span;
    platform::CueReference ref;
    if (!platform::ParseCueReference(location, &ref))
        return span;
    span.valid = true;
    span.audioPath = ref.path;
    // bounds past this many tenths (three years) are refused, so the sums below cannot overflow
    constexpr qint64 kMaxUnits = (qint64(1) << 30) * platform::kCueUnitsPerTenth;
    span.startUnits = ref.startUnits < kMaxUnits ? ref.startUnits : 0;
    span.endUnits = ref.endUnits < kMaxUnits ? ref.endUnits : 0;
    // At 15 units a tenth, start 100 and end 410 give start 6 (rounded down). The 310 units
    // between them give length 21 (rounded up). A span of zero or less is passed on unscaled, so
    // its length stays below 1.
    span.start = int(span.startUnits / platform::kCueUnitsPerTenth);
    const qint64 units = span.endUnits - span.startUnits;
    span.length = int(units > 0 ? (units + platform::kCueUnitsPerTenth - 1) / platform::kCueUnitsPerTenth : units);
    return span;
}

bool IsPlayableAddress(const QString& location)
{
    const QUrl url(location);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

int LengthTenths(double seconds)
{
    // Narrowed to float first, so the result is that of the 32-bit value: 12.34 s gives 123. Zero,
    // negative, NaN and infinity give 0, and 0.05 s truncates to 0 and is raised to 1.
    const float s = float(seconds);
    if (!(s > 0) || !std::isfinite(s))
        return 0;
    const double t = std::trunc(double(s) * 10.0);
    if (t >= 2147483647.0)
        return 2147483647;
    return t < 1 ? 1 : int(t);
}

std::uint32_t JackBufferLength(int bufferMs, std::uint32_t pref, std::uint32_t min, std::uint32_t max, int gran)
{
    // With buffer 100, preferred 1024, minimum 256 and granularity 32: 100 + 1024 - 500 - 256 =
    // 368. That is cut to 352 and gives 608 frames; a max of 0 sets no upper limit.
    qint64 x = qint64(bufferMs) + qint64(pref) - 500 - qint64(min);
    if (x <= 0)
        return min;
    if (gran > 1)
        x -= x % gran;
    const qint64 len = qint64(min) + x;
    return std::uint32_t(max > 0 && len > qint64(max) ? max : len);
}

int JackChannelCount(int deviceOutputs, int sourceChannels, const QString& deviceName)
{
    int n = deviceOutputs < sourceChannels ? deviceOutputs : sourceChannels;
    // Two wrapper device names are tested without regard to case. Eight device outputs and a
    // 6-channel source give 6, or 2 on such a device.
    if (n > 2
        && (deviceName.contains(QLatin1String("ASIO4ALL"), Qt::CaseInsensitive)
            || deviceName.contains(QLatin1String("FlexASIO"), Qt::CaseInsensitive)))
        n = 2;
    return n;
}

AlsaSetup AlsaBuffer(int bufferMs, bool exclusive)
{
    AlsaSetup a;
    // For 500 ms, exclusive gives a 0.05 s buffer (never above 1.3 s) and shared gives 0.25 s; the
    // period is 0.05 s either way.
    a.flags = exclusive ? 0x13 : 2;
    a.buffer = exclusive ? float(bufferMs) / 10000.0f : float(bufferMs) / 2000.0f;
    if (exclusive && a.buffer > 1.3f)
        a.buffer = 1.3f;
    a.period = float(bufferMs) / 10000.0f;
    return a;
}

OpenErrorText OpenErrorMessage(int code, const QString& title, platform::UiLanguage language)
{
    const QString info = QStringLiteral("Infomation");
    switch (code) {
    // Only the unknown-format message is translated and captioned with the title; an unlisted code
    // gives empty text.
    case oeNoChannel: return {lang::MessageText(lang::Message::InvalidStream, language), title};
    case oePlayFailed: return {QStringLiteral("Error playing stream !"), info};
    case oeJackStart: return {QStringLiteral("Can't start JACK output !"), info};
    case oeAlsaStart: return {QStringLiteral("Error Playing File !"), info};
    case oeAlsaInit: return {QStringLiteral("Error initializing ALSA !"), info};
    default: return {QString(), info};
    }
}

OpenErrorText UnavailableOutputMessage(int type)
{
    const QString info = QStringLiteral("Infomation");
    switch (type) {
    // JACK and ALSA reuse their open-error texts; any other type gets the PulseAudio text.
    case otJack: return OpenErrorMessage(oeJackStart, QString(), platform::UiLanguage::English);
    case otAlsa: return OpenErrorMessage(oeAlsaInit, QString(), platform::UiLanguage::English);
    default: return {QStringLiteral("Error initializing PulseAudio !"), info};
    }
}

QString ConnectingText(platform::UiLanguage language)
{
    return lang::MessageText(lang::Message::Connecting, language);
}

}  // namespace engine

namespace engine {
QString FindSoundFont(const QString& pluginsDir, const QString& systemDir)
{
    // Each step keeps only regular files, so a folder matching the pattern is passed over; in each
    // folder, the first name ListFolder returns wins.
    for (const QString& name : platform::ListFolder(pluginsDir, {QStringLiteral("*.sf2*")}))
        if (QFileInfo(platform::WithSlash(pluginsDir) + name).isFile())
            return platform::WithSlash(pluginsDir) + name;
    const QString gm = platform::FindFileNoCase(systemDir, QStringLiteral("default-GM.sf2"));
    if (!gm.isEmpty() && QFileInfo(gm).isFile())
        return gm;
    for (const QString& name : platform::ListFolder(systemDir, {QStringLiteral("*.sf2")}))
        if (QFileInfo(platform::WithSlash(systemDir) + name).isFile())
            return platform::WithSlash(systemDir) + name;
    return {};
}
}  // namespace engine
