#pragma once
// Finding entries of a list by caption: the find page's text matching ("Find next") and the
// Shift+letter jump by first letter or, for Chinese captions, the pinyin initial.
#include <QChar>
#include <QString>
#include <QStringList>

namespace library {

// Every run of blanks reduced to one blank.
QString CollapseSpaces(const QString& text);
// Punctuation (ASCII and GB2312 full-width) and "'" replaced by blanks, trimmed, blanks collapsed.
QString NormaliseFindText(const QString& text);

// How the find page's text matches captions, prepared once per search.
class FindMatcher {
public:
    explicit FindMatcher(const QString& rawText);
    // False when the text is only punctuation and blanks: nothing is searched.
    bool valid() const { return !key_.isEmpty(); }
    bool phrase() const { return phrase_; }
    bool matches(const QString& caption) const;

private:
    QString key_;
    QStringList words_;
    bool phrase_ = false;
};

// The first matching caption after start, wrapping round to start itself (start -1: from the
// first row); -1 when none matches.
int FindNextCaption(const QStringList& captions, int start, const FindMatcher& matcher);

// The lower-case initial a caption is jumped to by: its first character lower-cased, or for a
// character above 127 the pinyin initial of its GB2312 code; a null character when it has none.
QChar GetPinyinInitial(const QString& text);

// A Shift+letter jump among the captions' initials: the row to select (-1 none), and the letter the
// next jump continues from (a null character: the next starts at the top).
struct LetterJump {
    int row = -1;
    QChar lastFindLetter;
};
LetterJump JumpToLetter(const QList<QChar>& initials, QChar letter, QChar lastFindLetter, int currentRow);

}  // namespace library
