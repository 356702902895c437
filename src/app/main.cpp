// Program entry: module start, the single-instance check, the forms in their order, the event loop.
#include "engine/form/early_sound.h"
#include "engine/form/vst_form.h"
#include "library/start_list.h"
#include "platform/address.h"
#include "platform/app_paths.h"
#include "platform/codepage.h"
#include "platform/file_name.h"
#include "platform/message.h"
#include "platform/runtime.h"
#include "platform/term_signal.h"
#include "presentation/form/backdrop_form.h"
#include "settings/form/options_form.h"
#include "shell/form/application.h"
#include "shell/form/main_form.h"
#include "shell/single_instance.h"
#include "shell/test_trace.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <malloc.h>

namespace {

// Room the window manager's title bar takes besides the caption (buttons, icon, margins).
constexpr int kTitleBarButtonsWidth = 160;
// The threads (the window's, decoding, the sound server's, D-Bus, X events) share two heaps: glibc
// would give each its own, each holding its free memory apart from the others'.
constexpr int kMallocArenas = 2;
// Buffers this big (pictures of the window's size, the decoded audio's ring, the record of what is
// heard) get pages of their own: pages never drawn or written into are never backed, and a freed one
// goes back to the system. glibc would raise the bound after the first such free, and later ones
// would come from the heap, cleared in full by calloc and kept by free.
constexpr int kOwnPagesFrom = 128 * 1024;

// A later start's word on what became of its argument: it has no window, and a path that is not
// opened must not go unnoticed. The path as its bytes, as the user typed it.
void tellLaterStart(const char* before, const QString& path, const char* after)
{
    std::fprintf(stderr, "tavix: %s%s%s\n", before, platform::FileNameBytes(path).constData(), after);
}

int showMessageBox(const QString& text, const QString& caption, int flags)
{
    QMessageBox box;
    box.setWindowTitle(caption.isEmpty() ? QStringLiteral("Tavix") : caption);
    box.setText(text);
    // The box is as wide as its text asks; a window manager cuts a longer title ("e... y"), so the
    // box is widened to show its whole caption beside the title bar's buttons.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle());
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(captionWidth + kTitleBarButtonsWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    const int buttons = flags & 0xF;
    if (buttons == platform::MB_YESNO)
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    else if (buttons == platform::MB_YESNOCANCEL)
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    else if (buttons == platform::MB_OKCANCEL)
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    else
        box.setStandardButtons(QMessageBox::Ok);
    if (flags & platform::MB_DEFBUTTON2)
        box.setDefaultButton(buttons == platform::MB_OKCANCEL ? QMessageBox::Cancel : QMessageBox::No);
    // once the box is up (the loop of exec runs), whole-program tests may answer it
    QTimer::singleShot(0, &box, [&box] { shell::TestTrace(QStringLiteral("Box ") + box.windowTitle()); });
    switch (box.exec()) {
    case QMessageBox::Yes: return platform::IDYES;
    case QMessageBox::No: return platform::IDNO;
    case QMessageBox::Cancel: return platform::IDCANCEL;
    default: return platform::IDOK;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    mallopt(M_ARENA_MAX, kMallocArenas);  // before any thread starts
    mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom);
    // Always X11 (XWayland on a Wayland desktop) unless the user chose a platform; the player
    // scales itself with its zoom step, so Qt's own scaling stays off.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    platform::ReadTestWallClock();
    shell::SingleInstance instance;
    if (!instance.Acquire()) {
        // A later instance hands over an existing file or folder and ends, without starting Qt's GUI. A player
        // that is closing does not take the file: this start takes its place once it has gone.
        const QString arg = argc > 1 ? platform::FileNameFromBytes(argv[1]) : QString();
        using R = shell::SingleInstance::HandOverResult;
        // A path that is not opened is told on stderr and ends the start as a failure.
        constexpr int kNotOpened = 1;
        switch (shell::SingleInstance::HandOver(arg, shell::kHandOverWaitMs)) {
        case R::Opened: return 0;
        case R::Pending: tellLaterStart("the running player is busy; it opens ", arg, " once it is free"); return 0;
        case R::NothingToHand:
            if (arg.isEmpty())
                return 0;
            if (platform::IsAddress(arg))
                tellLaterStart("an address is not handed to the running player: ", arg, "");
            else
                tellLaterStart("", arg, ": no such file or folder; nothing handed to the running player");
            return kNotOpened;
        case R::NotTaken:
            if (arg.isEmpty())
                return 0;
            if (!platform::IsRegularFile(arg) && !platform::IsFolder(arg)) {
                tellLaterStart("", arg, ": no such file or folder");
                return kNotOpened;
            }
            if (!instance.Acquire(shell::kTakeOverWaitMs)) {
                tellLaterStart("the running player did not answer; ", arg, " was not opened");
                return kNotOpened;
            }
            break;
        }
    }
    // The first instance's command-line file (or the entry a list starts at) starts sounding while the window is built.
    engine_form::EarlySound early(argc, argv);
    TavixApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavix"));
    app.setQuitOnLastWindowClosed(false);

    // Module start, in order: paths, language and code pages, messages; the instance check last.
    platform::SetCurrentAppPaths(platform::ResolveAppPaths(QCoreApplication::applicationDirPath()));
    platform::SetUiLanguage(platform::LanguageFromLocaleName(QLocale::system().name()));
    platform::SetMessageHandler(showMessageBox);
    // the arguments as their bytes: Qt's would replace a file name's bytes that are not UTF-8
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << platform::FileNameFromBytes(argv[i]);
    // a list is copied in and read while the window is built (its text read as the window reads it:
    // after the language is known); the entry the window would play first starts sounding once read
    const platform::AppPaths& paths = platform::CurrentAppPaths();
    const QString playlistsDir = paths.appDir + QStringLiteral("playlists/");
    // a start without a file reads the stored list early only for the early start's entry
    const QString storedList = engine_form::EarlyStoredList();
    const QString startListFile = args.isEmpty() && !storedList.isEmpty() ? playlistsDir + storedList : args.value(0);
    library::StartList startList(startListFile, playlistsDir, paths.driveRoot, engine_form::EarlyListRead);

    TMainForm mainForm;
    mainForm.CommandLine = args;
    TForm1 options;
    TvstForm vst;
    mainForm.vstForm = &vst;
    mainForm.FormCreate();
    instance.Listen([&mainForm](const QString& path, std::function<void(bool)> done) {
        shell::TestTrace(QStringLiteral("HandOver ") + path);
        mainForm.WMCopyData(path, std::move(done));
    });
    // the desktop's power-off ends programs with SIGTERM: close as the window's close does
    platform::WatchTermSignal(&mainForm, [&mainForm] { mainForm.CloseOnSignal(); });
    shell::TestTrace(QStringLiteral("Started"));
    shell::WatchEventLoop(&mainForm);
    mainForm.show();
    // A close asked while a message box of the start ran its loop (SIGTERM at a failed open) had
    // no program loop to end yet: the program ends here instead of running on without a window.
    if (mainForm.Closed())
        return 0;
    const int rc = app.exec();
    return rc;
}
