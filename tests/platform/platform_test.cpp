/*
 * Tests for the platform layer, each working in its own TempDir. They cover telling network
 * addresses and cue references from plain paths, making file name parts that stay inside a folder,
 * and rewriting files through SafeRewrite and WriteFileAtomic. They also cover text decoding,
 * folder listing and case-blind lookup. Decoding depends on the interface language set by
 * SetUiLanguage, so each decoding test sets it before decoding and leaves English behind.
 */
#include "platform/address.h"
#include "platform/codepage.h"
#include "platform/file_name.h"
#include "platform/folder_list.h"
#include "platform/safe_file.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace platform;
using testsupport::TempDir;

TEST(Address, SchemeAtStartMakesAnAddress)
{
    // Only a letter scheme (optionally joined by '+') at index 0 followed by "://" counts:
    // "http:/x" has one slash, "1http" starts with a digit, "C:/" has no double slash, and "ht tp"
    // holds a space.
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
    // The strict form is path, '|', start, '|', end, then an optional '*' and title; here start
    // 2500 and end 5420 are read as integers.
    ASSERT_TRUE(ParseCueReference(QStringLiteral("/m/a.flac|2500|5420*Album"), &r));
    EXPECT_EQ(r.path, QStringLiteral("/m/a.flac"));
    EXPECT_EQ(r.start, 2500);
    EXPECT_EQ(r.end, 5420);
    EXPECT_EQ(r.title, QStringLiteral("Album"));
    ASSERT_TRUE(ParseCueReference(QStringLiteral("/m/a.flac|0|10"), &r));
    EXPECT_TRUE(r.title.isEmpty());
    // Each bad case breaks one part of the form: a '|' inside the path with no numbers after it, a
    // non-numeric start, an empty end, an empty path, a missing end, a negative start, or trailing
    // letters after the end.
    for (const char* bad : {"/m/a|b.flac", "/m/a.flac|x|10", "/m/a.flac|1|", "|1|2", "/m/a.flac|1",
                            "/m/a.flac|-1|5", "/m/a.flac|1|2x"})
        EXPECT_FALSE(IsCueReference(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(LocationFile(QStringLiteral("/m/a.flac|0|10*T")), QStringLiteral("/m/a.flac"));
    // A location that is not a reference comes back unchanged, even when it contains '|'.
    EXPECT_EQ(LocationFile(QStringLiteral("/m/a|b.flac")), QStringLiteral("/m/a|b.flac"));
}

TEST(SafeFile, FileNamePartsNeverEscapeTheFolder)
{
    // '/' and NUL become '_', so the part can never name a subfolder or cut the name short.
    EXPECT_EQ(SafeFileNamePart(QStringLiteral("AC/DC - Back")), QStringLiteral("AC_DC - Back"));
    EXPECT_EQ(SafeFileNamePart(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), QStringLiteral("a_b"));
    // "." and ".." would name the folder itself or its parent, so they yield an empty result,
    // while "..a" is an ordinary name and is kept.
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
        // The temporary is made beside the link's target, not beside the link, so the final rename
        // stays inside one folder.
        EXPECT_EQ(QFileInfo(rw.tempPath()).absolutePath(), QFileInfo(real).absolutePath());
        EXPECT_TRUE(rw.tempPath().startsWith(real + u'.')) << rw.tempPath().toStdString();
        ASSERT_TRUE(rw.write("half"));
        // destroyed without commit: the original stays and the temporary is gone
    }
    EXPECT_EQ(testsupport::ReadAll(real), QByteArray("old"));
    // Hidden and System are included so a leftover dot-named temporary or a dangling link would
    // show up in the listing.
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({"link.txt", "real.txt"}));
    // Rewriting through the link must replace the target's contents and leave the link itself in
    // place.
    ASSERT_TRUE(WriteFileAtomic(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testsupport::ReadAll(real), QByteArray("new"));
}

// Names that are not UTF-8: the link is still found and followed, so the save lands in its target.
TEST(SafeFile, RewriteThroughALinkNamedByRawBytesKeepsTheLink)
{
    TempDir t;
    // The names are built as raw bytes and created with POSIX calls, so no Qt name encoding
    // touches them before FileNameFromBytes does.
    const QByteArray dir = QFile::encodeName(t.path()) + '/';
    const QByteArray real = dir + "real\xff.txt", link = dir + "link\xfe.txt";
    const int fd = ::open(real.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "old", 3), 3);
    ::close(fd);
    ASSERT_EQ(::symlink(real.constData(), link.constData()), 0);
    ASSERT_TRUE(WriteFileAtomic(FileNameFromBytes(link), "new"));
    struct stat st { };
    ASSERT_EQ(::lstat(link.constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    // The buffer starts zeroed, so after a 3-byte read the fourth byte ends the string for
    // EXPECT_STREQ.
    char bytes[8] = {};
    const int in = ::open(real.constData(), O_RDONLY);
    ASSERT_GE(in, 0);
    EXPECT_EQ(::read(in, bytes, sizeof bytes), 3);
    ::close(in);
    EXPECT_STREQ(bytes, "new");
}

TEST(SafeFile, TemporaryIsExclusiveAndNeverFollowsALink)
{
    TempDir t;
    const QString target = t.file("a.mp3"), victim = t.file("victim");
    ASSERT_TRUE(testsupport::WriteAll(target, "audio"));
    ASSERT_TRUE(testsupport::WriteAll(victim, "keep"));
    // A link at the name "a.mp3~" points at another file; the save must create its temporary
    // exclusively and never write through this link.
    ASSERT_TRUE(QFile::link(victim, target + u'~'));  // a planted "a.mp3~" link
    ASSERT_TRUE(WriteFileAtomic(target, "tagged"));
    EXPECT_EQ(testsupport::ReadAll(victim), QByteArray("keep"));
    EXPECT_EQ(testsupport::ReadAll(target), QByteArray("tagged"));
}

TEST(SafeFile, FailedWriteReportsFailureAndMovesNeverReplace)
{
    TempDir t;
    ASSERT_TRUE(testsupport::WriteAll(t.file("file"), "x"));
    // The parent "file" is a regular file, so no temporary can be created and the save reports
    // failure.
    EXPECT_FALSE(WriteFileAtomic(t.file("file/child.m3u8"), "data"));  // parent is a regular file
    ASSERT_TRUE(testsupport::WriteAll(t.file("b"), "b"));
    // The destination "b" exists, so the move is refused and b keeps its one byte.
    EXPECT_FALSE(MoveNoReplace(t.file("file"), t.file("b")));
    EXPECT_EQ(testsupport::ReadAll(t.file("b")), QByteArray("b"));
    EXPECT_TRUE(MoveNoReplace(t.file("file"), t.file("c")));
    EXPECT_EQ(testsupport::ReadAll(t.file("c")), QByteArray("x"));
    EXPECT_FALSE(QFileInfo::exists(t.file("file")));
}

TEST(CodePage, TextDecodingOrder)
{
    // Simplified Chinese selects GBK as the legacy page (see the DetectCodePage check further
    // down), which lets EncodeAnsi produce bytes that DecodeText must recognise.
    SetUiLanguage(UiLanguage::SimplifiedChinese);
    const QString zh = QString::fromUtf8("中文歌词");
    EXPECT_EQ(DecodeText(QByteArray("\xEF\xBB\xBF") + zh.toUtf8()), zh);
    EXPECT_EQ(DecodeText(zh.toUtf8()), zh);
    EXPECT_EQ(DecodeText(EncodeAnsi(zh)), zh);  // GBK bytes are not valid UTF-8
    QByteArray le("\xFF\xFE");
    // The four UTF-16 units of zh are appended as 8 raw bytes after the 2-byte mark.
    le.append(reinterpret_cast<const char*>(zh.utf16()), zh.size() * 2);
    EXPECT_EQ(DecodeText(le), zh);
    SetUiLanguage(UiLanguage::TraditionalChinese);
    const QString tw = QString::fromUtf8("歌詞");
    EXPECT_EQ(DecodeAnsi(EncodeAnsi(tw)), tw);
    SetUiLanguage(UiLanguage::English);
    EXPECT_EQ(DecodeAnsi(QByteArray("caf\xE9")), QString::fromUtf8("café"));
    // The OEM page is separate from the ANSI page, so the same interface language can decode one
    // byte differently through each.
    EXPECT_EQ(DecodeOem(QByteArray("\x82")), QString::fromUtf8("é"));
    // IsValidUtf8 rejects an overlong encoding and an encoded surrogate, but accepts a well-formed
    // 4-byte sequence.
    EXPECT_FALSE(IsValidUtf8(QByteArray("\xC0\xAF")));       // overlong "/"
    EXPECT_FALSE(IsValidUtf8(QByteArray("\xED\xA0\x80")));   // surrogate
    EXPECT_TRUE(IsValidUtf8(QString::fromUtf8("𝄞").toUtf8()));
}

namespace {
// A sheet as a ripper on a system of that code page writes it.
QString sheetText(const QString& performer, const QString& title, const QString& track)
{
    // %1 and %2 appear twice, once in the header and once in the FILE line, so each sheet carries
    // its legacy text several times, all ending in CRLF.
    return QStringLiteral("REM GENRE Rock\r\nREM DATE 1988\r\nPERFORMER \"%1\"\r\nTITLE \"%2\"\r\n"
                          "FILE \"%1 - %2.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"%2\"\r\n"
                          "    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    TITLE \"%3\"\r\n    INDEX 01 04:46:00\r\n")
        .arg(performer, title, track);
}
}  // namespace

TEST(CodePage, LegacySheetsReadInTheirOwnCodePageUnderEveryLanguage)
{
    struct Case { const char* codePage; QString text; };
    const Case cases[] = {
        {"windows-1251", sheetText(QString::fromUtf8("Кино"), QString::fromUtf8("Группа крови"),
                                   QString::fromUtf8("Закрой за мной дверь, я ухожу"))},
        {"GBK", sheetText(QString::fromUtf8("王菲"), QString::fromUtf8("天空"), QString::fromUtf8("棋子 我愿意"))},
        {"Big5", sheetText(QString::fromUtf8("王菲"), QString::fromUtf8("天空"), QString::fromUtf8("棋子 我願意"))},
        {"Shift_JIS", sheetText(QString::fromUtf8("宇多田ヒカル"), QString::fromUtf8("ファースト・ラヴ"),
                                QString::fromUtf8("オートマティック"))},
        {"EUC-KR", sheetText(QString::fromUtf8("아이유"), QString::fromUtf8("좋은 날"), QString::fromUtf8("너랑 나"))},
        {"windows-1252", sheetText(QString::fromUtf8("Die Ärzte"), QString::fromUtf8("Geräusch"),
                                   QString::fromUtf8("Unrockbar über alles, Schrei nach Liebe"))},
    };
    // Every sheet is decoded under every interface language, so its detected page must win over
    // the language's default page.
    for (const UiLanguage lang : {UiLanguage::English, UiLanguage::SimplifiedChinese, UiLanguage::TraditionalChinese}) {
        SetUiLanguage(lang);
        for (const Case& c : cases) {
            QStringEncoder enc(c.codePage);
            const QByteArray bytes = enc.encode(c.text);
            // This confirms the encoder could represent every character, so a mismatch below can
            // only come from decoding.
            ASSERT_FALSE(enc.hasError()) << c.codePage;
            EXPECT_EQ(DecodeText(bytes), c.text) << c.codePage << " sheet under interface language " << int(lang);
        }
    }
    // English is restored so the tests that follow don't inherit the last language of the loop.
    SetUiLanguage(UiLanguage::English);
}

TEST(CodePage, ZeroBytesStrayLinesAndShortText)
{
    SetUiLanguage(UiLanguage::English);
    const QString text = QStringLiteral("#EXTM3U\r\n/music/a.mp3\r\n");
    QByteArray le, be;
    for (QChar c : text) {
        // Each UTF-16 unit is split into its low and high byte: '#' (0x0023) becomes 23 00 in the
        // little-endian bytes and 00 23 in the big-endian ones.
        le += char(c.unicode() & 0xFF) + QByteArray(1, char(c.unicode() >> 8));
        be += QByteArray(1, char(c.unicode() >> 8)) + char(c.unicode() & 0xFF);
    }
    EXPECT_EQ(DecodeText(le), text) << "UTF-16LE without a byte-order mark";
    EXPECT_EQ(DecodeText(be), text) << "UTF-16BE without a byte-order mark";

    // a UTF-8 list with one line written in a legacy code page: the UTF-8 lines stay as they are
    SetUiLanguage(UiLanguage::SimplifiedChinese);
    const QByteArray mixed = QString::fromUtf8("/m/Beyoncé.mp3\n/m/Sigur Rós.mp3\n/m/Björk.mp3\n").toUtf8()
                             + "/m/Caf\xE9 del Mar.mp3\n";
    // The one line with a byte that is not UTF-8 must not cause the other, valid UTF-8 lines to be
    // reread in the legacy page.
    const QStringList lines = DecodeText(mixed).split(u'\n');
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QString::fromUtf8("/m/Beyoncé.mp3"), QString::fromUtf8("/m/Sigur Rós.mp3"),
                                            QString::fromUtf8("/m/Björk.mp3")}));
    // Four lines, each ending in '\n', split into four entries plus a trailing empty one: 5.
    EXPECT_EQ(lines.size(), 5);
    QByteArray crOnly = mixed;
    crOnly.replace('\n', '\r');
    // With CR as the only line end, the same first three lines must still come out as UTF-8.
    EXPECT_EQ(DecodeText(crOnly).split(u'\r').mid(0, 3), lines.mid(0, 3)) << "lines that end in CR alone";

    // one legacy letter says nothing: the interface language's code page reads it
    SetUiLanguage(UiLanguage::English);
    EXPECT_EQ(DecodeText("K\xFCnstler"), QString::fromUtf8("Künstler"));
    // A single byte above ASCII gives detection nothing to go on, so it falls back to the
    // interface language's page: windows-1252 for English, GBK for Simplified Chinese.
    EXPECT_EQ(DetectCodePage("K\xFCnstler"), QByteArray("windows-1252"));
    SetUiLanguage(UiLanguage::SimplifiedChinese);
    EXPECT_EQ(DetectCodePage("K\xFCnstler"), QByteArray("GBK"));
    // one tag's legacy fields decode alike: the detected page serves each of them
    const QByteArray tag = QStringEncoder("windows-1251").encode(QString::fromUtf8("Кино Группа крови Звезда по имени Солнце"));
    // The page is detected once from the longer tag text and then applied to a short field, which
    // on its own might detect differently.
    EXPECT_EQ(DecodeCodePage(QStringEncoder("windows-1251").encode(QString::fromUtf8("Кино")), DetectCodePage(tag)),
              QString::fromUtf8("Кино"));
    SetUiLanguage(UiLanguage::English);
}

TEST(CodePage, LanguageFromLocale)
{
    // Singapore maps to Simplified Chinese and Taiwan, Hong Kong and Macau to Traditional Chinese;
    // anything else, including "C", maps to English.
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
    // "A.mp3" and "a.mp3" are equal when case is ignored, so the byte order breaks the tie: 'A'
    // (0x41) sorts before 'a' (0x61).
    EXPECT_EQ(ListFolder(t.path()), (QStringList{"A.mp3", "a.mp3", "b.mp3", "c.LRC", "d.txt"}));
    // The filters match without case, so "*.lrc" takes "c.LRC", and "d.txt" is left out.
    EXPECT_EQ(ListFolder(t.path(), {"*.lrc", "*.MP3"}), (QStringList{"A.mp3", "a.mp3", "b.mp3", "c.LRC"}));
    EXPECT_EQ(FindFileNoCase(t.path(), "C.lrc"), t.file("c.LRC"));
    // An exact match wins over the case-blind "A.mp3" that comes first in the listing.
    EXPECT_EQ(FindFileNoCase(t.path(), "a.mp3"), t.file("a.mp3"));
    EXPECT_EQ(FindFileNoCase(t.path(), "a.MP3"), t.file("A.mp3"));  // of two case-blind matches, the listing's first
    EXPECT_TRUE(FindFileNoCase(t.path(), "zz").isEmpty());
    TempDir u;
    ASSERT_TRUE(testsupport::WriteAll(u.file(QStringLiteral("Été.lrc")), ""));
    // Case folding also covers letters outside ASCII, such as É and é.
    EXPECT_EQ(FindFileNoCase(u.path(), QStringLiteral("éTÉ.LRC")), u.file(QStringLiteral("Été.lrc")));
}

TEST(Address, ANameOfTheReferencesFormIsAFileWhereItsAudioPartIsNone)
{
    TempDir t;
    // This existing file's name has the reference form, with t.file("a") as its audio part.
    const QString odd = t.file("a|1|2*x.mp3");
    ASSERT_TRUE(testsupport::WriteAll(odd, "x"));
    EXPECT_FALSE(IsCueReference(odd)) << "a real file whose audio part is no file";
    EXPECT_EQ(LocationFile(odd), odd);
    EXPECT_TRUE(ParseCueReferenceForm(odd)) << "the form alone still matches";
    EXPECT_TRUE(IsCueReference(t.file("gone.flac|1|2*x"))) << "neither there: the form decides";
    ASSERT_TRUE(testsupport::WriteAll(t.file("a"), "x"));
    // Once the audio part exists as well, the form is read as a reference even though the whole
    // name is also a real file.
    EXPECT_TRUE(IsCueReference(odd)) << "with its audio part there it reads as a reference";
}
