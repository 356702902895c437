// A WAV writer for the no-sound capture and the tools (PCM 16-bit or IEEE float).
#include "engine/audio/internal.h"

#include <cstring>

namespace audio::detail {
namespace {
// Little-endian: 0x12345678 is stored as the bytes 78 56 34 12.
void Put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char* p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
}  // namespace

WavWriter::~WavWriter() { Close(); }

// A file already open is finished first. 44 zero bytes reserve the header, which Close fills in
// once the data size is known.
bool WavWriter::Open(const std::string& path, int rate, int chans, bool isFloat)
{
    Close();
    f_ = std::fopen(path.c_str(), "wb");
    if (!f_)
        return false;
    rate_ = rate;
    chans_ = chans;
    float_ = isFloat;
    bytes_ = 0;
    unsigned char header[44] = {};
    std::fwrite(header, 1, sizeof header, f_);
    return true;
}

void WavWriter::Write(const void* data, size_t bytes)
{
    // Only fully written chunks count toward the data size.
    if (f_ && std::fwrite(data, 1, bytes, f_) == bytes)
        bytes_ += bytes;
}

void WavWriter::Close()
{
    if (!f_)
        return;
    const int bps = float_ ? 4 : 2;
    // Capped below 4 GiB so that 36 + data still fits in 32 bits.
    const uint32_t data = uint32_t(std::min<uint64_t>(bytes_, 0xFFFFFFF0u));
    unsigned char h[44];
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    // WAVE format tag: 3 for IEEE float, 1 for PCM.
    Put16(h + 20, float_ ? 3 : 1);
    Put16(h + 22, uint16_t(chans_));
    Put32(h + 24, uint32_t(rate_));
    // Bytes per second: 44100 Hz x 2 channels x 2 bytes gives 176400.
    Put32(h + 28, uint32_t(rate_ * chans_ * bps));
    Put16(h + 32, uint16_t(chans_ * bps));
    Put16(h + 34, uint16_t(bps * 8));
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, data);
    // Rewinds to overwrite the 44 reserved bytes with the finished header.
    std::fseek(f_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, f_);
    std::fclose(f_);
    f_ = nullptr;
}

}  // namespace audio::detail
