#include "library/cue_sheet.h"

#include "metadata/ape_tag.h"
#include "metadata/tag_access.h"

#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/codepage.h"
#include "platform/folder_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace library {

namespace {

// The "CUESHEET" item of the file's APE tag, read with the shared tag object, as UTF-8.
QString readApeCueSheet(const QString& path)
{
    metadata::GlobalAudio.ReadFromFile(path);
    const metadata::TAPETag& ape = *metadata::GlobalAudio.APE;
    return ape.Exists ? QString::fromUtf8(ape.GetValue("CUESHEET")) : QString();
}

EmbeddedCueReader& embeddedReader()
{
    static EmbeddedCueReader r = readApeCueSheet;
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

// FILE value: quoted, else the first word after the keyword (FILE a.flac WAVE).
QString fileValue(const QString& line)
{
    if (line.count(u'"') >= 2)
        return quoted(line);
    const QStringList words = line.mid(4).trimmed().split(QRegularExpression(QStringLiteral("\\s+")),
                                                          Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.first();
}

// A FILE value made on either system, resolved against the sheet's folder.
QString resolveAudio(const QString& sheet, QString value)
{
    value.replace(u'\\', u'/');
    if (value.isEmpty())
        return {};
    const QString dir = QFileInfo(sheet).absolutePath();
    const QString path = QDir::cleanPath(value.startsWith(u'/') ? value : dir + u'/' + value);
    if (QFileInfo::exists(path))
        return path;
    // sheets written on case-blind systems often differ from the file name in letter case
    const QFileInfo fi(path);
    const QString found = platform::FindFileNoCase(fi.absolutePath(), fi.fileName());
    return found.isEmpty() ? path : found;
}

// Minutes and seconds of the trailing mm:ss:ff of an INDEX line; frames are dropped.
int indexTime(const QString& line)
{
    const QString last = line.section(u' ', -1, -1, QString::SectionSkipEmpty);
    const QStringList parts = last.split(u':');
    if (parts.size() != 3)
        return -1;
    int m = 0, sec = 0;
    if (!readNumber(parts[0], &m) || !readNumber(parts[1], &sec))
        return -1;
    return m * 600 + sec * 10;
}

QString twoDigits(int v, int width)
{
    return QString::number(v).rightJustified(width, u'0');
}

struct Track {
    int number = 0;  // TRACK number as read
    QString caption;
    qint64 start = 0;
};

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

void SetEmbeddedCueReader(EmbeddedCueReader reader)
{
    embeddedReader() = reader ? std::move(reader) : EmbeddedCueReader(readApeCueSheet);
}

int ImportCueSheet(ListState& s, ListHost& h, const QString& sheet, const QString& text)
{
    if (!s.MList || !QFileInfo(sheet).isFile())
        return 0;
    const bool embedded = !text.isEmpty();
    QString body = text;
    if (!embedded) {
        QFile f(sheet);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        body = platform::DecodeText(f.readAll());
    }
    QStringList lines;
    for (const QString& raw : body.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const QString t = raw.trimmed();
        if (!t.isEmpty())
            lines.append(t);
    }
    // FILE blocks: a FILE line right after an INDEX line starts the next block
    std::vector<QStringList> blocks(1);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0 && keyOf(lines[i]) == Key::File && keyOf(lines[i - 1]) == Key::Index)
            blocks.emplace_back();
        blocks.back().append(lines[i]);
    }

    controls::ListView& list = *s.MList;
    QString sheetPerformer, sheetTitle;
    int tt = 1;
    int appended = 0;
    for (const QStringList& block : blocks) {
        QString audio;
        qint64 length = 0;
        int i = 0;
        for (; i < block.size() && keyOf(block[i]) != Key::Track; ++i) {
            const QString& line = block[i];
            switch (keyOf(line)) {
            case Key::Performer: sheetPerformer = quoted(line); break;
            case Key::Title: sheetTitle = quoted(line); break;
            case Key::File: {
                audio = embedded ? sheet : resolveAudio(sheet, fileValue(line));
                length = 0;
                if (!audio.isEmpty() && QFileInfo(audio).isFile())
                    length = qint64(h.GetEntryDuration(audio));
                if (length <= 0)
                    return appended;
                // the file's own plain row gives way to its tracks
                for (int r = list.Count() - 1; r >= 0; --r) {
                    controls::ListItem* row = list.Item(r);
                    if (ExpandPortablePath(s, SubItem(row, 0)) != audio)
                        continue;
                    const bool wasSelected = row->Selected;
                    list.Delete(r);
                    if (wasSelected && list.Count() > 0)
                        list.SetItemIndex(std::min(r, list.Count() - 1));
                }
                break;
            }
            default: break;
            }
        }
        if (i >= block.size())
            continue;
        if (length <= 0)
            return appended;  // tracks without a FILE before them

        const QString base = CaptionFromPath(audio);
        std::vector<Track> tracks;
        QString performer, title;
        int posInBlock = 0;
        auto close = [&]() {
            Track& t = tracks.back();
            const int gg = s.CueSheetCounter;
            const int width = std::max({2, int(QString::number(gg).size()), int(QString::number(tt).size())});
            QString cap = twoDigits(gg, width) + twoDigits(tt, width) + u' ';
            cap += performer.isEmpty() ? QStringLiteral("- ") + title : performer + QStringLiteral(" - ") + title;
            t.caption = cap;
            ++tt;
        };
        for (; i < block.size(); ++i) {
            const QString& line = block[i];
            switch (keyOf(line)) {
            case Key::Track: {
                if (!tracks.empty())
                    close();
                Track t;
                const QString num = line.mid(5).trimmed().section(u' ', 0, 0);
                if (!readNumber(num, &t.number))
                    t.number = 0;
                tracks.push_back(t);
                ++posInBlock;
                performer = sheetPerformer;
                title = base + u' ' + QString::number(posInBlock);
                break;
            }
            case Key::Performer: if (!quoted(line).isEmpty()) performer = quoted(line); break;
            case Key::Title: if (!quoted(line).isEmpty()) title = quoted(line); break;
            case Key::Index:
                if (tracks.back().start == 0) {
                    const int t = indexTime(line);
                    if (t >= 0)
                        tracks.back().start = t;
                }
                break;
            default: break;
            }
        }
        close();
        std::stable_sort(tracks.begin(), tracks.end(),
                         [](const Track& a, const Track& b) { return a.number < b.number; });

        QSet<QString> known;
        known.reserve(list.Count());
        for (int r = 0; r < list.Count(); ++r)
            known.insert(ExpandPortablePath(s, SubItem(list.Item(r), 0)));
        const QString album = sheetTitle.isEmpty() ? QString() : u'*' + sheetTitle;
        for (size_t k = 0; k < tracks.size(); ++k) {
            const qint64 start = tracks[k].start;
            const qint64 end = std::min(k + 1 < tracks.size() ? tracks[k + 1].start : length, length);
            if (end <= start)
                continue;  // an INDEX at or past the end of the file: nothing to play
            const QString ref = audio + u'|' + QString::number(start) + u'|' + QString::number(end) + album;
            if (known.contains(ref)) {
                if (s.ListMode == 2 && !list.Selected())
                    for (int r = 0; r < list.Count(); ++r)
                        if (ExpandPortablePath(s, SubItem(list.Item(r), 0)) == ref) {
                            list.SetItemIndex(r);
                            h.ScrollIntoView(&list, r);
                            break;
                        }
                continue;
            }
            h.FixTitleColumnWidth();
            controls::ListItem* row = list.Add();
            row->Caption = tracks[k].caption;
            row->SubItems = QStringList{ref, QStringLiteral("0"), {}, {}, {}, {}, {}, {}};
            s.PlaylistChanged = true;
            ++appended;
        }
    }
    return appended;
}

void MaxCueGroupNumber(ListState& s)
{
    if (!s.MList)
        return;
    for (int r = 0; r < s.MList->Count(); ++r) {
        const controls::ListItem* row = s.MList->Item(r);
        if (!platform::IsCueReference(SubItem(row, 0)))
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
    if (!row || s.ListBusy || row->SubItems.size() >= 8)
        return false;
    SetSubItem(row, 7, QString());
    const QString loc = SubItem(row, 0);
    if (platform::IsAddress(loc) || loc.contains(u'|'))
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
