#pragma once
// The options as the user last committed them (OK in the options dialog, or the settings file at
// start). The dialog's controls show and edit a copy; the window and the subsystems read this, so
// what they do never depends on an edit the user has not confirmed, nor on the dialog being there.
// The settings table loads and saves every field and takes its defaults from here: a new settings
// file starts as these.

#include <array>

namespace settings {

// How the window and a cover picture fit each other.
enum CoverFitMode : int { cfNone, cfWindowFitsImage, cfImageFitsWindow };

struct Options {
    // lists
    bool addToList = true;          // a file opened from outside joins the shown list
    bool deleteToTrash = false;     // a deleted entry's file goes to the trash
    bool playFollowsCursor = true;  // the row the cursor moved to plays next
    bool readOnlyLists = false;     // rows are not renamed in place
    bool savePosition = true;       // the playing position is kept over a restart
    bool autoPlay = true;           // the selected entry plays at start and after an add

    // window
    int coverFit = cfNone;          // a CoverFitMode
    bool microResize = true;        // the window may be sized below its layout's least size
    bool taskbarProgress = false;   // the launcher shows the playing position
    bool bottomButtons = true;      // the transport buttons under the list
    bool wheelTransparent = false;  // the wheel changes the transparency over an inactive list
    bool trayIcon = true;
    bool sideHide = false;        // the window hides at a screen edge
    bool downloadLyrics = false;  // through the search plug-in
    bool downloadCover = false;
    bool ownVolume = true;     // the player's own volume, apart from the system's
    bool lyricsFolder = true;  // lyrics are looked for and kept in the lyrics folder

    // mouse: each action is switched on or off and chosen from its list (-1 none)
    bool clickOn = true, doubleClickOn = false, trayClickOn = true, trayDoubleClickOn = false;
    int clickAction = 0, doubleClickAction = -1, trayClickAction = 4, trayDoubleClickAction = -1;
    bool gestures = false;
    bool gesturesOverList = false;  // a drag over the list is a gesture too
    bool gestureRightOn = true, gestureLeftOn = true, gestureUpOn = false, gestureDownOn = false;
    int gestureRightAction = 0, gestureLeftAction = 1, gestureUpAction = -1, gestureDownAction = -1;

    // tuning
    int bufferMs = 600;  // the output's buffer
    int seekStep = 5;    // seconds one step forward or back moves
    int volumeStep = 2;  // percent one volume step changes

    // layout styles: they act at once when the user or the window switches one, so OK and Cancel
    // leave them. Chosen is what the settings file keeps; shown is apart from it as another mode
    // (compact, vision, the sidebar) hides a chosen style until it is left.
    struct Style {
        bool shown = false;
        bool chosen = false;
    };
    Style doubanFm, airplay, win10;  // the all-in-one styles, at most one shown
    std::array<Style*, 3> allInOneStyles() { return {&doubanFm, &airplay, &win10}; }
    Style lrcPanel;
    Style listPanel{true, true};

    // A gesture's switch and action by its direction.
    bool gestureOn(bool vertical, bool upOrLeft) const
    {
        return vertical ? (upOrLeft ? gestureUpOn : gestureDownOn) : (upOrLeft ? gestureLeftOn : gestureRightOn);
    }
    int gestureAction(bool vertical, bool upOrLeft) const
    {
        return vertical ? (upOrLeft ? gestureUpAction : gestureDownAction)
                        : (upOrLeft ? gestureLeftAction : gestureRightAction);
    }
};

}  // namespace settings
