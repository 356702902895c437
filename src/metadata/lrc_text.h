#pragma once
// LRC lyrics text: timed lines "[mm:ss.t]text" (several time tags may share a line), header tags
// "[ar:...]" kept for saving, and "[offset:ms]" that moves every line.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace metadata {

struct LrcText {
    std::vector<int> times;  // start of each line in tenths, ascending
    QStringList lines;       // parallel to times
    QStringList tags;        // the header tag lines in text order, without the offset tag
    int offset = 0;          // tenths; a positive offset shows every line earlier
    std::optional<int> savedCandidate;  // "[NO:n]": the search plug-in's candidate number (1 when no number)
};

// No lyrics file comes near this (a long one with a translation is some tens of kilobytes): a
// larger text, or file, is no lyrics and is not read.
inline constexpr qsizetype kMaxLrcBytes = 1 << 20;

// An LRC time "m:ss.t" in tenths: minutes of any number of digits (a long mix passes [100:00.0]),
// seconds of one or two, then "." or ":" and the tenths digit (more digits ignored) or nothing. -1 for
// anything else or a time beyond the 32-bit tenths.
int LrcTimeToTenths(const QString& text);
// "[mm:ss.t]": two-digit minutes, more when needed (834 tenths give "[01:23.4]").
QString FormatLrcTime(int tenths);

// Reads LRC text. timeToTenths reads the text between "[" and "]" ("mm:ss.t") and gives -1 when it
// is no time; entries without a time are dropped. Equal times keep a case-blind order of their texts.
// A text longer than kMaxLrcBytes characters gives nothing.
LrcText ParseLrcText(const QString& text, const std::function<int(const QString&)>& timeToTenths = LrcTimeToTenths);

// The file the player saves: the tags, "[offset:ms]" when the offset is not 0, one line per entry
// (an entry that shared a line gets its own), then any lines beyond the times as they are; UTF-8 with
// a byte-order mark and CR LF line ends.
QByteArray LrcFileBytes(const LrcText& lrc);

}  // namespace metadata
