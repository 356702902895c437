#pragma once
// The texts of the list hints: a track row's lines and the summary of a playlist.
#include "metadata/track_info.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace library {

// Whole seconds as hours:minutes:seconds ("0:10:00", "1:02:03"; hours unpadded).
QString SummaryTime(qint64 seconds);
// A playlist's summary: its number of rows and their total length ("3 0:10:00"); tenths truncated.
QString PlaylistSummary(int rows, double totalTenths);

// What a track row's hint is made of.
struct TrackHint {
    QString caption;      // as the row holds it (with its rating marker)
    QString location;     // sub-item 0 as stored
    bool cueTrack = false;
    metadata::TStreamInfo tags;
    QString infoLine;     // sub-item 6
    QString formatColumn; // sub-item 5 (" 44100 320K")
    QString formatLabel;  // "FLAC"
    int row = 0;          // from 0
    QString titleLine;    // the playing row's wider title text, or empty
};
// The hint's lines: [title text], artist - title, [information], row number and format, location.
QStringList TrackHintLines(const TrackHint& hint);

// The lines broken so that none is wider than maxWidth as width() measures it: after the last
// separator ('/', '\\' or a space) that fits, else after the last character that fits.
QStringList FitLines(const QStringList& lines, int maxWidth, const std::function<int(const QString&)>& width);

}  // namespace library
