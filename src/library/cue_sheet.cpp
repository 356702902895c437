#include "library/cue_sheet.h"

#include "metadata/ape_tag.h"
#include "metadata/flac_file.h"
#include "metadata/tag_access.h"

#include "library/playlist_file.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/background_task.h"
#include "platform/codepage.h"
#include "platform/file_name.h"
#include "platform/folder_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace library {

namespace {

// The sheet a lossless file carries: the "CUESHEET" item of its APE tag (UTF-8), else, in a FLAC
// file, its CUESHEET comment or CUESHEET block; read with the shared tag objects.
QString readEmbeddedCueSheet(const QString& path)
{
    metadata::GlobalAudio.ReadFromFile(path);
    const metadata::TAPETag& ape = *metadata::GlobalAudio.APE;
    const QString item = ape.Exists ? QString::fromUtf8(ape.GetValue("CUESHEET")) : QString();
    if (!item.trimmed().isEmpty())
        return item;
    metadata::TFLACfile& flac = metadata::GlobalFLACfile();
    if (!flac.ReadFromFile(path))
        return {};
    if (!flac.CueSheet.isEmpty() || flac.CueSheetTracks.isEmpty())
        return flac.CueSheet;
    // a block names no performer or album: the file's own tags stand in, as a sheet's would
    QString head;
    if (!flac.Artist.isEmpty())
        head += QStringLiteral("PERFORMER \"%1\"\n").arg(flac.Artist);
    if (!flac.Album.isEmpty())
        head += QStringLiteral("TITLE \"%1\"\n").arg(flac.Album);
    return head + flac.CueSheetTracks;
}

std::function<FileLengthReader()>& lengthReaderMaker()
{
    static std::function<FileLengthReader()> maker;
    return maker;
}

EmbeddedCueReader& embeddedReader()
{
    static EmbeddedCueReader r = readEmbeddedCueSheet;
    return r;
}

bool readNumber(const QString& t, int* out)
{
    if (t.isEmpty())
        return false;
    int v = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
        if (v > 100000000)
            return false;
    }
    *out = v;
    return true;
}

enum class Key { Other, File, Performer, Title, Track, Index };

Key keyOf(const QString& line)
{
    if (line.startsWith(QLatin1String("FILE"), Qt::CaseInsensitive))
        return Key::File;
    if (line.startsWith(QLatin1String("PERFORMER"), Qt::CaseInsensitive))
        return Key::Performer;
    if (line.startsWith(QLatin1String("TITLE"), Qt::CaseInsensitive))
        return Key::Title;
    if (line.startsWith(QLatin1String("TRACK"), Qt::CaseInsensitive))
        return Key::Track;
    if (line.startsWith(QLatin1String("INDEX"), Qt::CaseInsensitive))
        return Key::Index;
    return Key::Other;
}

// The text between the first two double quotes, trimmed; empty without both.
QString quoted(const QString& line)
{
    const qsizetype a = line.indexOf(u'"');
    const qsizetype b = a < 0 ? -1 : line.indexOf(u'"', a + 1);
    return b < 0 ? QString() : line.mid(a + 1, b - a - 1).trimmed();
}

// The words after a line's keyword.
QStringList wordsAfter(const QString& line, qsizetype keywordLength)
{
    return line.mid(keywordLength).simplified().split(u' ', Qt::SkipEmptyParts);
}

// FILE value: quoted, else the first word after the keyword (FILE a.flac WAVE).
QString fileValue(const QString& line)
{
    if (line.count(u'"') >= 2)
        return quoted(line);
    const QStringList words = wordsAfter(line, 4);
    return words.isEmpty() ? QString() : words.first();
}

// TITLE and PERFORMER: quoted, else the rest of the line (TITLE Album).
QString textValue(const QString& line, qsizetype keywordLength)
{
    if (line.count(u'"') >= 2)
        return quoted(line);
    return line.mid(keywordLength).trimmed();
}

// A FILE value made on either system, resolved against the sheet's folder. A sheet written for a
// file that was re-encoded since ("Album.wav" beside "Album.flac") takes the file of the same name
// with the first other playable extension, in the player's format order.
QString resolveAudio(const QString& sheet, QString value, const QStringList& playableExts)
{
    value.replace(u'\\', u'/');
    if (value.isEmpty())
        return {};
    const QString dir = QFileInfo(sheet).absolutePath();
    const QString path = QDir::cleanPath(value.startsWith(u'/') ? value : dir + u'/' + value);
    if (platform::IsRegularFile(path))
        return path;
    // sheets written on case-blind systems often differ from the file name in letter case
    const QFileInfo fi(path);
    const QString found = platform::FindFileNoCase(fi.absolutePath(), fi.fileName());
    if (platform::IsRegularFile(found))
        return found;
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QStringList siblings = platform::ListFolder(fi.absolutePath());
    for (const QString& ext : playableExts) {
        const QString wanted = stem + ext.chopped(1);  // ".flac;" without its ";"
        for (const QString& sibling : siblings)
            if (sibling.compare(wanted, Qt::CaseInsensitive) == 0)
                return platform::WithSlash(fi.absolutePath()) + sibling;
    }
    return path;
}

// The trailing mm:ss:ff of an INDEX line in the units of a CUE reference's bounds, to the frame
// (1/75 s): a track starts where its sheet says, not at the second before. -1 when unreadable;
// unreadable frames count as 0.
qint64 indexTime(const QString& line)
{
    const QString last = line.section(u' ', -1, -1, QString::SectionSkipEmpty);
    const QStringList parts = last.split(u':');
    if (parts.size() != 3)
        return -1;
    int m = 0, sec = 0, frames = 0;
    if (!readNumber(parts[0], &m) || !readNumber(parts[1], &sec))
        return -1;
    if (!readNumber(parts[2], &frames) || frames >= 75)
        frames = 0;
    return (qint64(m) * 60 + sec) * platform::kCueUnitsPerSecond + qint64(frames) * platform::kCueUnitsPerFrame;
}

QString twoDigits(int v, int width)
{
    return QString::number(v).rightJustified(width, u'0');
}

// One FILE line of a sheet.
struct SheetFile {
    QString path;
    qint64 length = 0;  // tenths, once taken; 0: missing or not playable
};

struct Track {
    int number = 0;   // TRACK number as read
    bool audio = true;
    int file = -1;    // index into the sheet's files
    QString caption;  // built once the track is read
    QString performer, title, album;
    bool started = false;  // an INDEX has set the start
    int startIndex = 0;    // the INDEX number that set it
    qint64 start = 0;      // in the units of a reference's bounds
};

// A sheet read into its files and tracks, in the order the sheet gives them.
struct Sheet {
    std::vector<SheetFile> files;
    std::vector<Track> tracks;
};

// The sheet's text as files and tracks. The first INDEX of a track sets its start (INDEX 00 when it
// comes first) and no later one moves it, except that a track whose INDEX 00 stands at the end of
// one file and its INDEX 01 in the next (the gap kept with the previous file) starts in the next
// file at its INDEX 01.
Sheet readSheet(const QStringList& lines, const std::function<SheetFile(const QString& fileLine)>& openFile)
{
    Sheet sheet;
    QString sheetPerformer, sheetTitle;
    bool head = true;  // no TRACK since the last FILE line: PERFORMER and TITLE are the sheet's
    for (const QString& line : lines) {
        Track* track = sheet.tracks.empty() ? nullptr : &sheet.tracks.back();
        switch (keyOf(line)) {
        case Key::File:
            sheet.files.push_back(openFile(line));
            head = true;
            break;
        case Key::Performer: {
            const QString v = textValue(line, 9);
            if (head)
                sheetPerformer = v;
            else if (track && !v.isEmpty())
                track->performer = v;
            break;
        }
        case Key::Title: {
            const QString v = textValue(line, 5);
            if (head)
                sheetTitle = v;
            else if (track && !v.isEmpty())
                track->title = v;
            break;
        }
        case Key::Track: {
            if (sheet.files.empty())
                return sheet;  // tracks without a FILE before them
            const QStringList words = wordsAfter(line, 5);
            Track t;
            if (words.isEmpty() || !readNumber(words[0], &t.number))
                t.number = 0;
            t.audio = words.size() < 2 || words[1].compare(QLatin1String("AUDIO"), Qt::CaseInsensitive) == 0;
            t.file = int(sheet.files.size()) - 1;
            t.performer = sheetPerformer;
            t.album = sheetTitle;
            sheet.tracks.push_back(t);
            head = false;
            break;
        }
        case Key::Index: {
            if (!track)
                break;
            const QStringList words = wordsAfter(line, 5);
            int number = 0;
            const qint64 time = indexTime(line);
            if (words.size() < 2 || !readNumber(words[0], &number) || time < 0)
                break;
            const int file = int(sheet.files.size()) - 1;
            const bool movedOn = track->started && track->startIndex == 0 && number >= 1 && track->file != file;
            if (!track->started || movedOn) {
                track->started = true;
                track->startIndex = number;
                track->start = time;
                track->file = file;
            }
            break;
        }
        default: break;
        }
    }
    return sheet;
}

}  // namespace

int ParseTimeToTenths(const QString& text)
{
    int m = 0, sec = 0;
    if (!readNumber(text.mid(0, 2).trimmed(), &m) || !readNumber(text.mid(3, 2).trimmed(), &sec))
        return -1;
    int r = m * 600 + sec * 10;
    if (text.size() >= 7 && text[6] >= u'0' && text[6] <= u'9')
        r += text[6].unicode() - u'0';
    return r;
}

void SetFileLengthReaderMaker(std::function<FileLengthReader()> maker)
{
    lengthReaderMaker() = std::move(maker);
}

void SetEmbeddedCueReader(EmbeddedCueReader reader)
{
    embeddedReader() = reader ? std::move(reader) : EmbeddedCueReader(readEmbeddedCueSheet);
}

std::vector<CueFileTracks> ReadCueSheet(const QString& sheetPath, const QString& text, const QStringList& playableExts,
                                        int sheetNumber, const std::function<double(const QString&)>& fileDuration)
{
    const bool embedded = !text.isEmpty();
    QStringList lines;
    QStringList keptFileLines;  // the FILE lines with their bytes that are not UTF-8 kept
    {
        QByteArray bytes;
        if (!embedded) {
            QFile f;
            if (!platform::OpenForReading(f, sheetPath))
                return {};
            bytes = f.readAll();
        }
        const QStringList rawLines = SplitLines(embedded ? text : platform::DecodeText(bytes));
        for (const QString& raw : rawLines) {
            const QString t = raw.trimmed();
            if (!t.isEmpty())
                lines.append(t);
        }
        for (const QString& line : KeptBytesLines(bytes, rawLines.size()))
            if (keyOf(line.trimmed()) == Key::File)
                keptFileLines.append(line.trimmed());
    }
    if (keptFileLines.size()
        != std::count_if(lines.begin(), lines.end(), [](const QString& l) { return keyOf(l) == Key::File; }))
        keptFileLines.clear();
    qsizetype fileLines = 0;
    Sheet sheet = readSheet(lines, [&](const QString& fileLine) {
        if (embedded)
            return SheetFile{sheetPath};
        // as a list's lines: a file by the name's bytes, else the text encoding's reading of them
        const QString value = fileValue(fileLine);
        const QString kept = fileLines < keptFileLines.size() ? fileValue(keptFileLines[fileLines]) : QString();
        ++fileLines;
        if (!kept.isEmpty() && kept != value) {
            const QString path = resolveAudio(sheetPath, kept, playableExts);
            if (platform::IsRegularFile(path) || value.contains(QChar::ReplacementCharacter))
                return SheetFile{path};
        }
        return SheetFile{resolveAudio(sheetPath, value, playableExts)};
    });

    // captions in the order the sheet gives the tracks: GG and TT padded to the same width
    int tt = 1;
    for (Track& t : sheet.tracks) {
        if (!t.audio)
            continue;
        const int width = std::max({2, int(QString::number(sheetNumber).size()), int(QString::number(tt).size())});
        t.caption = twoDigits(sheetNumber, width) + twoDigits(tt, width) + u' ';
        ++tt;
    }

    // per FILE, in the sheet's order; tracks are grouped in one pass, not by a walk per FILE
    std::vector<std::vector<Track*>> byFile(sheet.files.size());
    for (Track& t : sheet.tracks)
        if (t.audio && t.file >= 0)
            byFile[size_t(t.file)].push_back(&t);
    std::vector<CueFileTracks> out;
    for (size_t fi = 0; fi < sheet.files.size(); ++fi) {
        SheetFile& file = sheet.files[fi];
        std::vector<Track*>& tracks = byFile[fi];
        if (tracks.empty())
            continue;  // a data file, or a FILE whose tracks all went to the next one
        // lengths are taken in order, so nothing after a missing file is opened
        if (platform::IsRegularFile(file.path))
            file.length = std::max<qint64>(0, qint64(fileDuration(file.path)));
        if (file.length <= 0)
            break;  // a missing audio file ends the import
        const QString base = CaptionFromPath(file.path);
        for (size_t k = 0; k < tracks.size(); ++k) {
            Track& t = *tracks[k];
            const QString title = t.title.isEmpty() ? base + u' ' + QString::number(k + 1) : t.title;
            t.caption += t.performer.isEmpty() ? QStringLiteral("- ") + title : t.performer + QStringLiteral(" - ") + title;
        }
        std::stable_sort(tracks.begin(), tracks.end(), [](const Track* a, const Track* b) { return a->number < b->number; });
        CueFileTracks block{file.path, {}, {}};
        // bounds to the frame; the last track ends with the file, whose length is known in tenths
        const qint64 fileEnd = file.length * platform::kCueUnitsPerTenth;
        for (size_t k = 0; k < tracks.size(); ++k) {
            const qint64 start = tracks[k]->start;
            const bool last = k + 1 >= tracks.size() || tracks[k + 1]->start >= fileEnd;
            const qint64 end = last ? fileEnd : tracks[k + 1]->start;
            if (end <= start)
                continue;  // an INDEX at or past the end of the file: nothing to play
            const QString album = tracks[k]->album.isEmpty() ? QString() : u'*' + tracks[k]->album;
            block.references << file.path + u'|' + platform::CueBoundText(start) + u'|'
                    + (last ? QString::number(file.length) : platform::CueBoundText(end)) + album;
            block.captions << tracks[k]->caption;
        }
        out.push_back(std::move(block));
    }
    return out;
}

namespace {

// The rows of a read sheet: each file's plain row gives way to its tracks, and tracks already
// listed make no row. live: the event loop may run between rows (not inside a paint).
int appendCueRows(ListState& s, ListHost& h, const std::vector<CueFileTracks>& files, bool live)
{
    controls::ListView& list = *s.MList;
    if (files.empty())
        return 0;
    QSet<QString> audio;
    for (const CueFileTracks& f : files)
        audio.insert(f.file);
    for (int r = list.Count() - 1; r >= 0; --r) {
        controls::ListItem* row = list.Item(r);
        if (!audio.contains(ExpandPortablePath(s, SubItem(row, tsLocation))))
            continue;
        const bool wasSelected = row->Selected();
        list.Delete(r);
        if (wasSelected && list.Count() > 0)
            list.SetItemIndex(std::min(r, list.Count() - 1));
    }
    QSet<QString> known;
    known.reserve(list.Count());
    for (int r = 0; r < list.Count(); ++r)
        known.insert(ExpandPortablePath(s, SubItem(list.Item(r), tsLocation)));
    int appended = 0;
    for (const CueFileTracks& f : files) {
        const int from = list.Count();
        for (qsizetype k = 0; k < f.references.size(); ++k) {
            const QString& ref = f.references[k];
            if (known.contains(ref)) {
                if (s.ListMode == lmTemporary && !list.Selected())
                    for (int r = 0; r < list.Count(); ++r)
                        if (ExpandPortablePath(s, SubItem(list.Item(r), tsLocation)) == ref) {
                            list.SetItemIndex(r);
                            h.ScrollIntoView(&list, r);
                            break;
                        }
                continue;
            }
            h.FixTitleColumnWidth();
            NewCueTrackRow(list, ref, f.captions[k]);
            s.PlaylistChanged = true;
            ++appended;
            if (live)
                h.ProcessMessages();
        }
        // the same track twice within one file makes two rows; a later file's copy makes none
        for (int r = from; r < list.Count(); ++r)
            known.insert(SubItem(list.Item(r), tsLocation));
    }
    return appended;
}

}  // namespace

int ImportCueSheet(ListState& s, ListHost& h, const QString& sheetPath, const QString& text)
{
    if (!s.MList || !platform::IsRegularFile(sheetPath))
        return 0;
    const QStringList playableExts = PlayableExtensions(s.Kinds);
    const int sheetNumber = s.CueSheetCounter;
    const FileLengthReader reader = lengthReaderMaker() ? lengthReaderMaker()() : nullptr;
    // the painter's embedded sheet names one file, read at once
    if (!text.isEmpty() || !reader) {
        const auto hostLength = [&h](const QString& path) { return h.GetEntryDuration(path); };
        return appendCueRows(s, h, ReadCueSheet(sheetPath, text, playableExts, sheetNumber, hostLength),
                             text.isEmpty());
    }
    // a sheet file may name thousands of files, each opened for its length: read off the window's thread
    std::optional<std::vector<CueFileTracks>> files = platform::AwaitInBackground<std::vector<CueFileTracks>>(
        [sheetPath, playableExts, sheetNumber, reader] {
            return ReadCueSheet(sheetPath, QString(), playableExts, sheetNumber, reader);
        },
        [&h] { return h.IsRunning(); });
    return files ? appendCueRows(s, h, *files, true) : 0;
}

void MaxCueGroupNumber(ListState& s)
{
    if (!s.MList)
        return;
    for (int r = 0; r < s.MList->Count(); ++r) {
        const controls::ListItem* row = s.MList->Item(r);
        if (!platform::IsCueReference(SubItem(row, tsLocation)))
            continue;
        const qsizetype p = row->Caption.indexOf(u' ');
        int candidate = -1;
        if (p > 0) {
            int g = 0;
            candidate = readNumber(row->Caption.left(p / 2), &g) ? g + 1 : -1;
        }
        s.CueSheetCounter = std::max(s.CueSheetCounter, candidate);
    }
}

bool ExamineRowForCueSheet(ListState& s, ListHost& h, controls::ListItem* row)
{
    if (!row || s.ListBusy || IsExaminedForCueSheet(row))
        return false;
    MarkExaminedForCueSheet(row);
    const QString loc = SubItem(row, tsLocation);
    if (platform::IsAddress(loc) || platform::IsCueReference(ExpandPortablePath(s, loc)))
        return false;
    static const QString kTagged = QStringLiteral("*.ape;*.mac;*.flac;*.oga;*.wv;*.tta;*.tak;*.m4a;*.ofr;*.ofs;*.la;*.shn;");
    const QString ext = KindExt(loc);
    if (ext.isEmpty() || !kTagged.contains(ext, Qt::CaseInsensitive) || !embeddedReader())
        return false;
    const QString path = ExpandPortablePath(s, loc);
    const QString text = embeddedReader()(path);
    if (text.trimmed().isEmpty())
        return false;
    if (ImportCueSheet(s, h, path, text) <= 0)
        return false;
    ++s.CueSheetCounter;
    return true;
}

}  // namespace library
