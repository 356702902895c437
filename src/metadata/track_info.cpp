#include "metadata/track_info.h"

#include "metadata/ape_tag.h"
#include "metadata/flac_file.h"
#include "metadata/id3v1_tag.h"
#include "metadata/id3v2_tag.h"
#include "metadata/mp4_tag.h"
#include "metadata/ogg_vorbis.h"
#include "metadata/opus_tag.h"
#include "metadata/tag_access.h"
#include "metadata/wma_file.h"
#include "platform/address.h"
#include "platform/codepage.h"
#include "platform/safe_file.h"

#include <QStringList>

#include <cmath>
#include <iterator>

namespace metadata {

namespace {

// The extension from the last ".", upper-cased; empty when a "/" follows that ".".
QString UpperExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || path.indexOf(u'/', dot) >= 0)
        return QString();
    return path.mid(dot).toUpper();
}

// The file a location names: a CUE track reference's audio file, trimmed; anything else as it is.
QString FilePart(const QString& location)
{
    return platform::IsCueReference(location) ? platform::LocationFile(location).trimmed() : location;
}

bool IsFlacFamily(const QString& ext) { return ext == QLatin1String(".FLAC") || ext == QLatin1String(".OGA"); }
bool IsOpus(const QString& ext)
{
    return ext == QLatin1String(".OPUS");
}
bool IsM4a(const QString& ext)
{
    return ext == QLatin1String(".M4A");
}
bool RewritesWholeFile(const QString& ext)
{
    return ext == QLatin1String(".OGG") || ext == QLatin1String(".WMA") || ext == QLatin1String(".ASF") || IsOpus(ext)
        || IsM4a(ext);
}

// What a write came to.
enum class Written { Yes, Failed, NoWriter };

// Extensions whose files are given ID3v1 and APE tags when they have none.
const QStringList kApeFamily{".MP1", ".MP2", ".MP3", ".MP3PRO", ".MPA", ".APE", ".MAC", ".WV",
                             ".TTA", ".TAK", ".AAC", ".OFR", ".OFS", ".MPC", ".MP+", ".MPP"};

// Each empty field of info takes the value at its place in fallback (artist, title, album, track, genre, year).
void FillEmpty(TStreamInfo& info, const QString (&fallback)[6])
{
    QString* fields[6] = {&info.Artist, &info.Title, &info.Album, &info.Track, &info.Genre, &info.Year};
    for (int i = 0; i < 6; ++i)
        if (fields[i]->isEmpty())
            *fields[i] = fallback[i];
}

void ReadAudioTags(const QString& path, TStreamInfo& info)
{
    GlobalAudio.ReadFromFile(path);
    if (GlobalAudio.APE->Exists) {
        const TAPETag& ape = *GlobalAudio.APE;
        const auto item = [&ape](const char* name) { return QString::fromUtf8(ape.GetValue(name)); };
        info = {item("Artist"), item("Title"), item("Album"), item("Track"), item("Genre"), item("Year")};
    }
    if (GlobalAudio.ID3v2->Exists) {
        const TID3v2& v2 = *GlobalAudio.ID3v2;
        FillEmpty(info, {v2.Artist, v2.Title, v2.Album, v2.TrackString, v2.Genre, v2.Year});
    }
    if (GlobalAudio.ID3v1->Exists) {
        const TID3v1& v1 = *GlobalAudio.ID3v1;
        // one decoding for the whole tag
        const std::vector<QString> t = DecodeTagTexts({v1.GetArtist(), v1.GetTitle(), v1.GetAlbum(), v1.Year});
        FillEmpty(info, {t[0], t[1], t[2], v1.GetTrack(), v1.GetGenre(), t[3]});
    }
}

// The track as the ID3v1 and APE family stores it: cut before a "/" that is not its first character.
QString CutTrack(const QString& track)
{
    const qsizetype slash = track.indexOf(u'/');
    return slash > 0 ? track.left(slash) : track;
}

Written WriteAudioTags(const QString& path, const QString& ext, const TStreamInfo& info)
{
    const bool inList = kApeFamily.contains(ext);
    GlobalAudio.ReadFromFile(path);
    // a file of another kind without any of these tags has nothing that could take the edit
    if (!inList && !GlobalAudio.ID3v1->Exists && !GlobalAudio.APE->Exists && !GlobalAudio.ID3v2->Exists)
        return Written::NoWriter;
    bool saved = true;
    // only a file given an ID3v1 tag stores the track cut: an ID3v2 tag alone keeps "7/12"
    QString track = info.Track;
    if (inList || GlobalAudio.ID3v1->Exists) {
        track = CutTrack(track);
        TID3v1& v1 = *GlobalAudio.ID3v1;
        v1.SetTitle(platform::EncodeAnsi(info.Title));
        v1.SetArtist(platform::EncodeAnsi(info.Artist));
        v1.SetAlbum(platform::EncodeAnsi(info.Album));
        bool ok = false;
        const int number = track.toInt(&ok);
        v1.SetTrack(quint8(ok ? number & 0xFF : 0));
        saved = v1.SaveToFile(path) && saved;
    }
    if (inList || GlobalAudio.APE->Exists) {
        TAPETag& ape = *GlobalAudio.APE;
        ape.SetValue("Artist", info.Artist.toUtf8());
        ape.SetValue("Title", info.Title.toUtf8());
        ape.SetValue("Album", info.Album.toUtf8());
        ape.SetValue("Track", track.toUtf8());
        saved = ape.SaveToFile(path) && saved;
    }
    if (GlobalAudio.ID3v2->Exists) {
        TID3v2& v2 = *GlobalAudio.ID3v2;
        v2.SetArtist(info.Artist);
        v2.SetTitle(info.Title);
        v2.SetAlbum(info.Album);
        v2.SetTrack(track);
        saved = v2.SaveToFile(path) && saved;
    }
    return saved ? Written::Yes : Written::Failed;
}

// Ogg Vorbis, Opus, M4A, WMA and ASF: the writer replaces the file, so the playing stream lets go
// of it first.
bool WriteWholeFileTags(TrackInfoHost& host, const QString& path, const QString& ext, const TStreamInfo& info)
{
    const bool wasOpen = host.StreamIsOpen();
    const int position = host.PlayingPosition();
    if (wasOpen)
        host.FreePlayingChannel();
    bool saved = false;
    if (ext == QLatin1String(".OGG")) {
        TOggVorbis& ogg = GlobalOggVorbis();
        if (ogg.ReadFromFile(path) && ogg.Valid()) {
            ogg.Artist = info.Artist;
            ogg.Title = info.Title;
            ogg.Album = info.Album;
            ogg.SetTrack(info.Track);
            saved = ogg.SaveToFile(path);
        }
    } else if (IsOpus(ext)) {
        saved = WriteOpusFields(path, info);
    } else if (IsM4a(ext)) {
        saved = WriteMP4Fields(path, info);
    } else {
        TTagsData data;
        if (ReadWMATags(path, data)) {
            data.Author = info.Artist;
            data.Title = info.Title;
            data.AlbumTitle = info.Album;
            data.TrackNumber = info.Track;
            saved = WriteWMATags(path, data);
        }
    }
    if (wasOpen)
        host.ReopenPlayingEntry(position);
    return saved;
}

}  // namespace

void ReadMp4TagBlock(const QByteArray& block, TStreamInfo& info)
{
    QString* const fields[] = {&info.Artist, &info.Title, &info.Album, &info.Track, &info.Genre, &info.Year};
    static const char* const keys[] = {"ARTIST", "TITLE", "ALBUM", "TRACK", "GENRE", "DATE"};
    // keys of fewer than four characters ("nam") are the atoms' own names, not the library's
    constexpr qsizetype kMinKeyLength = 4;
    qsizetype at = 0;
    while (at < block.size()) {
        qsizetype end = block.indexOf('\0', at);
        if (end < 0)
            end = block.size();
        if (end == at)
            break;  // the empty string that ends the block
        const QString entry = QString::fromUtf8(block.constData() + at, end - at);
        at = end + 1;
        const qsizetype eq = entry.indexOf(u'=');
        if (eq < kMinKeyLength)
            continue;
        const QString key = entry.left(eq).toUpper();
        for (size_t i = 0; i < std::size(keys); ++i)
            if (key == QLatin1String(keys[i]))
                *fields[i] = entry.mid(eq + 1);
    }
}

void ReadTagInfo(TrackInfoHost& host, const QString& location, TStreamInfo& info)
{
    info = TStreamInfo();
    if (platform::IsCueReference(location)) {
        const qsizetype star = location.indexOf(u'*');
        if (star >= 0)
            info.Album = location.mid(star + 1).trimmed();
        return;
    }
    if (platform::IsAddress(location))
        return;
    const QString path = host.ExpandLocation(location);
    const QString ext = UpperExtension(path);
    if (ext == QLatin1String(".OGG")) {
        TOggVorbis& ogg = GlobalOggVorbis();
        if (ogg.ReadFromFile(path) && ogg.Valid())
            info = {ogg.Artist, ogg.Title, ogg.Album, ogg.GetTrack(), ogg.Genre, ogg.Date};
    } else if (IsOpus(ext)) {
        ReadOpusFields(path, info);
    } else if (IsM4a(ext)) {
        QByteArray block;
        if (host.Mp4TagBlock(path, block))
            ReadMp4TagBlock(block, info);
    } else if (ext == QLatin1String(".WMA") || ext == QLatin1String(".ASF")) {
        TTagsData data;
        if (ReadWMATags(path, data))
            info = {data.Author, data.Title, data.AlbumTitle, data.TrackNumber, data.Genre, data.Year};
    } else if (!IsFlacFamily(ext)) {
        ReadAudioTags(path, info);
    } else {
        TFLACfile& flac = GlobalFLACfile();
        if (flac.ReadFromFile(path) && flac.Valid())
            info = {flac.Artist, flac.Title, flac.Album, flac.Track, flac.Genre, flac.Date};
    }
}

bool WriteTagInfo(TrackInfoHost& host, const QString& location, const TStreamInfo& info)
{
    if (platform::IsAddress(location))
        return false;
    // a CUE track reference writes into its audio file
    const QString path = FilePart(host.ExpandLocation(location));
    const QString ext = UpperExtension(path);
    Written written = Written::Failed;
    if (RewritesWholeFile(ext)) {
        written = WriteWholeFileTags(host, path, ext, info) ? Written::Yes : Written::Failed;
    } else if (!IsFlacFamily(ext)) {
        written = WriteAudioTags(path, ext, info);
        // A tag written in place makes no temporary, so none of an earlier, killed write would be
        // cleared by it: they go here. The temporaries are the player's own names, never "path~",
        // which belongs to whoever made it.
        platform::RemoveLeftoverTemporaries(path);
    } else {
        TFLACfile& flac = GlobalFLACfile();
        if (flac.ReadFromFile(path) && flac.Valid()) {
            flac.Artist = info.Artist;
            flac.Title = info.Title;
            flac.Album = info.Album;
            flac.Track = info.Track;
            if (flac.SaveToFile())
                return true;
            host.ShowInformation(QString::fromLatin1(kFlacSaveFailedText), QString::fromLatin1(kFlacSaveFailedCaption));
            return false;
        }
    }
    if (written == Written::Yes)
        return true;
    const QString text = written == Written::NoWriter
        ? QString::fromLatin1(kTagsNotWritableText).arg(GetFormatLabel(path))
        : QString::fromLatin1(kTagSaveFailedText).arg(path);
    host.ShowInformation(text, QString::fromLatin1(kFlacSaveFailedCaption));
    return false;
}

QString CleanTagText(const QString& text)
{
    static const QString kNotInFileNames = QStringLiteral("\\/|?*<>:\"");
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!kNotInFileNames.contains(c))
            out += c;
    return out;
}

QString TagFileNamePart(const QString& text)
{
    return platform::SafeFileNamePart(CleanTagText(text));
}

QString GetFormatLabel(const QString& location)
{
    return UpperExtension(FilePart(location)).mid(1);
}

QString LoadTextFile(const QString& path)
{
    // regular files only, opened without blocking: a FIFO so named reads as empty
    TagFile file;
    QByteArray bytes;
    if (!file.OpenRead(path) || !file.ReadAt(0, file.Size(), bytes))
        return QString();
    const QString text = platform::DecodeText(bytes);
    // CR LF, a lone CR and a lone LF each end a line; a final break starts no further line
    QString out;
    out.reserve(text.size() + text.size() / 16);
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i <= n; ++i) {
        const bool end = i == n;
        if (!end && text[i] != u'\r' && text[i] != u'\n')
            continue;
        if (end && start == n)
            break;
        out += QStringView(text).mid(start, i - start);
        out += QLatin1String("\r\n");
        if (!end && text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    return out;
}

QString FormatLine(quint32 sampleRate, double seconds, qint64 fileSize)
{
    QString line = u' ' + QString::number(sampleRate);
    if (seconds > 0) {
        const qint64 kbps = qint64(std::trunc(double(fileSize) / (125.0 * seconds) + 0.5));
        if (kbps > 0)
            line += u' ' + QString::number(kbps) + u'K';
    }
    return line;
}

QString InformationLine(const QString& album, const TStreamInfo& info)
{
    QString line = album;
    if (!line.isEmpty() && !info.Year.isEmpty())
        line += u'(' + info.Year + u')';
    if (!line.isEmpty() && !info.Track.isEmpty())
        line += u' ' + info.Track;
    if (!line.isEmpty() && !info.Genre.isEmpty())
        line += u' ' + info.Genre;
    return line;
}

}  // namespace metadata
