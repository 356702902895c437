// The decoding path a played file takes: the FFmpeg source with its converter to the channel's
// format, fed a whole file, read to the end with a seek on the way. Streams may change channel
// count, layout or sample rate at any frame; the source keeps the format it was opened with.
#include "fuzz_target.h"

#include "engine/audio/internal.h"

#include <QString>

#include <vector>

namespace {

// The input's first byte picks the name: FFmpeg weighs the extension in its probing.
const char* const kNames[] = {"in.mp3", "in.ogg", "in.opus", "in.flac", "in.wav", "in.m4a",
                              "in.aac", "in.wma", "in.ape",  "in.wv",   "in.ac3", "in.mka"};
constexpr int kReadFrames = 4096;
constexpr int kMaxReads = 2000;  // far past the longest seed; a tiny input may claim hours

// Reads up to reads blocks; each is at most the frames asked for, in the format opened with.
void ReadOn(audio::detail::Source& src, int rate, int chans, std::vector<float>& buf, int reads)
{
    for (int i = 0; i < reads; ++i) {
        const int n = src.Read(buf.data(), kReadFrames);
        if (n <= 0)
            return;
        if (n > kReadFrames)
            fuzz::Fail("a read gave more frames than asked", QString::number(n));
        if (src.rate != rate || src.chans != chans)
            fuzz::Fail("the source's format changed while it played");
    }
}

}  // namespace

TAVIX_FUZZ_TARGET(decode)
{
    if (size < 1)
        return 0;
    fuzz::ClearScratch();
    const QString file = fuzz::ScratchFile(kNames[data[0] % (sizeof kNames / sizeof kNames[0])], data + 1, size - 1);
    int error = 0;
    const auto src = audio::detail::OpenFFmpegFile(file.toStdString(), &error);
    if (!src)
        return 0;
    const int rate = src->rate, chans = src->chans;
    if (chans < 1 || chans > audio::detail::kMaxChans || rate <= 0)
        fuzz::Fail("a source opened with no format", QString::number(chans) + u' ' + QString::number(rate));
    std::vector<float> buf(size_t(kReadFrames) * size_t(chans));
    ReadOn(*src, rate, chans, buf, 1);
    if (const int64_t length = src->Length(); length > 1)
        src->Seek(length / 2);
    ReadOn(*src, rate, chans, buf, kMaxReads);
    return 0;
}
