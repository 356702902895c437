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
            if (line.mid(1, 2).toUpper() == QLatin1String("NO")) {
                bool ok = false;
                const int n = line.mid(4, line.size() - 5).toInt(&ok);
                out.savedCandidate = ok ? n : 1;
            }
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
    for (qsizetype i = 0; i < timed; ++i)
        out << FormatLrcTime(lrc.times[size_t(i)]) + lrc.lines[i];
    for (qsizetype i = timed; i < lrc.lines.size(); ++i)
        out << lrc.lines[i];
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : out)
        bytes += (line + kCrLf).toUtf8();
    return bytes;
}

}  // namespace metadata
