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
