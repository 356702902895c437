/*
 * Adds tracks to the open playlist from file paths, folder trees and drops, and maintains
 * per-folder playlist files. AddDroppedPaths sends folders to AddFolder, playlist files back to
 * its caller and addable files to AddFiles. AddFolder lists the tree on a background task with
 * ScanFolders and feeds each folder's files to AddFiles in turn. In by-directory mode AddFiles may
 * instead send the paths to another playlist's file through WriteFolderList, appending no rows.
 * Because ProcessMessages runs the event loop mid-add, IsRunning is checked before further steps
 * in case the window closed.
 */
#include "library/add_files.h"

#include "library/cue_sheet.h"
#include "library/playlist_file.h"
#include "library/playlists.h"
#include "library/track_rows.h"
#include "metadata/track_info.h"
#include "platform/address.h"
#include "platform/background_task.h"
#include "platform/background_write.h"
#include "platform/codepage.h"
#include "platform/file_name.h"
#include "platform/folder_list.h"
#include "platform/safe_file.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <sys/stat.h>

#include <set>
#include <utility>

namespace library {

namespace {

constexpr char kEol[] = "\r\n";

QString withoutSlash(const QString& folder)
{
    return folder.size() > 1 && folder.endsWith(u'/') ? folder.chopped(1) : folder;
}

// The playlists-view row at ListIndex, else the selected row; null when there is no playlists view
// or neither gives a row.
controls::ListItem* currentPlaylistRow(const ListState& s)
{
    if (!s.ListView1)
        return nullptr;
    if (controls::ListItem* row = s.ListView1->Item(s.ListIndex))
        return row;
    return s.ListView1->Selected();
}

// Folders already scanned in one AddFolder call, by device and inode.
using VisitedFolders = std::set<std::pair<dev_t, ino_t>>;

// Keys a folder by the device and inode that stat reports for its target, so a folder reached
// again through a symbolic link or another spelling of its path is scanned once, and a link loop
// cannot recurse forever. A path that fails stat or is not a directory returns false, as a repeat
// does.
bool firstVisit(VisitedFolders& visited, const QString& folder)
{
    struct stat st {};
    if (::stat(platform::FileNameBytes(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return visited.insert({st.st_dev, st.st_ino}).second;
}

// The scan of one folder and, when recurse, its sub-folders depth first, on plain data: it runs off
// the window's thread. Ends early once stop is set.
void scanTree(const QString& masks, const QString& folder, bool recurse, VisitedFolders& visited,
              const std::atomic<bool>& stop, std::vector<FolderFiles>& out)
{
    // Checked at each folder, so a stop request takes effect before the next folder is listed.
    if (stop.load() || !firstVisit(visited, folder))
        return;
    FolderFiles found{folder, {}};
    for (const QString& name : platform::ListFolder(folder, {}, QDir::Files)) {
        const QString path = folder + name;
        if (IsAddable(masks, path))
            found.files << path;
    }
    if (!found.files.isEmpty())
        out.push_back(std::move(found));
    if (!recurse)
        return;
    for (const QString& name : platform::ListFolder(folder, {}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Names starting with a dot are skipped, and each subfolder path gets its trailing slash
        // before the call.
        if (!name.startsWith(u'.'))
            scanTree(masks, folder + name + u'/', true, visited, stop, out);
    }
}

// An existing folder list with the paths it lacks appended, its own lines as they were; empty when it
// lacks none. False when it cannot be read.
bool appendedFolderList(const QString& file, const QStringList& paths, QByteArray* out)
{
    QFile f;
    if (!platform::OpenForReading(f, file))
        return false;
    const QByteArray bytes = f.readAll();
    f.close();
    QStringList lines = SplitLines(platform::DecodeText(bytes));
    // lines the text encoding could not read whole keep their bytes
    const QStringList kept = KeptBytesLines(bytes, lines.size());
    // A line is taken from the raw bytes only where decoding left a replacement character, so the
    // rewrite reproduces names the encoding could not read instead of storing the replacement.
    for (qsizetype i = 0; i < kept.size(); ++i)
        if (lines[i].contains(QChar::ReplacementCharacter))
            lines[i] = kept[i];
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QSet<QString> stored;
    for (const QString& line : std::as_const(lines))
        stored.insert(line.trimmed());
    bool added = false;
    // Existing lines are compared trimmed and new paths exactly; inserting each new path into
    // stored also drops repeats within paths itself.
    for (const QString& p : paths) {
        if (!stored.contains(p)) {
            stored.insert(p);
            lines << p;
            added = true;
        }
    }
    // out stays empty when no path was new, so WriteFolderList skips the write. Otherwise the text
    // starts with a UTF-8 byte order mark and ends with a line end.
    if (added)
        *out = QByteArray("\xEF\xBB\xBF", 3) + platform::FileNameBytes(lines.join(kEol) + kEol);
    return true;
}

}  // namespace

void KnownLocations::add(const QString& expandedLocation)
{
    exact_.insert(expandedLocation);
    if (platform::IsCueReference(expandedLocation))
        cueFiles_.insert(platform::LocationFile(expandedLocation));
}

// Registers each row from index from onward, after expanding portable paths; AddFiles passes the
// count taken before a cue import, so only the rows that import added are walked.
void AddRowLocations(const ListState& s, KnownLocations& known, int from)
{
    for (int r = from; r < s.MList->Count(); ++r)
        known.add(ExpandPortablePath(s, SubItem(s.MList->Item(r), tsLocation)));
}

bool IsAddable(const ListState& s, const QString& path)
{
    return IsAddable(AddableMasks(s), path);
}

QString AddableMasks(const ListState& s)
{
    return s.AudioExts + s.Kinds.VideoExts;
}

// Cue references and dot-files are never addable. Otherwise the path's extension, as KindExt gives
// it, must appear in masks after a '*', compared without regard to case; an empty extension never
// matches.
bool IsAddable(const QString& masks, const QString& path)
{
    if (platform::IsCueReference(path) || QFileInfo(path).fileName().startsWith(u'.'))
        return false;
    const QString ext = KindExt(path);
    return !ext.isEmpty() && masks.contains(u'*' + ext, Qt::CaseInsensitive);
}

std::vector<FolderFiles> ScanFolders(const QString& masks, const QString& folder, bool recurse,
                                     const std::atomic<bool>& stop)
{
    VisitedFolders visited;
    std::vector<FolderFiles> out;
    scanTree(masks, platform::WithSlash(folder), recurse, visited, stop, out);
    return out;
}

// Names a playlist after the folder's last part: "/music/Rock/" gives "Rock", "/" gives "root", a
// folder named "_" gives "-", and one trailing underscore is cut, so "Live_" gives "Live".
QString ListNameForFolder(const QString& folder)
{
    const QString trimmed = withoutSlash(folder);
    QString name = trimmed == QLatin1String("/") ? QStringLiteral("root") : trimmed.section(u'/', -1);
    if (name == QLatin1String("_"))
        return QStringLiteral("-");
    if (name.endsWith(u'_'))
        name.chop(1);
    return name;
}

// Returns false when an existing list cannot be read or a new one's path is already taken. Writes
// are queued in the background, and a failure reaches ReportUnwritable later, through report.
bool WriteFolderList(ListHost& h, const QString& file, const QStringList& paths, bool isNew)
{
    // the flush of many folders' lists would hold up the window: the writer keeps their order, and
    // whoever reads a list file waits for it. A host that is no object hears of no failure.
    QObject* context = dynamic_cast<QObject*>(&h);
    auto report = [&h, file](bool ok, const QString& reason) {
        if (!ok)
            ReportUnwritable(h, file, reason);
    };
    if (!isNew) {
        platform::WaitForBackgroundWrites();  // the file is read, and may be one still on its way
        // An existing path that is not a regular file falls through to the new-file branch, which
        // then refuses it because the path exists.
        if (platform::IsRegularFile(file)) {
            QByteArray bytes;
            if (!appendedFolderList(file, paths, &bytes))
                return false;
            if (!bytes.isEmpty())
                platform::WriteFileInBackground(file, bytes, context, report);
            return true;
        }
    }
    if (platform::PathExists(file))
        return false;
    const QString text = QStringLiteral("#EXTM3U") + kEol + paths.join(kEol) + kEol;
    platform::WriteNewFileInBackground(file, QByteArray("\xEF\xBB\xBF", 3) + platform::FileNameBytes(text), context,
                                       report);
    return true;
}

// Returns the number of rows appended to MList: 0 for empty paths, no MList, or paths that went to
// another playlist's file instead.
int AddFiles(ListState& s, ListHost& h, const QStringList& paths, bool noFolderList)
{
    if (paths.isEmpty() || !s.MList)
        return 0;
    if (!h.TrackListVisible())
        h.NewPlaylist();
    controls::ListView& list = *s.MList;
    QString folder;  // D: the folder of the first path, with "/"
    if (h.ByDirectories() && !noFolderList) {
        folder = platform::FolderWithSlash(paths.first());
        const QString dir = s.PlaylistsDir();
        const QString name = ListNameForFolder(folder);
        bool toCurrent = list.Count() == 0;
        QString file;  // F: the folder's list file when it has one
        if (h.WindowUp()) {
            const controls::ListItem* current = currentPlaylistRow(s);
            toCurrent = toCurrent || (current && SubItem(current, psSourceFolder) == folder);
            // The loop goes on after a match, so when several playlists have this source folder,
            // the last one's file wins.
            for (int r = 0; !toCurrent && s.ListView1 && r < s.ListView1->Count(); ++r) {
                const controls::ListItem* row = s.ListView1->Item(r);
                if (SubItem(row, psSourceFolder) == folder) {
                    file = SubItem(row, psFile);
                    if (file.isEmpty())
                        file = dir + row->Caption + QStringLiteral(".m3u8");
                }
            }
        } else if (platform::PathExists(dir + name + QStringLiteral(".m3u8"))) {
            // a start from the command line: the folder's list is only ever added to while current
            if (!toCurrent && s.PlaylistFile != dir + name + QStringLiteral(".m3u8"))
                return 0;
            toCurrent = true;
        }
        // The paths go to the folder's own list file rather than the open list: no rows are
        // appended, the playlists are re-sorted and shown, and 0 is returned.
        if (!toCurrent) {
            const bool isNew = file.isEmpty();
            if (isNew) {
                file = dir + UniquePlaylistName(s, h, name, false);
                QDir().mkpath(dir);
            }
            if (!WriteFolderList(h, file, paths, isNew))
                return 0;
            if (isNew && s.ListView1) {
                controls::ListItem* row = s.ListView1->Add();
                row->Caption = CaptionFromPath(file);
                row->SubItems = QStringList{file, folder};
            }
            s.ListOrderPos = -1;
            h.SortPlaylists();
            h.SetSettingsChanged();
            h.ShowPlaylistsPanel();
            return 0;
        }
    }

    s.AddingFiles = true;
    const bool wasEmpty = list.Count() == 0;
    // The playing row is held by pointer and its index read again at the end, so CurrentIndex
    // keeps pointing at the same track; it is -1 when nothing was playing.
    const controls::ListItem* playing = list.Item(s.CurrentIndex);
    KnownLocations known;
    // Locations already in the list are known, so a path already present is not added again.
    AddRowLocations(s, known);
    const int before = list.Count();
    for (const QString& path : paths) {
        if (!h.IsRunning())
            break;
        if (GetFileKind(path, s.Kinds) == fkCueSheet) {
            const int from = list.Count();
            if (ImportCueSheet(s, h, path) > 0) {
                AddRowLocations(s, known, from);
                ++s.CueSheetCounter;
            }
        } else if (!known.contains(path)) {
            h.FixTitleColumnWidth();
            NewTrackRow(list, path, DisplayNameFor(s, h, path));
        }
        // Lets the window repaint and react between files; it may also close the window, which the
        // IsRunning check at the loop's top catches.
        h.ProcessMessages();
    }
    const int appended = list.Count() - before;
    if (!h.IsRunning()) {
        // the window closed while the rows came: what it freed is not touched again
        s.AddingFiles = false;
        return appended;
    }
    if (appended > 0) {
        controls::ListItem* current = currentPlaylistRow(s);
        // The first rows into a list that was empty give the current playlist its own file. It is
        // named after the by-directory folder, else the open dialog's folder, else the current
        // caption, with the source folder taken from the first row's file.
        if (wasEmpty && current) {
            QString from;
            if (!noFolderList)
                from = folder.isEmpty() ? h.OpenDialogFolder() : folder;
            // a caption follows the same rules: "newlist_" (an unsaved list) becomes "newlist"
            const QString name = ListNameForFolder(from.isEmpty() ? current->Caption : from);
            s.PlaylistFile = s.PlaylistsDir() + UniquePlaylistName(s, h, name, false);
            current->Caption = CaptionFromPath(s.PlaylistFile);
            SetSubItem(current, psFile, s.PlaylistFile);
            SetSubItem(current, psSourceFolder, platform::FolderWithSlash(EntryFile(s, SubItem(list.Item(0), tsLocation))));
            s.ListOrderPos = -1;
            h.SortPlaylists();
            h.SetSettingsChanged();
            if (h.MediaLibraryOn())
                h.StartFolderWatch(SubItem(current, psSourceFolder));
        }
        if (!list.visible())  // a compact mode keeps its list panel hidden
            h.ShowListControls();
        s.CurrentIndex = playing ? playing->Index() : -1;
        s.PlaylistChanged = true;
    }
    s.AddingFiles = false;
    h.ArrangeLayout();
    return appended;
}

int AddFolder(ListState& s, ListHost& h, const QString& folder, bool noRecurse)
{
    // a large tree takes long to list: the window stays live meanwhile, and its rows come folder by
    // folder as AddFiles appends them
    const QString masks = AddableMasks(s);
    const bool recurse = h.IncludeSubdirs() && !noRecurse;
    // Shared with the task so the flag outlives this call; it is set when no result comes back, so
    // a scan still running ends at its next folder.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    const std::optional<std::vector<FolderFiles>> found = platform::AwaitInBackground<std::vector<FolderFiles>>(
        [masks, folder, recurse, stop] { return ScanFolders(masks, folder, recurse, *stop); },
        [&h] { return h.IsRunning(); });
    int appended = 0;
    if (!found) {
        stop->store(true);
        return 0;
    }
    for (const FolderFiles& f : *found) {
        if (!h.IsRunning())
            return appended;
        appended += AddFiles(s, h, f.files, false);
        h.ProcessMessages();
    }
    h.ArrangeLayout();
    return appended;
}

// Folders are added at once, in the order dropped; addable files are gathered and added in one
// AddFiles call at the end. Names whose extension starts with .m3u go back through playlists, or
// are dropped when it is null. Other files are ignored.
int AddDroppedPaths(ListState& s, ListHost& h, const QStringList& names, QStringList* playlists)
{
    int appended = 0;
    QStringList files;
    for (const QString& name : names) {
        if (!h.IsRunning())
            return appended;  // closed while a folder's rows came
        if (platform::IsFolder(name)) {
            appended += AddFolder(s, h, name, false);
        } else if (platform::IsRegularFile(name)) {
            if (KindExt(name).startsWith(QLatin1String(".m3u"))) {
                if (playlists)
                    *playlists << name;
            } else if (IsAddable(s, name)) {
                files << name;
            }
        }
    }
    if (!files.isEmpty())
        appended += AddFiles(s, h, files, false);
    else if (h.IsRunning())
        h.ArrangeLayout();
    return appended;
}

// Lyrics for an .lrc extension, Image when the extension is in kImages, and None otherwise, an
// empty extension included.
SideFileKind SideFileKindOf(const QString& path)
{
    const QString ext = KindExt(path);
    if (ext == QLatin1String(".lrc;"))
        return SideFileKind::Lyrics;
    static const QString kImages = QStringLiteral(".bmp;.jpg;.jpeg;.png;.gif;");
    return !ext.isEmpty() && kImages.contains(ext) ? SideFileKind::Image : SideFileKind::None;
}

// Picks where a side file for a track goes; empty for None, an address, or a location that is not
// an absolute file path. Lyrics sit beside the track under its stem, so "/m/song.flac" gives
// "/m/song.lrc". An image takes the "Artist - Album" name in the track's folder when both tags are
// set and TagFileNamePart returns a name. Otherwise it takes the stem plus ext, such as
// "/m/song.jpg".
QString SideFileTarget(const QString& trackLocation, SideFileKind kind, const QString& ext, const QString& artist,
                       const QString& album)
{
    if (kind == SideFileKind::None || platform::IsAddress(trackLocation))
        return {};
    const QString track = platform::LocationFile(trackLocation);
    const QFileInfo info(track);
    if (!info.isAbsolute() || info.fileName().isEmpty())
        return {};
    const QString folder = platform::FolderWithSlash(track);
    const QString stem = track.left(track.size() - info.suffix().size() - (info.suffix().isEmpty() ? 0 : 1));
    if (kind == SideFileKind::Lyrics)
        return stem + QStringLiteral(".lrc");
    if (!artist.isEmpty() && !album.isEmpty()) {
        const QString name = metadata::TagFileNamePart(artist + QStringLiteral(" - ") + album + ext);
        if (!name.isEmpty())
            return folder + name;
    }
    return stem + ext;
}

namespace {

// Copies through platform::SafeRewrite; replace picks commit, as CopyReplacing needs, and
// otherwise commitNew, as CopyNoReplace needs. False if the source cannot be opened or any step
// fails.
bool copyThroughTemporary(const QString& from, const QString& to, bool replace)
{
    QFile in;
    if (!platform::OpenForReading(in, from))
        return false;
    platform::SafeRewrite out(to);
    return out.open() && out.copyFrom(in.handle(), 0, -1) && (replace ? out.commit() : out.commitNew());
}

}  // namespace

bool CopyReplacing(const QString& from, const QString& to)
{
    struct stat a {
    }, b{};
    // When both paths name the same file by device and inode, there is nothing to copy, and the
    // call succeeds at once.
    if (::stat(platform::FileNameBytes(from).constData(), &a) == 0
        && ::stat(platform::FileNameBytes(to).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return true;  // one file
    return copyThroughTemporary(from, to, true);
}

bool CopyNoReplace(const QString& from, const QString& to)
{
    return !platform::PathExists(to) && copyThroughTemporary(from, to, false);
}

}  // namespace library
