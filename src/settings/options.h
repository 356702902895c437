#pragma once
// The options as the user last committed them (OK in the options dialog, or the settings file at
// start). The dialog's controls show and edit a copy; the window and the subsystems read this, so
// what they do never depends on an edit the user has not confirmed, nor on the dialog being there.
// The settings table loads and saves every field and takes its defaults from here: a new settings
// file starts as these.

namespace settings {

struct Options {
    // lists
    bool addToList = true;          // a file opened from outside joins the shown list
    bool deleteToTrash = false;     // a deleted entry's file goes to the trash
    bool playFollowsCursor = true;  // the row the cursor moved to plays next
    bool readOnlyLists = false;     // rows are not renamed in place
    bool savePosition = true;       // the playing position is kept over a restart
    bool autoPlay = true;           // the selected entry plays at start and after an add
};

}  // namespace settings
