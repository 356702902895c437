/*
 * Finds the playing entry's lyrics and loads them into the shared LyricState. LoadLyrics resets
 * offsets and, on a fresh load, the retry count, then a Loader runs up to kMaxPasses passes of
 * search and read. A pass tries embedded tag lyrics, then an .lrc named after the audio file
 * beside it or in the lyrics folder, then "Artist - Title.lrc", and asks the plug-in to download
 * when allowed. A file read without timed lines is set aside, and the next pass either asks the
 * plug-in for the next candidate or searches again with the candidate reset to 0.
 */
#include "metadata/lyrics.h"

#include "metadata/ape_tag.h"
#include "metadata/flac_file.h"
#include "metadata/id3v1_tag.h"
#include "metadata/id3v2_tag.h"
#include "metadata/tag_access.h"
#include "metadata/track_info.h"
#include "metadata/wma_file.h"
#include "platform/address.h"
#include "platform/codepage.h"
#include "platform/file_name.h"
#include "platform/folder_list.h"
#include "platform/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace metadata {

namespace {

const QString kLrcExt = QStringLiteral(".lrc");
const QString kAsideExt = QStringLiteral(".lr_");   // a file without timed lines, set aside
const QString kBackupExt = QStringLiteral(".lr~");  // the former file while a fresh download runs
const QString kLoading = QStringLiteral("..");
const QString& kNone = kNoLyricsState;
// Each pass follows a file set aside or a candidate number reset; this many end the search.
constexpr int kMaxPasses = 16;
// A plug-in that keeps delivering files without timed lines is asked this many times per fresh load.
constexpr int kMaxRetries = 8;


QString fileNameOf(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// The extension is cut only when the last dot lies after the last slash: "/x/song.mp3" gives
// "/x/song.lrc", "/a.b/c" gives "/a.b/c.lrc".
QString withExtension(const QString& path, const QString& ext)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return (dot > slash ? path.left(dot) : path) + ext;
}

class Loader {
public:
    // For an address location, no embedded lyrics are read and no file beside it is sought. The
    // plug-in counts as present when its file exists; it need not load.
    Loader(LyricState& s, LyricsEnvironment& env) : s_(s), env_(env)
    {
        audio_ = platform::LocationFile(env.AudioPath());
        address_ = platform::IsAddress(audio_);
        folder_ = LyricsFolder(env);
        pluginPresent_ = !env.FindFile(env.AppDir() + QLatin1String(kPluginsFolder), QLatin1String(kVersefindName)).isEmpty();
    }

    QString run()
    {
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            search();
            const Read read = readFound();
            // A download still running gives ".."; a file that could not be read gives "-1".
            // Either way no lines count as loaded.
            if (read != Read::Done) {
                s_.LyricsLoaded = false;
                return finish(read == Read::Pending ? kLoading : kNone);
            }
            if (s_.LyricsLoaded)
                return finish(QString::number(env_.Candidate()));
            // Only a file actually read without timed lines is handled here; a lookup that found
            // nothing falls through.
            if (readUntimed_ && env_.Exists(s_.LrcFile)) {
                if (!setAside())
                    return finish(kNone);
                // Without the plug-in the next pass searches again, and the renamed file no longer
                // matches.
                if (!pluginPresent_)
                    continue;
                // The first retry always runs; later ones only while the candidate differs from
                // the one the fresh load began with. Setting LyricsLoaded makes the next pass's
                // findOrDownload treat it as a fresh download.
                if (s_.LrcRetries < kMaxRetries && (s_.LrcRetries == 0 || env_.Candidate() != s_.LrcCandidate)) {
                    env_.SetCandidate(env_.Candidate() + 1);
                    s_.LyricsLoaded = true;
                    ++s_.LrcRetries;
                    continue;
                }
            }
            if (s_.LrcSearchPending)
                return finish(kLoading);
            // With candidate 0 nothing is left to try. Otherwise the candidate is dropped to 0 and
            // the next pass searches the local files.
            if (env_.Candidate() <= 0)
                return finish(kNone);
            env_.SetCandidate(0);
        }
        s_.LyricsLoaded = false;
        return finish(kNone);
    }

private:
    // Every return path passes here, so the shown line is reset and the offset in force is
    // recorded.
    QString finish(const QString& state)
    {
        s_.LyricLine = -1;
        s_.PrevLyricLine = -1;
        s_.LoadedLyricOffset = s_.LyricOffset;
        return state;
    }

    void search()
    {
        found_ = false;
        readUntimed_ = false;
        // A chosen candidate or a CUE track goes straight to the artist and title name; tags and
        // same-named files are skipped.
        if (env_.Candidate() > 0 || env_.IsCueTrack()) {
            found_ = findOrDownload();
            return;
        }
        embedded_ = address_ ? QString() : env_.EmbeddedLyrics(audio_);
        s_.LyricsFromTag = !embedded_.isEmpty();
        fileSearch();
    }

    void fileSearch()
    {
        found_ = s_.LyricsFromTag;
        if (!found_ && !address_) {
            // LrcFile holds the expected path even when locate finds nothing.
            s_.LrcFile = withExtension(audio_, kLrcExt);
            found_ = locate(platform::FolderWithSlash(audio_), fileNameOf(s_.LrcFile));
        }
        if (!found_ && !address_ && env_.LrcDirEnabled()) {
            s_.LrcFile = folder_ + fileNameOf(withExtension(audio_, kLrcExt));
            found_ = locate(folder_, fileNameOf(s_.LrcFile));
        }
        if (!found_)
            found_ = findOrDownload();
    }

    // Sets LrcFile to the entry of folder named name, matched without case, when there is one.
    bool locate(const QString& folder, const QString& name)
    {
        const QString hit = env_.FindFile(folder, name);
        if (!hit.isEmpty())
            s_.LrcFile = hit;
        return !hit.isEmpty();
    }

    bool findOrDownload()
    {
        const QString name = ArtistTitleLrcName(env_.Artist(), env_.Title());
        if (name.isEmpty())
            return false;
        // LyricsLoaded on entry marks a fresh download: local copies are not looked up and the
        // current file is moved to the backup name.
        const bool fresh = s_.LyricsLoaded;
        bool found = false;
        if (!fresh && !address_) {
            s_.LrcFile = platform::FolderWithSlash(audio_) + name;
            if (locate(platform::FolderWithSlash(audio_), name))
                return true;
        }
        s_.LrcFile = folder_ + name;
        if (!fresh) {
            // a download that brought nothing gives the former file back
            const QString backup = withExtension(s_.LrcFile, kBackupExt);
            // A backup left by an earlier download is dropped when a new file arrived, else moved
            // back to its name.
            if (env_.Exists(backup)) {
                if (env_.Exists(s_.LrcFile))
                    env_.Remove(backup);
                else
                    env_.Move(backup, s_.LrcFile);
            }
            found = locate(folder_, name);
        }
        // No download when downloads are off, one is already pending, or, outside a fresh load, a
        // file was found or a stream is open.
        if (!env_.DownloadLrc() || s_.LrcSearchPending || !(fresh || (!found && !env_.StreamOpen())))
            return found;
        // Setting the candidate to 0 makes run end the search after this pass instead of retrying.
        if (!env_.LoadPlugin()) {
            env_.SetCandidate(0);
            return found;
        }
        if (fresh) {
            s_.LyricsLoaded = false;
            s_.LyricTags.clear();
            s_.LyricTimes.clear();
            s_.LyricLines.clear();
            // The former file waits under the backup name; a later non-fresh pass restores it if
            // the download brings nothing.
            env_.Move(s_.LrcFile, withExtension(s_.LrcFile, kBackupExt));
        }
        env_.MakeFolder(folder_);
        // While a cover search is pending, SearchLRC is not called, yet the state stays pending.
        s_.LrcSearchPending = true;
        if (!env_.CoverSearchPending()) {
            QString folder = folder_;
            // The trailing slash is dropped except for the root "/".
            if (folder.size() > 1 && folder.endsWith(u'/'))
                folder.chop(1);
            // Candidate n asks the plug-in for candidate n - 1; candidates 0 and 1 both ask for 0.
            if (!env_.SearchLRC(env_.Artist(), env_.Title(), folder, std::max(env_.Candidate() - 1, 0)))
                s_.LrcSearchPending = false;
        }
        return found;
    }

    enum class Read { Done, Unreadable, Pending };

    // Reads and parses what was found.
    Read readFound()
    {
        // The loop repeats only after embedded lyrics without a timed line. LyricsFromTag is then
        // false, so fileSearch cannot return to the tag.
        while (found_) {
            LrcText lrc;
            if (s_.LyricsFromTag) {
                lrc = ParseLrcText(embedded_);
            } else {
                LrcRead read = env_.ReadLrc(s_.LrcFile);
                if (read.result != LrcRead::Parsed)
                    return read.result == LrcRead::Pending ? Read::Pending : Read::Unreadable;
                lrc = std::move(read.lrc);
            }
            s_.LyricOffset = lrc.offset;
            // A saved "[NO:n]" replaces the current candidate number.
            if (pluginPresent_ && lrc.savedCandidate)
                env_.SetCandidate(*lrc.savedCandidate);
            // An untimed read keeps the former lines but leaves LyricsLoaded false.
            if (!lrc.times.empty()) {
                s_.LyricTimes = lrc.times;
                s_.LyricLines = lrc.lines;
                s_.LyricTags = lrc.tags;
            }
            s_.LyricsLoaded = !lrc.times.empty();
            if (s_.LyricsLoaded || !s_.LyricsFromTag) {
                // Only a file is marked untimed; untimed tag lyrics never reach here.
                readUntimed_ = !s_.LyricsLoaded;
                return Read::Done;
            }
            // embedded lyrics without a timed line: the files are searched
            s_.LyricsFromTag = false;
            fileSearch();
        }
        s_.LyricsLoaded = false;
        return Read::Done;
    }

    // A file without timed lines: only the downloaded "Artist - Title.lrc" of the lyrics folder may
    // be deleted; the user's own files are renamed when the set-aside name is free, else left alone.
    bool setAside()
    {
        const QString aside = withExtension(s_.LrcFile, kAsideExt);
        const bool asideFree = !env_.Exists(aside);
        const QString name = ArtistTitleLrcName(env_.Artist(), env_.Title());
        // A file counts as downloaded only in the lyrics folder under the artist and title name,
        // compared without case.
        const bool downloaded = !name.isEmpty() && platform::FolderWithSlash(s_.LrcFile) == folder_
                                && fileNameOf(s_.LrcFile).compare(name, Qt::CaseInsensitive) == 0;
        if (!downloaded)
            return asideFree && env_.Move(s_.LrcFile, aside);
        // The downloaded file is kept under the set-aside name only when no candidate was chosen;
        // otherwise it is deleted. A false result ends the run with "-1".
        if (asideFree && env_.Candidate() == 0)
            return env_.Move(s_.LrcFile, aside);
        return env_.Remove(s_.LrcFile);
    }

    LyricState& s_;
    LyricsEnvironment& env_;
    QString audio_, folder_, embedded_;
    bool address_ = false, pluginPresent_ = false, found_ = false;
    // a file was read and held no timed line; only such a file is set aside, never one merely expected
    bool readUntimed_ = false;
};

}  // namespace

QString LyricsFolder(LyricsEnvironment& env)
{
    // With the lyrics folder off, the audio file's own folder is used.
    if (!env.LrcDirEnabled())
        return platform::FolderWithSlash(platform::LocationFile(env.AudioPath()));
    const QString dir = env.LrcDir();
    return dir.isEmpty() ? env.AppDir() + QString::fromLatin1(kDefaultLyricsFolder) : platform::WithSlash(dir);
}

QString ArtistTitleLrcName(const QString& artist, const QString& title)
{
    if (artist.isEmpty() || title.isEmpty())
        return {};
    return TagFileNamePart(artist + QStringLiteral(" - ") + title + kLrcExt);
}

QString LoadLyrics(LyricState& s, LyricsEnvironment& env, bool FreshLoad)
{
    // The offsets are zeroed even when no lyrics are wanted.
    s.LoadedLyricOffset = 0;
    s.LyricOffset = 0;
    if (!env.LyricsWanted())
        return {};
    if (FreshLoad) {
        // LrcCandidate is at least 1, so a load that began with candidate 0 stops retrying after
        // the plug-in's first candidate.
        s.LrcCandidate = std::max(env.Candidate(), 1);
        s.LrcRetries = 0;
    }
    s.LyricsFromTag = false;
    s.LrcFile.clear();
    return Loader(s, env).run();
}

// savedCandidate is left unset; the candidate number is not part of the saved state.
LrcText LrcOf(const LyricState& s)
{
    LrcText l;
    l.times = s.LyricTimes;
    l.lines = s.LyricLines;
    l.tags = s.LyricTags;
    l.offset = s.LyricOffset;
    return l;
}

// The type is chosen by the upper-cased suffix only.
QString ReadEmbeddedLyrics(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == QLatin1String("WMA") || ext == QLatin1String("ASF")) {
        TTagsData data;
        ReadWMATags(path, data);
        return data.Lyrics;
    }
    if (ext == QLatin1String("FLAC") || ext == QLatin1String("OGA")) {
        TFLACfile& flac = GlobalFLACfile();
        if (!flac.ReadFromFile(path) || !flac.Valid())
            return {};
        // the other comments are joined by U+0000; each is a line of the text
        return QString(flac.Extras).replace(QChar(0), QStringLiteral("\r\n"));
    }
    // For other types the first non-empty source wins: APE "LYRICS", then APE "LYRICIST", then
    // ID3v2, then Lyrics3.
    GlobalAudio.ReadFromFile(path);
    if (GlobalAudio.APE && GlobalAudio.APE->Exists) {
        for (const char* item : {"LYRICS", "LYRICIST"}) {
            const QString text = QString::fromUtf8(GlobalAudio.APE->GetValue(item));
            if (!text.isEmpty())
                return text;
        }
    }
    if (GlobalAudio.ID3v2 && GlobalAudio.ID3v2->Exists && !GlobalAudio.ID3v2->Lyrics.isEmpty())
        return GlobalAudio.ID3v2->Lyrics;
    if (GlobalAudio.ID3v1 && GlobalAudio.ID3v1->Lyrics3Exists)
        return platform::DecodeText(GlobalAudio.ID3v1->Lyrics);
    return {};
}

// --- the disk ---

QString LyricsEnvironment::EmbeddedLyrics(const QString& path) { return ReadEmbeddedLyrics(path); }

QString LyricsEnvironment::FindFile(const QString& folder, const QString& name)
{
    return platform::FindFileNoCase(folder, name);
}

bool LyricsEnvironment::Exists(const QString& path)
{
    struct stat st;
    // lstat does not follow links, so a dangling link counts as existing and is never overwritten
    // by Move.
    return ::lstat(platform::FileNameBytes(path).constData(), &st) == 0;
}

LrcRead ReadLrcFile(const QString& path)
{
    LrcRead out;
    // a FIFO or device so named must not block the window, a folder gives no text
    const int fd = ::open(platform::FileNameBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return out;
    struct stat st;
    QByteArray bytes;
    // Only regular files up to kMaxLrcBytes are read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxLrcBytes;
    char buf[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0)
            break;
        // A read cut short by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || bytes.size() + n > kMaxLrcBytes)  // grown since: no lyrics either
            ok = false;
        else
            bytes.append(buf, n);
    }
    ::close(fd);
    // On any failure out keeps its default result, which readFound treats as unreadable.
    if (!ok)
        return out;
    out.lrc = ParseLrcText(platform::DecodeText(bytes));
    out.result = LrcRead::Parsed;
    return out;
}

LrcRead LyricsEnvironment::ReadLrc(const QString& path) { return ReadLrcFile(path); }

// Fails rather than replace an existing target.
bool LyricsEnvironment::Move(const QString& from, const QString& to) { return platform::MoveNoReplace(from, to); }

bool LyricsEnvironment::Remove(const QString& path)
{
    return platform::RemoveFile(path);
}

// Creates the missing parent folders too.
bool LyricsEnvironment::MakeFolder(const QString& path) { return QDir().mkpath(path); }

}  // namespace metadata
