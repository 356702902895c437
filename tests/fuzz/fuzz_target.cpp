#include "fuzz_target.h"

#include "controls/list_view.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

namespace fuzz {

namespace {
std::map<std::string, Entry>& Table()
{
    static std::map<std::string, Entry> table;  // filled by the targets' static initialisers
    return table;
}
}  // namespace

bool Register(const char* name, Entry entry) { return Table().emplace(name, entry).second; }

Entry Find(const char* name)
{
    const auto it = Table().find(name);
    return it == Table().end() ? nullptr : it->second;
}

int Run(Entry entry, const uint8_t* data, size_t size)
{
    const int result = entry(data, size);
    // Rows a list let go of stay parked until the player's next quiet moment. Left parked, they pile
    // up from input to input, and every input then looks like a leak that the fuzzer hunts down
    // through the whole heap.
    controls::ListView::ReleaseDetached();
    return result;
}

QStringList Names()
{
    QStringList names;
    for (const auto& [name, entry] : Table())
        names << QString::fromStdString(name);
    return names;
}

QString ScratchDir()
{
    // kept in a plain buffer: the exit handler that removes the folder runs after statics are gone
    static char path[64] = {0};
    if (!path[0]) {
        std::snprintf(path, sizeof path, "%s/tavix-fuzz-XXXXXX", QDir(QStringLiteral("/dev/shm")).exists() ? "/dev/shm" : "/tmp");
        if (!::mkdtemp(path))
            Fail("no scratch folder");
        std::atexit([] { QDir(QString::fromLocal8Bit(path)).removeRecursively(); });
    }
    return QString::fromLocal8Bit(path);
}

QString ScratchFile(const char* name, const uint8_t* data, size_t size)
{
    const QString path = ScratchDir() + u'/' + QString::fromUtf8(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        return {};
    return path;
}

QStringList ScratchNames()
{
    return QDir(ScratchDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void ClearScratch()
{
    QDir dir(ScratchDir());
    for (const QString& name : ScratchNames())
        if (!QFile::remove(dir.filePath(name)))
            QDir(dir.filePath(name)).removeRecursively();
}

void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "fuzz target failed: %s\n%s\n", what, detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz
