#pragma once
// Finding the playing entry's lyrics: embedded in its tags, an .lrc beside it or in the lyrics folder
// (named after the file or after artist and title), or downloaded by the search plug-in; files without a
// timed line are set aside and the plug-in's next candidate is asked for. Runs headless over an
// environment that answers for the window, the settings, the plug-in and the disk.
#include "metadata/lrc_text.h"
#include "metadata/lyrics_state.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace metadata {

// Reads and parses a lyrics file; a FIFO or device so named never blocks, a folder gives nothing.
LrcRead ReadLrcFile(const QString& path);

// What a load needs from outside. File operations default to the disk; tests replace single ones.
class LyricsEnvironment {
public:
    virtual ~LyricsEnvironment() = default;

    // False while lyrics are off, a video plays or the window is hidden: a load then changes nothing.
    virtual bool LyricsWanted() = 0;
    virtual QString AudioPath() = 0;  // the playing location (a CUE reference included)
    virtual bool IsCueTrack() = 0;
    virtual QString Artist() = 0;
    virtual QString Title() = 0;
    virtual bool StreamOpen() = 0;
    virtual bool CoverSearchPending() = 0;
    // The "Select LRC" candidate number: 0 none asked for, n the plug-in's candidate n - 1.
    virtual int Candidate() = 0;
    virtual void SetCandidate(int n) = 0;

    // Settings: "lrc_dir_enabled", "lrc_dir", "download_lrc"; the program folder.
    virtual bool LrcDirEnabled() = 0;
    virtual QString LrcDir() = 0;
    virtual bool DownloadLrc() = 0;
    virtual QString AppDir() = 0;

    // The plug-in: loaded once (false: downloads stay off); SearchLRC false when the call failed.
    virtual bool LoadPlugin() = 0;
    virtual bool SearchLRC(const QString& artist, const QString& title, const QString& folder, int candidate) = 0;

    // Lyrics in the audio file's tags, empty when none.
    virtual QString EmbeddedLyrics(const QString& path);
    // The path of the entry of folder named name (exact name first, then without case); empty when none.
    virtual QString FindFile(const QString& folder, const QString& name);
    virtual bool Exists(const QString& path);
    // The lines of a lyrics file (ReadLrcFile).
    virtual LrcRead ReadLrc(const QString& path);
    virtual bool Move(const QString& from, const QString& to);  // never replaces
    virtual bool Remove(const QString& path);
    virtual bool MakeFolder(const QString& path);
};

// The search plug-in: this file name in the program folder's plug-in folder, matched without case.
inline constexpr char kPluginsFolder[] = "plugins/";
inline constexpr char kVersefindName[] = "Versefind.so";
// The lyrics folder when the user chose none, inside the program folder.
inline constexpr char kDefaultLyricsFolder[] = "plugins/lyrics/";

// The folder lyrics are sought in and downloaded to (with a trailing "/").
QString LyricsFolder(LyricsEnvironment& env);

// The state LoadLyrics returns when the entry has no lyrics.
inline const QString kNoLyricsState = QStringLiteral("-1");
// Finds and reads the lyrics of the playing entry. Returns the state text: the candidate number when
// lines were loaded, ".." while a download runs, "-1" when there are none; empty when nothing was done.
QString LoadLyrics(LyricState& s, LyricsEnvironment& env, bool FreshLoad);

// "Artist - Title.lrc" as a file name ("/" replaced); empty when artist or title is unknown.
QString ArtistTitleLrcName(const QString& artist, const QString& title);

// The lyrics in the tags of the file at path: WM/Lyrics, a FLAC file's other comments, or the APE,
// ID3v2 and Lyrics3 lyrics of the MP3 family.
QString ReadEmbeddedLyrics(const QString& path);

// The state for saving: the lines as loaded, with the current offset.
LrcText LrcOf(const LyricState& s);

}  // namespace metadata
