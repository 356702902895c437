// listtool: the playlist logic without a window.
//   listtool load FILE.m3u8              rows as TSV (caption, location, length, length text);
//                                        the cleaned file is written back
//   listtool cue SHEET                   one track reference per line
//   listtool order FILE MODE SEED N      the first N rows played (MODE sequential or random)
// Options before the command: --root DIR (portable drive root), --portable (store paths without it).
#include "library/cue_sheet.h"
#include "library/play_order.h"
#include "library/playlist_file.h"
#include "platform/background_write.h"
#include "platform/runtime.h"
#include "library/track_rows.h"
#include "../headless_list_host.h"
#include "../tool_args.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>

namespace {

// Lengths of files through the audio library, so CUE sheets over them import.
struct ToolHost : HeadlessListHost {
    double FileDuration(const QString& path) override
    {
        AVFormatContext* ctx = nullptr;
        const QByteArray p = QFile::encodeName(path);
        if (avformat_open_input(&ctx, p.constData(), nullptr, nullptr) < 0)
            return 0;
        double tenths = 0;
        if (avformat_find_stream_info(ctx, nullptr) >= 0 && ctx->duration > 0)
            tenths = double(ctx->duration) * 10.0 / AV_TIME_BASE;
        avformat_close_input(&ctx);
        return tenths;
    }
};

int usage()
{
    std::fprintf(stderr, "usage: listtool [--root DIR] [--portable] load FILE.m3u8 | cue SHEET |"
                         " order FILE sequential|random SEED N\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    controls::ListView mlist, lists;
    library::ListState s;
    s.MList = &mlist;
    s.ListView1 = &lists;
    s.AudioExts = QStringLiteral("*.mp3;*.flac;*.ogg;*.wav;*.ape;*.wv;*.m4a;*.opus;*.cue;");
    s.Kinds.PluginExts = QStringLiteral("*.flac;*.ape;*.wv;*.m4a;*.opus;*.aac;*.wma;");
    ToolHost h;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
        if (opt == QLatin1String("--portable"))
            h.portable = true;
        else if (opt == QLatin1String("--root") && !args.isEmpty())
            s.DriveRoot = args.takeFirst();
        else
            return usage();
    }
    if (args.size() < 2 || LooksLikeOption(args[1].toStdString()))
        return usage();
    QTextStream out(stdout);
    const QString cmd = args[0];
    if (cmd == QLatin1String("cue")) {
        if (!QFileInfo(args[1]).isFile()) {
            std::fprintf(stderr, "listtool: no such sheet: %s\n", qPrintable(args[1]));
            return 1;
        }
        library::ImportCueSheet(s, h, QFileInfo(args[1]).absoluteFilePath());
        for (int i = 0; i < mlist.Count(); ++i)
            out << library::SubItem(mlist.Item(i), library::tsLocation) << '\n';
        return 0;
    }
    if (cmd != QLatin1String("load") && cmd != QLatin1String("order"))
        return usage();
    s.PlaylistFile = QFileInfo(args[1]).absoluteFilePath();
    QObject saveContext;  // a load that dropped repeated lines saves through the writer
    if (cmd == QLatin1String("load")) {
        const bool loaded = library::LoadPlaylist(s, h, &saveContext);
        platform::WaitForBackgroundWrites();
        if (!loaded)
            return 1;
        for (int i = 0; i < mlist.Count(); ++i) {
            const controls::ListItem* r = mlist.Item(i);
            out << r->Caption << '\t' << library::SubItem(r, library::tsLocation) << '\t' << library::SubItem(r, library::tsLength)
                << '\t' << library::SubItem(r, library::tsLengthText) << '\n';
        }
        return s.PlaylistChanged ? 1 : 0;  // still changed: the write failed
    }
    if (args.size() != 5)
        return usage();
    const QString mode = args[2];
    bool okSeed = false, okN = false;
    const uint seed = args[3].toUInt(&okSeed);
    const int n = args[4].toInt(&okN);
    if (!okSeed || !okN || n < 0 || (mode != QLatin1String("sequential") && mode != QLatin1String("random")))
        return usage();
    h.random = mode == QLatin1String("random");
    platform::SeedRng(seed);
    if (!library::LoadPlaylist(s, h, &saveContext))
        return 1;
    platform::WaitForBackgroundWrites();
    if (h.random) {
        s.NextIndex = platform::RandomBelow(mlist.Count());
        library::ResetPlayOrder(s, h);
    }
    for (int i = 0; i < n && mlist.Count() > 0; ++i) {
        if (i > 0)
            library::ChooseNextIndex(s, h);
        s.CurrentIndex = s.NextIndex;
        s.StreamOpen = true;
        s.PlayingItem = mlist.Item(s.CurrentIndex);
        out << s.CurrentIndex << '\t' << mlist.Item(s.CurrentIndex)->Caption << '\n';
    }
    return 0;
}
