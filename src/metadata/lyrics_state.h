#pragma once
// The lyrics the window keeps between loads: the loaded lines and their offset, the search plug-in's
// round of candidates and its download, and a large lyrics file being read off the window's thread.
// Plain data with the rules that only touch it; the window holds it as a base.
#include "metadata/lrc_text.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace metadata {

// What reading a lyrics file gave: its lines, nothing (it cannot be read, or it is larger than
// kMaxLrcBytes), or not yet (the reading goes on off the window's thread; a later load finds it done).
struct LrcRead {
    enum Result { Parsed, Unreadable, Pending } result = Unreadable;
    LrcText lrc;
};

// A lyrics file as it stood when its reading began: one changed since is read again.
struct LyricsFileStamp {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const LyricsFileStamp&) const = default;
};

struct LyricState {
    // the loaded lines
    std::vector<int> LyricTimes;  // tenths, ascending
    QStringList LyricLines;       // parallel to LyricTimes
    QStringList LyricTags;        // the header tags, kept for saving
    int LyricOffset = 0;
    int LoadedLyricOffset = 0;  // the offset as last loaded or saved
    int LyricLine = -1;
    int PrevLyricLine = -1;
    // True after a load that gave lines; set by a caller before a load to ask for a fresh download.
    bool LyricsLoaded = false;
    bool LyricsFromTag = false;
    QString LrcFile;  // the file read, or the one expected; empty for embedded lyrics
    QString LrcDir;   // the lyrics folder the user chose; empty for the default

    // the search plug-in: its round of candidates and its download
    int LrcCandidate = 0;  // the candidate number at the last fresh load
    int LrcRetries = 0;    // automatic retries since then
    bool LrcSearchPending = false;
    bool VersefindLoaded = false;

    // a large file read off the window's thread
    LyricsFileStamp LyricsReading;                                   // the file being read
    std::optional<std::pair<LyricsFileStamp, LrcRead>> LyricsRead;  // its lines, once read

    void ClearLyricState();  // what a new track starts from
    // The lines of the file so stamped, once its reading ended; each reading is taken once.
    std::optional<LrcRead> TakeLyricsRead(const LyricsFileStamp& stamp);
    // Notes that the file so stamped is being read; false when that reading already runs.
    bool BeginLyricsRead(const LyricsFileStamp& stamp);
    // A reading ended: its lines wait for the next load to take them.
    void EndLyricsRead(const LyricsFileStamp& stamp, LrcRead read);
};

}  // namespace metadata
