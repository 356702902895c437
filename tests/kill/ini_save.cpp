// ini_save FILE STEP: one save of the settings store, as the player's settings pass makes it (a few
// hundred keys, one of them changed per step), for the kill test beside this file.
#include "platform/safe_file.h"
#include "settings/ini_file.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: ini_save FILE STEP\n");
        return 2;
    }
    constexpr int kKeys = 400;
    const QString step = QString::fromLocal8Bit(argv[2]);
    try {
        settings::TIniFile ini(QString::fromLocal8Bit(argv[1]));
        ini.WriteString(QStringLiteral("main"), QStringLiteral("step"), step);
        for (int i = 0; i < kKeys; ++i)
            ini.WriteString(QStringLiteral("main"), QStringLiteral("key%1").arg(i),
                            QStringLiteral("value %1 of step %2").arg(i).arg(step));
        ini.UpdateFile();
    } catch (const settings::EIniFileException& e) {
        std::fprintf(stderr, "ini_save: %s (%s)\n", qPrintable(e.Message), qPrintable(platform::LastWriteErrorText()));
        return 1;
    }
    return 0;
}
