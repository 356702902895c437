#pragma once
// Sorting and grouping the two lists: the word sort both lists compare with, the group keys of
// track rows and playlists, the sort itself with the play state following its rows, and the
// rating markers the star commands set.
#include "library/list_state.h"
#include "metadata/track_info.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace library {

// The desktop's word sort: hyphens and apostrophes take no part, letter case is ignored, other
// punctuation sorts before digits and digits before letters, digit runs compare as text.
class WordSort {
public:
    explicit WordSort(const QLocale& locale = QLocale::system());
    int compare(const QString& a, const QString& b) const;
    // The stable order of the texts: result[i] is the index in texts of the one that goes to i.
    std::vector<int> Order(const QStringList& texts) const;

private:
    QCollator collator_;
    bool asciiTable_;  // the collation orders printable ASCII as the table in list_sort.cpp
};

// The text the word sort compares: the text without "-" and "'".
QString WordSortText(const QString& text);

// A track row's group key from its caption and its file's tags: artist-album[-track]-title, or the
// caption when the tags name no album or no artist.
QString GroupKey(const QString& caption, const metadata::TStreamInfo& tags);
// Fills the empty group keys of the track rows (a CUE track row's key is its caption), letting the
// event loop run after each row; false when the window went away meanwhile.
bool ComputeGroupKeys(ListState& s, ListHost& h,
                      const std::function<metadata::TStreamInfo(const QString& location)>& readTags);
// A playlist's group key: the parent of its source folder, then its caption and "/".
QString PlaylistGroupKey(const QString& folder, const QString& caption);

// Sorts the track list by its captions (or its group keys while grouping); the next, current and
// playing rows follow their rows, and so does every entry of the play order. Only with "Sort" on
// and more than one row; false when nothing was sorted.
bool SortTrackList(ListState& s, ListHost& h, const WordSort& sort);
// Sorts the list of playlists (by their group keys with "Playlists grouping" on); the current and
// playing lists and the shuffled list order follow their rows. ListIndex becomes the selected row.
bool SortPlaylists(ListState& s, ListHost& h, const WordSort& sort, bool byFolder);

// The list-form marker of a caption's rating and the caption a star command makes: the marker
// ("*1" five stars ... "*5" one star, empty for none) in front while sorting by rating, else after.
QString RateCaption(const QString& caption, const QString& marker, bool sortByRating);
// Title with FromCaption's marker in the place it had there.
QString CopyRatingMarker(const QString& title, const QString& fromCaption);

}  // namespace library
