#include "library/playlist_file.h"

#include "library/cue_sheet.h"
#include "library/play_order.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/codepage.h"
#include "platform/folder_list.h"
#include "platform/message.h"
#include "platform/runtime.h"
#include "platform/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <fcntl.h>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace library {

namespace {

// Existence checks for a whole list: entries of one folder usually follow each other, so the
// folder is opened once and each file looked up inside it instead of walking the full path.
class FileProbe {
public:
    ~FileProbe() { closeDir(); }
    bool isFile(const QString& path)
    {
        const QByteArray p = QFile::encodeName(path);
        const qsizetype slash = p.lastIndexOf('/');
        struct stat st {};
        if (slash <= 0 || slash + 1 >= p.size())
            return ::stat(p.constData(), &st) == 0 && S_ISREG(st.st_mode);
        if (dirName_.size() != slash || std::memcmp(dirName_.constData(), p.constData(), size_t(slash)) != 0) {
            closeDir();
            dirName_ = p.left(slash);
            dirFd_ = ::open(dirName_.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        if (dirFd_ < 0)
            return false;  // no such folder: no such file
        return ::fstatat(dirFd_, p.constData() + slash + 1, &st, 0) == 0 && S_ISREG(st.st_mode);
    }

private:
    void closeDir()
    {
        if (dirFd_ >= 0)
            ::close(dirFd_);
        dirFd_ = -1;
    }
    QByteArray dirName_;
    int dirFd_ = -1;
};

bool isDir(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool startsHash(const QString& line) { return line.startsWith(u'#'); }

bool isExtinf(const QString& line) { return line.startsWith(QLatin1String("#EXTINF:"), Qt::CaseInsensitive); }

// Reads "215" as 215; anything that is not a plain (signed) decimal number counts as 0.
qint64 extinfNumber(const QString& text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    return ok ? v : 0;
}

QString invalidFileText()
{
    switch (platform::CurrentUiLanguage()) {
    case platform::UiLanguage::SimplifiedChinese: return QStringLiteral("该文件已失效,即将删除之!");
    case platform::UiLanguage::TraditionalChinese: return QStringLiteral("該檔案已無效,即將刪除之!");
    default: return QStringLiteral("The file is invalid,will be deleted.");
    }
}

// A title or path inside one line of the file: line breaks would split the entry.
QString oneLine(QString text)
{
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return text;
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

// Qt puts "files/" and "info/" into the working folder when it cannot make the home trash:
// make the trash first, and accept only a move that landed in a trash folder.
bool MoveToTrash(const QString& path)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data + QStringLiteral("/Trash/files"))
        || !QDir().mkpath(data + QStringLiteral("/Trash/info")))
        return false;
    QString where;
    if (!QFile::moveToTrash(path, &where))
        return false;
    if (where.contains(QLatin1String("/Trash/")) || where.contains(QLatin1String("/.Trash")))
        return true;
    platform::MoveNoReplace(where, path);
    return false;
}

}  // namespace

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = p[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(QString(p + start, i - start));
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(QString(p + start, n - start));
    return lines;
}

bool LoadPlaylist(ListState& s, ListHost& h)
{
    controls::ListView& list = *s.MList;
    s.ListBusy = true;
    h.SetGroupTag(0);

    QStringList lines;
    {
        QFile f(s.PlaylistFile);
        if (!f.open(QIODevice::ReadOnly)) {
            // unreadable is not empty: the file is kept for the next try
            s.ListBusy = false;
            return false;
        }
        lines = SplitLines(platform::DecodeText(f.readAll()));
    }

    // 1. header
    if (!lines.isEmpty() && lines[0].startsWith(QLatin1String("#EXTM3U"), Qt::CaseInsensitive)) {
        const QString up = lines[0].toUpper();
        if (up.mid(8, 4) == QLatin1String("SORT"))
            h.SetGroupTag(2);
        else if (up.mid(8, 5) == QLatin1String("GROUP"))
            h.SetGroupTag(1);
        lines.removeFirst();
    }

    // 2. path lines whose file is gone leave with their "#EXTINF:" line
    QStringList kept;
    kept.reserve(lines.size());
    FileProbe probe;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        platform::CueReference ref;
        const bool cue = platform::ParseCueReference(line, &ref);
        const QString p = cue ? ref.path.trimmed() : line;
        bool keep;
        if (p.isEmpty())
            keep = false;
        else if (startsHash(p) || platform::IsAddress(p))
            keep = true;
        else if (!cue && p.contains(u'|'))
            keep = false;  // neither a track reference nor a file the player can add
        else
            keep = probe.isFile(ExpandPortablePath(p, s.DriveRoot));
        if (keep) {
            kept.append(line);
            continue;
        }
        s.PlaylistChanged = true;
        if (!p.isEmpty() && !kept.isEmpty() && startsHash(kept.last()))
            kept.removeLast();
    }

    // 3. a comment stays only as the "#EXTINF:" line of the entry after it
    lines.clear();
    lines.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QString& line = kept[i];
        if (!startsHash(line)) {
            lines.append(line);
            continue;
        }
        const QString next = i + 1 < kept.size() ? kept[i + 1] : QStringLiteral("#");
        if (isExtinf(line) && !startsHash(next) && !IsCueSheetLocation(next))
            lines.append(line);
        else
            s.PlaylistChanged = true;
    }

    // 4. rows
    QSet<QString> seen;
    seen.reserve(lines.size());
    const bool modNames = h.ModFilenames();
    const bool byRating = h.SortByRating();
    list.BeginUpdate();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!h.IsRunning()) {
            list.EndUpdate();
            s.ListBusy = false;
            return false;
        }
        const QString& line = lines[i];
        if (startsHash(line))
            continue;
        if (IsCueSheetLocation(line)) {
            MaxCueGroupNumber(s);
            ImportCueSheet(s, h, ExpandPortablePath(line, s.DriveRoot));
            h.ProcessMessages();
            continue;
        }
        const qsizetype before = seen.size();
        seen.insert(line);
        if (seen.size() == before) {
            s.PlaylistChanged = true;  // the same entry twice
            continue;
        }
        controls::ListItem* row = list.Add();
        const bool hasInfo = i > 0 && startsHash(lines[i - 1]);
        if (!hasInfo || modNames)  // else the "#EXTINF:" title is the caption
            row->Caption = DisplayNameFor(s, h, line);
        row->SubItems = QStringList{line, {}, {}, {}, {}, {}, {}};
        if (hasInfo) {
            const QString& inf = lines[i - 1];
            const qsizetype comma = inf.indexOf(u',');  // 0-based; 8 is right after "#EXTINF:"
            QString title;
            if (comma < 8) {
                title = inf.mid(8).trimmed();
                row->SubItems[1] = QStringLiteral("0");
            } else {
                title = inf.mid(comma + 1).trimmed();
                if (comma > 8) {
                    const QString number = inf.mid(8, comma - 8).trimmed();
                    const qint64 seconds = extinfNumber(number);
                    if (seconds >= 1) {
                        row->SubItems[1] = number;
                        row->SubItems[2] = FormatTime(seconds * 10);
                    } else {
                        row->SubItems[1] = QStringLiteral("0");
                    }
                }
            }
            if (!modNames || platform::IsCueReference(line))
                row->Caption = MoveRatingMarker(ConvertRatingMarker(title), false, byRating);
        }
        h.ProcessMessages();
    }
    list.EndUpdate();
    const int n = list.Count();
    if (n == 0) {
        // 6. nothing left: the list goes, with its file
        h.ShowMainWindow();
        h.ShowMessage(invalidFileText(), s.PlaylistFile, platform::MB_OK);
        s.PlaylistChanged = false;
        s.ListBusy = false;
        const controls::ListItem* sel = s.ListView1 ? s.ListView1->Selected() : nullptr;
        if (h.WindowUp() && sel && !SubItem(sel, 0).isEmpty()) {
            h.DeleteSelectedPlaylist();
        } else {
            MoveToTrash(s.PlaylistFile);  // kept when there is no trash to take it
            s.PlaylistFile.clear();
            if (s.ListView1 && s.ListView1->Count() == 1)
                h.ShowEmptyState();
        }
        return false;
    }

    // 5. the list has rows
    if (h.WindowUp() && s.ListView1) {
        controls::ListItem* sel = s.ListView1->Selected();
        controls::ListItem* current = s.ListView1->Item(s.ListIndex);
        if (sel && SubItem(sel, 0).isEmpty() && current) {
            // the selection moved to a new list while the load let the event loop run
            current->Caption = CaptionFromPath(s.PlaylistFile);
            SetSubItem(current, 0, s.PlaylistFile);
            SetSubItem(current, 1, folderOf(EntryFile(s, SubItem(list.Item(0), 0))));
            s.ListIndex = sel->Index();
        }
    }
    list.SetItemIndex(-1);
    h.ShowListControls();
    if (s.StreamOpen) {
        const int selectedList = s.ListView1 ? s.ListView1->ItemIndex() : -1;
        if (selectedList >= 0 && selectedList == s.PlayingListIndex && s.PlayingRow >= 0 && s.PlayingRow < n) {
            s.NextIndex = s.CurrentIndex = s.PlayingRow;
            s.PlayingItem = list.Item(s.PlayingRow);
            h.UpdateNowPlayingInfo();
        } else {
            s.NextIndex = h.RandomOn() ? platform::RandomBelow(n) : 0;
        }
    } else {
        if (s.NextIndex > n - 1) {
            s.NextIndex = n - 1;
            s.OrderPos = -1;
        }
        // an order restored from the settings must name every row once
        if (s.PlaylistChanged || !IsPermutation(s.PlayOrder, n) || s.OrderPos >= n)
            s.OrderPos = -1;
        if (h.RandomOn() && s.OrderPos == -1) {
            if (s.NextIndex == -1)
                s.NextIndex = platform::RandomBelow(n);
            const int tag = h.GroupTag();
            if ((h.GroupingOn() && tag == 1) || (!h.GroupingOn() && tag == 2))
                ResetPlayOrder(s, h);
            h.SetSettingsChanged();
        } else if (!h.RandomOn() && s.NextIndex == -1) {
            s.NextIndex = 0;
            h.SetSettingsChanged();
        }
    }
    list.SetItemIndex(s.NextIndex);
    h.ArrangeLayout();
    MaxCueGroupNumber(s);
    s.ListBusy = false;
    if (s.PlaylistChanged)
        SavePlaylist(s, h);
    if (h.WindowUp()) {
        if (h.MediaLibraryOn())
            h.RefreshMediaLibrary();
        h.RepaintList();
    }
    return true;
}

QByteArray PlaylistFileBytes(const ListState& s, ListHost& h)
{
    QString out;
    const bool portable = h.PortableOn();
    const bool byRating = h.SortByRating();
    if (h.GroupingOn())
        out += QStringLiteral("#EXTM3U Group\r\n");
    else if (h.SortOn())
        out += QStringLiteral("#EXTM3U Sort\r\n");
    const controls::ListView& list = *s.MList;
    for (int r = 0; r < list.Count(); ++r) {
        const controls::ListItem* row = list.Item(r);
        const QString location = SubItem(row, 0);
        if (location.contains(u'\n') || location.contains(u'\r'))
            continue;  // cannot stand on one line; it would read back as two entries
        const QString length = SubItem(row, 1);
        if (!length.isEmpty()) {
            out += QStringLiteral("#EXTINF:") + length + u',';
            out += oneLine(ConvertRatingMarker(MoveRatingMarker(row->Caption, true, byRating)));
            out += QStringLiteral("\r\n");
        }
        out += MakePortablePath(location, portable, s.DriveRoot);
        out += QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF", 3) + out.toUtf8();
}

bool SavePlaylist(ListState& s, ListHost& h)
{
    if (!h.WindowUp() || !h.TrackListVisible() || s.PlaylistFile.isEmpty() || !s.MList)
        return false;
    const QByteArray bytes = PlaylistFileBytes(s, h);
    QString reason;
    const QString folder = QFileInfo(s.PlaylistFile).absolutePath();
    if (!QDir().mkpath(folder) || !isDir(folder)) {
        reason = QStringLiteral("the folder %1 cannot be made").arg(folder);
    } else if (platform::WriteFileAtomic(s.PlaylistFile, bytes, &reason)) {
        s.PlaylistChanged = false;
        return true;
    }
    h.ShowMessage(QStringLiteral("Unable to write to %1 (%2)").arg(s.PlaylistFile, reason), s.PlaylistFile,
                  platform::MB_OK | platform::MB_ICONERROR);
    return false;
}

QString UniquePlaylistName(const ListState& s, ListHost& h, const QString& name, bool isFile)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot >= 0 ? name.mid(dot).toLower() : QString();
    if (isFile && ext == QLatin1String(".m3u8"))
        return name;
    QString base = isFile ? (dot >= 0 ? name.left(dot) : name).trimmed() : name;
    base.replace(u'/', u'_');
    const bool byCaption = h.WindowUp() && h.ByDirectories() && s.ListMode != 2 && s.ListView1;
    const QString dir = s.PlaylistsDir();
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? base : base + QString::number(n);
        bool taken = false;
        if (byCaption) {
            for (int r = 0; r < s.ListView1->Count() && !taken; ++r)
                taken = s.ListView1->Item(r)->Caption.startsWith(candidate, Qt::CaseInsensitive);
        } else {
            taken = QFileInfo::exists(dir + candidate + QStringLiteral(".m3u8"));
        }
        if (!taken)
            return candidate + QStringLiteral(".m3u8");
    }
}

void ClearTrackList(ListState& s, ListHost& h)
{
    if (s.MList) {
        if (s.MList->Count() == 0 && !s.StreamOpen)
            h.ForgetCoverCandidates();
        s.MList->Clear();
    }
    if (!s.StreamOpen)
        s.OrderPos = -1;
    s.NextIndex = s.CurrentIndex = -1;
    s.PlaylistFile.clear();
    s.CueSheetCounter = 1;
    h.FixTitleColumnWidth();
}

// Folder of the first entry line (as stored) whose folder exists, with "/"; empty when none.
static QString sourceFolder(const ListState& s, const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = SplitLines(platform::DecodeText(f.readAll()));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || startsHash(line))
            continue;
        const QString folder = folderOf(EntryFile(s, line));
        if (!folder.isEmpty() && !platform::IsAddress(folder) && isDir(folder))
            return folder;
    }
    return {};
}

void LoadPlaylists(ListState& s, ListHost& h)
{
    const QString dir = s.PlaylistsDir();
    QStringList files;
    for (const QString& name : platform::ListFolder(dir, {QStringLiteral("*.m3u*")})) {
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
    const bool folderListStart = s.ListMode == 2 && !h.AddNewFilesToList() && h.ByDirectories();
    if (!folderListStart && (s.PlaylistFile.isEmpty() || !files.contains(s.PlaylistFile))) {
        s.PlaylistFile = files[pick];
        h.SetSettingsChanged();
    }
    controls::ListView& lists = *s.ListView1;
    lists.BeginUpdate();
    for (const QString& file : files) {
        controls::ListItem* row = lists.Add();
        row->Caption = CaptionFromPath(file);
        row->SubItems = QStringList{file, sourceFolder(s, file)};
    }
    lists.EndUpdate();
    h.SortPlaylists();
    if (folderListStart)
        return;
    s.ListIndex = -1;
    for (int r = 0; r < lists.Count(); ++r)
        if (SubItem(lists.Item(r), 0) == s.PlaylistFile)
            s.ListIndex = r;
    lists.SetItemIndex(s.ListIndex);  // the switching handler loads it
    h.ScrollIntoView(&lists, s.ListIndex);
    if (h.RandomOn()) {
        s.ListOrderPos = -1;
        if (IsPermutation(s.ListOrder, lists.Count()))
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
