#pragma once
// LRC lyrics text: timed lines "[mm:ss.t]text" (several time tags may share a line), header tags
// "[ar:...]" kept for saving, and "[offset:ms]" that moves every line.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace metadata {

struct LrcText {
    std::vector<int> times;  // start of each line in tenths, ascending
    QStringList lines;       // parallel to times
    QStringList tags;        // the header tag lines in text order, without the offset tag
    int offset = 0;          // tenths; a positive offset shows every line earlier
};

// Reads LRC text. timeToTenths reads the text between "[" and "]" ("mm:ss.t") and gives -1 when it
// is no time; entries without a time are dropped. Equal times keep a case-blind order of their texts.
LrcText ParseLrcText(const QString& text, const std::function<int(const QString&)>& timeToTenths);

}  // namespace metadata
