#include "metadata/lrc_text.h"

#include "metadata/tag_access.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace metadata {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kTenthsPerSecond = 10;
constexpr int kTenthsPerMinute = 600;
constexpr int kMsPerTenth = 100;
// minutes beyond this overflow 32-bit tenths
constexpr qint64 kMaxMinutes = std::numeric_limits<int>::max() / kTenthsPerMinute;

QStringList splitLines(const QString& text)
{
    static const QRegularExpression eol(QStringLiteral("\r\n|\n|\r"));
    return text.split(eol);
}

bool IsTrimmed(QChar c) { return c.unicode() <= 0x20; }

// One timed line: each leading "[...]" gives an entry, all with the text after the last tag. Walked
// by position: a line of many thousand tags costs no more than its length.
void parseTimedLine(const QString& line, const std::function<int(const QString&)>& timeToTenths,
                    std::vector<int>& times, QStringList& texts)
{
    const qsizetype first = qsizetype(times.size());
    qsizetype at = 0;
    bool empty = false;
    while (at < line.size() && line[at] == u'[') {
        const qsizetype close = line.indexOf(u']', at);
        if (close < at + 2) {  // "[]" or no closing bracket
            times.push_back(-1);
            empty = true;
            break;
        }
        times.push_back(timeToTenths(line.mid(at + 1, close - at - 1)));
        at = close + 1;
        while (at < line.size() && IsTrimmed(line[at]))
            ++at;
    }
    const QString text = empty ? QString() : TrimText(line.mid(at));
    for (qsizetype i = first; i < qsizetype(times.size()); ++i)
        texts << text;  // shared, not copied
}

}  // namespace

LrcText ParseLrcText(const QString& text, const std::function<int(const QString&)>& timeToTenths)
{
    LrcText out;
    if (text.size() > kMaxLrcBytes)
        return out;
    QString work = splitLines(text).join(kCrLf) + kCrLf;
    if (work.size() > 2) {
        // "]   text" becomes "]text"; a "[" inside a line starts a line of its own
        QString split;
        split.reserve(work.size() + work.size() / 8);
        for (qsizetype i = 0; i < work.size(); ++i) {
            if (work[i] == u' ' && !split.isEmpty() && split.back() == u']')
                continue;
            if (work[i] == u'[' && !split.isEmpty() && split.back() != u']')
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
            if (line.mid(1, 2).toUpper() == QLatin1String("NO")) {
                bool ok = false;
                const int n = line.mid(4, line.size() - 5).toInt(&ok);
                out.savedCandidate = ok ? n : 1;
            }
        }
    }
    // Equal times are ordered by their text without case. The texts are ranked once: the entries of
    // one line share a text, and comparing it again for each of thousands of tags would cost its
    // length every time.
    std::vector<size_t> order;
    for (size_t i = 0; i < times.size(); ++i)
        if (times[i] >= 0)
            order.push_back(i);
    std::vector<qsizetype> distinct;  // first entry of each run of one shared text
    std::vector<qsizetype> textOf(times.size());
    for (size_t i = 0; i < times.size(); ++i) {
        const qsizetype at = qsizetype(i);
        if (distinct.empty() || !texts[at].isSharedWith(texts[distinct.back()]))
            distinct.push_back(at);
        textOf[i] = qsizetype(distinct.size()) - 1;
    }
    std::vector<qsizetype> byText(distinct.size());
    for (size_t i = 0; i < byText.size(); ++i)
        byText[i] = qsizetype(i);
    std::stable_sort(byText.begin(), byText.end(), [&](qsizetype a, qsizetype b) {
        return texts[distinct[size_t(a)]].compare(texts[distinct[size_t(b)]], Qt::CaseInsensitive) < 0;
    });
    std::vector<qsizetype> rank(distinct.size());
    for (size_t r = 0; r < byText.size(); ++r) {
        const bool tie = r > 0 && texts[distinct[size_t(byText[r])]].compare(texts[distinct[size_t(byText[r - 1])]],
                                                                              Qt::CaseInsensitive) == 0;
        rank[size_t(byText[r])] = tie ? rank[size_t(byText[r - 1])] : qsizetype(r);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (times[a] != times[b])
            return times[a] < times[b];
        return rank[size_t(textOf[a])] < rank[size_t(textOf[b])];
    });
    for (size_t i : order) {
        out.times.push_back(times[i]);
        out.lines << texts[qsizetype(i)];
    }
    return out;
}

int LrcTimeToTenths(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype colon = t.indexOf(u':');
    if (colon < 1)
        return -1;
    qint64 minutes = 0;
    for (qsizetype i = 0; i < colon; ++i) {
        if (t[i] < u'0' || t[i] > u'9')
            return -1;
        minutes = minutes * 10 + (t[i].unicode() - u'0');
        if (minutes > kMaxMinutes)
            return -1;
    }
    qsizetype i = colon + 1;
    int seconds = 0, digits = 0;
    for (; i < t.size() && digits < 2 && t[i] >= u'0' && t[i] <= u'9'; ++i, ++digits)
        seconds = seconds * 10 + (t[i].unicode() - u'0');
    if (digits == 0)
        return -1;
    int tenth = 0;
    if (i < t.size()) {
        if (t[i] != u'.' && t[i] != u':')
            return -1;
        for (qsizetype j = i + 1; j < t.size(); ++j)
            if (t[j] < u'0' || t[j] > u'9')
                return -1;
        if (i + 1 < t.size())
            tenth = t[i + 1].unicode() - u'0';
    }
    const qint64 total = minutes * kTenthsPerMinute + seconds * kTenthsPerSecond + tenth;
    return total > std::numeric_limits<int>::max() ? -1 : int(total);
}

QString FormatLrcTime(int tenths)
{
    const int t = std::max(tenths, 0);
    return QStringLiteral("[%1:%2.%3]")
        .arg(t / kTenthsPerMinute, 2, 10, QLatin1Char('0'))
        .arg(t % kTenthsPerMinute / kTenthsPerSecond, 2, 10, QLatin1Char('0'))
        .arg(t % kTenthsPerSecond);
}

QByteArray LrcFileBytes(const LrcText& lrc)
{
    QStringList out = lrc.tags;
    if (lrc.offset != 0)
        out << QStringLiteral("[offset:%1]").arg(qint64(lrc.offset) * kMsPerTenth);
    const qsizetype timed = std::min<qsizetype>(qsizetype(lrc.times.size()), lrc.lines.size());
    // An entry without text (from a line such as "[00:01.00][") cannot be written as "[00:01.0]": a
    // line that ends with "]" reads as a header tag, and the entry would lose its time. A "[" behind
    // its time reads back as the same entry.
    for (qsizetype i = 0; i < timed; ++i)
        out << FormatLrcTime(lrc.times[size_t(i)]) + (lrc.lines[i].isEmpty() ? QStringLiteral("[") : lrc.lines[i]);
    for (qsizetype i = timed; i < lrc.lines.size(); ++i)
        out << lrc.lines[i];
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : out)
        bytes += (line + kCrLf).toUtf8();
    return bytes;
}

}  // namespace metadata
