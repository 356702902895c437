/*
 * Tests how the settings layer links the player's file-type groups to XDG desktop files. It splits
 * panel captions into a group name and extensions, builds a quoted Exec command, and makes, undoes
 * and checks default-application entries. Each test sets up private data and config folders
 * through Xdg, where both mimeapps lists already name other programs, and builds an AssocStore
 * over them. Associating saves the former default under Former Defaults in tavix/associations.ini.
 * Dissociating restores that default from there and removes the group's desktop entry.
 */
#include "settings/file_associations.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using settings::AssocStore;
using settings::SplitCaption;

namespace {

// The Desktop Entry reading of an Exec value, written from its rules: string escapes first, then
// the quoted arguments, then "%%".
QStringList ExecArguments(const QString& value)
{
    // First pass: a backslash and the character after it become one character, with n, t and r
    // turned into control characters and any other character kept; a lone backslash at the end
    // stays.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar n = value[++i];
            unescaped += n == u'n' ? QChar(u'\n') : n == u't' ? QChar(u'\t') : n == u'r' ? QChar(u'\r') : n;
        } else {
            unescaped += value[i];
        }
    }
    // Second pass: a double quote toggles quoting and starts an argument, so "" gives an empty
    // argument; inside quotes a backslash keeps the next character, and an unquoted space ends the
    // argument. For example, "a b" %f gives {"a b", "%f"}.
    QStringList args;
    QString arg;
    bool quoted = false, inArg = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted && c == u'\\' && i + 1 < unescaped.size()) {
            arg += unescaped[++i];
        } else if (c == u'"') {
            quoted = !quoted;
            inArg = true;
        } else if (c == u' ' && !quoted) {
            if (inArg)
                args << arg;
            arg.clear();
            inArg = false;
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (inArg)
        args << arg;
    // "%%" becomes "%" only after splitting, so a doubled percent in a quoted path reads back as
    // one.
    for (QString& a : args)
        a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

// Private XDG folders with a desktop's own list and a user list that other programs wrote.
struct Xdg {
    testsupport::TempDir tmp;
    // Default member initialisers run in declaration order, so tmp exists before these paths read
    // its path.
    QString data = tmp.path() + "/data", config = tmp.path() + "/config";
    QString program = tmp.path() + "/bin/tavix";
    Xdg()
    {
        QDir().mkpath(data + "/applications");
        QDir().mkpath(config);
        // The user list has a comment line and an Added Associations entry that must survive
        // unchanged, plus a Default Applications wav line whose value is the former default that
        // unchecking must restore.
        write(config + "/mimeapps.list",
              "# kept as it is\n[Added Associations]\naudio/x-wav=other.desktop;\n\n"
              "[Default Applications]\ntext/plain=editor.desktop\naudio/x-wav=other.desktop;\n");
        // The desktop's own list also defaults audio/x-wav; with the desktop given as "GNOME:GTK",
        // associating must remove only this wav line and keep image/png.
        write(config + "/gnome-mimeapps.list", "[Default Applications]\naudio/x-wav=gnome-player.desktop\n"
                                               "image/png=viewer.desktop\n");
    }
    AssocStore store(const QString& programPath = {}) const
    {
        // An empty programPath means the usual program path, so a store with another path can
        // stand for the program after a move.
        return AssocStore(data, config, QStringLiteral("GNOME:GTK"), programPath.isEmpty() ? program : programPath);
    }
    static void write(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        // ASSERT_TRUE in a void helper returns only from the helper; the test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray mimeApps() const { return testsupport::ReadAll(config + "/mimeapps.list"); }
    QByteArray backup() const { return testsupport::ReadAll(config + "/tavix/associations.ini"); }
    // Overwrites the Default Applications value in the user list directly, as another program
    // would, with the trailing semicolon the list uses.
    void setDefault(const QString& type, const QString& app) const
    {
        write(config + "/mimeapps.list",
              settings::WithIniValue(mimeApps(), "Default Applications", type, app + u';'));
    }
};

// A one-extension group whose types include audio/x-wav, used by the association tests.
const settings::AssocGroup kWav = SplitCaption("Wav(wav)");

}  // namespace

TEST(FileAssociations, CaptionsSplitIntoGroupAndExtensions)
{
    struct Case {
        const char* caption;
        const char* name;
        QStringList exts;
    };
    // The last case shows that "../y" and "a b" are dropped while "ok" stays, and a trailing ";"
    // adds no empty extension.
    const Case cases[] = {
        {"AAC(aac;m4a;mp4)", "AAC", {"aac", "m4a", "mp4"}},
        {"Musepack(mpc;mp+;mpp)", "Musepack", {"mpc", "mp+", "mpp"}},
        {"Addon(ofr;ofs;)", "Addon", {"ofr", "ofs"}},  // the filled captions end in ";)"
        {"Addon", "", {}},                              // no "(": no group
        {"Two words(wav)", "", {}},                      // a name that could not be a file name
        {"X(../y;a b;ok;)", "X", {"ok"}},
    };
    for (const Case& c : cases) {
        const settings::AssocGroup g = SplitCaption(c.caption);
        EXPECT_EQ(g.name, QString::fromLatin1(c.name)) << c.caption;
        EXPECT_EQ(g.exts, c.exts) << c.caption;
    }
}

TEST(FileAssociations, ExecQuotesAProgramPathWhereNeededSoTheDesktopReadsItBack)
{
    // Each path must come back unchanged from DesktopExecCommand and the parser above, with %f as
    // the second argument; between them they cover spaces, quotes, dollar, backtick, backslash,
    // percent and tab.
    for (const QString& path : {QStringLiteral("/usr/bin/tavix"), QStringLiteral("/opt/a b\"$`\\%x/tavix"),
                               QStringLiteral("/home/u/50% off/t\\\\v"), QStringLiteral("/tmp/tab\there")}) {
        const QString exec = settings::DesktopExecCommand(path);
        EXPECT_EQ(ExecArguments(exec), (QStringList{path, "%f"})) << exec.toStdString();
    }
    // A backslash is doubled once for the quoted argument and again for the desktop file's string
    // escapes, so one becomes four.
    EXPECT_EQ(settings::DesktopExecCommand("/a\\b"), QStringLiteral("\"/a\\\\\\\\b\" %f")) << "a backslash is four";
    EXPECT_EQ(settings::DesktopExecCommand("/usr/bin/tavix"), QStringLiteral("/usr/bin/tavix %f"))
        << "a plain path stays unquoted, so xdg-mime finds the program";
}

TEST(FileAssociations, CheckingTakesTheTypeAndUncheckingGivesBackTheFormerDefault)
{
    Xdg x;
    const QByteArray original = x.mimeApps();
    AssocStore s = x.store();
    ASSERT_TRUE(s.typesOf(kWav).contains("audio/x-wav"));
    // Associating writes tavix.Wav.desktop, makes it the default for the group's types and saves
    // the previous value, other.desktop;.
    ASSERT_TRUE(s.associate(kWav));
    EXPECT_EQ(s.defaultApp("audio/x-wav"), "tavix.Wav.desktop");
    EXPECT_TRUE(s.associated(kWav));
    EXPECT_EQ(settings::IniValue(x.backup(), "Former Defaults", "audio/x-wav"), "other.desktop;");
    const QByteArray entry = testsupport::ReadAll(x.data + "/applications/tavix.Wav.desktop");
    EXPECT_TRUE(entry.contains("MimeType=audio/x-wav;")) << entry.constData();
    EXPECT_EQ(settings::IniValue(entry, "Desktop Entry", "Exec"), s.command());
    // the desktop's own list would override ours: only its wav line goes
    EXPECT_EQ(testsupport::ReadAll(x.config + "/gnome-mimeapps.list"),
              "[Default Applications]\nimage/png=viewer.desktop\n");
    EXPECT_TRUE(x.mimeApps().contains("# kept as it is\n[Added Associations]\naudio/x-wav=other.desktop;\n"));

    // a second association keeps the value from before the first
    ASSERT_TRUE(s.associate(kWav));
    // Because the second associate kept the first backup, dissociating brings back other.desktop;
    // and the list matches the original byte for byte.
    ASSERT_TRUE(s.dissociate(kWav));
    EXPECT_EQ(x.mimeApps(), original) << "every other line as it was";
    EXPECT_EQ(settings::IniValue(testsupport::ReadAll(x.config + "/gnome-mimeapps.list"), "Default Applications",
                                 "audio/x-wav"),
              "gnome-player.desktop")
        << "the desktop's own default comes back";
    EXPECT_FALSE(QFile::exists(x.data + "/applications/tavix.Wav.desktop"));
    // IniValue's result is used as a boolean here, so the backup key must be gone from both the
    // user list's section and the desktop list's section.
    EXPECT_FALSE(settings::IniValue(x.backup(), "Former Defaults", "audio/x-wav"));
    EXPECT_FALSE(settings::IniValue(x.backup(), "Former Defaults gnome-mimeapps.list", "audio/x-wav"));
    EXPECT_FALSE(s.associated(kWav));
}

TEST(FileAssociations, UncheckingLeavesATypeThatAnotherProgramOrGroupHoldsNow)
{
    Xdg x;
    AssocStore s = x.store();
    ASSERT_TRUE(s.associate(kWav));
    // Another program takes the type after association, so associated turns false and dissociate
    // leaves third.desktop in place.
    x.setDefault("audio/x-wav", "third.desktop");
    EXPECT_FALSE(s.associated(kWav));
    ASSERT_TRUE(s.dissociate(kWav));
    EXPECT_EQ(s.defaultApp("audio/x-wav"), "third.desktop");
    EXPECT_FALSE(settings::IniValue(x.backup(), "Former Defaults", "audio/x-wav")) << "its backup is dropped";

    // AAC and ALAC share audio/mp4: AAC checked, ALAC unchecked later in panel order
    const settings::AssocGroup aac = SplitCaption("AAC(aac;m4a;mp4)"), alac = SplitCaption("ALAC(m4a)");
    ASSERT_TRUE(s.typesOf(alac).contains("audio/mp4"));
    EXPECT_FALSE(s.typesOf(aac).contains("video/mp4")) << "an audio group takes audio types only";
    // AAC and ALAC both cover audio/mp4; unchecking ALAC must neither take the type from AAC,
    // which holds it now, nor drop the backup AAC still needs.
    ASSERT_TRUE(s.associate(aac));
    ASSERT_TRUE(s.dissociate(alac));
    EXPECT_EQ(s.defaultApp("audio/mp4"), "tavix.AAC.desktop");
    EXPECT_TRUE(s.associated(aac)) << "the next start finds AAC still checked";
    ASSERT_TRUE(settings::IniValue(x.backup(), "Former Defaults", "audio/mp4")) << "AAC still needs it";
    ASSERT_TRUE(s.dissociate(aac));
    // The user list had no audio/mp4 default before, so restoring leaves none.
    EXPECT_EQ(s.defaultApp("audio/mp4"), "");
}

TEST(FileAssociations, AMovedProgramIsNoLongerAssociatedAndItsOwnEntryIsCorrected)
{
    Xdg x;
    ASSERT_TRUE(x.store().associate(kWav));
    Xdg::write(x.data + "/applications/tavix.desktop",
               "[Desktop Entry]\nName=Tavix\nExec=/old/place/tavix %F\nX-Other=kept\n");
    // A store over the same folders with another program path stands for the program after a move.
    AssocStore moved = x.store(x.tmp.path() + "/elsewhere/tavix");
    EXPECT_FALSE(moved.associated(kWav));
    // Only the Exec value of the existing tavix.desktop is rewritten; other keys such as X-Other
    // stay.
    ASSERT_TRUE(moved.correctMainEntry());
    const QByteArray main = testsupport::ReadAll(x.data + "/applications/tavix.desktop");
    EXPECT_EQ(settings::IniValue(main, "Desktop Entry", "Exec"), moved.command());
    EXPECT_TRUE(main.contains("X-Other=kept\n"));

    // no entry of its own: none is made
    QFile::remove(x.data + "/applications/tavix.desktop");
    // With no tavix.desktop present, correcting still succeeds and creates nothing.
    ASSERT_TRUE(moved.correctMainEntry());
    EXPECT_FALSE(QFile::exists(x.data + "/applications/tavix.desktop"));
}
