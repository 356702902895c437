// The early start's plan: which command lines and stored settings let the file sound before the
// window is built, and on which output, buffer and volume. Anything the window might treat
// differently must leave the start to the window.
#include "engine/form/early_sound.h"
#include "settings/ini_file.h"
#include "settings/setting_key.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

using engine_form::EarlyPlan;
using engine_form::PlanEarlySound;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

struct Dir {
    TempDir tmp;
    QString file(const QString& name)
    {
        const QString p = tmp.file(name);
        WriteAll(p, "RIFF");
        return p;
    }
    // A settings file of those keys, as the player stores them.
    std::unique_ptr<settings::TIniFile> ini(const std::vector<std::pair<QString, QString>>& keys)
    {
        auto f = std::make_unique<settings::TIniFile>(tmp.file(QStringLiteral("tavix.ini")));
        for (const auto& [k, v] : keys)
            f->WriteString(settings::kMainSection, k, v);
        return f;
    }
};

TEST(EarlySound, OnlyOneExistingLocalAudioFileStartsEarly)
{
    Dir d;
    const QString wav = d.file(QStringLiteral("a.wav"));
    const QString upper = d.file(QStringLiteral("B.FLAC"));
    const QString list = d.file(QStringLiteral("l.m3u8"));
    const QString cue = d.file(QStringLiteral("c.cue"));
    const QString video = d.file(QStringLiteral("v.mp4"));
    struct Case {
        QStringList args;
        bool early;
    } cases[] = {
        {{wav}, true},
        {{upper}, true},
        {{wav, upper}, false},  // more than the one file the window opens
        {{list}, true},         // its entry is chosen once it is read
        {{cue}, false},
        {{video}, false},
        {{d.tmp.file(QStringLiteral("missing.wav"))}, false},
        {{d.tmp.path()}, false},
        {{QStringLiteral("http://example.org/a.mp3")}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanEarlySound(c.args, nullptr).has_value(), c.early) << c.args.join(u' ').toStdString();
}

TEST(EarlySound, DefaultsPlayTheFileOnTheDefaultSinkAtTheStoredVolume)
{
    Dir d;
    const QString wav = d.file(QStringLiteral("a.wav"));
    const std::optional<EarlyPlan> none = PlanEarlySound({wav}, nullptr);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->path, wav);
    EXPECT_EQ(none->device, 1);
    EXPECT_EQ(none->buffer, 600);
    ASSERT_TRUE(none->volume);
    EXPECT_FLOAT_EQ(*none->volume, 1.0f);

    struct Case {
        std::vector<std::pair<QString, QString>> keys;
        int buffer;
        std::optional<float> volume;
    } cases[] = {
        {{{"output", "0"}, {"device", "1"}, {"buffer", "300"}}, 300, 1.0f},
        {{{"local_volume_value", "0.25"}}, 600, 0.25f},
        {{{"local_volume_value", "0.25"}, {"local_volume_mute", "1"}}, 600, 0.0f},
        {{{"local_volume", "0"}, {"local_volume_value", "0.25"}}, 600, std::nullopt},
        {{{"save_position", "1"}, {"play_position", "120"}}, 600, 1.0f},  // the stored entry's, not this file's
    };
    for (const Case& c : cases) {
        Dir e;
        const QString f = e.file(QStringLiteral("a.mp3"));
        const std::optional<EarlyPlan> p = PlanEarlySound({f}, e.ini(c.keys).get());
        ASSERT_TRUE(p) << c.keys.front().first.toStdString();
        EXPECT_EQ(p->buffer, c.buffer);
        EXPECT_EQ(p->volume.has_value(), c.volume.has_value());
        if (p->volume && c.volume) {
            EXPECT_FLOAT_EQ(*p->volume, *c.volume) << c.keys.front().first.toStdString();
        }
    }
}

TEST(EarlySound, SettingsThatChangeWhatOrWhereTheWindowPlaysLeaveTheStartToIt)
{
    const std::vector<std::pair<QString, QString>> refusing[] = {
        {{"output", "1"}},                  // JACK
        {{"output", "2"}, {"device", "0"}},  // ALSA
        {{"device", "3"}},                  // a chosen sink, not the default
        {{"eq_on", "1"}},
        {{"vst_enabled", "1"}},
        {{"wadsp_enabled", "1"}},
        {{"random", "1"}},
        {{"radio_mode", "1"}},
        {{"minimized", "2"}},
        {{"buffer", "20"}},                 // refused by the window's reader
    };
    for (const auto& keys : refusing) {
        Dir d;
        const QString f = d.file(QStringLiteral("a.wav"));
        EXPECT_FALSE(PlanEarlySound({f}, d.ini(keys).get())) << keys.front().first.toStdString();
    }
}

TEST(EarlySound, AListSoundsTheEntryTheWindowWouldPlayFirst)
{
    using Keys = std::vector<std::pair<QString, QString>>;
    Dir d;
    const QString list = d.file(QStringLiteral("l.m3u"));
    const QString playlists = d.tmp.file(QStringLiteral("playlists/"));
    QDir().mkpath(playlists);
    WriteAll(playlists + QStringLiteral("own.m3u8"), "#EXTM3U\n");
    const Keys closedMidTrack{{"m3u", "own.m3u8"}, {"last_song", "2"}, {"play_position", "123"}};
    struct PlanCase {
        QStringList args;  // empty: a start without a file, on the stored list
        Keys keys;
        std::optional<int> storedEntry;  // nullopt: no early start
        int startTenths = 0;
    } plans[] = {
        {{list}, {}, -1},
        {{list}, {{"auto_play", "0"}}, std::nullopt},  // the window starts silent
        {{list}, {{"save_position", "1"}, {"play_position", "120"}}, -1, 120},
        {{list}, {{"save_position", "0"}, {"play_position", "120"}}, -1},
        {{list}, {{"m3u", "own.m3u8"}, {"last_song", "2"}}, 2},
        {{list}, {{"m3u", "gone.m3u8"}, {"last_song", "2"}}, std::nullopt},  // the copy may take that name
        {{list}, {{"m3u", "own.m3u8"}, {"last_song", "2"}, {"play_queue", "1,0,2"}}, std::nullopt},
        {{list}, {{"random", "1"}}, std::nullopt},
        {{list}, closedMidTrack, 2, 123},
        {{}, closedMidTrack, 2, 123},
        {{}, {{"m3u", "own.m3u8"}, {"last_song", "2"}, {"play_position", "123"}, {"save_position", "0"}}, 2},
        {{}, {{"m3u", "own.m3u8"}, {"auto_play", "0"}}, std::nullopt},
        {{}, {{"m3u", "gone.m3u8"}}, std::nullopt},
        {{}, {}, std::nullopt},  // no stored list: the window picks one at random
        {{}, {{"m3u", "own.m3u8"}, {"play_position", "-5"}}, std::nullopt},  // refused by the window's reader
    };
    for (const PlanCase& c : plans) {
        Dir e;
        const std::optional<EarlyPlan> p = PlanEarlySound(c.args, e.ini(c.keys).get(), playlists);
        const std::string what = (c.args.isEmpty() ? "no file, " : "list, ")
            + (c.keys.empty() ? std::string("defaults") : c.keys.back().first.toStdString());
        ASSERT_EQ(p.has_value(), c.storedEntry.has_value()) << what;
        if (p) {
            EXPECT_TRUE(p->list);
            EXPECT_TRUE(p->path.isEmpty()) << what;  // not before the list is read
            EXPECT_EQ(p->storedEntry, *c.storedEntry) << what;
            EXPECT_EQ(p->startTenths, c.startTenths) << what;
            // only a start without a file reads the stored list for its entry
            EXPECT_EQ(p->storedList, c.args.isEmpty() ? QStringLiteral("own.m3u8") : QString()) << what;
        }
    }

    const QString a = d.file(QStringLiteral("a.wav")), b = d.file(QStringLiteral("b.mp3"));
    const QString video = d.file(QStringLiteral("v.mp4")), sheet = d.file(QStringLiteral("s.cue"));
    const auto entry = [](const QString& location, bool missing = false) {
        library::PlaylistEntry e;
        e.location = location;
        e.missing = missing;
        return e;
    };
    const QString copy = playlists + QStringLiteral("l.m3u8");
    struct EntryCase {
        int storedEntry;
        library::PlaylistEntries entries;
        QString listFile;
        QString heard;  // empty: none
    } entries[] = {
        {-1, {entry(a), entry(b)}, copy, a},
        {1, {entry(a), entry(b)}, copy, b},
        {9, {entry(a), entry(b)}, copy, b},  // the window's index stops at the last row
        {0, {entry(d.tmp.file(QStringLiteral("gone.wav")), true), entry(a)}, copy, {}},
        {0, {entry(a), entry(sheet)}, copy, {}},               // a sheet's tracks move the rows
        {0, {entry(a + QStringLiteral("|20|40"))}, copy, {}},  // a sheet's track: left to the window
        {0, {entry(QStringLiteral("http://example.org/a.mp3")), entry(a)}, copy, {}},
        {0, {entry(video)}, copy, {}},
        {0, {entry(a)}, playlists + QStringLiteral("l.m3u"), {}},  // renamed by the window first
        {0, {}, copy, {}},
    };
    EarlyPlan plan;
    plan.list = true;
    for (const EntryCase& c : entries) {
        plan.storedEntry = c.storedEntry;
        EXPECT_EQ(engine_form::EarlyListEntry(plan, c.listFile, c.entries).value_or(QString()), c.heard)
            << c.storedEntry << " " << (c.entries.empty() ? "" : c.entries.front().location.toStdString());
    }
}

}  // namespace

// The display's connection lost under a box at start ends the process through exit() while the list
// is still being read: its status must be the one exit() gave, not an abort.
TEST(EarlySoundDeathTest, AnExitWhileTheListIsReadEndsWithItsStatus)
{
    Dir d;
    QByteArray list = QFile::encodeName(d.file(QStringLiteral("l.m3u8")));
    char program[] = "tavix";
    char* argv[] = {program, list.data(), nullptr};
    EXPECT_EXIT(
        {
            engine_form::EarlySound early(2, argv);
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), "");
}
