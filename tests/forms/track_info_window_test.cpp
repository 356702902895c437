// The started window reading tags for the playing entry and for captions, and writing an edited
// name into an Ogg file that plays.
#include "forms/started_form.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

// The started window on the no-sound output, with a temporary folder for the generated tracks.
struct Player : StartedForm {
    testsupport::TempDir dir;

    // Two seconds of tone in codec, with extra ffmpeg options (metadata).
    QString track(const QString& name, const QString& codec, const QStringList& options = {})
    {
        const QString f = dir.file(name);
        QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-ar", "44100",
                         "-c:a", codec};
        // The lavfi sine source gives two seconds of 440 Hz at 44100 Hz. Extra options go before
        // the output path, which ffmpeg takes last.
        EXPECT_EQ(testsupport::Run("ffmpeg", args << options << f), 0) << "ffmpeg could not make " << name.toStdString();
        return f;
    }
    QByteArray mutagen(const QString& path, const QString& script)
    {
        QByteArray out;
        // The script sees the file as P, taken from argv[1]; its printed output comes back
        // trimmed.
        testsupport::Run("/usr/bin/python3", {"-c", "import sys, mutagen\nP = sys.argv[1]\n" + script, path}, &out);
        return out.trimmed();
    }
};

// The slash and colon check that tags are shown unaltered.
const QStringList kTags{"-metadata", "artist=AC/DC", "-metadata", "title=Back: In Black", "-metadata", "album=Live",
                        "-metadata", "date=2001", "-metadata", "TRACKNUMBER=5", "-metadata", "genre=Rock"};

}  // namespace

TEST(TrackInfoWindow, ThePlayingEntryShowsItsTags)
{
    Player p;
    p.rows({p.track("x.flac", "flac", kTags)});
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    ASSERT_TRUE(p.main.StreamOpen) << p.messages.join('\n').toStdString();

    EXPECT_EQ(p.main.NowArtist, "AC/DC") << "tags are shown as they are";
    EXPECT_EQ(p.main.NowTitle, "Back: In Black");
    EXPECT_EQ(p.main.NowAlbum, "Live");
    const ListItem* row = p.main.PlayingItem;
    EXPECT_EQ(library::SubItem(row, library::tsLength), "2");
    EXPECT_EQ(library::SubItem(row, library::tsLengthText), library::FormatTime(20));
    EXPECT_TRUE(library::SubItem(row, library::tsFormat).startsWith(" 44100 ")) << "sample rate, then the bit rate";
    EXPECT_TRUE(library::SubItem(row, library::tsFormat).endsWith("K"));
    // The info column joins album, (date), track number and genre.
    EXPECT_EQ(library::SubItem(row, library::tsInfo), "Live(2001) 5 Rock");

    const presentation::PaintState s = p.main.MakePaintState();
    EXPECT_EQ(s.NowAlbumLine, "Live(2001) 5 Rock");
    EXPECT_EQ(s.NowFormatLine, library::SubItem(row, library::tsFormat));
    EXPECT_EQ(s.FormatLabel, "FLAC");
    EXPECT_EQ(s.NowArtist, "AC/DC");
}

TEST(TrackInfoWindow, CaptionsComeFromTagsWhenTheOptionIsOn)
{
    Player p;
    const QString tagged = p.track("01.ogg", "libvorbis", kTags);
    const QString untagged = p.track("02.ogg", "libvorbis");
    // The options dialog's rename box switches captions between "artist - title" and the file's
    // base name.
    p.options.cbRename.setChecked(true);
    EXPECT_EQ(library::DisplayNameFor(p.main, p.main, tagged), "AC/DC - Back: In Black");
    EXPECT_EQ(library::DisplayNameFor(p.main, p.main, untagged), "02") << "no tags: the file name stays";
    p.options.cbRename.setChecked(false);
    EXPECT_EQ(library::DisplayNameFor(p.main, p.main, tagged), "01");
}

TEST(TrackInfoWindow, WritingAPlayingOggReopensItWhereItWas)
{
    Player p;
    const QString ogg = p.track("song.ogg", "libvorbis", {"-metadata", "title=Old"});
    p.rows({ogg});
    p.main.pmPlayClick(&p.main.pmPlay);
    WaitForOpen(p.main);
    ASSERT_TRUE(p.main.StreamOpen);
    // Seeking to 12 is expected to leave the stream near 1.2 seconds, as checked below.
    p.main.SeekTo(12);
    // The fields are artist, title, album and track; writing a playing file reopens it, so the
    // test waits for the open again.
    p.main.WriteTagInfo(ogg, {"New Artist", "New Title", "New Album", "3", "", ""});
    WaitForOpen(p.main);

    ASSERT_TRUE(p.main.StreamOpen) << "the entry plays again";
    ASSERT_NE(p.main.SourceStream, 0u);
    const double at = audio::ChannelBytes2Seconds(p.main.SourceStream,
                                                  audio::ChannelGetPosition(p.main.SourceStream, audio::POS_BYTE));
    EXPECT_NEAR(at, 1.2, 0.3) << "at the position it had";
    EXPECT_TRUE(p.messages.isEmpty()) << p.messages.join('\n').toStdString();
    // Mutagen reads the tags back outside the player, proving the Ogg file itself was rewritten.
    EXPECT_EQ(p.mutagen(ogg, "t = mutagen.File(P).tags\nprint(t['artist'][0], t['title'][0], t['tracknumber'][0])"),
              "New Artist New Title 3");
    // The same entry stays current after the reopen.
    EXPECT_EQ(p.main.CurrentIndex, 0);
}
