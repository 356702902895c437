#pragma once
// A decoding stream that is never played: a file's length, sample rate and size are read and the
// stream freed. Calls only the audio library, so any thread may use it.
#include <QString>

#include <cstdint>

struct DecodedFile {
    double seconds = 0;
    std::uint32_t sampleRate = 0;
    qint64 size = 0;
    bool opened = false;
};
// path: an expanded local path; audioExts the addable masks; the flags say which add-on decoders load.
DecodedFile ReadDecodedFile(const QString& path, const QString& audioExts, bool dtsLoaded, bool dsdAvailable);

// An entry's length in tenths as the lists take it: 0 for an address or a file that does not open.
// location may be in the portable form (driveRoot expands it).
double DecodedFileTenths(const QString& location, const QString& driveRoot, const QString& audioExts, bool dtsLoaded,
                         bool dsdAvailable);
