// The tag readers, each through the reading tagprobe does; and the writers, each through its save.
#include "fuzz_target.h"
#include "metadata/id3v2_tag.h"
#include "probe.h"

#include <QFile>
#include <QTextStream>

#include <cstring>

namespace {

const QString kNewTitle = QStringLiteral("Fuzz Title"), kNewArtist = QStringLiteral("Fuzz Artist");

QString ReadThroughProbe(const tagprobe::ProbeFormat& format, const QString& file, int* rc = nullptr)
{
    QString text;
    QTextStream out(&text);
    const int r = format.read(file, out);
    out.flush();
    if (rc)
        *rc = r;
    return text;
}

int FuzzRead(const char* format, const char* fileName, const uint8_t* data, size_t size)
{
    const tagprobe::ProbeFormat* f = tagprobe::FindProbeFormat(QString::fromLatin1(format));
    if (!f)
        fuzz::Fail("format not registered", QString::fromLatin1(format));
    const QString file = fuzz::ScratchFile(fileName, data, size);
    ReadThroughProbe(*f, file);
    return 0;
}

QString Field(const QString& printed, const QString& name)
{
    for (const QString& line : printed.split(u'\n'))
        if (line.startsWith(name + u'='))
            return line.mid(name.size() + 1);
    return {};
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint32 LittleEndian32(const QByteArray& b, qint64 at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16 |
           quint32(uchar(b[at + 3])) << 24;
}

// Where the audio of a file lies, as far as a simple look at its framing can tell; -1 when it cannot.
// Tags at the start: the audio is the rest of the file; tags at the end: the part before them.
struct AudioSpan {
    qint64 begin = -1, end = -1;
};

AudioSpan FlacAudio(const QByteArray& b)
{
    if (!b.startsWith("fLaC"))
        return {};
    qint64 pos = 4;
    for (;;) {
        if (pos + 4 > b.size())
            return {};
        const bool last = uchar(b[pos]) & 0x80;
        pos += 4 + (qint64(uchar(b[pos + 1])) << 16 | qint64(uchar(b[pos + 2])) << 8 | uchar(b[pos + 3]));
        if (last)
            return pos <= b.size() ? AudioSpan{pos, b.size()} : AudioSpan{};
    }
}

AudioSpan Id3v2Audio(const QByteArray& b)
{
    metadata::id3v2::RawTag tag;
    metadata::id3v2::ParseTag(b, b.size(), tag);
    if (!tag.present)
        return {0, b.size()};
    return tag.tagSize > 0 ? AudioSpan{tag.tagSize, b.size()} : AudioSpan{};
}

AudioSpan AsfAudio(const QByteArray& b)
{
    if (b.size() < 24)
        return {};
    const quint64 size = LittleEndian32(b, 16) | quint64(LittleEndian32(b, 20)) << 32;
    return size <= quint64(b.size()) ? AudioSpan{qint64(size), b.size()} : AudioSpan{};
}

// The audio ends where the ID3v1 block and the APE tag before it begin; an APE footer that ends
// the file is the last block, whatever the bytes 128 from the end say.
AudioSpan TrailingTagsAudio(const QByteArray& b)
{
    qint64 end = b.size();
    const bool apeEnds = end >= 32 && b.mid(end - 32, 8) == "APETAGEX";
    if (!apeEnds && end >= 128 && b.mid(end - 128, 3) == "TAG")
        end -= 128;
    if (end >= 32 && b.mid(end - 32, 8) == "APETAGEX") {
        const qint64 footer = LittleEndian32(b, end - 20);
        end -= footer;
        if (end < 0)
            return {};
        // a header the footer announces counts only where it really stands
        if ((uchar(b[end + footer - 32 + 23]) & 0x80) && end >= 32 && b.mid(end - 32, 8) == "APETAGEX")
            end -= 32;
    }
    return {0, end};
}

struct WriterCase {
    const char* format;
    const char* fileName;
    AudioSpan (*audio)(const QByteArray&);
};

const WriterCase kWriters[] = {
    {"id3v2", "w.mp3", &Id3v2Audio}, {"ape", "w.ape", &TrailingTagsAudio}, {"id3v1", "w.mp3", &TrailingTagsAudio},
    {"ogg", "w.ogg", nullptr},       {"flac", "w.flac", &FlacAudio},        {"wma", "w.wma", &AsfAudio},
};

}  // namespace

TAVIX_FUZZ_TARGET(id3v1) { return FuzzRead("id3v1", "t.mp3", data, size); }
TAVIX_FUZZ_TARGET(id3v2) { return FuzzRead("id3v2", "t.mp3", data, size); }
TAVIX_FUZZ_TARGET(ape) { return FuzzRead("ape", "t.ape", data, size); }
TAVIX_FUZZ_TARGET(ogg) { return FuzzRead("ogg", "t.ogg", data, size); }
TAVIX_FUZZ_TARGET(opus) { return FuzzRead("opus", "t.opus", data, size); }
TAVIX_FUZZ_TARGET(flac) { return FuzzRead("flac", "t.flac", data, size); }
TAVIX_FUZZ_TARGET(wma) { return FuzzRead("wma", "t.wma", data, size); }
TAVIX_FUZZ_TARGET(mp4) { return FuzzRead("mp4", "t.m4a", data, size); }

// The first byte picks the writer, the rest is the file. A save either leaves the file as it was
// (refused, or no tag to update), or reads back the new values and keeps the audio; never a
// temporary left over.
TAVIX_FUZZ_TARGET(writer)
{
    if (size < 1)
        return 0;
    const WriterCase& w = kWriters[data[0] % (sizeof kWriters / sizeof kWriters[0])];
    const tagprobe::ProbeFormat* format = tagprobe::FindProbeFormat(QString::fromLatin1(w.format));
    if (!format || !format->write)
        fuzz::Fail("writer not registered", QString::fromLatin1(w.format));
    fuzz::ClearScratch();
    const QString file = fuzz::ScratchFile(w.fileName, data + 1, size - 1);
    const QByteArray before = ReadFile(file);
    tagprobe::WriteArgs args;
    args.title = kNewTitle;
    args.artist = kNewArtist;
    args.hasTitle = args.hasArtist = true;
    const int rc = format->write(file, args);
    const QString detail = QString::fromLatin1(w.format);
    if (fuzz::ScratchNames() != QStringList{QString::fromLatin1(w.fileName)})
        fuzz::Fail("a save left files beside the file", detail + u' ' + fuzz::ScratchNames().join(u' '));
    const QByteArray after = ReadFile(file);
    if (rc != 0 && after != before)
        fuzz::Fail("a refused save changed the file", detail);
    if (after == before)
        return 0;  // refused, or nothing to update (no tag of that kind is created where none was)
    int readRc = 0;
    const QString printed = ReadThroughProbe(*format, file, &readRc);
    if (readRc != 0 || Field(printed, QStringLiteral("Title")) != kNewTitle ||
        Field(printed, QStringLiteral("Artist")) != kNewArtist)
        fuzz::Fail("a save reported done but the new values do not read back", detail + u'\n' + printed);
    if (w.audio) {
        const AudioSpan a = w.audio(before), b = w.audio(after);
        if (a.begin >= 0 && b.begin >= 0 && before.mid(a.begin, a.end - a.begin) != after.mid(b.begin, b.end - b.begin))
            fuzz::Fail("a save changed the audio", detail);
    }
    return 0;
}
