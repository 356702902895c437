#pragma once
// CUE sheets: every TRACK of a sheet becomes a track row whose location is "path|start|end[*title]".
#include "library/list_state.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace library {

// "mm:ss" or "mm:ss.t" in tenths; -1 when minutes or seconds are not numbers.
int ParseTimeToTenths(const QString& text);

// One FILE of a read sheet: its audio file and the references and captions of its tracks in track
// order.
struct CueFileTracks {
    QString file;
    QStringList references;  // "path|start|end[*title]"
    QStringList captions;
};
// The sheet file sheetPath (or the embedded text, whose FILE lines all mean sheetPath itself) read
// into its files' tracks, up to the first FILE that is missing or has no length (fileDuration, in
// tenths). sheetNumber is the GG of the captions. Touches no list: it runs off the window's thread.
std::vector<CueFileTracks> ReadCueSheet(const QString& sheetPath, const QString& text, const QStringList& playableExts,
                                        int sheetNumber, const std::function<double(const QString&)>& fileDuration);

// Where a sheet's file lengths (tenths) come from off the window's thread: maker() is asked on the
// window's thread at each import and gives a reader that holds its own copy of what it reads. Without
// one (a tool, a test host) the host's FileDuration reads them on the caller's thread.
using FileLengthReader = std::function<double(const QString& path)>;
void SetFileLengthReaderMaker(std::function<FileLengthReader()> maker);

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
