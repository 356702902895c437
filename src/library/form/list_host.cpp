// The window as the list logic's host: each hook answers from the control or state that holds it.
#include "shell/form/main_form.h"

#include "platform/message.h"
#include "settings/form/options_form.h"

bool TMainForm::IsRunning() { return Running; }
bool TMainForm::WindowUp() { return UiReady; }

int TMainForm::ShowMessage(const QString& text, const QString& caption, int flags)
{
    return platform::ShowMessage(text, caption, flags);
}

bool TMainForm::RandomOn() { return pmRandom.checked(); }
bool TMainForm::GroupingOn() { return pmGroup.checked(); }
bool TMainForm::SortOn() { return pmSort.checked(); }
bool TMainForm::SortByRating() { return pmSortRating.checked(); }
bool TMainForm::MediaLibraryOn() { return pmMLib.checked(); }
bool TMainForm::TrackListVisible() { return MList.visible(); }

// the options dialog's boxes; the dialog exists from the program's start
bool TMainForm::FollowCursor() { return Form1 && Form1->cbPlayFollowCursor.checked(); }
bool TMainForm::ModFilenames() { return Form1 && Form1->cbRename.checked(); }
bool TMainForm::PortableOn() { return Form1 && Form1->btnPortable.checked(); }
bool TMainForm::ByDirectories() { return Form1 && Form1->cbByDir.checked(); }
bool TMainForm::AddNewFilesToList() { return Form1 && Form1->cbAdd2List.checked(); }

bool TMainForm::GoingBack() { return pmPrev.Tag == 1; }  // the previous-track command runs
void TMainForm::ClearPrevTag() { SetGoingBack(false); }
int TMainForm::GroupTag() { return pmGroup.Tag; }
void TMainForm::SetGroupTag(int tag) { pmGroup.Tag = tag; }
void TMainForm::SetSettingsChanged() { SettingsChanged = true; }

double TMainForm::GetEntryDuration(const QString& location) { return library::EntryDuration(*this, location); }
