/*
 * Decides what a row's location is and builds track rows in one shape. Sub-items exist only up to
 * the last one set, and SetSubItem grows them on demand; this is also how the CUE-examined mark at
 * index 7 is stored. GetFileKind matches a lower-case ".ext;" from KindExt against
 * semicolon-separated masks. The remaining functions convert captions, portable paths under the
 * drive root, m:ss times and the two placements of rating markers.
 */
#include "library/track_rows.h"

#include "platform/address.h"

#include <QFileInfo>

namespace library {

namespace {
const QString kAudioList = QStringLiteral(
    "*.wav;*.mp1;*.mp2;*.mp3;*.mp3pro;*.mpa;*.ogg;*.aif;*.aifc;*.aiff;*.MO3;*.IT;*.XM;*.S3M;*.MTM;*.MOD;*.UMX;");
const QString kMidiList = QStringLiteral("*.midi;*.mid;*.rmi;*.kar;");

bool inList(const QString& list, const QString& ext)
{
    // Matching is a case-insensitive substring search, so ".mod;" is found in "*.MOD;"; an empty
    // extension never matches.
    return !ext.isEmpty() && list.contains(ext, Qt::CaseInsensitive);
}
}  // namespace

void SetSubItem(controls::ListItem* row, int i, const QString& text)
{
    if (!row || i < 0)
        return;
    // A row with one sub-item, set at index 7, grows to eight, the new ones empty.
    if (row->SubItems.size() <= i)
        row->SubItems.resize(i + 1);
    row->SubItems[i] = text;
}

controls::ListItem* NewTrackRow(controls::ListView& list, const QString& location, const QString& caption,
                                const QString& length, const QString& lengthText)
{
    controls::ListItem* row = list.Add();
    row->Caption = caption;
    // only as many sub-items as hold a text: a list of a million rows would otherwise hold
    // millions of empty ones
    if (length.isEmpty() && lengthText.isEmpty())
        row->SubItems = QStringList{location};
    else
        row->SubItems = QStringList{location, length, lengthText};
    return row;
}

controls::ListItem* NewCueTrackRow(controls::ListView& list, const QString& reference, const QString& caption)
{
    controls::ListItem* row = NewTrackRow(list, reference, caption);
    SetSubItem(row, tsLength, QStringLiteral("0"));
    MarkExaminedForCueSheet(row);
    return row;
}

bool IsExaminedForCueSheet(const controls::ListItem* row) { return row && row->SubItems.size() > tsCueExamined; }

// Sets index 7 to its own value: its text stays and the row grows to eight sub-items, which is
// what IsExaminedForCueSheet checks.
void MarkExaminedForCueSheet(controls::ListItem* row) { SetSubItem(row, tsCueExamined, SubItem(row, tsCueExamined)); }

QString KindExt(const QString& location)
{
    const qsizetype slash = location.lastIndexOf(u'/');
    const qsizetype dot = location.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder: "/a.b/c" has no extension, while
    // "/m/Song.MP3" gives ".mp3;".
    if (dot < 0 || dot < slash)
        return {};
    QString ext = location.mid(dot).toLower();
    ext += u';';
    return ext;
}

TFileKind GetFileKind(const QString& location, const FileKindContext& ctx)
{
    const bool address = platform::IsAddress(location);
    QString ext = KindExt(location);
    if (ext.contains(u'/'))
        ext.clear();
    // A CUE reference is checked first, then the list and sheet extensions, which win over any
    // mask.
    if (platform::IsCueReference(location))
        return fkCueTrack;
    if (ext.size() >= 4 && ext.mid(1, 3) == QLatin1String("m3u"))
        return fkPlaylist;
    if (ext == QLatin1String(".cue;"))
        return fkCueSheet;
    if (ctx.MidiLoaded && inList(kMidiList, ext))
        return fkMidi;
    TFileKind candidate = fkUnknown;
    QString videoList = ctx.VideoCaption;
    // VideoCaption is turned into masks: "Video (avi;mp4;" becomes "Video (*.avi;*.mp4;*.".
    videoList.replace(u'(', QLatin1String("(*.")).replace(u';', QLatin1String(";*."));
    if (inList(videoList, ext))
        candidate = fkVideo;
    else if (inList(kAudioList + ctx.PluginExts, ext))
        candidate = fkAudio;
    // A local file gets the mask's kind or fkUnknown; only addresses go on to the DShow checks.
    if (!address)
        return candidate;
    if (ctx.DShowReady && inList(ctx.VideoExts + QStringLiteral("*.wma;"), ext))
        candidate = fkDShow;
    if (candidate != fkUnknown)
        return candidate;
    return ctx.DShowReady && !location.contains(QLatin1String("http://")) ? fkDShow : fkAudio;
}

QStringList PlayableExtensions(const FileKindContext& ctx)
{
    QStringList exts;
    for (const QString& mask : (kAudioList + ctx.PluginExts).split(u';', Qt::SkipEmptyParts))
        if (mask.startsWith(QLatin1String("*.")))
            exts << mask.mid(1).toLower() + u';';
    // removeDuplicates keeps the first of each, so the built-in order stays ahead of the
    // plug-ins'.
    exts.removeDuplicates();
    return exts;
}

bool IsCueSheetLocation(const QString& location)
{
    if (!location.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive))
        return false;
    return !platform::IsCueReference(location);
}

QString CaptionFromPath(const QString& location)
{
    if (platform::IsAddress(location))
        return location;
    const QString file = platform::LocationFile(location);
    // Only the last dot is cut: "/music/ Song.live.mp3" gives "Song.live".
    QString name = file.mid(file.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return name.trimmed();
}

QString DisplayNameFor(ListState& s, ListHost& h, const QString& location)
{
    const QString caption = CaptionFromPath(location);
    // A caption holding a dash is returned as it is; tags are read only otherwise.
    if (!h.ModFilenames() || caption.contains(u'-'))
        return caption;
    QString artist, title;
    if (!h.ReadTagInfo(EntryFile(s, location), &artist, &title))
        return caption;
    if (!artist.isEmpty() && !title.isEmpty()) {
        s.PlaylistChanged = true;
        // A dash in the artist becomes "_", so "A-B" and "Song" give "A_B - Song"; PlaylistChanged
        // records that the tags gave the caption.
        return artist.replace(u'-', u'_') + QStringLiteral(" - ") + title;
    }
    if (!title.isEmpty()) {
        s.PlaylistChanged = true;
        return title;
    }
    return caption;
}

QString ExpandPortablePath(const QString& stored, const QString& driveRoot)
{
    if (stored.isEmpty() || driveRoot.isEmpty() || stored.startsWith(u'/') || platform::IsAddress(stored))
        return stored;
    // With driveRoot "/media/stick/", "music/a.mp3" becomes "/media/stick/music/a.mp3".
    return driveRoot + stored;
}

QString MakePortablePath(const QString& location, bool portable, const QString& driveRoot)
{
    if (!portable || driveRoot.isEmpty() || !driveRoot.endsWith(u'/') || platform::IsAddress(location))
        return location;
    // Only a path longer than the root and starting with it loses the root; the root itself stays
    // whole.
    if (location.size() > driveRoot.size() && location.startsWith(driveRoot))
        return location.mid(driveRoot.size());
    return location;
}

QString FormatTime(qint64 tenths)
{
    if (tenths < 0)
        tenths = 0;
    const qint64 s = tenths / 10;
    if (s < 60)
        return (s < 10 ? QStringLiteral("0:0") : QStringLiteral("0:")) + QString::number(s);
    // 725 tenths give 72 seconds, which is 1 minute and 12, so "1:12"; 75 tenths give "0:07".
    const qint64 minutes = tenths / 600, r = s % 60;
    return QString::number(minutes) + (r < 10 ? QStringLiteral(":0") : QStringLiteral(":")) + QString::number(r);
}

static bool starDigit(QChar c) { return c >= u'1' && c <= u'5'; }

QString ConvertRatingMarker(const QString& text)
{
    if (text.size() >= 2 && text[1] == u'*') {
        if (starDigit(text[0]))
            return QStringLiteral("*") + QChar(u'0' + (6 - (text[0].unicode() - u'0'))) + text.mid(2);
        return text.mid(2);
    }
    if (!text.isEmpty() && text[0] == u'*') {
        if (text.size() >= 2 && starDigit(text[1]))
            return QChar(u'0' + (6 - (text[1].unicode() - u'0'))) + QStringLiteral("*") + text.mid(2);
        return text.mid(2);
    }
    return text;
}

QString StripRatingMarker(const QString& caption)
{
    if (caption.startsWith(u'*'))
        return caption.mid(2);
    if (caption.size() >= 2 && caption[caption.size() - 2] == u'*')
        return caption.left(caption.size() - 2);
    return caption;
}

QString MoveRatingMarker(const QString& caption, bool toFront, bool sortByRating)
{
    const qsizetype n = caption.size();
    if (toFront || sortByRating) {
        // Towards the front, "Song*2" becomes "*2Song"; otherwise a leading "*2Song" moves to the
        // end as "Song*2".
        if (n >= 2 && caption[n - 2] == u'*')
            return caption.right(2) + caption.left(n - 2);
        return caption;
    }
    if (n >= 2 && caption[0] == u'*')
        return caption.mid(2) + caption.left(2);
    return caption;
}

QString EntryFile(const ListState& s, const QString& location)
{
    // expanded first: whether "|" starts a track reference depends on what the full path names
    return platform::LocationFile(ExpandPortablePath(location, s.DriveRoot));
}

}  // namespace library
