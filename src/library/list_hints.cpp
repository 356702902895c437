/*
 * Builds the texts of the list hints: a playlist's row count and total time, a track row's lines
 * with its tags filled in from the caption's "artist - title" where they are empty, and those
 * lines wrapped to a width measured by the caller's callback.
 */
#include "library/list_hints.h"

#include "library/track_rows.h"

#include <cmath>

namespace library {

QString SummaryTime(qint64 seconds)
{
    // Hours grow without wrapping, e.g. 3723 seconds gives "1:02:03".
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QChar(u'0')).arg(s, 2, 10, QChar(u'0'));
}

QString PlaylistSummary(int rows, double totalTenths)
{
    // Zero or negative totals show as no time; e.g. 6005 tenths truncate to 600 seconds,
    // "0:10:00".
    const qint64 seconds = totalTenths > 0 ? qint64(std::trunc(totalTenths / 10)) : 0;
    return QString::number(rows) + u' ' + SummaryTime(seconds);
}

QStringList TrackHintLines(const TrackHint& hint)
{
    QString artist = hint.tags.Artist, title = hint.tags.Title;
    const QString bare = StripRatingMarker(hint.caption);
    const qsizetype dash = bare.indexOf(u'-');
    if (dash >= 0) {
        if (artist.isEmpty()) {
            // a CUE row's caption starts with its number: "01 Artist - Title"
            const qsizetype from = hint.cueTrack ? bare.indexOf(u' ') + 1 : 0;
            // A start past the dash leaves the artist empty rather than taking text after it.
            artist = bare.mid(from, from <= dash ? dash - from : 0).trimmed();
        }
        if (title.isEmpty())
            title = bare.mid(dash + 1).section(u'-', 0, 0).trimmed();
    }
    QStringList lines;
    if (!hint.titleLine.isEmpty())
        lines << hint.titleLine;
    if (title.isEmpty())
        lines << bare;
    else
        lines << (artist.isEmpty() ? title : artist + QStringLiteral(" - ") + title);
    if (!hint.infoLine.isEmpty())
        lines << hint.infoLine;
    lines << QString::number(hint.row + 1) + hint.formatColumn + u' ' + hint.formatLabel;
    lines << hint.location;
    return lines;
}

QStringList FitLines(const QStringList& lines, int maxWidth, const std::function<int(const QString&)>& width)
{
    QStringList out;
    for (QString rest : lines) {
        // The size check ends the loop on one character that alone is wider than maxWidth.
        while (width(rest) > maxWidth && rest.size() > 1) {
            // the longest start that fits (at least one character), then back to a separator in it
            qsizetype fit = 1;
            while (fit < rest.size() && width(rest.left(fit + 1)) <= maxWidth)
                ++fit;
            qsizetype cut = fit;
            // The separator stays at the end of the broken line; with none in reach the cut falls
            // at fit.
            while (cut > 0 && rest[cut - 1] != u'/' && rest[cut - 1] != u'\\' && rest[cut - 1] != u' ')
                --cut;
            if (cut == 0)
                cut = fit;
            out << rest.left(cut);
            rest = rest.mid(cut);
        }
        out << rest;
    }
    return out;
}

}  // namespace library
