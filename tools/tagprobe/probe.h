#pragma once
// tagprobe: reads and writes tags from the command line for tests and benchmarks. Each tag format
// plugs in from its own probe_<format>.cpp beside main.cpp through a static registration:
//
//   static const bool registered = tagprobe::RegisterProbeFormat({"id3v1", &ReadId3v1, &WriteId3v1});
#include <QString>
#include <QTextStream>

#include <cstdio>

namespace tagprobe {

// The values of `tagprobe write FORMAT FILE --artist A --title T --album B --track N`; an option
// that was not given leaves its has* flag false.
struct WriteArgs {
    QString artist, title, album, track;
    bool hasArtist = false, hasTitle = false, hasAlbum = false, hasTrack = false;
};

// read: prints the file's fields with PrintField, Artist, Title, Album, Track, Genre and Year first
// (even when empty), then any other fields the format knows; returns 0 when the file could be read
// (with or without a tag), 1 otherwise.
// write: runs the set-and-save sequence of track information; returns 0 on success, 1 when the save
// failed.
struct ProbeFormat {
    const char* name;
    int (*read)(const QString& file, QTextStream& out);
    int (*write)(const QString& file, const WriteArgs& args);  // may be null: read-only format
};

// false when a format of that name is already registered.
bool RegisterProbeFormat(const ProbeFormat& format);
const ProbeFormat* FindProbeFormat(const QString& name);

// Output values are one line each: backslash, CR, LF and NUL become \\, \r, \n and \0.
inline QString EscapeValue(const QString& value)
{
    QString s;
    s.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\': s += QLatin1String("\\\\"); break;
        case u'\r': s += QLatin1String("\\r"); break;
        case u'\n': s += QLatin1String("\\n"); break;
        case 0: s += QLatin1String("\\0"); break;
        default: s += c;
        }
    }
    return s;
}

inline void PrintField(QTextStream& out, const QString& name, const QString& value)
{
    out << name << u'=' << EscapeValue(value) << u'\n';
}

// The result of a save: 0, or 1 with "tagprobe: cannot write FILE: REASON" on stderr.
inline int SaveResult(bool saved, const QString& file, const QString& reason)
{
    if (saved)
        return 0;
    std::fprintf(stderr, "tagprobe: cannot write %s: %s\n", qPrintable(file), qPrintable(reason));
    return 1;
}

// Prints the six common fields in their fixed order.
inline void PrintCommon(QTextStream& out, const QString& artist, const QString& title, const QString& album,
                        const QString& track, const QString& genre, const QString& year)
{
    PrintField(out, QStringLiteral("Artist"), artist);
    PrintField(out, QStringLiteral("Title"), title);
    PrintField(out, QStringLiteral("Album"), album);
    PrintField(out, QStringLiteral("Track"), track);
    PrintField(out, QStringLiteral("Genre"), genre);
    PrintField(out, QStringLiteral("Year"), year);
}

}  // namespace tagprobe
