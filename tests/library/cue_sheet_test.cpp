/*
 * Tests CUE sheet import into the track list. ImportCueSheet turns each audio track of a sheet
 * into a row whose location is the audio path, the start and end times and the album title, and
 * returns how many rows it added. The fixture writes a dummy a.flac whose duration, set in the
 * host's table, ends the last track, and writes sheets beside it. Other tests cover sheets named
 * in playlists, sheets embedded in audio files through a reader hook or a real APE tag, and
 * code-page guessing under each interface language; some run sox, ffmpeg or python3.
 */
#include "library/cue_sheet.h"
#include "library/playlist_file.h"
#include "list_test_host.h"
#include "platform/codepage.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace library;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

// Three tracks under one FILE; %1 to %3 take the track numbers, the second track has its own
// PERFORMER and the third has no TITLE.
const char* kSheet =
    "REM GENRE Rock\r\n"
    "PERFORMER \"Band\"\r\n"
    "TITLE \"Album\"\r\n"
    "FILE \"a.flac\" WAVE\r\n"
    "  TRACK %1 AUDIO\r\n"
    "    TITLE \"One\"\r\n"
    "    INDEX 01 00:00:00\r\n"
    "  TRACK %2 AUDIO\r\n"
    "    TITLE \"Two\"\r\n"
    "    PERFORMER \"Guest\"\r\n"
    "    INDEX 01 04:10:50\r\n"
    "  TRACK %3 AUDIO\r\n"
    "    INDEX 01 09:02:00\r\n";

struct CueFixture : ::testing::Test {
    TempDir tmp;
    listtest::Lists l;
    listtest::Host h;
    QString audio;
    void SetUp() override
    {
        audio = tmp.file(QStringLiteral("a.flac"));
        WriteAll(audio, "x");
        // The host reports 6000 as a.flac's duration; the last track of a sheet on this file ends
        // there.
        h.durations[audio] = 6000;
    }
    // Writes text as UTF-8 under name in the temporary folder and returns the path; writing the
    // same name again replaces the sheet.
    QString sheet(const QString& text, const QString& name = QStringLiteral("a.cue"))
    {
        WriteAll(tmp.file(name), text.toUtf8());
        return tmp.file(name);
    }
};

}  // namespace

TEST_F(CueFixture, ThreeTracksBecomeRowsWithReferencesAndCaptions)
{
    // two-digit and one-digit track numbers read alike
    for (const auto& nums : {QStringList{"01", "02", "03"}, QStringList{"1", "2", "3"}}) {
        l.mlist.Clear();
        // The counter numbers the sheet; with 1 every caption starts with 01 followed by the
        // track's two-digit position, as in 0101.
        l.s.CueSheetCounter = 1;
        const QString file = sheet(QString::fromUtf8(kSheet).arg(nums[0], nums[1], nums[2]));
        EXPECT_EQ(ImportCueSheet(l.s, h, file), 3);
        EXPECT_EQ(l.locations(),
                  (QStringList{audio + "|00:00:00|04:10:50*Album", audio + "|04:10:50|09:02:00*Album",
                               audio + "|09:02:00|6000*Album"}))
            << "track numbers " << nums.join(u',').toStdString();
        // The second track's own PERFORMER wins over the sheet's, and the untitled third track is
        // named after the audio file's base name and its number.
        EXPECT_EQ(l.captions(), (QStringList{"0101 Band - One", "0102 Guest - Two", "0103 Band - a 3"}));
        EXPECT_EQ(l.mlist.Item(0)->SubItems,
                  (QStringList{audio + "|00:00:00|04:10:50*Album", "0", "", "", "", "", "", ""}))
            << "a CUE row is born examined, with eight sub-items";
        EXPECT_TRUE(l.s.PlaylistChanged);
    }
    // importing it again adds nothing
    l.s.PlaylistChanged = false;
    EXPECT_EQ(ImportCueSheet(l.s, h, tmp.file(QStringLiteral("a.cue"))), 0);
    EXPECT_FALSE(l.s.PlaylistChanged);
}

TEST_F(CueFixture, TracksAreOrderedByNumberNotByText)
{
    const QString text = QStringLiteral(
        "FILE \"a.flac\" WAVE\nTRACK 10 AUDIO\nINDEX 01 03:00:00\nTRACK 9 AUDIO\nINDEX 01 02:00:00\n"
        "TRACK 1 AUDIO\nINDEX 01 00:00:00\n");
    // Numbers 10, 9 and 1 sort numerically as 1, 9, 10, so each track ends where the next starts:
    // 00:00:00 to 02:00:00, then 02:00:00 to 03:00:00, then 03:00:00 to the duration 6000.
    ASSERT_EQ(ImportCueSheet(l.s, h, sheet(text)), 3);
    EXPECT_EQ(l.locations(),
              (QStringList{audio + "|00:00:00|02:00:00", audio + "|02:00:00|03:00:00", audio + "|03:00:00|6000"}));
}

TEST_F(CueFixture, SheetFormsFromOtherSystems)
{
    // The audio lies in disc/sub/ and each sheet sits in disc/, so every FILE path must be
    // resolved against the sheet's own folder.
    QDir().mkpath(tmp.file(QStringLiteral("disc/sub")));
    const QString nested = tmp.file(QStringLiteral("disc/sub/Image.flac"));
    WriteAll(nested, "x");
    h.durations[nested] = 3000;
    struct Case { const char* file; const char* sheetName; };
    const Case cases[] = {
        {"FILE \"sub\\Image.flac\" WAVE", "disc/w.cue"},  // Windows separators, relative to the sheet
        {"FILE sub/Image.flac WAVE", "disc/u.cue"},       // unquoted: the first word
        {"FILE \"sub/image.FLAC\" WAVE", "disc/c.cue"},   // letter case of a case-blind system
    };
    // Every form must reach the same nested file; because track 02 is dropped, track 01 ends at
    // the file's duration 3000 rather than at a next start.
    for (const Case& c : cases) {
        l.mlist.Clear();
        const QString text = QString::fromUtf8(c.file) + QStringLiteral(
            "\nTRACK 01 AUDIO\nINDEX 00 03:58:00\nINDEX 01 04:00:00\nTRACK 02 AUDIO\nINDEX 01 99:00:00\n");
        EXPECT_EQ(ImportCueSheet(l.s, h, sheet(text, QString::fromUtf8(c.sheetName))), 1) << c.file;
        // INDEX 00 gives the start; a track starting past the end of the file is left out
        EXPECT_EQ(l.locations(), QStringList{nested + "|03:58:00|3000"}) << c.file;
    }
}

TEST_F(CueFixture, MissingAudioStopsTheImportAndAPlainRowGivesWay)
{
    const QString text = QStringLiteral(
        "FILE \"gone.flac\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
        "FILE \"a.flac\" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n");
    // gone.flac is missing, so nothing is added even though a.flac under the second FILE exists.
    EXPECT_EQ(ImportCueSheet(l.s, h, sheet(text)), 0);
    // A sheet path that does not exist also adds 0 rows.
    EXPECT_EQ(ImportCueSheet(l.s, h, tmp.file(QStringLiteral("none.cue"))), 0);

    // One plain row, /m/r0.mp3 by the later check, comes first; a plain row for a.flac is then
    // added after it and selected.
    l.rows(1);
    controls::ListItem* plain = l.mlist.Add();
    plain->Caption = QStringLiteral("a");
    plain->SubItems = QStringList{audio, {}, {}, {}, {}, {}, {}};
    l.mlist.SetItemIndex(1);
    // Importing a sheet for a.flac removes the plain row of that file and appends the CUE row,
    // leaving two rows.
    ASSERT_EQ(ImportCueSheet(l.s, h, sheet(QStringLiteral("FILE \"a.flac\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"))), 1);
    EXPECT_EQ(l.locations(), (QStringList{"/m/r0.mp3", audio + "|00:00:00|6000"}));
    EXPECT_EQ(l.mlist.ItemIndex(), 0) << "the deleted row was last: the last row is selected instead";
}

TEST_F(CueFixture, SheetNumbersAndTimes)
{
    struct Row { const char* caption; const char* location; };
    const Row rows[] = {{"0301 x - y", "/m/a.flac|0|10"}, {"0102 x - y", "/m/b.flac|0|10"}, {"0999 plain", "/m/c.mp3"}};
    for (const Row& r : rows) {
        controls::ListItem* item = l.mlist.Add();
        item->Caption = QString::fromUtf8(r.caption);
        item->SubItems = QStringList{QString::fromUtf8(r.location)};
    }
    // The highest group among CUE rows is 03 (caption 0301); 0999 belongs to a row whose location
    // has no |, so it is not counted, and the next sheet gets 4.
    MaxCueGroupNumber(l.s);
    EXPECT_EQ(l.s.CueSheetCounter, 4);

    // A time is minutes:seconds with an optional tenth: 03:25.4 gives 3*600 + 25*10 + 4 = 2054
    // tenths, and a non-numeric field gives -1.
    EXPECT_EQ(ParseTimeToTenths(QStringLiteral("03:25.4")), 2054);
    EXPECT_EQ(ParseTimeToTenths(QStringLiteral("03:25")), 2050);
    EXPECT_EQ(ParseTimeToTenths(QStringLiteral("ab:25")), -1);
}

TEST_F(CueFixture, PlaylistLineImportsTheSheetAndEmbeddedSheetsUseTheHook)
{
    // a ".cue" line in portable form is expanded before the sheet is read
    l.s.DriveRoot = tmp.path() + QStringLiteral("/");
    sheet(QString::fromUtf8(kSheet).arg("01", "02", "03"));
    QDir().mkpath(tmp.file(QStringLiteral("app/playlists")));
    const QString list = tmp.file(QStringLiteral("app/playlists/l.m3u8"));
    WriteAll(list, "#EXTINF:1,dropped\na.cue\n");
    l.s.PlaylistFile = list;
    // The list's #EXTINF title for the sheet is not used: the sheet gives its three rows, and the
    // counter ends at 2 after one sheet.
    ASSERT_TRUE(LoadPlaylist(l.s, h, nullptr));
    EXPECT_EQ(l.mlist.Count(), 3);
    EXPECT_EQ(l.s.CueSheetCounter, 2);

    // the painter's first look at a FLAC row imports its embedded sheet
    l.mlist.Clear();
    l.s.CueSheetCounter = 1;
    // The reader is given the row's path and returns sheet text for a.flac only; the rows it
    // yields point at the examined file whatever file the sheet's FILE line names.
    SetEmbeddedCueReader([&](const QString& path) {
        return path == audio ? QStringLiteral("TITLE \"Live\"\nFILE \"whatever.wav\" WAVE\nTRACK 01 AUDIO\n"
                                              "INDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 05:00:00\n")
                             : QString();
    });
    controls::ListItem* row = l.mlist.Add();
    row->SubItems = QStringList{audio, {}, {}, {}, {}, {}, {}};
    // True here means the plain row was replaced by the embedded sheet's two tracks.
    EXPECT_TRUE(ExamineRowForCueSheet(l.s, h, row));
    EXPECT_EQ(l.locations(), (QStringList{audio + "|00:00:00|05:00:00*Live", audio + "|05:00:00|6000*Live"}));
    EXPECT_EQ(l.s.CueSheetCounter, 2);
    EXPECT_FALSE(ExamineRowForCueSheet(l.s, h, l.mlist.Item(0))) << "CUE rows are never examined again";
    // Clears the hook so later tests read embedded sheets from the files themselves.
    SetEmbeddedCueReader(nullptr);
}

TEST_F(CueFixture, SheetEmbeddedInAnApeTagIsImportedOnFirstLook)
{
    // a WavPack file made by ffmpeg, its APE tag written by mutagen with a CUESHEET item
    const QString wv = tmp.file(QStringLiteral("live.wv"));
    // Twenty seconds of sine coded as WavPack by ffmpeg, which must be installed; the host's
    // duration of 200 is what ends the last track.
    ASSERT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=20",
                                          "-c:a", "wavpack", "-y", wv}), 0);
    const char* script =
        "import sys, mutagen.apev2 as a\n"
        "t = a.APEv2()\n"
        "t['Cuesheet'] = 'PERFORMER \"Band\"\\nTITLE \"Live\"\\nFILE \"x.wav\" WAVE\\n"
        "TRACK 1 AUDIO\\nTITLE \"One\"\\nINDEX 01 00:00:00\\nTRACK 2 AUDIO\\nTITLE \"Two\"\\nINDEX 01 00:12:00\\n'\n"
        "t.save(sys.argv[1])\n";
    // Writes the APE tag with python3 and mutagen, which must be installed; the item holds two
    // tracks starting at 00:00:00 and 00:12:00.
    ASSERT_EQ(testsupport::Run("/usr/bin/python3", {"-c", script, wv}), 0);
    h.durations[wv] = 200;
    // A null reader makes examination read the tag from the file itself.
    SetEmbeddedCueReader(nullptr);
    controls::ListItem* row = l.mlist.Add();
    row->SubItems = QStringList{wv, {}, {}, {}, {}, {}, {}};
    EXPECT_TRUE(ExamineRowForCueSheet(l.s, h, row));
    EXPECT_EQ(l.locations(), (QStringList{wv + "|00:00:00|00:12:00*Live", wv + "|00:12:00|200*Live"}));
}

TEST_F(CueFixture, SheetLayoutsOfRippersAndOtherPrograms)
{
    // the files of a disc ripped to one file per track, and a data file of an enhanced CD
    for (const char* name : {"01.wav", "02.wav", "03.wav", "data.bin"})
        WriteAll(tmp.file(QString::fromUtf8(name)), "x");
    // Each ripped file has its own duration, which ends the last track taken from that file.
    h.durations[tmp.file(QStringLiteral("01.wav"))] = 2500;
    h.durations[tmp.file(QStringLiteral("02.wav"))] = 1800;
    h.durations[tmp.file(QStringLiteral("03.wav"))] = 900;
    const QString w1 = tmp.file(QStringLiteral("01.wav")), w2 = tmp.file(QStringLiteral("02.wav")),
                  w3 = tmp.file(QStringLiteral("03.wav"));
    struct Case { const char* what; const char* text; QStringList refs; };
    // In the first case, track 02's INDEX 00 lies at the end of 01.wav, but its INDEX 01 at
    // 00:00:00 of 02.wav gives the start, and track 01 ends at 01.wav's duration 2500 instead of
    // at 04:08:00.
    const Case cases[] = {
        {"the gap kept at the end of the previous file",
         "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 04:08:00\n"
         "FILE \"02.wav\" WAVE\n    INDEX 01 00:00:00\n  TRACK 03 AUDIO\n    INDEX 00 02:58:00\n"
         "FILE \"03.wav\" WAVE\n    INDEX 01 00:00:00\n",
         {w1 + "|00:00:00|2500", w2 + "|00:00:00|1800", w3 + "|00:00:00|900"}},
        {"a later INDEX never moves the start, even from 0",
         "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n    INDEX 02 00:44:70\n"
         "  TRACK 02 AUDIO\n    INDEX 01 02:00:00\n    INDEX 02 02:30:00\n",
         {w1 + "|00:00:00|02:00:00", w1 + "|02:00:00|2500"}},
        {"a data track before the audio",
         "FILE \"data.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
         "FILE \"01.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n  TRACK 03 AUDIO\n    INDEX 01 03:00:00\n",
         {w1 + "|00:00:00|03:00:00", w1 + "|03:00:00|2500"}},
        {"a data track inside the audio file",
         "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 MODE2/2352\n"
         "    INDEX 01 03:00:00\n",
         {w1 + "|00:00:00|2500"}},
        {"an INDEX too large for any file",
         "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
         "    INDEX 01 99999999:59:74\n",
         {w1 + "|00:00:00|2500"}},
    };
    // The list is cleared before each case so rows from an earlier sheet cannot count as
    // duplicates and hide rows of this one.
    for (const Case& c : cases) {
        l.mlist.Clear();
        ImportCueSheet(l.s, h, sheet(QString::fromUtf8(c.text), QStringLiteral("rip.cue")));
        EXPECT_EQ(l.locations(), c.refs) << c.what;
    }
    // captions count the audio tracks only, and an unquoted word is a title like a quoted one
    l.mlist.Clear();
    ImportCueSheet(l.s, h, sheet(QStringLiteral("PERFORMER Band\nTITLE Album\nFILE \"data.bin\" BINARY\n"
                                                "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\nFILE \"01.wav\" WAVE\n"
                                                "  TRACK 02 AUDIO\n    TITLE Intro\n    INDEX 01 00:00:00\n"),
                                 QStringLiteral("words.cue")));
    // Track 02 is captioned 01 because the data track before it is not counted, and the unquoted
    // words Band, Album and Intro are read like quoted ones.
    EXPECT_EQ(l.captions(), QStringList{"0101 Band - Intro"});
    EXPECT_EQ(l.locations(), QStringList{w1 + "|00:00:00|2500*Album"});
}

TEST_F(CueFixture, ASheetForAReencodedFileFindsItsNewExtension)
{
    // "Album.wav" was re-encoded: the first other playable extension in the player's order wins
    for (const char* name : {"Album.flac", "Album.mp3", "Album.txt"})
        WriteAll(tmp.file(QString::fromUtf8(name)), "x");
    h.durations[tmp.file(QStringLiteral("Album.mp3"))] = 3000;
    h.durations[tmp.file(QStringLiteral("Album.flac"))] = 3000;
    // The sheet names Album.wav, which is absent; Album.mp3 is chosen over Album.flac, and
    // Album.txt is never taken since it has no duration.
    ASSERT_EQ(ImportCueSheet(l.s, h, sheet(QStringLiteral("FILE \"Album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"),
                                           QStringLiteral("Album.cue"))),
              1);
    EXPECT_EQ(l.locations(), QStringList{tmp.file(QStringLiteral("Album.mp3")) + "|00:00:00|3000"});
    // With the MP3 gone, the same sheet falls back to Album.flac.
    QFile::remove(tmp.file(QStringLiteral("Album.mp3")));
    l.mlist.Clear();
    ImportCueSheet(l.s, h, tmp.file(QStringLiteral("Album.cue")));
    EXPECT_EQ(l.locations(), QStringList{tmp.file(QStringLiteral("Album.flac")) + "|00:00:00|3000"})
        << "a plug-in's format comes after the built-in ones";
}

TEST_F(CueFixture, LegacyCodePageSheetsFindTheirFilesUnderEveryLanguage)
{
    // a sheet of a few words cannot tell its code page; these have an album's worth of titles
    struct Case { const char* codePage; QString performer, title, more; };
    const Case cases[] = {
        {"windows-1251", QString::fromUtf8("Кино"), QString::fromUtf8("Группа крови"),
         QString::fromUtf8("Закрой за мной дверь, я ухожу; Война; Спокойная ночь")},
        {"GBK", QString::fromUtf8("王菲"), QString::fromUtf8("天空"), QString::fromUtf8("棋子; 我愿意; 红豆; 流年")},
    };
    for (const Case& c : cases) {
        const QString name = c.performer + " - " + c.title + ".flac";
        WriteAll(tmp.file(name), "x");
        h.durations[tmp.file(name)] = 3000;
        const QString text = QStringLiteral("REM COMMENT \"%4\"\r\nPERFORMER \"%1\"\r\nTITLE \"%2\"\r\n"
                                            "FILE \"%3\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"%2\"\r\n"
                                            "    INDEX 01 00:00:00\r\n")
                                 .arg(c.performer, c.title, name, c.more);
        const QString file = tmp.file(QStringLiteral("legacy.cue"));
        // The sheet is stored in the legacy code page, so the importer must guess the encoding
        // from the bytes to read the titles and find the file.
        WriteAll(file, QStringEncoder(c.codePage).encode(text));
        // Each interface language is tried, so the guess must not depend on the language set at
        // the time; the captions must come out the same under all three.
        for (const auto lang : {platform::UiLanguage::English, platform::UiLanguage::SimplifiedChinese,
                                platform::UiLanguage::TraditionalChinese}) {
            platform::SetUiLanguage(lang);
            l.mlist.Clear();
            ImportCueSheet(l.s, h, file);
            EXPECT_EQ(l.captions(), QStringList{"0101 " + c.performer + " - " + c.title})
                << c.codePage << " sheet under interface language " << int(lang);
        }
    }
    // Leaves the interface language at English for the tests that follow.
    platform::SetUiLanguage(platform::UiLanguage::English);
}
