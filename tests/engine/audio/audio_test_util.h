#pragma once
// Helpers for the audio tests: fixtures made by real tools, decoding, levels and pitch.
#include "engine/audio/audio.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace audiotest {

// A fixture made by sox ("sox -n ... synth ..." arguments after the output name).
inline std::string Sox(const testsupport::TempDir& dir, const QString& name, const QStringList& synth, int rate = 44100,
                       int chans = 2)
{
    const QString path = dir.file(name);
    QStringList args{"-n", "-r", QString::number(rate), "-c", QString::number(chans), path, "synth"};
    args += synth;
    EXPECT_EQ(testsupport::Run("sox", args), 0) << name.toStdString();
    return path.toStdString();
}

// A fixture encoded by ffmpeg from a sox-made WAV.
inline std::string Encode(const testsupport::TempDir& dir, const std::string& wav, const QString& name, const QStringList& extra = {})
{
    const QString out = dir.file(name);
    QStringList args{"-v", "quiet", "-y", "-i", QString::fromStdString(wav)};
    args += extra;
    args << out;
    EXPECT_EQ(testsupport::Run("ffmpeg", args), 0) << name.toStdString();
    return out.toStdString();
}

// A 16-bit stereo WAV sweeping from f0 to f1 Hz, written directly: no child process, so it is also
// safe once threads run (ThreadSanitizer cannot follow a fork of a threaded process).
inline std::string SweepWav(const testsupport::TempDir& dir, const QString& name, double seconds, double f0, double f1)
{
    const int frames = int(seconds * 44100);
    QByteArray wav(44 + frames * 4, '\0');
    auto put32 = [&wav](int at, uint32_t v) { std::memcpy(wav.data() + at, &v, 4); };
    auto put16 = [&wav](int at, uint16_t v) { std::memcpy(wav.data() + at, &v, 2); };
    std::memcpy(wav.data(), "RIFF", 4);
    put32(4, 36 + frames * 4);
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, 44100);
    put32(28, 44100 * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(wav.data() + 36, "data", 4);
    put32(40, frames * 4);
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        phase += 2 * M_PI * (f0 + (f1 - f0) * i / frames) / 44100;
        const auto v = uint16_t(int16_t(std::lrint(std::sin(phase) * 16000)));
        put16(44 + 4 * i, v);
        put16(46 + 4 * i, v);
    }
    testsupport::WriteAll(dir.file(name), wav);
    return dir.file(name).toStdString();
}

// Every float frame of a decode channel (interleaved).
inline std::vector<float> DecodeAll(audio::DWORD h, size_t maxSamples = 1u << 26)
{
    std::vector<float> all, buf(8192);
    while (all.size() < maxSamples) {
        const audio::DWORD n = audio::ChannelGetData(h, buf.data(), audio::DWORD(buf.size() * 4) | audio::DATA_FLOAT);
        if (n == audio::DWORD(-1) || n == 0)
            break;
        all.insert(all.end(), buf.begin(), buf.begin() + n / 4);
    }
    return all;
}

// Channel 0 of interleaved samples, from frame a to frame b.
inline std::vector<float> Mono(const std::vector<float>& x, int chans, size_t a = 0, size_t b = SIZE_MAX)
{
    std::vector<float> out;
    for (size_t f = a; f < std::min(b, x.size() / chans); ++f)
        out.push_back(x[f * chans]);
    return out;
}

inline double RmsDb(const std::vector<float>& x)
{
    double s = 0;
    for (float v : x)
        s += double(v) * v;
    return x.empty() || s == 0 ? -200.0 : 10.0 * std::log10(s / x.size());
}

// Frequency from rising zero crossings.
inline double Pitch(const std::vector<float>& x, int rate)
{
    std::vector<double> cross;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0 && x[i] >= 0)
            cross.push_back(double(i - 1) + (-x[i - 1]) / (x[i] - x[i - 1]));
    if (cross.size() < 3)
        return 0;
    return (cross.size() - 1) * rate / (cross.back() - cross.front());
}

// Reads a float WAV written by the no-sound capture.
inline std::vector<float> ReadFloatWav(const QString& path)
{
    const QByteArray d = testsupport::ReadAll(path);
    std::vector<float> out;
    if (d.size() < 44)
        return out;
    out.resize(size_t(d.size() - 44) / 4);
    std::memcpy(out.data(), d.constData() + 44, out.size() * 4);
    return out;
}

}  // namespace audiotest
