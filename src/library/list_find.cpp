#include "library/list_find.h"

#include <QStringEncoder>

#include <algorithm>
#include <vector>

namespace library {

namespace {

// The find page's punctuation: the ASCII set with the euro sign, then GB2312's full-width marks.
const QString& findPunctuation()
{
    static const QString set = QStringLiteral(",.!&\\/|?*<>:`~@#$%^()-=+;[{]}\"\u20AC")
                               + QStringLiteral("\u3000。，、；：？！…—·ˉ¨‘’“”々～‖∶＂＇｀｜〃〔〕〈〉《》「」『』．〖〗【】（）［］｛｝")
                               + u'\'';
    return set;
}

const QString kPhraseMarks = QStringLiteral("\"'\u201C\u201D\u2018\u2019");

struct InitialRange {
    int first, last;
    char initial;
};
// GB2312 codes (first byte * 256 + second) of each pinyin initial's characters.
constexpr InitialRange kPinyinRanges[] = {
    {0xB0A1, 0xB0C4, 'a'}, {0xB0C5, 0xB2C0, 'b'}, {0xB2C1, 0xB4ED, 'c'}, {0xB4EE, 0xB6E9, 'd'},
    {0xB6EA, 0xB7A1, 'e'}, {0xB7A2, 0xB8C0, 'f'}, {0xB8C1, 0xB9FD, 'g'}, {0xB9FE, 0xBBF6, 'h'},
    {0xBBF7, 0xBFA5, 'j'}, {0xBFA6, 0xC0AB, 'k'}, {0xC0AC, 0xC2E7, 'l'}, {0xC2E8, 0xC4C2, 'm'},
    {0xC4C3, 0xC5B5, 'n'}, {0xC5B6, 0xC5BD, 'o'}, {0xC5BE, 0xC6D9, 'p'}, {0xC6DA, 0xC8BA, 'q'},
    {0xC8BB, 0xC8F5, 'r'}, {0xC8F6, 0xCBF9, 's'}, {0xCBFA, 0xCDD9, 't'}, {0xCDDA, 0xCEF3, 'w'},
    {0xCEF4, 0xD188, 'x'}, {0xD1B9, 0xD4D0, 'y'}, {0xD4D1, 0xD7F9, 'z'},
};

}  // namespace

QString CollapseSpaces(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != u' ' || !out.endsWith(u' '))
            out += c;
    return out;
}

namespace {
// The punctuation as a sorted table, looked up once per character of every caption searched.
bool isFindPunctuation(QChar c)
{
    static const std::vector<char16_t> sorted = [] {
        std::vector<char16_t> v;
        for (QChar p : findPunctuation())
            v.push_back(p.unicode());
        std::sort(v.begin(), v.end());
        return v;
    }();
    return std::binary_search(sorted.begin(), sorted.end(), c.unicode());
}
}  // namespace

QString NormaliseFindText(const QString& text)
{
    QString t = text;
    for (QChar& c : t)
        if (isFindPunctuation(c))
            c = u' ';
    return CollapseSpaces(t.trimmed());
}

FindMatcher::FindMatcher(const QString& rawText) : key_(NormaliseFindText(rawText))
{
    const QString trimmed = rawText.trimmed();
    for (QChar mark : kPhraseMarks)
        phrase_ = phrase_ || trimmed.contains(mark);
    words_ = key_.split(u' ', Qt::SkipEmptyParts);
}

bool FindMatcher::matches(const QString& caption) const
{
    if (phrase_)
        return NormaliseFindText(caption).contains(key_, Qt::CaseInsensitive);
    for (const QString& w : words_)
        if (!caption.contains(w, Qt::CaseInsensitive))
            return false;
    return true;
}

int FindNextCaption(const QStringList& captions, int start, const FindMatcher& matcher)
{
    const int n = int(captions.size());
    if (!matcher.valid() || n == 0)
        return -1;
    if (start < -1 || start >= n)
        start = -1;
    // after start first, then from the top up to and including start
    for (int k = 1; k <= n; ++k) {
        const int r = (start + k) % n;
        if (matcher.matches(captions[r]))
            return r;
    }
    return -1;
}

QChar GetPinyinInitial(const QString& text)
{
    if (text.isEmpty())
        return {};
    const QChar first = text[0];
    if (first.unicode() <= 127)
        return first.toLower();
    // a surrogate pair stays whole so that it gets no code of its own half
    const qsizetype len = first.isHighSurrogate() && text.size() > 1 ? 2 : 1;
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.encode(QStringView(text).left(len));
    if (gbk.hasError() || bytes.size() != 2)
        return {};
    const int code = (uchar(bytes[0]) << 8) | uchar(bytes[1]);
    for (const InitialRange& r : kPinyinRanges)
        if (code >= r.first && code <= r.last)
            return QChar(r.initial);
    return {};
}

LetterJump JumpToLetter(const QList<QChar>& initials, QChar letter, QChar lastFindLetter, int currentRow)
{
    const int n = int(initials.size());
    const int from = letter == lastFindLetter && currentRow >= 0 ? currentRow + 1 : 0;
    LetterJump jump;
    for (int r = from; r < n; ++r) {
        if (initials[r] != letter)
            continue;
        if (jump.row < 0) {
            jump.row = r;
            continue;
        }
        // a later row matches too: the next jump continues after this one
        jump.lastFindLetter = letter;
        return jump;
    }
    return jump;
}

}  // namespace library
