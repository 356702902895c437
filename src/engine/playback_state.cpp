/*
 * Fills the shown tags from the file's tags and the entry title, and keeps the A-B loop points,
 * where A may stand at 0 and B must lie after A.
 */
#include "engine/playback_state.h"

#include <algorithm>

namespace engine {

void PlaybackState::SetNowTags(const QString& album, const QString& artist, const QString& title, bool cueTrack)
{
    NowAlbum = album;
    NowArtist = artist;
    NowTitle = title;
    // With the title "03 Artist - Song - Live", a CUE track takes "Artist" (after the first blank,
    // before the dash) and any other entry takes "03 Artist". The title becomes "Song", the text
    // between the first and second dash.
    if (NowArtist.isEmpty()) {
        const qsizetype dash = CurrentTitle.indexOf(u'-');
        if (dash < 0)
            NowArtist = QStringLiteral("_");
        else if (cueTrack) {
            const qsizetype blank = CurrentTitle.indexOf(u' ');
            NowArtist = blank >= 0 && blank < dash ? CurrentTitle.mid(blank + 1, dash - blank - 1).trimmed()
                                                   : CurrentTitle.left(dash).trimmed();
        } else
            NowArtist = CurrentTitle.left(dash).trimmed();
    }
    if (NowTitle.isEmpty()) {
        const qsizetype dash = CurrentTitle.indexOf(u'-');
        if (dash < 0)
            NowTitle = CurrentTitle;
        else {
            QString rest = CurrentTitle.mid(dash + 1);
            const qsizetype dash2 = rest.indexOf(u'-');
            NowTitle = (dash2 >= 0 ? rest.left(dash2) : rest).trimmed();
        }
    }
}

void PlaybackState::ClearNowTags()
{
    NowArtist.clear();
    NowTitle.clear();
    NowAlbum.clear();
}

void PlaybackState::SetPointA(int position)
{
    PointA = std::max(position, 0);
    PointASet = true;
}

bool PlaybackState::SetPointB(int position)
{
    if (!PointASet || PointA >= position)
        return false;
    PointB = position;
    return true;
}

void PlaybackState::ClearABPoints()
{
    PointA = PointB = 0;
    PointASet = false;
}

// With A at 100 and B at 200, position 201 gives 100 and position 200 gives -1.
int PlaybackState::ABLoopSeekTarget(int position) const { return ABLoopSet() && position > PointB ? PointA : -1; }

}  // namespace engine
