#pragma once
// CUE sheets: every TRACK of a sheet becomes a track row whose location is "path|start|end[*title]".
#include "library/list_state.h"

#include <QString>

#include <functional>

namespace library {

// "mm:ss" or "mm:ss.t" in tenths; -1 when minutes or seconds are not numbers.
int ParseTimeToTenths(const QString& text);

// Appends one row per track of the sheet (file Sheet, or the embedded Text whose FILE lines all mean
// Sheet itself). Tracks already listed make no row. Returns the number of rows appended.
int ImportCueSheet(ListState& s, ListHost& h, const QString& sheet, const QString& text = QString());

// Raises the sheet counter past the largest sheet number among the list's CUE rows.
void MaxCueGroupNumber(ListState& s);

// Reads the sheet embedded in a lossless file; empty when there is none. The default reads the
// file's APE tag item "CUESHEET", then a FLAC file's CUESHEET comment or block; nullptr restores it.
using EmbeddedCueReader = std::function<QString(const QString& path)>;
void SetEmbeddedCueReader(EmbeddedCueReader reader);

// The painter's first look at a row: marks it examined (eighth sub-item) and imports the sheet
// embedded in its file. Returns true when rows were added.
bool ExamineRowForCueSheet(ListState& s, ListHost& h, controls::ListItem* row);

}  // namespace library
