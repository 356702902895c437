/*
 * Checks the interface language tables through their public lookups. Locale names must map to one
 * of three interface languages. Every table row needs English text, and for each Chinese variant
 * either its own text or a copyFrom source. No two rows may share the same window, component,
 * property and item. Every message needs non-empty text in all three languages, and the last test
 * pins a few exact start-failure texts.
 */
#include "lang/language_table.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <set>

using platform::UiLanguage;

// Each case pairs a locale string with the expected language: a region, a script tag or an
// encoding suffix after "zh" still picks the right Chinese variant, a bare "zh" gives Simplified,
// and other languages, including "C", fall back to English.
TEST(LanguageTable, LocalesChooseTheLanguage)
{
    struct Case {
        const char* locale;
        UiLanguage lang;
    };
    for (const Case& c :
         {Case{"zh_CN", UiLanguage::SimplifiedChinese}, Case{"zh_SG", UiLanguage::SimplifiedChinese},
          Case{"zh_Hans", UiLanguage::SimplifiedChinese}, Case{"zh", UiLanguage::SimplifiedChinese},
          Case{"zh_CN.UTF-8", UiLanguage::SimplifiedChinese}, Case{"zh_TW", UiLanguage::TraditionalChinese},
          Case{"zh_HK", UiLanguage::TraditionalChinese}, Case{"zh_MO", UiLanguage::TraditionalChinese},
          Case{"zh_Hant_HK", UiLanguage::TraditionalChinese}, Case{"zh_TW.UTF-8", UiLanguage::TraditionalChinese},
          Case{"ja_JP", UiLanguage::English}, Case{"en_US", UiLanguage::English}, Case{"C", UiLanguage::English}})
        EXPECT_EQ(platform::LanguageFromLocaleName(QString::fromLatin1(c.locale)), c.lang) << c.locale;
}

TEST(LanguageTable, EveryRowHasItsTexts)
{
    ASSERT_FALSE(lang::LanguageTable().empty());
    // A row's key is its window, component, property and item; insert().second is false when the
    // key was already seen, which flags a text assigned twice.
    std::set<std::tuple<int, QString, int, int>> seen;
    for (const lang::LanguageRow& r : lang::LanguageTable()) {
        EXPECT_FALSE(r.english.isEmpty()) << r.component.toStdString();
        // An empty Chinese text passes only for a row whose copyFrom is set.
        for (UiLanguage l : {UiLanguage::SimplifiedChinese, UiLanguage::TraditionalChinese})
            EXPECT_TRUE(!lang::RowText(r, l).isEmpty() || !r.copyFrom.isEmpty()) << r.component.toStdString();
        EXPECT_TRUE(seen.insert({int(r.window), r.component, int(r.property), r.item}).second)
            << "assigned twice: " << r.component.toStdString();
    }
}

TEST(LanguageTable, EveryMessageHasItsTexts)
{
    // Walks every enumerator below Count, so any Message added before Count must get its three
    // texts or this test fails.
    for (int m = 0; m < int(lang::Message::Count); ++m)
        for (UiLanguage l : {UiLanguage::English, UiLanguage::SimplifiedChinese, UiLanguage::TraditionalChinese})
            EXPECT_FALSE(lang::MessageText(lang::Message(m), l).isEmpty()) << m << ' ' << int(l);
}

TEST(Language, StartFailureTextsPerLanguage)
{
    EXPECT_EQ(lang::MessageText(lang::Message::CantInitDevice, UiLanguage::English),
              QStringLiteral("Can't initialize device !"));
    EXPECT_EQ(lang::MessageText(lang::Message::InformationCaption, UiLanguage::English), QStringLiteral("Infomation"));
    EXPECT_EQ(lang::MessageText(lang::Message::CantInitDevice, UiLanguage::SimplifiedChinese),
              QString::fromUtf8("声卡未安装或被占用, 不能运行 !"));
    EXPECT_EQ(lang::MessageText(lang::Message::CantInitDevice, UiLanguage::TraditionalChinese),
              QString::fromUtf8("音效卡未安裝或被佔用, 無法運行 !"));
    EXPECT_EQ(lang::MessageText(lang::Message::InformationCaption, UiLanguage::SimplifiedChinese),
              QString::fromUtf8("提示"));
}
