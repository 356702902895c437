#pragma once
// The search plug-in's cover search, asked from the cover choice and after a lyrics answer alike.
class TMainForm;

// Asks the plug-in for the playing track's cover (artist, title, album, the track's folder); false when
// the plug-in is not loaded or the call failed.
bool CallSearchCover(TMainForm& form);
