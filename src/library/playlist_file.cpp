#include "library/playlist_file.h"

#include "lang/language_table.h"
#include "library/cue_sheet.h"
#include "library/list_sort.h"
#include "library/play_order.h"
#include "library/row_slices.h"
#include "library/start_list.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/background_task.h"
#include "platform/background_write.h"
#include "platform/codepage.h"
#include "platform/file_name.h"
#include "platform/folder_list.h"
#include "platform/message.h"
#include "platform/permutation.h"
#include "platform/runtime.h"
#include "platform/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>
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
        const QByteArray p = platform::FileNameBytes(path);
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
    return ::stat(platform::FileNameBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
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

// A title or path inside one line of the file: line breaks would split the entry.
QString oneLine(QString text)
{
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return text;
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

QString BesideList(const QString& listFolder, QString relative)
{
    return QDir::cleanPath(listFolder + relative.replace(u'\\', u'/'));
}

QStringList KeptBytesLines(const QByteArray& bytes, qsizetype count)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return {};
    const QByteArrayView body
        = bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    if (body.contains('\0'))
        return {};  // UTF-16 without a mark
    if (platform::IsValidUtf8(body))
        return {};  // the text is the bytes: a second copy of a long list's lines would keep nothing
    QStringList kept = SplitLines(platform::FileNameFromBytes(body));
    return kept.size() == count ? kept : QStringList();
}

PlaylistText ParsePlaylistText(const QStringList& lines, const QStringList& kept)
{
    PlaylistText text;
    qsizetype i = 0;
    if (!lines.isEmpty() && lines[0].startsWith(QLatin1String("#EXTM3U"), Qt::CaseInsensitive)) {
        const QString up = lines[0].toUpper();
        if (up.mid(8, 4) == QLatin1String("SORT"))
            text.groupTag = ListHost::laSorted;
        else if (up.mid(8, 5) == QLatin1String("GROUP"))
            text.groupTag = ListHost::laGrouped;
        i = 1;
    }
    QString info;  // the "#EXTINF:" line waiting for its path line
    for (; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (startsHash(line)) {
            // only the last "#EXTINF:" before a path line stays; other comments go
            if (!info.isEmpty() || !isExtinf(line))
                text.dropped = true;
            if (isExtinf(line))
                info = line;
            continue;
        }
        if (line.isEmpty() || line.contains(QChar(0))) {
            // an empty line is no entry; a NUL would hide the rest of the name from the file system
            text.dropped = true;
            if (!line.isEmpty())
                info.clear();
            continue;
        }
        if (!info.isEmpty() && IsCueSheetLocation(line)) {
            text.dropped = true;  // a sheet's tracks take their titles from the sheet
            info.clear();
        }
        const QString keptLine = kept.size() == lines.size() ? kept[i].trimmed() : QString();
        text.entries.push_back({line, info, false, keptLine != line ? keptLine : QString()});
        info.clear();
    }
    if (!info.isEmpty())
        text.dropped = true;
    return text;
}

ExtinfFields ParseExtinf(const QString& line)
{
    constexpr qsizetype kValueAt = 8;  // right after "#EXTINF:"
    ExtinfFields f;
    // attributes before the title may hold quoted commas: tvg-name="A, B"
    qsizetype comma = -1;
    bool quoted = false;
    for (qsizetype i = kValueAt; i < line.size() && comma < 0; ++i) {
        if (line[i] == u'"')
            quoted = !quoted;
        else if (line[i] == u',' && !quoted)
            comma = i;
    }
    if (comma < 0) {
        f.title = line.mid(kValueAt).trimmed();
        f.length = QStringLiteral("0");
        return f;
    }
    f.title = line.mid(comma + 1).trimmed();
    if (comma == kValueAt)
        return f;  // no length given: the row writes no "#EXTINF:" line
    const QString number = line.mid(kValueAt, comma - kValueAt).trimmed().section(u' ', 0, 0);
    const qint64 seconds = extinfNumber(number);
    if (seconds >= 1) {
        f.length = number;
        f.lengthText = FormatTime(seconds * 10);
    } else {
        f.length = QStringLiteral("0");
    }
    return f;
}

namespace {

// Where an entry's file is. A relative name is the player's own portable form when the drive root
// holds it, else relative to the list's folder (as other players write it, "\" separators too).
// Empty when there is no such file.
class EntryResolver {
public:
    EntryResolver(const QString& driveRoot, const QString& listFile)
        : driveRoot_(driveRoot)
        , listFolder_(platform::FolderWithSlash(listFile))
    {
    }

    QString file(const QString& path)
    {
        if (path.startsWith(u'/'))
            return probe_.isFile(path) ? path : QString();
        if (!driveRoot_.isEmpty() && probe_.isFile(driveRoot_ + path))
            return path;
        if (listFolder_.isEmpty())
            return {};
        const QString absolute = BesideList(listFolder_, path);
        return probe_.isFile(absolute) ? absolute : QString();
    }

private:
    FileProbe probe_;
    QString driveRoot_, listFolder_;
};

// A list this long per thread is worth a thread of its own for its existence checks.
constexpr size_t kEntriesPerProbeThread = 2000;
constexpr size_t kMaxProbeThreads = 4;

// The location a row gets for an entry; false when its file cannot be found now (the entry keeps
// the location it was stored with).
bool resolveEntry(EntryResolver& resolver, QString& location)
{
    if (platform::IsAddress(location)) {
        if (!location.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
            return true;
        const QString local = QUrl(location).toLocalFile();
        const QString file = local.isEmpty() ? QString() : resolver.file(local);
        if (!file.isEmpty())
            location = file;
        return !file.isEmpty();
    }
    // a name of the reference's form is a file of its own where its audio part is no file and the
    // whole is one; both are looked for as the list names them (beside the list too)
    platform::CueReference ref;
    if (platform::ParseCueReferenceForm(location, &ref)) {
        const QString file = resolver.file(ref.path);
        if (!file.isEmpty()) {
            location = file + location.mid(ref.path.size());
            return true;
        }
    }
    const QString file = resolver.file(location);
    if (file.isEmpty())
        return false;
    location = file;
    return true;
}

// A name that is a file as its bytes stand is kept as those bytes; otherwise the encoding's reading
// when it finds a file whose name is that text (a list written under a legacy code page). A name
// found under neither keeps its bytes: a save writes the line back as it was, and the row of a file
// gone from its folder (named by those bytes) is known for gone.
bool resolveKeepingBytes(EntryResolver& resolver, PlaylistEntry& e)
{
    if (e.keptLocation.isEmpty())
        return resolveEntry(resolver, e.location);
    QString kept = e.keptLocation;
    if (resolveEntry(resolver, kept)) {
        e.location = kept;
        return true;
    }
    if (resolveEntry(resolver, e.location))
        return true;
    e.location = e.keptLocation;
    return false;
}

}  // namespace

void ResolvePlaylistEntries(const QString& driveRoot, const QString& listFile, PlaylistEntries& entries)
{
    // The existence checks of a long list share out over a few threads, each a run of entries: each
    // check mostly waits on the file system, and the window's first frame waits for all of them.
    const size_t n = entries.size();
    const size_t parts = std::clamp<size_t>(n / kEntriesPerProbeThread, 1, kMaxProbeThreads);
    const size_t share = (n + parts - 1) / parts;
    auto resolveRun = [&](size_t from) {
        EntryResolver resolver(driveRoot, listFile);
        for (size_t i = from; i < std::min(n, from + share); ++i)
            entries[i].missing = !resolveKeepingBytes(resolver, entries[i]);
    };
    std::vector<std::thread> helpers;
    for (size_t p = 1; p < parts; ++p)
        helpers.emplace_back(resolveRun, p * share);
    resolveRun(0);
    for (std::thread& t : helpers)
        t.join();
}

QByteArray AnchoredPlaylistText(const QString& listFile, const QByteArray& bytes)
{
    QStringList lines = SplitLines(platform::DecodeText(bytes));
    const QStringList kept = KeptBytesLines(bytes, lines.size());
    const QString folder = platform::FolderWithSlash(QFileInfo(listFile).absoluteFilePath());
    FileProbe probe;
    auto anchored = [&folder](const QString& relative) { return BesideList(folder, relative); };
    bool changed = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString& raw = lines[i];
        // a name kept as its bytes, as the list's loading takes it
        if (!kept.isEmpty() && kept[i] != raw && !startsHash(raw.trimmed())) {
            const QString name = kept[i].trimmed();
            if (probe.isFile(name.startsWith(u'/') ? name : anchored(name))
                || raw.contains(QChar::ReplacementCharacter))
                raw = kept[i];
        }
        const QString line = raw.trimmed();
        if (line.isEmpty() || startsHash(line) || line.startsWith(u'/') || line.startsWith(u'\\')
            || platform::IsAddress(line) || (line.size() > 1 && line[1] == u':'))
            continue;
        platform::CueReference ref;
        const bool cue = platform::ParseCueReferenceForm(line, &ref);
        const QString file = cue && probe.isFile(anchored(ref.path)) ? ref.path : line;
        if (!probe.isFile(anchored(file)))
            continue;  // not beside the list (the player's own portable form, or missing): as written
        raw = anchored(file) + line.mid(file.size());
        changed = true;
    }
    if (!changed)
        return {};
    return QByteArray("\xEF\xBB\xBF", 3)
        + platform::FileNameBytes(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

bool AppendPlaylistRows(ListState& s, ListHost& h, PlaylistEntries& entries)
{
    controls::ListView& list = *s.MList;
    const bool modNames = h.ModFilenames();
    const bool byRating = h.SortByRating();
    list.BeginUpdate();
    for (; !entries.empty(); entries.pop_front()) {
        const PlaylistEntry& e = entries.front();
        if (!h.IsRunning()) {
            list.EndUpdate();
            return false;
        }
        if (IsCueSheetLocation(e.location)) {
            MaxCueGroupNumber(s);
            // a sheet whose tracks cannot be read now keeps its line, so the save does not lose it
            if (ImportCueSheet(s, h, ExpandPortablePath(e.location, s.DriveRoot)) == 0
                && s.Unlisted.file == s.PlaylistFile)
                s.Unlisted.lines << e.location;
            h.ProcessMessages();
            continue;
        }
        controls::ListItem* row;
        if (e.info.isEmpty()) {
            row = NewTrackRow(list, e.location, DisplayNameFor(s, h, e.location));
        } else {
            const ExtinfFields f = ParseExtinf(e.info);
            const QString title = MoveRatingMarker(ConvertRatingMarker(f.title), false, byRating);
            // "Mod filenames" names a row after its tags, which a missing file cannot give; the
            // rating stays whatever names it
            const bool tagged = modNames && !e.missing && !platform::IsCueReference(e.location);
            QString caption = title;
            if (tagged || f.title.isEmpty())
                caption = CopyRatingMarker(DisplayNameFor(s, h, e.location), title);
            row = NewTrackRow(list, e.location, caption, f.length, f.lengthText);
        }
        row->Missing = e.missing;
        h.ProcessMessages();
    }
    list.EndUpdate();
    return true;
}

void RestorePlayState(ListState& s, ListHost& h)
{
    controls::ListView& list = *s.MList;
    const int n = list.Count();
    if (h.WindowUp() && s.ListView1) {
        controls::ListItem* sel = s.ListView1->Selected();
        controls::ListItem* current = s.ListView1->Item(s.ListIndex);
        if (sel && SubItem(sel, psFile).isEmpty() && current) {
            // the selection moved to a new list while the load let the event loop run
            current->Caption = CaptionFromPath(s.PlaylistFile);
            SetSubItem(current, psFile, s.PlaylistFile);
            SetSubItem(current, psSourceFolder, platform::FolderWithSlash(EntryFile(s, SubItem(list.Item(0), tsLocation))));
            s.ListIndex = sel->Index();
        }
    }
    list.SetItemIndex(-1);
    if (!list.visible())  // a compact mode keeps its list panel hidden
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
        if (s.PlaylistChanged || !platform::IsPermutation(s.PlayOrder, n) || s.OrderPos >= n)
            s.OrderPos = -1;
        if (h.RandomOn() && s.OrderPos == -1) {
            if (s.NextIndex == -1)
                s.NextIndex = platform::RandomBelow(n);
            if (ListHost::ArrangedAsModesAsk(h.GroupTag(), h.GroupingOn()))
                ResetPlayOrder(s, h);
            h.SetSettingsChanged();
        } else if (!h.RandomOn() && s.NextIndex == -1) {
            s.NextIndex = 0;
            h.SetSettingsChanged();
        }
    }
    list.SetItemIndex(s.NextIndex);
}

void DropRepeatedEntries(PlaylistText& text)
{
    // a set of every location of a long list is large: it lives here, off the window's thread,
    // only as long as the look-up
    QSet<QString> seen;
    seen.reserve(qsizetype(text.entries.size()));
    const auto repeated = [&seen](const PlaylistEntry& e) {
        if (IsCueSheetLocation(e.location))
            return false;  // a sheet's tracks are told apart by the sheet's import
        const qsizetype before = seen.size();
        seen.insert(e.location);
        return seen.size() == before;
    };
    const auto end = std::remove_if(text.entries.begin(), text.entries.end(), repeated);
    if (end != text.entries.end()) {
        text.entries.erase(end, text.entries.end());
        text.dropped = true;
    }
}

std::optional<PlaylistText> ReadPlaylistFile(const QString& listFile, const QString& driveRoot)
{
    QFile f;
    if (!platform::OpenForReading(f, listFile))
        return std::nullopt;
    // each form of a long list goes as soon as the next is made: the bytes, their text, its lines
    QByteArray bytes = f.readAll();
    f.close();
    QStringList lines = SplitLines(platform::DecodeText(bytes));
    PlaylistText text = ParsePlaylistText(lines, KeptBytesLines(bytes, lines.size()));
    lines = QStringList();
    bytes = QByteArray();
    ResolvePlaylistEntries(driveRoot, listFile, text.entries);
    DropRepeatedEntries(text);
    return text;
}

bool LoadPlaylist(ListState& s, ListHost& h, QObject* saveContext)
{
    platform::WaitForBackgroundWrites();
    s.ListBusy = true;
    h.SetGroupTag(0);
    s.Unlisted = {};
    // a long list takes seconds to read and look up: the window stays live meanwhile
    std::optional<std::optional<PlaylistText>> read = platform::AwaitInBackground<std::optional<PlaylistText>>(
        [file = s.PlaylistFile, root = s.DriveRoot] {
            if (std::optional<std::optional<PlaylistText>> early = TakeStartListRead(file, root))
                return std::move(*early);
            return ReadPlaylistFile(file, root);
        },
        [&h] { return h.IsRunning(); });
    if (!read || !*read) {
        // unreadable is not empty: the file is kept for the next try
        s.ListBusy = false;
        return false;
    }
    PlaylistText& text = **read;
    s.Unlisted = {s.PlaylistFile, {}};
    h.SetGroupTag(text.groupTag);
    if (text.dropped)
        s.PlaylistChanged = true;
    if (!AppendPlaylistRows(s, h, text.entries)) {
        s.ListBusy = false;
        return false;
    }
    if (s.MList->Count() == 0) {
        s.ListBusy = false;
        if (!s.Unlisted.lines.isEmpty()) {
            // files the player cannot list are no reason to throw the list away
            if (s.PlaylistChanged)
                SavePlaylist(s, h);
            return false;
        }
        // nothing left: the list goes, with its file
        h.ShowMainWindow();
        h.ShowMessage(lang::MessageText(lang::Message::InvalidPlaylist, platform::CurrentUiLanguage()), s.PlaylistFile,
                      platform::MB_OK);
        s.PlaylistChanged = false;
        const controls::ListItem* sel = s.ListView1 ? s.ListView1->Selected() : nullptr;
        if (h.WindowUp() && sel && !SubItem(sel, psFile).isEmpty()) {
            h.DeleteSelectedPlaylist();
        } else {
            platform::MoveToTrash(s.PlaylistFile);  // kept when there is no trash to take it
            s.PlaylistFile.clear();
            if (s.ListView1 && s.ListView1->Count() == 1)
                h.ShowEmptyState();
        }
        return false;
    }
    RestorePlayState(s, h);
    h.ArrangeLayout();
    MaxCueGroupNumber(s);
    s.ListBusy = false;
    if (s.PlaylistChanged)
        SavePlaylistInBackground(s, h, saveContext);
    if (h.WindowUp()) {
        if (h.MediaLibraryOn())
            h.RefreshMediaLibrary();
        h.RepaintList();
    }
    return true;
}

namespace {
// The texts of rows from..to-1, shared with the rows, not copied.
void takeRowTexts(PlaylistRowTexts& t, const controls::ListView& list, int from, int to)
{
    for (int r = from; r < to; ++r) {
        const controls::ListItem* row = list.Item(r);
        t.rows.push_back({SubItem(row, tsLocation), SubItem(row, tsLength), row->Caption});
    }
}

// What a save writes beside the rows.
void takeListTexts(PlaylistRowTexts& t, const ListState& s, ListHost& h)
{
    t.portable = h.PortableOn();
    t.byRating = h.SortByRating();
    t.driveRoot = s.DriveRoot;
    t.header.clear();
    if (h.GroupingOn())
        t.header = QStringLiteral("#EXTM3U Group");
    else if (h.SortOn())
        t.header = QStringLiteral("#EXTM3U Sort");
    t.unlisted.clear();
    if (s.Unlisted.file == s.PlaylistFile)
        t.unlisted = s.Unlisted.lines;
}
}  // namespace

PlaylistRowTexts PlaylistRowTextsOf(const ListState& s, ListHost& h)
{
    PlaylistRowTexts t;
    const controls::ListView& list = *s.MList;
    t.rows.reserve(size_t(list.Count()));
    takeRowTexts(t, list, 0, list.Count());
    takeListTexts(t, s, h);
    return t;
}

std::optional<PlaylistRowTexts> PlaylistRowTextsBetweenEvents(ListState& s, ListHost& h)
{
    const controls::ListView& list = *s.MList;
    const quint64 revision = list.Revision();
    const QString file = s.PlaylistFile;
    const bool changed = s.PlaylistChanged;
    PlaylistRowTexts t;
    t.rows.reserve(size_t(list.Count()));
    // the busy list refuses the commands that would change its rows meanwhile
    const bool wasBusy = s.ListBusy;
    s.ListBusy = true;
    const bool taken = TakeRowsInSlices(
        list.Count(), kRowTextsPerTurn, h,
        [&] {
            // a close, another list or rows changed anyway: whoever did it saved the rows first
            return h.IsRunning() && list.Revision() == revision && s.PlaylistFile == file
                && !(changed && !s.PlaylistChanged);
        },
        [&](int from, int to) { takeRowTexts(t, list, from, to); });
    s.ListBusy = wasBusy;
    if (!taken)
        return std::nullopt;
    takeListTexts(t, s, h);
    return t;
}

QByteArray PlaylistFileBytes(const PlaylistRowTexts& t)
{
    // line by line into UTF-8: a text of the whole list would be twice its bytes again
    QByteArray out("\xEF\xBB\xBF", 3);
    auto line = [&out](const QString& text) {
        out += platform::FileNameBytes(text);  // names kept as their bytes go back as those bytes
        out += "\r\n";
    };
    if (!t.header.isEmpty())
        line(t.header);
    for (const PlaylistRowTexts::Row& row : t.rows) {
        if (row.location.contains(u'\n') || row.location.contains(u'\r'))
            continue;  // cannot stand on one line; it would read back as two entries
        if (!row.length.isEmpty())
            line(QStringLiteral("#EXTINF:") + row.length + u','
                 + oneLine(ConvertRatingMarker(MoveRatingMarker(row.caption, true, t.byRating))));
        line(MakePortablePath(row.location, t.portable, t.driveRoot));
    }
    for (const QString& unlisted : t.unlisted)
        line(unlisted);
    return out;
}

QByteArray PlaylistFileBytes(const ListState& s, ListHost& h)
{
    return PlaylistFileBytes(PlaylistRowTextsOf(s, h));
}

void ReportUnwritable(ListHost& h, const QString& file, const QString& reason)
{
    h.ShowMessage(lang::MessageText(lang::Message::UnableToWrite, platform::CurrentUiLanguage()).arg(file, reason),
                  file, platform::MB_OK | platform::MB_ICONERROR);
}

// Whether a save may run, and its folder made; false (reported) when the folder cannot be made.
static bool readyToSave(ListState& s, ListHost& h)
{
    if (!h.WindowUp() || !h.TrackListVisible() || s.PlaylistFile.isEmpty() || !s.MList)
        return false;
    if (platform::IsReadOnlyFile(s.PlaylistFile)) {
        if (!s.ReadOnlyListsTold.contains(s.PlaylistFile)) {
            s.ReadOnlyListsTold.insert(s.PlaylistFile);
            ReportUnwritable(h, s.PlaylistFile, QString::fromLocal8Bit(std::strerror(EACCES)));
        }
        return false;
    }
    const QString folder = QFileInfo(s.PlaylistFile).absolutePath();
    if (QDir().mkpath(folder) && isDir(folder))
        return true;
    ReportUnwritable(h, s.PlaylistFile, QStringLiteral("the folder %1 cannot be made").arg(folder));
    return false;
}

bool SavePlaylist(ListState& s, ListHost& h)
{
    platform::WaitForBackgroundWrites();  // an earlier write of the list must not land after this one
    if (!readyToSave(s, h))
        return false;
    QString reason;
    if (platform::WriteFileAtomic(s.PlaylistFile, PlaylistFileBytes(s, h), &reason)) {
        s.PlaylistChanged = false;
        return true;
    }
    ReportUnwritable(h, s.PlaylistFile, reason);
    return false;
}

bool SavePlaylistInBackground(ListState& s, ListHost& h, QObject* context)
{
    if (!readyToSave(s, h))
        return false;
    const QString file = s.PlaylistFile;
    // a long list's texts are taken between events, its bytes made by the writer from them
    std::optional<PlaylistRowTexts> taken = PlaylistRowTextsBetweenEvents(s, h);
    if (!taken)
        return true;
    s.PlaylistChanged = false;
    auto texts = std::make_shared<const PlaylistRowTexts>(std::move(*taken));
    platform::WriteFileInBackground(
        file, [texts] { return PlaylistFileBytes(*texts); }, context,
        [&s, &h, file](bool ok, const QString& reason) {
            if (ok)
                return;
            if (s.PlaylistFile == file)
                s.PlaylistChanged = true;
            ReportUnwritable(h, file, reason);
        });
    return true;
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
    s.Unlisted = {};
    s.CueSheetCounter = 1;
    h.FixTitleColumnWidth();
}

}  // namespace library
