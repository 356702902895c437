// options-snapshot: renders the options dialog in each of its modes (the options mode once per page,
// both hot-key pages) in the three interface languages to PNG files in a folder. The windows start
// as the player's first start does (a fresh program folder, the outputs of the machine), so the pages
// show what a user sees.
//   options-snapshot OUT_FOLDER
// Runs on the offscreen platform unless QT_QPA_PLATFORM names another (under Xvfb: xcb).
#include "engine/audio/audio.h"
#include "engine/form/vst_form.h"
#include "platform/app_paths.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "settings/form/options_form.h"
#include "settings/options_logic.h"
#include "shell/form/main_form.h"
#include "../tool_args.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void snap(TForm1& d, const QString& file)
{
    d.ShowDialog();
    QApplication::processEvents();
    if (!d.grab().save(file, "PNG"))
        std::fprintf(stderr, "options-snapshot: cannot write %s\n", qPrintable(file));
    d.hide();
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2 || LooksLikeOption(argv[1])) {
        std::fprintf(stderr, "usage: options-snapshot OUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const struct {
        const char* name;
        platform::UiLanguage lang;
    } languages[] = {{"en", platform::UiLanguage::English},
                     {"zh_CN", platform::UiLanguage::SimplifiedChinese},
                     {"zh_TW", platform::UiLanguage::TraditionalChinese}};
    // a message the start would show is printed instead
    platform::SetMessageHandler([](const QString& text, const QString& caption, int) {
        std::fprintf(stderr, "options-snapshot: %s: %s\n", qPrintable(caption), qPrintable(text));
        return 1;
    });
    QTemporaryDir programFolder;
    platform::SetCurrentAppPaths(platform::ResolveAppPaths(programFolder.path()));
    for (const auto& l : languages) {
        // windows of their own per language: the pages are built at the first show, in the language of the run
        platform::SetUiLanguage(l.lang);
        TMainForm main;
        TForm1 options;
        TvstForm vst;
        main.vstForm = &vst;
        main.FormCreate();
        main.FormShow();
        for (int mode = settings::omAdd; mode <= settings::omLayout; ++mode) {
            options.Tag = mode;
            main.ShowOptionsPage();
            if (mode == settings::omAutoExecute)
                main.UpdateAutoExecuteState();
            if (mode != settings::omOptions) {
                snap(options, QStringLiteral("%1/options-%2-mode%3.png").arg(out, l.name).arg(mode));
                continue;
            }
            const struct {
                RadioButton* page;
                bool more;
                const char* name;
            } pages[] = {{&options.rbHk, false, "hotkeys"}, {&options.rbHk, true, "hotkeys2"}, {&options.rbDev, false, "device"},
                         {&options.rbGen, false, "general"}, {&options.rbFa, false, "associations"}};
            for (const auto& p : pages) {
                options.cbNextPage.setChecked(p.more);
                p.page->setChecked(true);
                options.rbPageClick(p.page);
                snap(options, QStringLiteral("%1/options-%2-mode3-%3.png").arg(out, l.name, p.name));
            }
        }
        options.OptionsActive = false;  // the snapshots are no user's edits
        main.FreeMixerAndOutputs();
        audio::Free();
    }
    return 0;
}
