// Sorting, grouping and rating commands of the window, and "Locate".
#include "shell/form/main_form.h"

#include "library/list_sort.h"
#include "library/play_order.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/runtime.h"
#include "platform/show_in_folder.h"

namespace {
// The star items' list-form markers, by stars: none, then one star "*5" up to five stars "*1".
const char* const kStarMarkers[] = {"", "*5", "*4", "*3", "*2", "*1"};
}  // namespace

void TMainForm::BindSortCommands()
{
    pmGroup.OnClick = pmGroup__.OnClick = [this](MenuItem* s) { pmGroupClick(s); };
    pmSort.OnClick = pmSort__.OnClick = [this](MenuItem* s) { pmSortClick(s); };
    pmListGroup.OnClick = pmListGroup__.OnClick = [this](MenuItem* s) { pmListGroupClick(s); };
    pmSortRating.OnClick = [this](MenuItem* s) { pmSortRatingClick(s); };
    pmLocate.OnClick = [this](MenuItem* s) { pmLocateClick(s); };
    MenuItem* stars[] = {&pmStar0_, &pmStar1_, &pmStar2_, &pmStar3_, &pmStar4_, &pmStar5_};
    for (int n = 0; n < 6; ++n) {
        // Every star item runs the same handler, which reads the rating back from the item's Hint.
        // For example, pmStar2_ carries "*4" and pmStar0_ carries the empty marker, which is
        // passed on to RateCaption.
        stars[n]->Hint = QString::fromLatin1(kStarMarkers[n]);
        stars[n]->OnClick = [this](MenuItem* s) { pmStar5_Click(s); };
    }
}

void TMainForm::SortTrackList() { library::SortTrackList(*this, *this, library::WordSort()); }

void TMainForm::SortPlaylists() { library::SortPlaylists(*this, *this, library::WordSort(), pmListGroup.checked()); }

// A grouping menu item as sender toggles grouping first. Any other sender only regroups and sorts.
// A null sender also resets OrderPos, while a non-null one such as &MListPanel keeps the current
// play order position.
void TMainForm::pmGroupClick(controls::Control* sender)
{
    Step("pmGroupClick");
    if (ListBusy || GroupingBusy || ListMode == library::lmTemporary)
        return;
    if (sender == &pmGroup || sender == &pmGroup__) {
        pmGroup.setChecked(!pmGroup.checked());
        pmGroup__.setChecked(pmGroup.checked());
        SetGroupTag(laAsStored);
        SettingsChanged = true;
        if (pmGroup.checked()) {
            pmSort.setChecked(true);
            pmSort__.setChecked(true);
        }
    }
    // With no rows, only the toggle and the settings flag change. Nothing is grouped, sorted or
    // saved.
    if (MList.Count() == 0)
        return;
    if (!sender)
        OrderPos = -1;
    // Group keys are read from tags only while the list is not yet tagged laGrouped. GroupingBusy
    // makes clicks on the lists and library refreshes bail out meanwhile. If ComputeGroupKeys
    // returns false, the handler stops before sorting.
    if (pmGroup.checked() && GroupTag() != laGrouped) {
        GroupingBusy = true;
        pmGroup.setEnabled(false);
        const bool done = library::ComputeGroupKeys(*this, *this, [this](const QString& location) {
            metadata::TStreamInfo info;
            ReadTagInfo(location, info);
            return info;
        });
        GroupingBusy = false;
        pmGroup.setEnabled(true);
        if (!done)
            return;
    }
    // ListBusy set here makes the mouse handlers and RefreshMediaLibrary return early until the
    // sort has finished.
    ListBusy = true;
    // the row the adders chose is the one to keep in view and play next
    if (ReselectRow >= 0 && ReselectRow < MList.Count()) {
        NextIndex = ReselectRow;
        MList.SetItemIndex(ReselectRow);
    }
    SortTrackList();
    PlaylistChanged = true;
    // If the window is no longer running, the handler returns before anything is saved, and
    // ReselectRow keeps its value.
    if (!Running) {
        // closed while a long list was sorted
        ListBusy = false;
        return;
    }
    // NextIndex -1 means no row was chosen to play next. Shuffle picks a random row below Count;
    // otherwise the first row is taken.
    if (NextIndex == -1) {
        NextIndex = pmRandom.checked() ? platform::RandomBelow(MList.Count()) : 0;
        MList.SetItemIndex(NextIndex);
    } else if (MList.Selected()) {
        NextIndex = MList.ItemIndex();
    }
    ScrollIntoView(&MList, MList.ItemIndex());
    ListBusy = false;
    ReselectRow = -1;
    SavePlaylist();
}

// Switching sorting off unchecks every option that depends on it (track grouping, list grouping,
// rating sort) and drops the group tag. Switching it on sorts both lists at once.
void TMainForm::pmSortClick(MenuItem*)
{
    SettingsChanged = true;
    pmSort.setChecked(!pmSort.checked());
    pmSort__.setChecked(pmSort.checked());
    if (pmSort.checked()) {
        SortPlaylists();
        SortTrackList();
        RedrawAll();
        return;
    }
    for (MenuItem* item : {&pmListGroup, &pmListGroup__, &pmGroup, &pmGroup__, &pmSortRating})
        item->setChecked(false);
    SetGroupTag(laAsStored);
}

void TMainForm::pmListGroupClick(MenuItem*)
{
    pmListGroup.setChecked(!pmListGroup.checked());
    pmListGroup__.setChecked(pmListGroup.checked());
    if (pmListGroup.checked()) {
        pmSort.setChecked(true);
        pmSort__.setChecked(true);
    }
    SortPlaylists();
    SettingsChanged = true;
    RedrawAll();
}

// Sorts again after a caption changed and keeps the next row selected, in view.
static void resortFollowingNext(TMainForm& f)
{
    // The row object is held across the sort, so NextIndex follows it to its new place. When
    // NextIndex names no row, the list is still sorted and the next index is left alone.
    controls::ListItem* next = f.MList.Item(f.NextIndex);
    f.SortTrackList();
    if (next) {
        f.NextIndex = next->Index();
        f.ScrollIntoView(&f.MList, f.NextIndex);
    }
}

void TMainForm::pmSortRatingClick(MenuItem*)
{
    if (MList.Count() == 0)
        return;
    PlaylistChanged = true;
    pmSortRating.setChecked(!pmSortRating.checked());
    if (pmSortRating.checked()) {
        pmSort.setChecked(true);
        pmSort__.setChecked(true);
    }
    // Every caption's rating marker is moved to suit the rating-sort setting, so that the
    // following sort orders rows by rating when it is on.
    for (int r = 0; r < MList.Count(); ++r) {
        ListItem* row = MList.Item(r);
        row->Caption = library::MoveRatingMarker(row->Caption, false, pmSortRating.checked());
    }
    if (MList.Count() > 1)
        resortFollowingNext(*this);
    SettingsChanged = true;
    RedrawAll();
}

void TMainForm::pmStar5_Click(MenuItem* sender)
{
    // The star goes to the row at NextIndex, not the row under the cursor. Temporary lists and a
    // missing row are left unrated.
    ListItem* row = MList.Item(NextIndex);
    if (ListMode == library::lmTemporary || !row || !sender)
        return;
    PlaylistChanged = true;
    row->Caption = library::RateCaption(row->Caption, sender->Hint, pmSortRating.checked());
    // the "#EXTINF:" line carries the rating, and a row without a length writes none
    if (library::SubItem(row, library::tsLength).isEmpty())
        library::SetSubItem(row, library::tsLength, QStringLiteral("0"));
    if (pmSortRating.checked())
        resortFollowingNext(*this);
    RedrawAll();
}

void TMainForm::pmLocateClick(MenuItem*)
{
    // Addresses have no folder to show. Only a row whose location is not an address opens its
    // file's folder.
    const ListItem* row = MList.Selected();
    if (row && !platform::IsAddress(library::SubItem(row, library::tsLocation)))
        platform::ShowInFolder(library::EntryFile(*this, library::SubItem(row, library::tsLocation)));
}
