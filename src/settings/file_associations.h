#pragma once
// Per-user file associations on freedesktop desktops. A checked group G of the associations page is
// a desktop file "tavix.G.desktop" in $XDG_DATA_HOME/applications naming the group's MIME types, and
// the default application of each type in $XDG_CONFIG_HOME/mimeapps.list. The default a type had
// before we took it, there and in the desktop's own list ($XDG_CONFIG_HOME/<desktop>-mimeapps.list,
// whose line would win over ours and goes), is kept once in $XDG_CONFIG_HOME/tavix/associations.ini
// and given back only while the type is still ours.
#include <QString>
#include <QStringList>

#include <optional>

namespace settings {

// A caption's group: "AAC(aac;m4a;mp4)" is the group "AAC" with three extensions. A caption without
// "(" or with a name of other characters than letters, digits, "+", "-", "_" is no group (empty
// name); empty or odd extensions are skipped.
struct AssocGroup {
    QString name;
    QStringList exts;
};
AssocGroup SplitCaption(const QString& caption);

// The Exec line's command for the program: the path quoted by the Desktop Entry rules, then " %f".
QString DesktopExecCommand(const QString& programPath);
// "tavix.G.desktop"
QString GroupDesktopId(const QString& group);

// A file of "[Section]" and "key=value" lines, edited without touching any other line.
std::optional<QString> IniValue(const QByteArray& text, const QString& section, const QString& key);
QByteArray WithIniValue(const QByteArray& text, const QString& section, const QString& key,
                        const std::optional<QString>& value);

// What the associations live in. The folders are given, so tests never touch the user's own.
class AssocStore {
public:
    AssocStore(QString dataHome, QString configHome, QString desktopName, QString programPath);
    virtual ~AssocStore() = default;
    // The group's MIME types: audio groups take audio/*, "Video" video/*, "CUE" and "Playlist" any.
    virtual QStringList typesOf(const AssocGroup& group) const;

    // The first application of the type's default in mimeapps.list ("" when none).
    QString defaultApp(const QString& type) const;
    const QString& command() const { return command_; }
    // The Exec command of our desktop file, nullopt when there is none.
    std::optional<QString> desktopExec(const QString& desktopId) const;

    // Makes the group's types ours; false when a file could not be written.
    bool associate(const AssocGroup& group);
    // Gives the group's types back; false when a file could not be written.
    bool dissociate(const AssocGroup& group);
    // Whether the group's association is complete on disk.
    bool associated(const AssocGroup& group) const;
    // Whether our desktop file of the group exists and runs this program (a part of associated
    // that needs no type database).
    bool ownsEntry(const AssocGroup& group) const;
    // Corrects the Exec line of "tavix.desktop" where that file exists; false when that failed.
    bool correctMainEntry();
    // Lets the desktop's cache of MIME types catch up (update-desktop-database, no shell).
    void notifyChanged() const;

private:
    QString applications() const { return dataHome_ + QStringLiteral("/applications/"); }
    QString mimeApps() const { return configHome_ + QStringLiteral("/mimeapps.list"); }
    QString desktopMimeApps() const;
    // Where the desktop's own list's former defaults are kept ("Former Defaults xfce-mimeapps.list").
    QString desktopBackupSection() const;
    QString backupFile() const { return configHome_ + QStringLiteral("/tavix/associations.ini"); }
    bool setDefault(const QString& type, const std::optional<QString>& app);

    QString dataHome_, configHome_, desktopName_, programPath_, command_;
};

}  // namespace settings
