#include "platform/address.h"
#include "platform/codepage.h"
#include "platform/folder_list.h"
#include "platform/safe_file.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace platform;
using testsupport::TempDir;

TEST(Address, SchemeAtStartMakesAnAddress)
{
    struct Case { const char* loc; bool address; } cases[] = {
        {"http://radio.example/stream", true}, {"https://a/b", true}, {"mms://x", true},
        {"rtsp+tcp://h", true}, {"/home/u/music/a.mp3", false}, {"a/b.mp3", false},
        {"C:/music/a.mp3", false}, {"http:/x", false}, {"1http://x", false},
        {"/music/http://x.mp3", false}, {"", false}, {"ht tp://x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAddress(QString::fromUtf8(c.loc)), c.address) << c.loc;
}

TEST(Address, CueReferenceNeedsTheStrictForm)
{
    CueReference r;
    ASSERT_TRUE(ParseCueReference(QStringLiteral("/m/a.flac|2500|5420*Album"), &r));
    EXPECT_EQ(r.path, QStringLiteral("/m/a.flac"));
    EXPECT_EQ(r.start, 2500);
    EXPECT_EQ(r.end, 5420);
    EXPECT_EQ(r.title, QStringLiteral("Album"));
    ASSERT_TRUE(ParseCueReference(QStringLiteral("/m/a.flac|0|10"), &r));
    EXPECT_TRUE(r.title.isEmpty());
    for (const char* bad : {"/m/a|b.flac", "/m/a.flac|x|10", "/m/a.flac|1|", "|1|2", "/m/a.flac|1",
                            "/m/a.flac|-1|5", "/m/a.flac|1|2x"})
        EXPECT_FALSE(IsCueReference(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(LocationFile(QStringLiteral("/m/a.flac|0|10*T")), QStringLiteral("/m/a.flac"));
    EXPECT_EQ(LocationFile(QStringLiteral("/m/a|b.flac")), QStringLiteral("/m/a|b.flac"));
}

TEST(SafeFile, FileNamePartsNeverEscapeTheFolder)
{
    EXPECT_EQ(SafeFileNamePart(QStringLiteral("AC/DC - Back")), QStringLiteral("AC_DC - Back"));
    EXPECT_EQ(SafeFileNamePart(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), QStringLiteral("a_b"));
    EXPECT_TRUE(SafeFileNamePart(QStringLiteral("..")).isEmpty());
    EXPECT_TRUE(SafeFileNamePart(QStringLiteral(".")).isEmpty());
    EXPECT_TRUE(SafeFileNamePart(QString()).isEmpty());
    EXPECT_EQ(SafeFileNamePart(QStringLiteral("..a")), QStringLiteral("..a"));
}

TEST(SafeFile, RewriteReplacesTheLinkTargetAndKeepsTheOriginalOnAbort)
{
    TempDir t;
    const QString real = t.file("real.txt"), link = t.file("link.txt");
    ASSERT_TRUE(testsupport::WriteAll(real, "old"));
    ASSERT_TRUE(QFile::link(real, link));
    {
        SafeRewrite rw(link);
        ASSERT_TRUE(rw.open());
        EXPECT_EQ(QFileInfo(rw.tempPath()).absolutePath(), QFileInfo(real).absolutePath());
        EXPECT_TRUE(rw.tempPath().startsWith(real + u'.')) << rw.tempPath().toStdString();
        ASSERT_TRUE(rw.write("half"));
        // destroyed without commit: the original stays and the temporary is gone
    }
    EXPECT_EQ(testsupport::ReadAll(real), QByteArray("old"));
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({"link.txt", "real.txt"}));
    ASSERT_TRUE(WriteFileAtomic(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testsupport::ReadAll(real), QByteArray("new"));
}

TEST(SafeFile, TemporaryIsExclusiveAndNeverFollowsALink)
{
    TempDir t;
    const QString target = t.file("a.mp3"), victim = t.file("victim");
    ASSERT_TRUE(testsupport::WriteAll(target, "audio"));
    ASSERT_TRUE(testsupport::WriteAll(victim, "keep"));
    ASSERT_TRUE(QFile::link(victim, target + u'~'));  // a planted "a.mp3~" link
    ASSERT_TRUE(WriteFileAtomic(target, "tagged"));
    EXPECT_EQ(testsupport::ReadAll(victim), QByteArray("keep"));
    EXPECT_EQ(testsupport::ReadAll(target), QByteArray("tagged"));
}

TEST(SafeFile, FailedWriteReportsFailureAndMovesNeverReplace)
{
    TempDir t;
    ASSERT_TRUE(testsupport::WriteAll(t.file("file"), "x"));
    EXPECT_FALSE(WriteFileAtomic(t.file("file/child.m3u8"), "data"));  // parent is a regular file
    ASSERT_TRUE(testsupport::WriteAll(t.file("b"), "b"));
    EXPECT_FALSE(MoveNoReplace(t.file("file"), t.file("b")));
    EXPECT_EQ(testsupport::ReadAll(t.file("b")), QByteArray("b"));
    EXPECT_TRUE(MoveNoReplace(t.file("file"), t.file("c")));
    EXPECT_EQ(testsupport::ReadAll(t.file("c")), QByteArray("x"));
    EXPECT_FALSE(QFileInfo::exists(t.file("file")));
}

TEST(CodePage, TextDecodingOrder)
{
    SetUiLanguage(UiLanguage::SimplifiedChinese);
    const QString zh = QString::fromUtf8("中文歌词");
    EXPECT_EQ(DecodeText(QByteArray("\xEF\xBB\xBF") + zh.toUtf8()), zh);
    EXPECT_EQ(DecodeText(zh.toUtf8()), zh);
    EXPECT_EQ(DecodeText(EncodeAnsi(zh)), zh);  // GBK bytes are not valid UTF-8
    QByteArray le("\xFF\xFE");
    le.append(reinterpret_cast<const char*>(zh.utf16()), zh.size() * 2);
    EXPECT_EQ(DecodeText(le), zh);
    SetUiLanguage(UiLanguage::TraditionalChinese);
    const QString tw = QString::fromUtf8("歌詞");
    EXPECT_EQ(DecodeAnsi(EncodeAnsi(tw)), tw);
    SetUiLanguage(UiLanguage::English);
    EXPECT_EQ(DecodeAnsi(QByteArray("caf\xE9")), QString::fromUtf8("café"));
    EXPECT_EQ(DecodeOem(QByteArray("\x82")), QString::fromUtf8("é"));
    EXPECT_FALSE(IsValidUtf8(QByteArray("\xC0\xAF")));       // overlong "/"
    EXPECT_FALSE(IsValidUtf8(QByteArray("\xED\xA0\x80")));   // surrogate
    EXPECT_TRUE(IsValidUtf8(QString::fromUtf8("𝄞").toUtf8()));
}

TEST(CodePage, LanguageFromLocale)
{
    EXPECT_EQ(LanguageFromLocaleName("zh_CN"), UiLanguage::SimplifiedChinese);
    EXPECT_EQ(LanguageFromLocaleName("zh_SG"), UiLanguage::SimplifiedChinese);
    EXPECT_EQ(LanguageFromLocaleName("zh_TW"), UiLanguage::TraditionalChinese);
    EXPECT_EQ(LanguageFromLocaleName("zh_HK"), UiLanguage::TraditionalChinese);
    EXPECT_EQ(LanguageFromLocaleName("zh_MO"), UiLanguage::TraditionalChinese);
    EXPECT_EQ(LanguageFromLocaleName("en_US"), UiLanguage::English);
    EXPECT_EQ(LanguageFromLocaleName("C"), UiLanguage::English);
}

TEST(FolderList, SortedCaseBlindThenBytewiseAndFoundWithoutCase)
{
    TempDir t;
    for (const char* n : {"b.mp3", "A.mp3", "a.mp3", "c.LRC", "d.txt"})
        ASSERT_TRUE(testsupport::WriteAll(t.file(n), ""));
    EXPECT_EQ(ListFolder(t.path()), (QStringList{"A.mp3", "a.mp3", "b.mp3", "c.LRC", "d.txt"}));
    EXPECT_EQ(ListFolder(t.path(), {"*.lrc", "*.MP3"}), (QStringList{"A.mp3", "a.mp3", "b.mp3", "c.LRC"}));
    EXPECT_EQ(FindFileNoCase(t.path(), "C.lrc"), t.file("c.LRC"));
    EXPECT_EQ(FindFileNoCase(t.path(), "a.mp3"), t.file("a.mp3"));
    EXPECT_TRUE(FindFileNoCase(t.path(), "zz").isEmpty());
}
