// tavix_fuzz_replay TARGET PATH...: runs a fuzz target once on each file (folders: each file in
// them) without libFuzzer, so kept crash inputs are replayed by every build's tests.
// "tavix_fuzz_replay --list" prints the target names.
#include "fuzz_target.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc == 2 && QByteArray(argv[1]) == "--list") {
        for (const QString& name : fuzz::Names())
            std::printf("%s\n", qPrintable(name));
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: tavix_fuzz_replay TARGET PATH... | --list\n");
        return 2;
    }
    const fuzz::Entry entry = fuzz::Find(argv[1]);
    if (!entry) {
        std::fprintf(stderr, "tavix_fuzz_replay: no target %s\n", argv[1]);
        return 2;
    }
    QStringList files;
    for (int i = 2; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        if (!QFileInfo::exists(path))
            continue;  // a target without kept inputs
        if (QFileInfo(path).isDir()) {
            QStringList inDir;
            for (QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
                inDir << it.next();
            inDir.sort();
            files << inDir;
        } else {
            files << path;
        }
    }
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tavix_fuzz_replay: cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = f.readAll();
        std::printf("%s: %s\n", argv[1], qPrintable(QFileInfo(path).fileName()));
        std::fflush(stdout);
        fuzz::Run(entry, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    }
    std::printf("%s: %d inputs replayed\n", argv[1], int(files.size()));
    return 0;
}
