#pragma once
// The cover the window shows: the picture and where it came from (the file's embedded picture or a
// picture file), the folder pictures it was chosen from, a picture being read off the window's
// thread, and the bitmaps and area the painter draws it in. Plain data with the rules that only
// touch it; the window holds it as a base.
#include "metadata/cover_finder.h"
#include "presentation/cover_decode.h"
#include "presentation/cover_render.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace presentation {

struct CoverState {
    // the picture shown and its source
    QImage CoverImage;                      // null when no picture is loaded
    QByteArray CoverStream;                 // the bytes of an embedded picture while it is shown
    metadata::CoverDescriptor CoverSource;  // the embedded picture; empty when the picture is a file
    QString BackgroundFile;                 // the picture file shown (a cover or a wallpaper)
    bool CoverImageAnimated = false;        // CoverImage is the first of several frames

    // the finder: the folders' pictures, the album last chosen for, the plug-in's download
    QStringList CoverCandidates;      // picture files of the scanned folders
    QString VisitedCoverFolders;      // each scanned folder followed by ";"
    QString CoverKey;                 // artist + " - " + album of the last folder choice
    bool CoverSearchNeeded = false;   // the next FindCover chooses again
    bool SkipEmbeddedCover = false;   // the file's own picture could not be read: the folder's are chosen
    bool CoverSearchPending = false;  // a cover search of the plug-in is asked for and not answered

    // the picture being read (a file's path, or the embedded picture's source and file); empty when none
    QString CoverDecoding;
    std::optional<std::pair<QString, DecodedCover>> CoverDecoded;  // read, not taken yet
    QByteArray CoverDecodedBytes;

    // the rendered cover: two cached bitmaps the painter copies, the cover area, the animation
    QImage WallpaperBitmap, BlurredWallpaperBitmap;
    CoverScaleCache CoverScale;
    QRect CoverRect;
    bool CoverShown = false, CoverAnimated = false, AnimatedCoverShown = false;
    QImage CoverOverlay;  // the window's pixels over the cover area, laid over each animation frame

    // What a reading of the chosen picture is for; empty when none is chosen.
    QString CoverDecodeKey() const;
    bool CoverDecodePending() const { return !CoverDecoding.isEmpty(); }
    // A reading ended: false when its picture is no longer wanted (another was chosen meanwhile, or
    // one shows already), else it waits for TakeDecodedCover.
    bool CoverDecodeEnded(const QString& key, DecodedCover cover, QByteArray bytes);
    // Whether the chosen picture has been read and waits to be taken.
    bool CoverDecodeReady() const;
    // Takes the read picture as the one shown; one that cannot be shown drops its source.
    void TakeDecodedCover();
    // Notes a folder to scan for pictures (Force: it alone, again); false when it was scanned already.
    bool VisitCoverFolder(const QString& folder, bool Force);
    // Whether the cover shown stays for a track of this album; otherwise the album is noted as chosen for.
    bool KeepsAlbumCover(const QString& artist, const QString& album);
    void ForgetCoverCandidates();
};

}  // namespace presentation
