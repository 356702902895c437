// tavix-assoc: writes, removes or checks the player's file associations in the XDG folders of the
// environment with the player's own writer, for tests and benchmarks that need associated groups
// without the options dialog.
//   tavix-assoc associate|dissociate|check PROGRAM CAPTION...
// A caption is a box's, such as "Wav(wav)". check prints each group as "name on" or "name off".
#include "settings/file_associations.h"
#include "../tool_args.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QStringList verbs = {QStringLiteral("associate"), QStringLiteral("dissociate"), QStringLiteral("check")};
    if (args.size() < 4 || !verbs.contains(args[1]) || LooksLikeOption(args[2].toStdString())) {
        std::fprintf(stderr, "usage: tavix-assoc associate|dissociate|check PROGRAM CAPTION...\n");
        return 2;
    }
    const QString verb = args[1];
    settings::AssocStore store(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                               qEnvironmentVariable("XDG_CURRENT_DESKTOP"), args[2]);
    int failed = 0;
    for (const QString& caption : args.mid(3)) {
        const settings::AssocGroup group = settings::SplitCaption(caption);
        if (verb == QLatin1String("check")) {
            std::printf("%s %s\n", qPrintable(group.name), store.associated(group) ? "on" : "off");
            continue;
        }
        const bool ok = verb == QLatin1String("associate") ? store.associate(group) : store.dissociate(group);
        if (!ok) {
            std::fprintf(stderr, "tavix-assoc: %s failed for %s\n", qPrintable(verb), qPrintable(caption));
            ++failed;
        }
    }
    if (verb != QLatin1String("check"))
        store.notifyChanged();
    return failed ? 1 : 0;
}
