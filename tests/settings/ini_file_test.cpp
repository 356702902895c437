// The settings file store: value forms, encodings, what a rewrite keeps, and failed writes.
#include "settings/ini_file.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

using settings::TIniFile;
using testsupport::ReadAll;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

// Builds the bytes of a UTF-16LE file with its FF FE byte order mark, the form a new settings file
// takes.
QByteArray Utf16File(const QString& text)
{
    return QByteArray("\xFF\xFE", 2) + QStringEncoder(QStringEncoder::Utf16LE)(text);
}

}  // namespace

TEST(IniFile, ANewFileIsUtf16WithOneEmptyLineAndAnExistingOneIsLeftAlone)
{
    TempDir dir;
    const QString path = dir.file("tavix.ini");
    { TIniFile ini(path); }
    // A missing file is created at once as the byte order mark followed by one CR LF in UTF-16LE.
    EXPECT_EQ(ReadAll(path), QByteArray("\xFF\xFE\x0D\x00\x0A\x00", 6));

    const QByteArray existing("[main]\r\nx=1\r\n");
    ASSERT_TRUE(WriteAll(path, existing));
    {
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("main", "x", 0), 1);
    }
    EXPECT_EQ(ReadAll(path), existing) << "opening and reading must not touch the file";
}

TEST(IniFile, TypedReadsFollowTheStoredForms)
{
    TempDir dir;
    const QString path = dir.file("t.ini");
    // Each key tests one stored form: hex with 0x, 0X or $, an incomplete hex prefix, trailing
    // junk, an empty value, and the 32-bit limits.
    ASSERT_TRUE(WriteAll(path, Utf16File("[main]\r\n"
                                         "h1=0x1F\r\nh2=0X1F\r\nh3=$1F\r\nh4=0x\r\nbad=12abc\r\nempty=\r\nneg=-5\r\n"
                                         "big=2147483648\r\nlow=-2147483648\r\n"
                                         "b2=2\r\nbm1=-1\r\nb0=0\r\nbyes=yes\r\n"
                                         "q=\"  quoted  \"\r\nsq='x'\r\nhalf=\"x\r\nsp=   padded   \r\n"
                                         "Upper=case\r\n")));
    TIniFile ini(path);
    // A value that does not parse wholly as a 32-bit integer, 2147483648 included, gives the
    // default; the low limit is written as -2147483647 - 1 because the literal 2147483648 does not
    // fit in int.
    struct IntCase { const char* key; int def; int want; } ints[] = {
        {"h1", 7, 31}, {"h2", 7, 31}, {"h3", 7, 31}, {"h4", 7, 7}, {"bad", 7, 7}, {"empty", 7, 7},
        {"neg", 7, -5}, {"big", 7, 7}, {"low", 7, -2147483647 - 1}, {"absent", 7, 7},
    };
    for (const auto& c : ints)
        EXPECT_EQ(ini.ReadInteger("main", c.key, c.def), c.want) << c.key;
    // Any nonzero number reads as true and 0 as false; "yes" is not a number, so each byes case
    // gets its default back.
    struct BoolCase { const char* key; bool def; bool want; } bools[] = {
        {"b2", false, true}, {"bm1", false, true}, {"b0", true, false}, {"byes", true, true}, {"byes", false, false},
    };
    for (const auto& c : bools)
        EXPECT_EQ(ini.ReadBool("main", c.key, c.def), c.want) << c.key;
    // One matching pair of double or single quotes is stripped and the spaces inside are kept; an
    // unmatched quote stays, and an unquoted value loses its outer spaces.
    EXPECT_EQ(ini.ReadString("main", "q", "d"), "  quoted  ");
    EXPECT_EQ(ini.ReadString("main", "sq", "d"), "x");
    EXPECT_EQ(ini.ReadString("main", "half", "d"), "\"x");
    EXPECT_EQ(ini.ReadString("main", "sp", "d"), "padded");
    EXPECT_EQ(ini.ReadString("MAIN", "upper", "d"), "case") << "section and key names ignore letter case";
    EXPECT_EQ(ini.ReadString("other", "q", "d"), "d");
    // ValueExists is true for a key with an empty value, even though a number read of it gives the
    // default.
    EXPECT_TRUE(ini.ValueExists("main", "empty"));
    EXPECT_FALSE(ini.ValueExists("main", "absent"));
}

TEST(IniFile, FloatsUseTheLocaleSeparatorOnPurpose)
{
    TempDir dir;
    const QString path = dir.file("f.ini");
    // The separator is global and used by both writes and reads, so the test sets it back to a dot
    // before it ends.
    settings::SetFloatDecimalSeparator(u',');
    {
        TIniFile ini(path);
        ini.WriteFloat("main", "v", 0.25);
        ini.WriteFloat("main", "third", 1.0 / 3);
        ini.WriteString("main", "junk", "1,2,3");
    }
    {
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("main", "v", ""), "0,25");
        EXPECT_DOUBLE_EQ(ini.ReadFloat("main", "v", 9), 0.25);
        // Floats are written with 15 significant digits, so one third keeps fifteen threes.
        EXPECT_EQ(ini.ReadString("main", "third", ""), "0,333333333333333") << "15 significant digits";
        // "1,2,3" does not convert as a whole, so the default comes back.
        EXPECT_DOUBLE_EQ(ini.ReadFloat("main", "junk", 9), 9);
    }
    settings::SetFloatDecimalSeparator(u'.');
    {
        TIniFile ini(path);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("main", "v", 9), 9) << "a comma does not convert under a dot locale";
    }
    // A whole value gets no decimal part, and a small one uses an upper-case exponent with no
    // padding.
    EXPECT_EQ(settings::FormatIniFloat(1.0), "1");
    EXPECT_EQ(settings::FormatIniFloat(1e-7), "1E-7");
}

TEST(IniFile, TextRoundTripsAndLongValuesAreCut)
{
    TempDir dir;
    const QString path = dir.file("u.ini");
    const QString cjk = QString::fromUtf8("歌曲 列表 \xF0\x9F\x8E\xB5 ");  // with a character outside the BMP
    // 40000 characters is past the 32767 that a read gives back.
    const QString longValue(40000, u'a');
    {
        TIniFile ini(path);
        ini.WriteString("main", "cjk", cjk.trimmed());
        ini.WriteString("main", "long", longValue);
        // 32766 units plus a two-unit character would end one unit past the limit, so the whole
        // character is dropped and no half of it is kept.
        ini.WriteString("main", "edge", QString(32766, u'b') + QString::fromUtf8("\xF0\x9F\x8E\xB5"));
    }
    // Plain reads would strip these quotes and outer spaces, so each write must be stored in a
    // form that reads back unchanged.
    const QString kept[] = {"'''''", "\"a\"", "'x'", " lead", "trail ", "\"", "'", "\"half", "in \"side\" it"};
    {
        TIniFile ini(path);
        for (int i = 0; i < int(std::size(kept)); ++i)
            ini.WriteString("kept", QString::number(i), kept[i]);
    }
    TIniFile ini(path);
    for (int i = 0; i < int(std::size(kept)); ++i)
        EXPECT_EQ(ini.ReadString("kept", QString::number(i), "?"), kept[i]) << "quotes and spaces read back as written";
    EXPECT_EQ(ini.ReadString("main", "cjk", ""), cjk.trimmed());
    EXPECT_EQ(ini.ReadString("main", "long", "").size(), 32767);
    EXPECT_EQ(ini.ReadString("main", "edge", ""), QString(32766, u'b')) << "a character is never split";
}

TEST(IniFile, RewritingKeepsForeignLinesAndEncodings)
{
    // Each case overwrites a=2 with 9 and adds new. The input's encoding, byte order mark and line
    // endings must stay. The note, the other sections and the blank line stay as they were. The
    // new key goes at the end of main, before the blank line.
    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray expect;
    } cases[] = {
        {"utf16", Utf16File("; note\r\n[other]\r\nk=v\r\n[main]\r\nZ=1\r\na=2\r\n\r\n[tail]\r\nt=3\r\n"),
         Utf16File("; note\r\n[other]\r\nk=v\r\n[main]\r\nZ=1\r\na=9\r\nnew=\xC3\xA9\r\n\r\n[tail]\r\nt=3\r\n")},
        {"utf8 without mark, LF", QByteArray("[main]\nZ=1\na=2\n"), QByteArray("[main]\nZ=1\na=9\nnew=\xC3\xA9\n")},
        {"utf8 with mark", QByteArray("\xEF\xBB\xBF[main]\r\nZ=1\r\na=2\r\n"),
         QByteArray("\xEF\xBB\xBF[main]\r\nZ=1\r\na=9\r\nnew=\xC3\xA9\r\n")},
        {"8-bit", QByteArray("[main]\r\nZ=\xE9\r\na=2\r\n"), QByteArray("[main]\r\nZ=\xE9\r\na=9\r\nnew=\xE9\r\n")},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const QString path = dir.file("k.ini");
        ASSERT_TRUE(WriteAll(path, c.bytes));
        {
            TIniFile ini(path);
            ini.WriteInteger("main", "a", 9);
            ini.WriteString("main", "new", QString::fromUtf8("\xC3\xA9"));
        }
        EXPECT_EQ(ReadAll(path), c.expect) << c.name;
    }
}

TEST(IniFile, AnEightBitFileNeverReadsBackAsOtherText)
{
    // Rewriting the one invalid byte would leave bytes that happen to be valid UTF-8, and a value the code
    // page cannot hold would turn into "?": both move the file to UTF-16 so every value reads back as written.
    const QString cjk = QString::fromUtf8("\xE6\xAD\x8C");
    struct Case {
        const char* name;
        const char* key;
        QString value;
        QString expect;
    } cases[] = {
        {"left valid UTF-8", "a", "9", QString::fromUtf8("[main]\na=9\n\xC3\x8A\xE2\x80\xA6=\n")},
        {"value outside the code page", "b", cjk,
         QString::fromUtf8("[main]\na=\xC2\xBD\n\xC3\x8A\xE2\x80\xA6=\nb=") + cjk + "\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const QString path = dir.file("k.ini");
        ASSERT_TRUE(WriteAll(path, QByteArray("[main]\na=\xBD\n\xCA\x85=\n")));
        {
            TIniFile ini(path);
            ini.WriteString("main", c.key, c.value);
        }
        // Either write moves the whole file to UTF-16LE and keeps its LF endings, and a fresh
        // reader must give back the written value.
        EXPECT_EQ(ReadAll(path), Utf16File(c.expect)) << c.name;
        TIniFile again(path);
        EXPECT_EQ(again.ReadString("main", c.key, ""), c.value) << c.name;
    }
}

TEST(IniFile, DeleteAndSectionsAndRefusedValues)
{
    TempDir dir;
    const QString path = dir.file("d.ini");
    TIniFile ini(path);
    EXPECT_TRUE(ini.WriteString("main", "a", "1"));
    EXPECT_TRUE(ini.WriteString("main", "b", "2"));
    // A refused write returns false and leaves the earlier value, as the later read of "1" shows;
    // a key that contains "=" is refused too.
    EXPECT_FALSE(ini.WriteString("main", "a", "x\r\nevil=1")) << "a line break would inject a key";
    EXPECT_FALSE(ini.WriteString("main", "c=d", "1"));
    ini.DeleteKey("main", "b");
    // Deleting a key that is not there changes nothing.
    ini.DeleteKey("main", "never");
    EXPECT_EQ(ini.ReadSection("main"), (QStringList{"a"}));
    EXPECT_EQ(ini.ReadString("main", "a", ""), "1");
    ini.UpdateFile();
    // The file was new, so it keeps the fresh file's empty first line, and main follows it.
    EXPECT_EQ(ReadAll(path), Utf16File("\r\n[main]\r\na=1\r\n"));
}

// Hand-edited files: names match without regard to case, a repeated section or key counts at its
// first place only, and lookups stay right after writes that move lines.
TEST(IniFile, LookupsFollowTheFirstPlaceOfANameInAnyCase)
{
    TempDir dir;
    const QString path = dir.file("h.ini");
    // The file has a key before any section, a section name padded inside its brackets, one key in
    // two letter cases, and a second MAIN section.
    ASSERT_TRUE(WriteAll(path, QByteArray("top=0\n[ Main ]\nVol=1\nvol=2\n; note\n\n[other]\nx=1\n"
                                           "[MAIN]\nvol=3\nlate=4\n")));
    TIniFile ini(path);
    const struct {
        const char* section;
        const char* key;
        const char* expect;
    } reads[] = {
        {"main", "VOL", "1"}, {"Main", "vol", "1"}, {"main", "late", "-"}, {"other", "X", "1"},
        {"", "top", "-"}, {"main", " vol", "-"}, {"none", "vol", "-"},
    };
    for (const auto& r : reads)
        EXPECT_EQ(ini.ReadString(r.section, r.key, "-"), r.expect) << r.section << "/" << r.key;
    ini.WriteString("main", "new", "5");  // lands after the note, before the blank line
    // Only the first vol line is removed, so the repeated vol=2 becomes the value found.
    ini.DeleteKey("main", "Vol");
    EXPECT_EQ(ini.ReadString("main", "vol", "-"), "2");
    EXPECT_EQ(ini.ReadString("main", "new", "-"), "5");
    EXPECT_EQ(ini.ReadString("other", "x", "-"), "1");
    // A section not yet in the file is appended at its end.
    ini.WriteString("fresh", "k", "6");
    EXPECT_EQ(ini.ReadString("FRESH", "K", "-"), "6");
    ini.UpdateFile();
    // Only the deleted line and the two additions differ; LF endings and the original spelling of
    // names stay.
    EXPECT_EQ(ReadAll(path), QByteArray("top=0\n[ Main ]\nvol=2\n; note\nnew=5\n\n[other]\nx=1\n"
                                        "[MAIN]\nvol=3\nlate=4\n[fresh]\nk=6\n"));
}

TEST(IniFile, AFailedWriteRaisesWithTheFileName)
{
    TempDir dir;
    ASSERT_TRUE(WriteAll(dir.file("afile"), "x"));
    // The constructor throws, quoting the path in the message, when the file cannot be created
    // because its parent is a regular file.
    const QString path = dir.file("afile/tavix.ini");  // the parent is a regular file
    try {
        TIniFile ini(path);
        FAIL() << "creating under a file must fail";
    } catch (const settings::EIniFileException& e) {
        EXPECT_TRUE(e.Message.startsWith("Cannot create file \"" + path + "\". ")) << e.what();
    }

    ASSERT_TRUE(QDir().mkpath(dir.file("sub")));
    const QString good = dir.file("sub/good.ini");
    TIniFile ini(good);
    // Replacing the folder with a file after opening makes the write in UpdateFile fail, and the
    // message names the file.
    ASSERT_TRUE(QDir(dir.file("sub")).removeRecursively());
    ASSERT_TRUE(WriteAll(dir.file("sub"), "x"));  // the folder became a regular file
    ini.WriteString("main", "k", "v");
    try {
        ini.UpdateFile();
        FAIL() << "the write must fail";
    } catch (const settings::EIniFileException& e) {
        EXPECT_EQ(e.Message, "Unable to write to " + good);
    }
}
