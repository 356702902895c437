/*
 * Hands the result of an off-thread lyrics read over to a later load. BeginLyricsRead marks a file
 * as being read, and EndLyricsRead stores the result under the file's stamp. TakeLyricsRead gives
 * that result out once, and only to a load whose stamp still matches.
 */
#include "metadata/lyrics_state.h"

namespace metadata {

void LyricState::ClearLyricState()
{
    LyricTimes.clear();
    LyricLines.clear();
    LyricTags.clear();
    LyricsLoaded = false;
}

std::optional<LrcRead> LyricState::TakeLyricsRead(const LyricsFileStamp& stamp)
{
    // A result stamped for another file, or for an older size or time, is neither returned nor
    // dropped here. It stays until the next EndLyricsRead replaces it.
    if (!LyricsRead || LyricsRead->first != stamp)
        return std::nullopt;
    LrcRead read = std::move(LyricsRead->second);
    LyricsRead.reset();
    return read;
}

bool LyricState::BeginLyricsRead(const LyricsFileStamp& stamp)
{
    if (LyricsReading == stamp)
        return false;
    LyricsReading = stamp;
    return true;
}

void LyricState::EndLyricsRead(const LyricsFileStamp& stamp, LrcRead read)
{
    // a reading begun later for another file goes on
    if (LyricsReading == stamp)
        LyricsReading = {};
    LyricsRead.emplace(stamp, std::move(read));
}

}  // namespace metadata
