#include "library/list_find.h"

#include <gtest/gtest.h>

using namespace library;

TEST(FindText, NormalisedTextHasNoPunctuationAndSingleBlanks)
{
    EXPECT_EQ(NormaliseFindText(QStringLiteral("  The Beatles - Help!  ")), QStringLiteral("The Beatles Help"));
    EXPECT_EQ(NormaliseFindText(QStringLiteral("a\\b/c|d\u20ACe'f\"g")), QStringLiteral("a b c d e f g"));
    EXPECT_EQ(NormaliseFindText(QStringLiteral("《张学友》【吻别】")), QStringLiteral("张学友 吻别"));
    EXPECT_EQ(NormaliseFindText(QStringLiteral(" ,.!? \u3000 ")), QString());
    EXPECT_EQ(CollapseSpaces(QStringLiteral("a   b c  ")), QStringLiteral("a b c "));
}

TEST(FindText, FindNextByWordsOrPhraseFromAfterTheSelectedRow)
{
    const QStringList captions = {"The Beatles - Help!", "Queen - Jazz", "Help - Beatles tribute", "Yesterday"};
    struct Case { const char* text; int start; int found; };
    const Case cases[] = {
        {"beatles, help", -1, 0},            // both words, any order, in the raw caption
        {"beatles, help", 0, 2},             // the rows after the selected one come first
        {"beatles, help", 2, 0},             // and then round from the top
        {"\"beatles, help\"", -1, 0},        // the phrase is searched in the normalised captions
        {"help the beatles", -1, 0},
        {"\"help the beatles\"", -1, -1},
        {"\u201CThe Beatles Help\u201D", -1, 0},
        {"\"help beatles\"", 3, 2},
        {"yesterday", 3, 3},                 // the selected row itself when it is the only match
        {" ?!, ", -1, -1},                   // only punctuation: nothing searched
        {"abba", 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindNextCaption(captions, c.start, FindMatcher(QString::fromUtf8(c.text))), c.found)
            << c.text << " from " << c.start;
    EXPECT_TRUE(FindMatcher(QStringLiteral("it's")).phrase());
    EXPECT_FALSE(FindMatcher(QStringLiteral("its")).phrase());
}

TEST(Pinyin, InitialsOfTheGb2312RangesAndNoneOutside)
{
    struct Case { const char* text; char initial; };
    const Case cases[] = {
        {"张学友", 'z'},  // D5C5
        {"啊", 'a'},      // B0A1, the table's first code
        {"座", 'z'},      // D7F9, its last
        {"褕", 'x'},      // D188, the end of x
        {"褖", 0},        // D189 to D1B8 have none
        {"迅", 0},        // D1B8
        {"压", 'y'},      // D1B9
        {"張", 0},        // Traditional only: GBK 8F88
        {"Zebra", 'z'},
        {"zebra", 'z'},
        {"1999", '1'},
        {"", 0},
        {"丂", 0},        // GBK 8140, outside GB2312
        {"\U0001F3B5x", 0},  // no GBK code at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPinyinInitial(QString::fromUtf8(c.text)), c.initial ? QChar(c.initial) : QChar()) << c.text;
}
