/*
 * Manages per-user default applications by editing text files in place. Small INI helpers read or
 * rewrite one key of one section and leave every other line as it was. associate writes a desktop
 * file per group, records each type's earlier default in a backup file the first time it takes the
 * type, sets its own id as the default and removes the desktop-specific list's line for the type.
 * dissociate restores from the backup only for types the group still holds, then deletes the
 * desktop file. Writes go through WriteIfChanged, which skips unchanged content and writes
 * atomically.
 */
#include "settings/file_associations.h"

#include "platform/safe_file.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace settings {

namespace {

const QString kDefaultsSection = QStringLiteral("Default Applications");
const QString kBackupSection = QStringLiteral("Former Defaults");
const QString kEntrySection = QStringLiteral("Desktop Entry");
const QString kMainDesktopId = QStringLiteral("tavix.desktop");
const QString kIdPrefix = QStringLiteral("tavix."), kIdSuffix = QStringLiteral(".desktop");

bool IsNameChar(QChar c)
{
    // Checked for group names, extensions and the desktop name taken from the environment.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
           c == u'-' || c == u'_';
}

bool IsName(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), IsNameChar);
}

// A desktop file of ours for one group; "tavix.desktop" is the program's own entry, no group.
bool IsGroupDesktopId(const QString& id)
{
    // An id qualifies when it carries both the prefix and the suffix and is not the main id.
    return id.startsWith(kIdPrefix) && id.endsWith(kIdSuffix) && id != kMainDesktopId;
}

QString FirstApp(const std::optional<QString>& value)
{
    // Keeps the first entry of a ";" list: "a.desktop;b.desktop;" gives "a.desktop". nullopt gives
    // an empty string.
    return value ? value->section(u';', 0, 0).trimmed() : QString();
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty, so callers treat it as a blank file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteIfChanged(const QString& path, const QByteArray& before, const QByteArray& after)
{
    // A missing file is still created even when the new content is empty.
    if (before == after && QFile::exists(path))
        return true;
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    return platform::WriteFileAtomic(path, after);
}

struct IniLine {
    QString section, key;
    bool header = false, keyLine = false;
};

IniLine ParseLine(const QByteArray& raw)
{
    // After trimming, "[X]" is a header and a non-"#" line containing "=" is a key line with its
    // key trimmed; blank lines and comments are neither.
    IniLine l;
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(u'[') && line.endsWith(u']')) {
        l.header = true;
        l.section = line.mid(1, line.size() - 2);
    } else if (!line.startsWith(u'#') && line.contains(u'=')) {
        l.keyLine = true;
        l.key = line.section(u'=', 0, 0).trimmed();
    }
    return l;
}

}  // namespace

AssocGroup SplitCaption(const QString& caption)
{
    AssocGroup g;
    const qsizetype open = caption.indexOf(u'(');
    // The name is everything before the first "("; "AAC(aac;m4a;mp4)" gives "AAC".
    if (open < 0 || !IsName(caption.left(open)))
        return g;
    g.name = caption.left(open);
    QString rest = caption.mid(open + 1);
    while (!rest.isEmpty()) {
        const qsizetype semi = rest.indexOf(u';');
        QString item;
        if (semi >= 0) {
            item = rest.left(semi);
            rest = rest.mid(semi + 1);
        } else {
            // The last item loses its final character, so "mp4)" becomes "mp4". Duplicates are
            // dropped ignoring case, so "mp3;MP3" keeps only "mp3".
            item = rest.chopped(1);  // the closing ")"
            rest.clear();
        }
        if (IsName(item) && !g.exts.contains(item, Qt::CaseInsensitive))
            g.exts << item;
    }
    return g;
}

QString DesktopExecCommand(const QString& programPath)
{
    // quoted only where a reserved character needs it: xdg-mime takes the first word as it stands
    static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // The need for quotes is judged on the raw path; the escaping loop below runs either way, so
    // "/a b/x" becomes "\"/a b/x\" %f".
    const bool needsQuotes = std::any_of(programPath.begin(), programPath.end(),
                                         [](QChar c) { return kReserved.contains(c); });
    QString quoted;
    for (QChar c : programPath) {
        if (c == u'%')
            quoted += u'%';  // a literal percent sign is no field code
        else if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    const QString arguments = needsQuotes ? u'"' + quoted + QStringLiteral("\" %f") : quoted + QStringLiteral(" %f");
    // the value's own escapes come on top of the quoting: a backslash of the path is four
    QString value;
    // Second layer of escaping for string values: newline, tab and carriage return become
    // two-character escapes, and each backslash is doubled again.
    for (QChar c : arguments) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QString GroupDesktopId(const QString& group)
{
    return kIdPrefix + group + kIdSuffix;
}

std::optional<QString> IniValue(const QByteArray& text, const QString& section, const QString& key)
{
    QString current;
    // The first matching key in the matching section wins. The value is everything after the first
    // "=", trimmed, so "a=b=c" gives "b=c". A trailing "\r" is removed by the trim.
    for (const QByteArray& raw : text.split('\n')) {
        const IniLine l = ParseLine(raw);
        if (l.header)
            current = l.section;
        else if (l.keyLine && current == section && l.key == key)
            return QString::fromUtf8(raw).section(u'=', 1).trimmed();
    }
    return std::nullopt;
}

QByteArray WithIniValue(const QByteArray& text, const QString& section, const QString& key,
                        const std::optional<QString>& value)
{
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the final line break
    const QByteArray newLine = (key + u'=' + value.value_or(QString())).toUtf8();
    QString current;
    qsizetype insertAt = -1;
    // insertAt follows the line after the section's last key line, or after its header when it has
    // no keys. A new key therefore lands after the existing keys and before any trailing comments.
    // If the section appears twice, its last occurrence is used.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const IniLine l = ParseLine(lines[i]);
        if (l.header) {
            current = l.section;
            if (current == section)
                insertAt = i + 1;
        } else if (current == section) {
            // Only the first occurrence is replaced, or removed when value is nullopt, and the
            // text returns at once.
            if (l.keyLine && l.key == key) {
                if (value)
                    lines[i] = newLine;
                else
                    lines.removeAt(i);
                return lines.join('\n') + '\n';
            }
            if (l.keyLine)
                insertAt = i + 1;
        }
    }
    // A nullopt for a key that is absent changes nothing beyond making sure the text ends in one
    // line break.
    if (value) {
        if (insertAt < 0) {
            // A new section goes at the end, after one blank line unless the text already ends in
            // one.
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QByteArray();
            lines << ('[' + section + u']').toUtf8();
            insertAt = lines.size();
        }
        lines.insert(insertAt, newLine);
    }
    // Empty text with nothing added stays empty rather than becoming a lone line break.
    return lines.isEmpty() ? QByteArray() : lines.join('\n') + '\n';
}

// command_ is declared after programPath_, so its initialiser reads an already-moved-in path.
AssocStore::AssocStore(QString dataHome, QString configHome, QString desktopName, QString programPath)
    : dataHome_(std::move(dataHome)),
      configHome_(std::move(configHome)),
      desktopName_(std::move(desktopName)),
      programPath_(std::move(programPath)),
      command_(DesktopExecCommand(programPath_))
{
}

QStringList AssocStore::typesOf(const AssocGroup& group) const
{
    // Groups default to audio/; "Video" switches to video/, and "CUE" or "Playlist" take an empty
    // prefix that accepts every type.
    QString prefix = QStringLiteral("audio/");
    if (group.name.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0)
        prefix = QStringLiteral("video/");
    else if (group.name.compare(QLatin1String("CUE"), Qt::CaseInsensitive) == 0 ||
             group.name.compare(QLatin1String("Playlist"), Qt::CaseInsensitive) == 0)
        prefix.clear();
    QStringList types;
    const QMimeDatabase db;
    // Each extension is looked up through a file name "x.<ext>"; a type found through several
    // extensions is listed once, in the order it was first found.
    for (const QString& ext : group.exts)
        for (const QMimeType& t : db.mimeTypesForFileName(QStringLiteral("x.") + ext))
            if (t.name().startsWith(prefix) && !types.contains(t.name()))
                types << t.name();
    return types;
}

QString AssocStore::desktopMimeApps() const
{
    // $XDG_CURRENT_DESKTOP may name several desktops; the first is the one in use
    const QString desktop = desktopName_.section(u':', 0, 0).toLower();
    return IsName(desktop) ? configHome_ + u'/' + desktop + QStringLiteral("-mimeapps.list") : QString();
}

QString AssocStore::desktopBackupSection() const
{
    return kBackupSection + u' ' + desktopMimeApps().section(u'/', -1);
}

QString AssocStore::defaultApp(const QString& type) const
{
    return FirstApp(IniValue(ReadAll(mimeApps()), kDefaultsSection, type));
}

std::optional<QString> AssocStore::desktopExec(const QString& desktopId) const
{
    const QString path = applications() + desktopId;
    if (!QFile::exists(path))
        return std::nullopt;
    // An existing file without Exec gives "", which differs from nullopt for a missing file.
    return IniValue(ReadAll(path), kEntrySection, QStringLiteral("Exec")).value_or(QString());
}

bool AssocStore::associate(const AssocGroup& group)
{
    const QStringList types = typesOf(group);
    // A group without a name or without known types counts as done, with nothing written.
    if (group.name.isEmpty() || types.isEmpty())
        return true;
    const QString id = GroupDesktopId(group.name);
    const QByteArray entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Tavix (%1)\nExec=%2\n"
                                            "Icon=tavix\nMimeType=%3;\nNoDisplay=true\nTerminal=false\n")
                                 .arg(group.name, command_, types.join(u';'))
                                 .toUtf8();
    // If the desktop file cannot be written, no list is touched.
    if (!WriteIfChanged(applications() + id, ReadAll(applications() + id), entry))
        return false;
    // the former defaults, of both lists, are safe on disk before any default changes
    const QByteArray mime = ReadAll(mimeApps());
    const QByteArray backupBefore = ReadAll(backupFile());
    QByteArray backup = backupBefore, mimeAfter = mime;
    for (const QString& t : types) {
        // A type is backed up only once, even when its saved value is empty (no earlier default).
        // Associating again therefore never overwrites the saved default with our own id.
        if (!IniValue(backup, kBackupSection, t))
            backup = WithIniValue(backup, kBackupSection, t, IniValue(mime, kDefaultsSection, t).value_or(QString()));
        // Written as "id;", in the list format's semicolon-terminated form.
        mimeAfter = WithIniValue(mimeAfter, kDefaultsSection, t, id + u';');
    }
    // the desktop's own list would win over ours: its line for the type goes, kept like the other
    const QString desktopList = desktopMimeApps();
    const QByteArray desktopBefore = desktopList.isEmpty() ? QByteArray() : ReadAll(desktopList);
    QByteArray desktopAfter = desktopBefore;
    for (const QString& t : types) {
        const std::optional<QString> value = IniValue(desktopBefore, kDefaultsSection, t);
        if (!value)
            continue;
        // The desktop list's value is saved unless it already names one of our groups or was saved
        // before; the line is removed either way.
        if (!IsGroupDesktopId(FirstApp(value)) && !IniValue(backup, desktopBackupSection(), t))
            backup = WithIniValue(backup, desktopBackupSection(), t, value);
        desktopAfter = WithIniValue(desktopAfter, kDefaultsSection, t, std::nullopt);
    }
    // Stops at the first failed write. The desktop list is written only when a line was removed,
    // so an empty desktopList path is never written.
    if (!WriteIfChanged(backupFile(), backupBefore, backup) || !WriteIfChanged(mimeApps(), mime, mimeAfter))
        return false;
    return desktopAfter == desktopBefore || WriteIfChanged(desktopList, desktopBefore, desktopAfter);
}

bool AssocStore::dissociate(const AssocGroup& group)
{
    if (group.name.isEmpty())
        return true;
    const QString id = GroupDesktopId(group.name);
    const QByteArray mime = ReadAll(mimeApps());
    const QByteArray backupBefore = ReadAll(backupFile());
    const QString desktopList = desktopMimeApps();
    const QByteArray desktopBefore = desktopList.isEmpty() ? QByteArray() : ReadAll(desktopList);
    QByteArray backup = backupBefore, mimeAfter = mime, desktopAfter = desktopBefore;
    // Only the types the database maps now are restored.
    for (const QString& t : typesOf(group)) {
        const std::optional<QString> former = IniValue(backup, kBackupSection, t);
        const std::optional<QString> formerDesktop =
            desktopList.isEmpty() ? std::nullopt : IniValue(backup, desktopBackupSection(), t);
        const QString holder = FirstApp(IniValue(mime, kDefaultsSection, t));
        if (holder == id) {
            // An empty saved default means the type had none, so its key is removed instead of
            // being set to "".
            const bool restore = former && !former->isEmpty();
            mimeAfter = WithIniValue(mimeAfter, kDefaultsSection, t, restore ? former : std::nullopt);
            backup = WithIniValue(backup, kBackupSection, t, std::nullopt);
            // the desktop's line comes back unless the desktop's list names the type again
            if (formerDesktop && !IniValue(desktopAfter, kDefaultsSection, t))
                desktopAfter = WithIniValue(desktopAfter, kDefaultsSection, t, formerDesktop);
            backup = WithIniValue(backup, desktopBackupSection(), t, std::nullopt);
        } else if (!IsGroupDesktopId(holder)) {
            // another program took the type since: it keeps it, and our copies of the old defaults go
            backup = WithIniValue(backup, kBackupSection, t, std::nullopt);
            backup = WithIniValue(backup, desktopBackupSection(), t, std::nullopt);
        }
        // held by another of our groups: that group still needs the saved defaults
    }
    // The backup entries are dropped only after the restored defaults are written.
    if (!WriteIfChanged(mimeApps(), mime, mimeAfter)
        || (desktopAfter != desktopBefore && !WriteIfChanged(desktopList, desktopBefore, desktopAfter))
        || !WriteIfChanged(backupFile(), backupBefore, backup))
        return false;
    QFile entry(applications() + id);
    // A missing desktop file counts as success.
    return !entry.exists() || entry.remove();
}

bool AssocStore::associated(const AssocGroup& group) const
{
    if (group.name.isEmpty())
        return true;
    // Each type's default must be ours, empty, or another of our groups; a type with no default
    // still counts as associated.
    if (!ownsEntry(group))
        return false;
    const QString id = GroupDesktopId(group.name);
    for (const QString& t : typesOf(group)) {
        const QString holder = defaultApp(t);
        // a type shared with another of our groups (AAC and ALAC) unchecks neither
        if (!holder.isEmpty() && holder != id && !IsGroupDesktopId(holder))
            return false;
    }
    return true;
}

bool AssocStore::ownsEntry(const AssocGroup& group) const
{
    // A missing file gives nullopt, which never equals command_; after the program moves, its
    // command differs and the group reads as not owned.
    return desktopExec(GroupDesktopId(group.name)) == command_;
}

bool AssocStore::correctMainEntry()
{
    const QString path = applications() + kMainDesktopId;
    if (!QFile::exists(path))
        return true;
    const QByteArray before = ReadAll(path);
    // Only the Exec key is rewritten; the rest of the entry stays as it is.
    if (IniValue(before, kEntrySection, QStringLiteral("Exec")) == command_)
        return true;
    return WriteIfChanged(path, before, WithIniValue(before, kEntrySection, QStringLiteral("Exec"), command_));
}

void AssocStore::notifyChanged() const
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    // Started detached with the applications folder as its only argument; nothing happens when the
    // tool is not on the PATH, and its result is not awaited.
    if (!tool.isEmpty())
        QProcess::startDetached(tool, {applications()});
}

}  // namespace settings
