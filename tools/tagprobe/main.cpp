// tagprobe read FORMAT FILE...
// tagprobe write FORMAT FILE [--artist A] [--title T] [--album B] [--track N]
#include "probe.h"
#include "../tool_args.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace tagprobe {

namespace {
// The function-local static is built on first use, so registrations from other files' static
// initialisers work whatever order those files initialise in.
std::vector<ProbeFormat>& Formats()
{
    static std::vector<ProbeFormat> formats;  // filled by static initialisers of the probe_*.cpp files
    return formats;
}
}  // namespace

// Names collide without regard to case, so "ID3v1" and "id3v1" are duplicates and the first
// registration wins.
bool RegisterProbeFormat(const ProbeFormat& format)
{
    if (FindProbeFormat(QString::fromLatin1(format.name)))
        return false;
    Formats().push_back(format);
    return true;
}

// The pointer refers into the vector and stays valid only until another format is pushed.
const ProbeFormat* FindProbeFormat(const QString& name)
{
    for (const ProbeFormat& f : Formats())
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

}  // namespace tagprobe

// Exit code 2 marks bad arguments; code 1 marks a failed read or write.
static int Usage()
{
    std::fputs("usage: tagprobe read FORMAT FILE...\n"
               "       tagprobe write FORMAT FILE [--artist A] [--title T] [--album B] [--track N]\n",
               stderr);
    return 2;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A call needs the program, a command, a format and at least one file.
    if (args.size() < 4)
        return Usage();
    // every FILE of a read, the one FILE of a write
    for (const QString& file : args[1] == QLatin1String("read") ? args.mid(3) : args.mid(3, 1))
        if (LooksLikeOption(file.toStdString()))
            return Usage();
    // The format is looked up before the command is checked, so an unknown command with a known
    // format ends in Usage at the bottom.
    const tagprobe::ProbeFormat* format = tagprobe::FindProbeFormat(args[2]);
    if (!format) {
        std::fprintf(stderr, "tagprobe: unknown format %s\n", qPrintable(args[2]));
        return 2;
    }

    // Output is UTF-8 whatever the locale.
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);

    if (args[1] == QLatin1String("read")) {
        const QStringList files = args.mid(3);
        int rc = 0;
        for (const QString& file : files) {
            // A "File=" line separates the files' outputs only when more than one file is given.
            if (files.size() > 1)
                tagprobe::PrintField(out, QStringLiteral("File"), file);
            // Any failing file makes the exit code 1, but the remaining files are still read.
            if (format->read(file, out) != 0)
                rc = 1;
        }
        out.flush();
        return rc;
    }

    if (args[1] == QLatin1String("write")) {
        if (!format->write) {
            std::fprintf(stderr, "tagprobe: %s is read-only\n", format->name);
            return 2;
        }
        tagprobe::WriteArgs w;
        const QString file = args[3];
        // Options are taken in pairs. An option without a value, or an unknown option, prints
        // usage, and a repeated option keeps its last value.
        for (int i = 4; i < args.size(); i += 2) {
            if (i + 1 >= args.size())
                return Usage();
            const QString& opt = args[i];
            const QString& value = args[i + 1];
            if (opt == QLatin1String("--artist")) {
                w.artist = value;
                w.hasArtist = true;
            } else if (opt == QLatin1String("--title")) {
                w.title = value;
                w.hasTitle = true;
            } else if (opt == QLatin1String("--album")) {
                w.album = value;
                w.hasAlbum = true;
            } else if (opt == QLatin1String("--track")) {
                w.track = value;
                w.hasTrack = true;
            } else {
                return Usage();
            }
        }
        // Any nonzero result from the format maps to exit code 1.
        return format->write(file, w) == 0 ? 0 : 1;
    }
    // The command was neither read nor write.
    return Usage();
}
