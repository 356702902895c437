/*
 * Keeps the rules for choosing and taking the shown cover. CoverDecodeKey names the chosen
 * picture: an embedded source and its path joined by a newline, or else the picture file. A
 * finished background reading is kept only while its key still matches and no picture shows yet,
 * and TakeDecodedCover then moves it into CoverImage. Scanned folders are recorded in one string
 * of ";"-ended entries so that a repeat scan is refused, and the album key lets a shown cover stay
 * across tracks of one album.
 */
#include "presentation/cover_state.h"

namespace presentation {

namespace {

constexpr QChar kFolderEnd = u';';

}  // namespace

QString CoverState::CoverDecodeKey() const
{
    if (!CoverSource.empty())
        return CoverSource.Source + u'\n' + CoverSource.Path;
    return BackgroundFile;
}

bool CoverState::CoverDecodeEnded(const QString& key, DecodedCover cover, QByteArray bytes)
{
    // The pending marker is cleared only when this reading is the pending one, so a stale reading
    // leaves a newer reading marked.
    if (CoverDecoding == key)
        CoverDecoding.clear();
    if (key != CoverDecodeKey() || !CoverImage.isNull())
        return false;
    CoverDecoded.emplace(key, std::move(cover));
    CoverDecodedBytes = std::move(bytes);
    return true;
}

bool CoverState::CoverDecodeReady() const { return CoverDecoded && CoverDecoded->first == CoverDecodeKey(); }

void CoverState::TakeDecodedCover()
{
    if (!CoverDecodeReady())
        return;
    CoverImage = std::move(CoverDecoded->second.image);
    CoverImageAnimated = CoverDecoded->second.animated;
    CoverDecoded.reset();
    // Only an embedded picture keeps its bytes while shown; for a picture file they are cleared
    // just below.
    if (!CoverSource.empty())
        CoverStream = std::move(CoverDecodedBytes);
    CoverDecodedBytes.clear();
    if (!CoverImage.isNull())
        return;
    // A reading that gave a null image drops the source it came from, either the embedded
    // descriptor with its bytes or the picture file.
    if (!CoverSource.empty()) {
        CoverSource = {};
        CoverStream.clear();
    } else {
        BackgroundFile.clear();
    }
}

bool CoverState::VisitCoverFolder(const QString& folder, bool Force)
{
    const QString mark = folder + kFolderEnd;
    if (Force) {
        CoverCandidates.clear();
        VisitedCoverFolders = mark;
    } else {
        // a whole entry: "/music/a;" is no visit of "/b/music/a"
        if (VisitedCoverFolders.startsWith(mark) || VisitedCoverFolders.contains(kFolderEnd + mark))
            return false;
        VisitedCoverFolders += mark;
    }
    // Any accepted visit clears CoverKey, so the next KeepsAlbumCover call returns false and notes
    // the album again.
    CoverKey.clear();
    return true;
}

bool CoverState::KeepsAlbumCover(const QString& artist, const QString& album)
{
    if (album.isEmpty())
        return false;
    const QString key = artist + QStringLiteral(" - ") + album;
    // Example: "A - B" equal to the stored key while a cover shows gives true; any other key is
    // stored and false is returned.
    if (key == CoverKey && CoverShown)
        return true;
    CoverKey = key;
    return false;
}

void CoverState::ForgetCoverCandidates()
{
    CoverCandidates.clear();
    VisitedCoverFolders.clear();
    CoverKey.clear();
}

}  // namespace presentation
