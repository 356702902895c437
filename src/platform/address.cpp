/*
 * Tells stream addresses and CUE track references apart from plain paths. ParseCueReferenceForm
 * splits "path|start|end[*title]" and reads each bound with parseBound, which uses parseDigits;
 * ParseCueReference also asks the file system, and LocationFile builds on it. Bounds are kept in
 * 1/150 s units so that tenths and frames both convert exactly.
 */
#include "platform/address.h"

#include "platform/file_name.h"

namespace platform {

bool IsAddress(const QString& loc)
{
    // ^[A-Za-z][A-Za-z0-9+.-]*://
    const qsizetype n = loc.size();
    if (n < 4 || !(loc[0].isLetter() && loc[0].unicode() < 128))
        return false;
    for (qsizetype i = 1; i < n; ++i) {
        const char16_t c = loc[i].unicode();
        if (c == u':')
            return i + 2 < n && loc[i + 1] == u'/' && loc[i + 2] == u'/';
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                        || c == u'+' || c == u'.' || c == u'-';
        if (!ok)
            return false;
    }
    // A location with no colon is never an address.
    return false;
}

static bool parseDigits(const QString& s, qsizetype from, qsizetype to, qint64* value)
{
    // An empty run of digits fails. At most 15 digits keeps v*10 far from qint64 overflow.
    if (to <= from || to - from > 15)
        return false;
    qint64 v = 0;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    *value = v;
    return true;
}

// Whole tenths, or minutes:seconds:frames (seconds below 60, frames below 75), in 1/150 s.
static bool parseBound(const QString& s, qsizetype from, qsizetype to, qint64* units)
{
    const qsizetype c1 = s.indexOf(u':', from);
    if (c1 < 0 || c1 >= to) {
        qint64 tenths = 0;
        if (!parseDigits(s, from, to, &tenths))
            return false;
        *units = tenths * kCueUnitsPerTenth;
        return true;
    }
    const qsizetype c2 = s.indexOf(u':', c1 + 1);
    // Seconds and frames must be exactly two digits each: with "04:10:50", c2-c1 and to-c2 are
    // both 3.
    if (c2 < 0 || c2 >= to || c2 - c1 != 3 || to - c2 != 3)
        return false;
    qint64 m = 0, sec = 0, f = 0;
    // Minutes are capped at nine digits, so the unit value cannot overflow.
    if (!parseDigits(s, from, c1, &m) || !parseDigits(s, c1 + 1, c2, &sec) || !parseDigits(s, c2 + 1, to, &f)
        || sec >= 60 || f >= kCueFramesPerSecond || c1 - from > 9)
        return false;
    *units = (m * 60 + sec) * kCueUnitsPerSecond + f * kCueUnitsPerFrame;
    return true;
}

QString CueBoundText(qint64 units)
{
    // An odd unit count loses its half frame here. For example, 37600 units give 18800 frames and
    // 250 s, which prints as "04:10:50". The field width is only a minimum, so minutes past 99
    // print in full.
    const qint64 frames = units / kCueUnitsPerFrame, seconds = frames / kCueFramesPerSecond;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'))
        .arg(frames % kCueFramesPerSecond, 2, 10, QChar(u'0'));
}

bool ParseCueReferenceForm(const QString& loc, CueReference* out)
{
    const qsizetype bar1 = loc.indexOf(u'|');
    // An empty path (a leading "|") or no "|" at all is not a reference.
    if (bar1 <= 0)
        return false;
    const qsizetype bar2 = loc.indexOf(u'|', bar1 + 1);
    if (bar2 < 0)
        return false;
    // The title starts at the first "*" after the second bar. Without one, the end bound runs to
    // the end of the string, and any stray "|" or letter in it fails parseDigits.
    qsizetype endOfEnd = loc.indexOf(u'*', bar2 + 1);
    const bool hasTitle = endOfEnd >= 0;
    if (!hasTitle)
        endOfEnd = loc.size();
    qint64 start = 0, end = 0;
    if (!parseBound(loc, bar1 + 1, bar2, &start) || !parseBound(loc, bar2 + 1, endOfEnd, &end))
        return false;
    if (out) {
        out->path = loc.left(bar1);
        out->startUnits = start;
        out->endUnits = end;
        // The tenths are rounded down: 37600 units give 2506.
        out->start = start / kCueUnitsPerTenth;
        out->end = end / kCueUnitsPerTenth;
        out->title = hasTitle ? loc.mid(endOfEnd + 1) : QString();
    }
    return true;
}

bool ParseCueReference(const QString& loc, CueReference* out)
{
    CueReference ref;
    if (!ParseCueReferenceForm(loc, &ref))
        return false;
    // Only absolute paths are checked on disk. The whole name wins when it is an existing regular
    // file and the part before the first bar is not.
    if (loc.startsWith(u'/') && !IsRegularFile(ref.path) && IsRegularFile(loc))
        return false;
    if (out)
        *out = std::move(ref);
    return true;
}

QString LocationFile(const QString& loc)
{
    CueReference ref;
    return ParseCueReference(loc, &ref) ? ref.path : loc;
}

}  // namespace platform
