/*
 * Finds a track's cover. FindEmbeddedCover picks a reader by the file's extension and records only
 * where the picture lies: a source tag, the path, and for WMA/ASF the byte offset and length.
 * ReadCoverBytes later reopens that path and checks the descriptor against what the file holds now
 * before returning bytes. Folder pictures are listed by extension and ranked by how their names
 * relate to the track name, album and artist. Two size helpers stretch the picture to the cover's
 * share of the window and fit the client to the picture's aspect within the work area.
 */
#include "metadata/cover_finder.h"

#include "metadata/flac_file.h"
#include "metadata/id3v2_frames.h"
#include "metadata/mp4_tag.h"
#include "metadata/opus_tag.h"
#include "metadata/tag_access.h"
#include "metadata/track_info.h"
#include "metadata/wma_file.h"
#include "platform/address.h"
#include "platform/file_name.h"
#include "platform/folder_list.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cmath>

namespace metadata {

namespace {

// ReadCoverBytes compares Source against exactly these strings, so they must stay equal to what
// FindEmbeddedCover writes.
const QString kWma = QStringLiteral("wma"), kFlac = QStringLiteral("flac"), kId3v2 = QStringLiteral("id3v2");
// Each prefix is followed by a decimal index, such as "mp4_2", which IndexAfter parses back.
const QString kOpusPrefix = QStringLiteral("opus_"), kMp4Prefix = QStringLiteral("mp4_");
const QString kPictureComment = QStringLiteral("METADATA_BLOCK_PICTURE");
const QString kAnyPicture = QStringLiteral("*");
const QString kCoverAtom = QStringLiteral("covr");

// The number after a prefix of a descriptor ("opus_3" -> 3), -1 when it is not one.
int IndexAfter(const QString& source, const QString& prefix)
{
    if (!source.startsWith(prefix))
        return -1;
    bool ok = false;
    // The ok flag rejects a tail that is not a number. "opus_" alone gives an empty tail and
    // "opus_x" gives a bad one, so both return -1.
    const int n = source.mid(prefix.size()).toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

bool Contains(const QString& name, const QString& part)
{
    // An empty part never matches. Without this, an empty album or artist tag would count as
    // contained in every name.
    return !part.isEmpty() && name.contains(part, Qt::CaseInsensitive);
}

QString BaseName(const QString& fileName)
{
    // Only the last dot counts: "a.b.jpg" gives "a.b", and a name without a dot is returned whole.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

QByteArray ReadWmaPicture(const CoverDescriptor& cover)
{
    QFile file;
    if (!platform::OpenForReading(file, cover.Path))
        return {};
    const qint64 size = file.size();
    // The descriptor may be older than the file, so its offset and length are checked against the
    // current size.
    if (cover.WmaPictureOffset < 0 || cover.WmaPictureOffset >= size || cover.WmaPictureLength <= 0)
        return {};
    // The length is clipped to what the file still holds. With a size of 1000, an offset of 900
    // and a length of 500, 100 bytes are read.
    const qint64 length = std::min(cover.WmaPictureLength, size - cover.WmaPictureOffset);
    if (!file.seek(cover.WmaPictureOffset))
        return {};
    return file.read(length);
}

}  // namespace

CoverDescriptor FindEmbeddedCover(const QString& location)
{
    CoverDescriptor d;
    // Empty paths and addresses yield the empty descriptor with no Path set.
    const QString path = TrimText(platform::LocationFile(location));
    if (path.isEmpty() || platform::IsAddress(path))
        return d;
    d.Path = path;
    // The suffix is uppercased, so "Song.Flac" matches "FLAC".
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == u"WMA" || ext == u"ASF") {
        TWMAFile wma;
        // Only the picture's position is stored; its bytes are read later by ReadWmaPicture.
        if (wma.ReadFromFile(path) && wma.PictureSize > 0) {
            d.Source = kWma;
            d.WmaPictureOffset = wma.PicturePosition;
            d.WmaPictureLength = wma.PictureSize;
        }
    } else if (ext == u"FLAC" || ext == u"OGA") {
        TFLACfile flac;
        // GetPicture refuses a file that is not Valid(), so the same check here keeps the
        // descriptor from naming a picture that cannot be read.
        if (flac.ReadFromFile(path) && flac.Valid() && !flac.Pictures.empty())
            d.Source = kFlac;
    } else if (ext == u"OGG" || ext == u"OPUS") {
        TOpusTag tag;
        // LoadFromFile returns 0 on success. The index of the picture comment is what
        // ReadCoverBytes passes back to GetPicture.
        const int i = tag.LoadFromFile(path) == 0 ? tag.FindFrame(kPictureComment) : -1;
        if (i >= 0)
            d.Source = kOpusPrefix + QString::number(i);
    } else if (ext == u"MP4" || ext == u"M4A") {
        TMP4Tag tag;
        if (tag.LoadFromFile(path) == 0) {
            // Only the first "covr" atom is used. Its index is stored so that ReadCoverBytes can
            // go straight to it.
            for (int i = 0; i < tag.Count(); ++i)
                if (SameAtomID(tag.Atoms[size_t(i)]->AtomID, kCoverAtom)) {
                    d.Source = kMp4Prefix + QString::number(i);
                    break;
                }
        }
    } else {
        // Every other extension is tried as an ID3v2 tag.
        TID3v2Tag tag;
        if (tag.ReadFromFile(path) == 0 && tag.Exists && tag.FindPictureFrame(kAnyPicture) >= 0) {
            QByteArray bytes;
            QString mime;
            // The picture is fetched here only to test for a non-empty MIME type; the bytes are
            // dropped.
            tag.GetPicture(bytes, kAnyPicture, mime);
            if (!mime.isEmpty())
                d.Source = kId3v2;
        }
    }
    return d;
}

QByteArray ReadCoverBytes(const CoverDescriptor& cover)
{
    if (cover.empty() || cover.Path.isEmpty())
        return {};
    if (cover.Source == kWma)
        return ReadWmaPicture(cover);
    if (cover.Source == kFlac) {
        TFLACfile flac;
        QByteArray data;
        TFlacPicture info;
        // FLAC always yields its first picture, whatever its picture type.
        if (flac.ReadFromFile(cover.Path) && flac.GetPicture(0, data, info))
            return data;
        return {};
    }
    if (cover.Source == kId3v2) {
        TID3v2Tag tag;
        QByteArray data;
        QString mime;
        if (tag.ReadFromFile(cover.Path) == 0)
            tag.GetPicture(data, kAnyPicture, mime);
        // An empty MIME type is taken as failure, the same test that FindEmbeddedCover used.
        return mime.isEmpty() ? QByteArray() : data;
    }
    if (const int n = IndexAfter(cover.Source, kOpusPrefix); n >= 0) {
        TOpusTag tag;
        QByteArray data;
        TOpusVorbisCoverArtInfo info;
        if (tag.LoadFromFile(cover.Path) == 0 && tag.GetPicture(n, data, info))
            return data;
        return {};
    }
    if (const int n = IndexAfter(cover.Source, kMp4Prefix); n >= 0) {
        TMP4Tag tag;
        // The file may have changed since the descriptor was made. The index is checked against
        // the current atom count here, and the atom's ID is checked again below.
        if (tag.LoadFromFile(cover.Path) != 0 || n >= tag.Count())
            return {};
        const TMP4Atom& atom = *tag.Atoms[size_t(n)];
        if (!SameAtomID(atom.AtomID, kCoverAtom) || atom.DataAtoms.empty())
            return {};
        // Only the first data atom's payload is returned.
        return atom.DataAtoms.front()->Payload;
    }
    return {};
}

bool IsCoverImageName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    // The ';' appended to the suffix demands a whole entry. ".jp" alone would be found inside
    // ".jpg;", but ".jp;" is not.
    return QString::fromLatin1(kCoverImageExtensions).contains(name.mid(dot) + u';', Qt::CaseInsensitive);
}

QStringList ListCoverImages(const QString& folder)
{
    QStringList out;
    if (folder.isEmpty())
        return out;
    const QString dir = platform::WithSlash(folder);
    // only the pictures are looked at and sorted: a folder may hold many thousand tracks
    for (const QString& name : platform::ListFolderWhere(dir, IsCoverImageName))
        out << dir + name;
    return out;
}

int RankFolderCover(const QStringList& candidates, const QString& trackPath, const QString& artist,
                    const QString& album)
{
    // Nine name classes, best first. first[k] holds the lowest candidate index that fell into
    // class k, or -1.
    enum { kClassCount = 9 };
    std::array<int, kClassCount> first;
    first.fill(-1);
    const QString folder = platform::FolderOf(trackPath);
    const QString track = TrimText(BaseName(QFileInfo(trackPath).fileName()));
    // names built from the tags hold them cleaned
    const QString albumPart = CleanTagText(album), artistPart = CleanTagText(artist);
    // Only the first candidate of a class is kept, so listing order breaks ties within a class.
    auto take = [&first](int cls, int index) {
        if (first[size_t(cls)] < 0)
            first[size_t(cls)] = index;
    };
    // One candidate may fill several classes; the result comes from the best class that has any.
    for (int i = 0; i < candidates.size(); ++i) {
        const QString& c = candidates[i];
        if (platform::FolderOf(c) != folder)
            continue;
        const QString n = QFileInfo(c).fileName();
        const bool frontOrCover = Contains(n, QStringLiteral("front")) || Contains(n, QStringLiteral("cover"));
        const bool hasAlbum = Contains(n, albumPart), hasArtist = Contains(n, artistPart);
        // Class 0 needs a trimmed, case-insensitive equal base name: "01 Song.flac" matches "01
        // song.JPG".
        if (TrimText(BaseName(n)).compare(track, Qt::CaseInsensitive) == 0)
            take(0, i);
        if (hasAlbum && hasArtist && frontOrCover)
            take(1, i);
        if (hasAlbum && hasArtist)
            take(2, i);
        if (hasAlbum && frontOrCover)
            take(3, i);
        if (hasAlbum)
            take(4, i);
        // Names with '-' can still fill classes 0 to 4 above but are kept out of the generic
        // classes 5 to 8.
        if (n.contains(u'-'))
            continue;
        if (frontOrCover)
            take(5, i);
        // Only an exact base name counts here: "Folder.png" does, "folders.png" does not.
        if (BaseName(n).compare(QLatin1String("folder"), Qt::CaseInsensitive) == 0)
            take(6, i);
        if (Contains(n, QStringLiteral("albumart")) && Contains(n, QStringLiteral("large")))
            take(7, i);
        if (Contains(n, QStringLiteral("albumart")))
            take(8, i);
    }
    // Example: with album "Blue", "cover.jpg" at 0 takes class 5 and "Blue - front.png" at 1 takes
    // class 3, so 1 is returned.
    for (int index : first)
        if (index >= 0)
            return index;
    return -1;
}

bool CoverAspect(const CoverShareInput& in, QSize& out)
{
    double w = in.picture.width(), h = in.picture.height();
    const double cw = in.client.width(), ch = in.client.height();
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0)
        return false;
    auto divide = [](double v, double share, double& into) {
        if (share <= 0)
            return false;
        // Dividing by the cover's share stretches the size. A width of 500 with a share of 0.5
        // becomes 1000.
        into = std::nearbyint(v / share);
        return true;
    };
    const double left = in.split2Left;
    // leftRight picks which side of split2Left is the cover's. With cw 1000, left 400 and
    // leftRight set, the share is 0.6 and a width of 600 becomes 1000.
    if (in.doubanFm && !divide(w, in.leftRight ? (cw - left) / cw : left / cw, w))
        return false;
    if (in.win10) {
        // The lyrics-panel case takes the opposite side of the same split.
        if (in.lrcPanel && !divide(w, in.leftRight ? left / cw : (cw - left) / cw, w))
            return false;
        // A split6Top of 0 gives a share of 0, so the function returns false.
        if (!divide(h, in.split6Top / ch, h))
            return false;
    }
    out = QSize(int(w), int(h));
    // Rounding can still leave a zero side, which also reads as false.
    return out.width() > 0 && out.height() > 0;
}

QSize FitClientToPicture(QSize client, QSize picture, QSize workArea)
{
    const double cw = client.width(), ch = client.height(), w = picture.width(), h = picture.height();
    // Equal aspects are found by cross-multiplying. Client 800x600 and picture 400x300 give 240000
    // on both sides, so the client is returned unchanged.
    if (w <= 0 || h <= 0 || cw * h == ch * w)
        return client;
    // s keeps the client's area: (w*s)*(h*s) = cw*ch. Client 800x600 and picture 400x400 give s of
    // about 1.732, so 693x693.
    double s = std::sqrt(cw * ch / (w * h));
    if (w * s > workArea.width())
        s = workArea.width() / w;
    // The height check comes second and can only shrink s further, so the width limit still holds.
    // With a work-area height of 600, the size above becomes 600x600.
    if (h * s > workArea.height())
        s = workArea.height() / h;
    return QSize(int(std::nearbyint(w * s)), int(std::nearbyint(h * s)));
}

}  // namespace metadata
