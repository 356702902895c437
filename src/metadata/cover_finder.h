#pragma once
// Choosing the cover of a track: the picture embedded in its file (described, then read again from
// that file when it is shown), else an image of its folder ranked by name; and the window size that
// gives the cover area the picture's aspect.
#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace metadata {

// Where an embedded picture lies. Source is "wma", "flac", "id3v2", "opus_" + comment index or
// "mp4_" + item atom index; empty when the file holds none. Path is the file it came from.
struct CoverDescriptor {
    QString Source;
    QString Path;
    qint64 WmaPictureOffset = 0;  // file position and length of a WMA/ASF picture
    qint64 WmaPictureLength = 0;
    bool empty() const { return Source.isEmpty(); }
};

// The embedded picture of the entry at location (a CUE reference stands for its file), chosen by
// the file's extension; an empty descriptor when there is none or the file cannot be read.
CoverDescriptor FindEmbeddedCover(const QString& location);

// The picture's bytes, read again from the descriptor's file; empty when they cannot be had. Indexes
// are checked against what the file holds now, a WMA length against the file's size.
QByteArray ReadCoverBytes(const CoverDescriptor& cover);

// Extensions a folder picture may have, each followed by ";".
inline constexpr const char* kCoverImageExtensions = ".bmp;.jpg;.jpeg;.png;.gif;";
bool IsCoverImageName(const QString& name);
// Full paths of the picture files of folder, in listing order.
QStringList ListCoverImages(const QString& folder);

// The candidate that shows for a track of that artist and album at trackPath: the first of the
// name classes (named like the track; album and artist with "front" or "cover"; album and artist;
// album with "front" or "cover"; album; then, for names without "-": "cover" or "front"; "folder";
// "albumart" with "large"; "albumart"). Candidates of other folders are skipped. -1 when none.
int RankFolderCover(const QStringList& candidates, const QString& trackPath, const QString& artist,
                    const QString& album);

// What decides the part of the window the picture should fill.
struct CoverShareInput {
    QSize picture;
    QSize client;
    bool doubanFm = false, win10 = false, lrcPanel = false, leftRight = false;
    int split2Left = 0;  // lbResiz2_'s left
    int split6Top = 0;   // lbResiz6's top
};
// The picture's size stretched so that the cover part of the window, not the whole window, gets its
// aspect; false when a share of the window is empty (nothing to fit).
bool CoverAspect(const CoverShareInput& in, QSize& out);

// The client size that keeps the window's area with the picture's aspect, within the work area;
// the client unchanged when it already has that aspect or the picture has no extent.
QSize FitClientToPicture(QSize client, QSize picture, QSize workArea);

}  // namespace metadata
