/*
 * Keeps the rows of the playlist list. LoadPlaylists moves stray list files to free .m3u8 names
 * and reads each kept file's first existing entry folder off the window's thread. It then fills
 * the rows and restores the current list and its shuffle position. New rows come from NewPlaylist,
 * which makes a row with no file, or from ImportPlaylistFile, which copies an outside file in
 * through CopyPlaylistIn and CopyPlaylistFile. In each row, psFile holds the file (empty when
 * there is none) and psSourceFolder holds the folder that was found.
 */
#include "library/playlists.h"

#include "library/add_files.h"
#include "library/play_order.h"
#include "library/playlist_file.h"
#include "library/track_rows.h"

#include "platform/address.h"
#include "platform/background_task.h"
#include "platform/background_write.h"
#include "platform/codepage.h"
#include "platform/file_name.h"
#include "platform/folder_list.h"
#include "platform/permutation.h"
#include "platform/runtime.h"
#include "platform/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace library {

namespace {

bool hasFile(const ListState& s, int row) { return !SubItem(s.ListView1->Item(row), psFile).isEmpty(); }

// Folder of the first entry (as stored) whose folder exists, with "/"; empty when none.
QString sourceFolder(const QString& driveRoot, const QString& file)
{
    // Every list is looked at as the window starts: its head names the folder almost always, and
    // the whole of a long list is read only when the head does not.
    constexpr qint64 kHeadBytes = 64 * 1024;
    QFile f;
    if (!platform::OpenForReading(f, file))
        return {};
    const QString listFolder = platform::FolderWithSlash(file);
    // Returns the folder of the first non-address entry whose folder exists. It tries the stored
    // path expanded with driveRoot and, for a path not starting with "/", the same path beside the
    // list file; nullopt when no entry gives one.
    auto firstFolder = [&](const QByteArray& bytes) -> std::optional<QString> {
        const QStringList lines = SplitLines(platform::DecodeText(bytes));
        for (const PlaylistEntry& e : ParsePlaylistText(lines, KeptBytesLines(bytes, lines.size())).entries) {
            if (platform::IsAddress(e.location))
                continue;
            const QString stored = platform::LocationFile(e.keptLocation.isEmpty() ? e.location : e.keptLocation);
            QStringList folders{platform::FolderWithSlash(ExpandPortablePath(stored, driveRoot))};
            if (!stored.startsWith(u'/'))
                folders << platform::FolderWithSlash(BesideList(listFolder, stored));
            for (const QString& folder : folders)
                if (!folder.isEmpty() && platform::IsFolder(folder))
                    return folder;
        }
        return std::nullopt;
    };
    const QByteArray head = f.read(kHeadBytes);
    // whole lines of a one-byte text (a UTF-16 one is read whole): its last line may be cut short
    const qsizetype lineEnd = head.lastIndexOf('\n');
    // The head alone is parsed only when the file goes on past it, holds a line end after its
    // first byte and has no NUL byte; it is then cut after that line end. For a 1 MB list whose
    // last newline within the head is at 65,000, the first 65,001 bytes are parsed.
    if (!f.atEnd() && lineEnd > 0 && !head.contains('\0')) {
        if (std::optional<QString> folder = firstFolder(head.left(lineEnd + 1)))
            return *folder;
    }
    // This is reached for a file of at most 64 KiB, a head with a NUL byte or no usable line end,
    // or a head naming no folder: the whole file is parsed, the head included again.
    return firstFolder(head + f.readAll()).value_or(QString());
}

}  // namespace

int NewPlaylist(ListState& s, ListHost& h, const QString& panelCaption)
{
    controls::ListView& lists = *s.ListView1;
    QString caption = UniquePlaylistName(s, h, panelCaption, false);
    // UniquePlaylistName with isFile false returns the name with ".m3u8" appended, so those five
    // characters are cut before the "_" goes on.
    caption.chop(QStringLiteral(".m3u8").size());
    controls::ListItem* row = lists.Add();
    row->Caption = caption + u'_';
    row->SubItems = QStringList{QString(), QString()};
    // A row was added, so the shuffle position is dropped and NextPlaylistRow walks the rows in
    // order.
    s.ListOrderPos = -1;
    h.SortPlaylists();
    h.SetSettingsChanged();
    if (lists.Count() == 1)
        lists.SetItemIndex(row->Index());
    return row->Index();
}

int FirstFilelessPlaylist(const ListState& s)
{
    for (int r = 0; s.ListView1 && r < s.ListView1->Count(); ++r)
        if (!hasFile(s, r))
            return r;
    return -1;
}

bool CopyPlaylistFile(const QString& source, const QString& target)
{
    QFile in;
    if (!platform::OpenForReading(in, source))
        return false;
    const QByteArray anchored = AnchoredPlaylistText(source, in.readAll());
    in.close();
    // When AnchoredPlaylistText gives back no text, the file itself is copied without replacing
    // target; otherwise the anchored text is written as a new file.
    return anchored.isEmpty() ? CopyNoReplace(source, target) : platform::WriteNewFile(target, anchored);
}

bool CopyPlaylistIn(const QString& source, const QString& target, const std::function<bool()>& keepWaiting)
{
    const std::optional<bool> copied
        = platform::AwaitInBackground<bool>([source, target] { return CopyPlaylistFile(source, target); }, keepWaiting);
    return copied.value_or(false);
}

int ImportPlaylistFile(ListState& s, ListHost& h, const QString& path)
{
    const QString source = platform::AbsoluteFileName(path);
    const QString dir = s.PlaylistsDir();
    if (QFileInfo(source).absolutePath() + u'/' == dir || !s.ListView1)
        return -1;
    QDir().mkpath(dir);
    const QString copy = dir + UniquePlaylistName(s, h, CaptionFromPath(source), false);
    if (!CopyPlaylistIn(source, copy, [&h] { return h.IsRunning(); }))
        return -1;
    controls::ListItem* row = s.ListView1->Add();
    row->Caption = CaptionFromPath(copy);
    row->SubItems = QStringList{copy, QString()};
    if (s.MList && s.MList->Count() == 0)
        s.ListView1->SetItemIndex(row->Index());
    s.ListOrderPos = -1;
    h.SortPlaylists();
    h.SetSettingsChanged();
    h.ShowPlaylistsPanel();
    return row->Index();
}

int NextPlaylistRow(ListState& s)
{
    const int count = s.ListView1 ? s.ListView1->Count() : 0;
    if (count == 0)
        return -1;
    if (count < 2 || s.ListOrderPos < 0) {
        // In order: the row after the current one, wrapping, with a file-less row stepped over
        // once. With 3 rows and ListIndex 2 the next is 0, or 1 when row 0 has no file; ListIndex
        // -1 gives 0.
        int next = (s.ListIndex + 1) % count;
        if (!hasFile(s, next))
            next = (next + 1) % count;
        return next;
    }
    // Advances the shuffle position; past the end of ListOrder the order is rebuilt and the round
    // starts at 0. An empty order, or a row number outside the list, gives -1.
    auto step = [&s] {
        if (++s.ListOrderPos >= int(s.ListOrder.size())) {
            BuildPlaylistShuffleOrder(s);  // ListOrderPos is past 0: the round starts with another list
            s.ListOrderPos = 0;
        }
        return s.ListOrder.empty() ? -1 : s.ListOrder[size_t(s.ListOrderPos)];
    };
    int next = step();
    if (next >= 0 && next < count && !hasFile(s, next))
        next = step();
    return next >= 0 && next < count ? next : -1;
}

QString UniquePlaylistName(const ListState& s, ListHost& h, const QString& name, bool isFile)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot >= 0 ? name.mid(dot).toLower() : QString();
    if (isFile && ext == QLatin1String(".m3u8"))
        return name;
    QString base = isFile ? (dot >= 0 ? name.left(dot) : name).trimmed() : name;
    base.replace(u'/', u'_');
    // Names are checked against row captions only when the window is up, lists go by directories,
    // the list is not temporary and ListView1 exists; otherwise the files in the playlists folder
    // decide.
    const bool byCaption = h.WindowUp() && h.ByDirectories() && s.ListMode != lmTemporary && s.ListView1;
    if (!byCaption) {
        platform::WaitForBackgroundWrites();  // a new list still on its way is a taken name
        return FreePlaylistName(s.PlaylistsDir(), base);
    }
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? base : base + QString::number(n);
        bool taken = false;
        for (int r = 0; r < s.ListView1->Count() && !taken; ++r)
            taken = s.ListView1->Item(r)->Caption.startsWith(candidate, Qt::CaseInsensitive);
        if (!taken)
            return candidate + QStringLiteral(".m3u8");
    }
}

QString FreePlaylistName(const QString& dir, QString base)
{
    base.replace(u'/', u'_');
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? base : base + QString::number(n);
        // With Mix.m3u8 in dir, base Mix yields Mix2.m3u8; the loop ends at the first number with
        // no such path.
        if (!platform::PathExists(dir + candidate + QStringLiteral(".m3u8")))
            return candidate + QStringLiteral(".m3u8");
    }
}

void LoadPlaylists(ListState& s, ListHost& h)
{
    const QString dir = s.PlaylistsDir();
    QStringList files;
    for (const QString& name : platform::ListFolder(dir, {QStringLiteral("*.m3u*")})) {
        // A file already named .m3u8, in any case, comes back unchanged. Any other *.m3u* file
        // gets a free .m3u8 name, is moved there and is left out of this start's rows.
        const QString free = UniquePlaylistName(s, h, name, true);
        if (free.compare(name, Qt::CaseInsensitive) != 0)
            platform::MoveNoReplace(dir + name, dir + free);  // seen as a list from the next start on
        else if (name.section(u'.', -1).size() == 4)
            files.append(dir + name);
    }
    if (files.isEmpty()) {
        ClearTrackList(s, h);
        return;
    }
    const int pick = platform::RandomBelow(int(files.size()));
    // When a temporary folder list starts without adding new files, the saved PlaylistFile is kept
    // and no row is selected below.
    const bool folderListStart = s.ListMode == lmTemporary && !h.AddNewFilesToList() && h.ByDirectories();
    if (!folderListStart && (s.PlaylistFile.isEmpty() || !files.contains(s.PlaylistFile))) {
        s.PlaylistFile = files[pick];
        h.SetSettingsChanged();
    }
    // a list whose head names no existing folder is read whole and each entry's folder looked up:
    // seconds for a million lines, so the window stays live and its commands wait meanwhile
    const bool wasBusy = s.ListBusy;
    // ListBusy is restored to its earlier value after the wait rather than cleared, so a caller
    // that was already busy stays busy.
    s.ListBusy = true;
    const std::optional<QStringList> folders = platform::AwaitInBackground<QStringList>(
        [files, root = s.DriveRoot] {
            QStringList out;
            for (const QString& file : files)
                out << sourceFolder(root, file);
            return out;
        },
        [&h] { return h.IsRunning(); });
    s.ListBusy = wasBusy;
    if (!folders)
        return;  // closing
    controls::ListView& lists = *s.ListView1;
    lists.BeginUpdate();
    for (qsizetype i = 0; i < files.size(); ++i) {
        controls::ListItem* row = lists.Add();
        row->Caption = CaptionFromPath(files[i]);
        SetSubItem(row, psFile, files[i]);
        SetSubItem(row, psSourceFolder, (*folders)[i]);
    }
    lists.EndUpdate();
    h.SortPlaylists();
    if (folderListStart)
        return;
    s.ListIndex = -1;
    for (int r = 0; r < lists.Count(); ++r)
        if (SubItem(lists.Item(r), psFile) == s.PlaylistFile)
            s.ListIndex = r;
    lists.SetItemIndex(s.ListIndex);  // the switching handler loads it
    h.ScrollIntoView(&lists, s.ListIndex);
    if (h.RandomOn()) {
        s.ListOrderPos = -1;
        // The saved order is kept only when it is a permutation of the row count, and the position
        // becomes the place of the current row in it: with order {2,0,3,1} and ListIndex 3,
        // ListOrderPos is 2. Otherwise a new shuffle is made and saved.
        if (platform::IsPermutation(s.ListOrder, lists.Count()))
            for (size_t i = 0; i < s.ListOrder.size(); ++i)
                if (s.ListOrder[i] == s.ListIndex)
                    s.ListOrderPos = int(i);
        if (s.ListOrderPos < 0) {
            InitPlaylistShuffle(s);
            h.SetSettingsChanged();
        }
    }
}

}  // namespace library
