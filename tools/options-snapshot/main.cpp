// options-snapshot: renders the options dialog in each of its modes (the options mode once per page,
// both hot-key pages) in the three interface languages to PNG files in a folder.
//   options-snapshot OUT_FOLDER
// Runs on the offscreen platform unless QT_QPA_PLATFORM names another (under Xvfb: xcb).
#include "engine/form/vst_form.h"
#include "settings/form/options_form.h"
#include "settings/options_logic.h"
#include "shell/form/main_form.h"
#include "../tool_args.h"

#include <QApplication>
#include <QDir>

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
        bool simplified, traditional;
    } languages[] = {{"en", false, false}, {"zh_CN", true, false}, {"zh_TW", false, true}};
    for (const auto& l : languages) {
        // windows of their own per language: the pages are built at the first show, in the language of the run
        TMainForm main;
        TForm1 options;
        TvstForm vst;
        main.Form1 = &options;
        main.vstForm = &vst;
        main.IsSimplifiedChinese = l.simplified;
        main.IsTraditionalChinese = l.traditional;
        main.ApplyLanguageTexts();  // as the start-up puts each window's texts on
        for (int mode = settings::omAdd; mode <= settings::omLayout; ++mode) {
            options.Tag = mode;
            main.ShowOptionsPage();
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
    }
    return 0;
}
