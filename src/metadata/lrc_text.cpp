#include "metadata/lrc_text.h"

#include "metadata/tag_access.h"

#include <QRegularExpression>

#include <algorithm>

namespace metadata {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QStringList splitLines(const QString& text)
{
    static const QRegularExpression eol(QStringLiteral("\r\n|\n|\r"));
    return text.split(eol);
}

// One timed line: each leading "[...]" gives an entry, all with the text after the last tag.
void parseTimedLine(const QString& line, const std::function<int(const QString&)>& timeToTenths,
                    std::vector<int>& times, QStringList& texts)
{
    QString work = line;
    std::vector<int> found;
    while (work.startsWith(u'[')) {
        const qsizetype close = work.indexOf(u']');
        if (close < 2) {  // "[]" or no closing bracket
            found.push_back(-1);
            work.clear();
            break;
        }
        found.push_back(timeToTenths(work.mid(1, close - 1)));
        work = TrimText(work.mid(close + 1));
    }
    for (int t : found) {
        times.push_back(t);
        texts << work;
    }
}

}  // namespace

LrcText ParseLrcText(const QString& text, const std::function<int(const QString&)>& timeToTenths)
{
    LrcText out;
    QString work = splitLines(text).join(kCrLf) + kCrLf;
    if (work.size() > 2) {
        // "]   text" becomes "]text"; a "[" inside a line starts a line of its own
        static const QRegularExpression blanksAfterTag(QStringLiteral("\\] +"));
        work.replace(blanksAfterTag, QStringLiteral("]"));
        QString split;
        split.reserve(work.size());
        for (qsizetype i = 0; i < work.size(); ++i) {
            if (work[i] == u'[' && i > 0 && work[i - 1] != u']')
                split += kCrLf;
            split += work[i];
        }
        work = split;
    }
    std::vector<int> times;
    QStringList texts;
    for (const QString& raw : splitLines(work)) {
        const QString line = TrimText(raw);
        if (!line.startsWith(u'['))
            continue;
        if (line.contains(u']') && !line.endsWith(u']')) {
            parseTimedLine(line, timeToTenths, times, texts);
        } else if (line.mid(1, 6).toUpper() == QLatin1String("OFFSET")) {
            bool ok = false;
            const int ms = line.mid(8, line.size() - 9).toInt(&ok);
            out.offset = ok ? ms / 100 : 0;
        } else {
            out.tags << line;
        }
    }
    std::vector<size_t> order;
    for (size_t i = 0; i < times.size(); ++i)
        if (times[i] >= 0)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (times[a] != times[b])
            return times[a] < times[b];
        return texts[qsizetype(a)].compare(texts[qsizetype(b)], Qt::CaseInsensitive) < 0;
    });
    for (size_t i : order) {
        out.times.push_back(times[i]);
        out.lines << texts[qsizetype(i)];
    }
    return out;
}

}  // namespace metadata
