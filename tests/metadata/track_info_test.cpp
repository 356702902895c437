/*
 * Tests the track-information layer, which chooses a tag reader or writer by file extension and
 * fills or writes the six-field TStreamInfo. FakeHost stands in for the host interface: it returns
 * locations unchanged, hands in an MP4 tag block and logs every call. The tests can thus assert
 * which host calls a read or write makes, such as releasing and reopening the playing stream. Real
 * files come from ffmpeg, mutagen, metaflac and vorbiscomment, and mutagen or the tagprobe binary
 * checks the results. Smaller tests cover CleanTagText, format and information lines, text loading
 * and one read of the whole corpus.
 */
#include "metadata/track_info.h"

#include "corpus_tags2_fixtures.h"
#include "support/full_disk.h"

#include <QFile>
#include <QFileInfo>
#include <QDirIterator>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace metadata;
using testsupport::ReadAll;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

// The window without a window: locations are paths, the MP4 block is handed in, and what the
// writer does to the playing stream is logged.
struct FakeHost : TrackInfoHost {
    // Block handed out by Mp4TagBlock; mp4Opens is the success value returned with it.
    QByteArray mp4Block;
    bool mp4Opens = true;
    // StreamIsOpen and PlayingPosition answer from these two, so a test can pretend the written
    // file is playing at a given position.
    bool streamOpen = false;
    int position = 0;
    // Calls with a visible effect, as strings in call order; tests compare the list whole.
    QStringList log;

    QString ExpandLocation(const QString& location) override
    {
        log << "expand " + location;
        // Locations pass through unchanged, so reads and writes see the real temporary paths.
        return location;
    }
    bool Mp4TagBlock(const QString& path, QByteArray& block) override
    {
        log << "mp4 " + path;
        block = mp4Block;
        return mp4Opens;
    }
    bool StreamIsOpen() override { return streamOpen; }
    int PlayingPosition() override { return position; }
    void FreePlayingChannel() override { log << "free"; }
    void ReopenPlayingEntry(int at) override { log << "reopen " + QString::number(at); }
    void ShowInformation(const QString& text, const QString& caption) override { log << caption + ": " + text; }
};

TStreamInfo Read(FakeHost& host, const QString& location)
{
    TStreamInfo info;
    ReadTagInfo(host, location, info);
    return info;
}

std::string Show(const TStreamInfo& i)
{
    // Fields are joined in a fixed order, and empty ones keep their separator, so a mismatch shows
    // which of the six differs.
    return QStringList{i.Artist, i.Title, i.Album, i.Track, i.Genre, i.Year}.join(" | ").toStdString();
}

// An MP3 without any tag (ffmpeg writes an ID3v2 tag unless told not to).
QString Mp3(const TempDir& dir, const QString& name)
{
    return tags2::MakeAudio(dir, name, "libmp3lame", {"-id3v2_version", "0", "-write_xing", "0"});
}

// Raw ID3v1 1.1 block as other programs write it.
QByteArray Id3v1Block(const QByteArray& title, const QByteArray& artist, quint8 track, quint8 genre)
{
    // ID3v1 offsets: title at 3, artist at 33, album at 63, year at 93, track at 126 and genre at
    // 127. Byte 125 stays zero, which marks the 1.1 track byte.
    QByteArray b(128, '\0');
    b.replace(0, 3, "TAG");
    b.replace(3, title.size(), title);
    b.replace(33, artist.size(), artist);
    b.replace(63, 5, "Album");
    b.replace(93, 4, "1999");
    b[126] = char(track);
    b[127] = char(genre);
    return b;
}

QByteArray Lyrics3TitleBlock(const QByteArray& title)
{
    // Lyrics3 v2 layout: an IND field of length 00002 holding two 0 flags, then an ETT title field
    // with a five-digit length. A 35-letter title makes the block 64 bytes.
    const QByteArray b = "LYRICSBEGININD0000200ETT" + QByteArray::number(title.size()).rightJustified(5, '0') + title;
    // The block ends with its own size in six digits, 000064 in that example, and LYRICS200, right
    // before the ID3v1 tag.
    return b + QByteArray::number(b.size()).rightJustified(6, '0') + "LYRICS200";
}

}  // namespace

TEST(TrackInfo, ReadsEachFormatByItsExtension)
{
    TempDir dir;
    // MP3: APE title over the ID3v2 one, the ID3v2 artist where APE has none
    const QString merged = Mp3(dir, "merged.mp3");
    tags2::Mutagen(merged, "from mutagen.id3 import ID3, TPE1, TIT2, TALB\nt = ID3()\n"
                           "t.add(TPE1(encoding=3, text='Id3 Artist')); t.add(TIT2(encoding=3, text='Id3 Title'))\n"
                           "t.add(TALB(encoding=3, text='Id3 Album')); t.save(P)\n"
                           "from mutagen.apev2 import APEv2\na = APEv2(); a['Title'] = 'Ape Title'; a.save(P)");
    // ID3v1 with the long title in its Lyrics3 block, track 0
    const QString v1 = dir.file("v1.mp3");
    // The ID3v1 title holds only the first 29 letters, so the expected 35-letter title can only
    // come from the ETT field.
    WriteAll(v1, QByteArray(2000, '\x55') + Lyrics3TitleBlock("A title of more than thirty letters")
                     + Id3v1Block("A title of more than thirty l", "V1 Artist", 0, 17));
    const QString ogg = tags2::MakeAudio(dir, "a.ogg", "libvorbis",
                                         {"-metadata", "artist=AC/DC", "-metadata", "title=AC/DC: Live?", "-metadata",
                                          "album=<Best>", "-metadata", "TRACKNUMBER=3", "-metadata", "genre=Rock",
                                          "-metadata", "date=2001"});
    const QString flac = tags2::MakeAudio(dir, "a.flac", "flac");
    // --remove-all-tags clears ffmpeg's comments first, so only the six set here remain.
    tags2::Tool("metaflac", {"--remove-all-tags", "--set-tag=ARTIST=F Artist", "--set-tag=TITLE=F Title",
                             "--set-tag=ALBUM=F Album", "--set-tag=TRACKNUMBER=3/12", "--set-tag=GENRE=Jazz",
                             "--set-tag=DATE=1987", flac});
    const QString oga = dir.file("a.oga");
    // The same FLAC bytes under .oga show that the extension, not the content, picks the reader.
    QFile::copy(flac, oga);
    const QString vorbisOga = dir.file("vorbis.oga");  // Ogg Vorbis is not what the FLAC reader takes
    QFile::copy(ogg, vorbisOga);
    const QString wma = tags2::MakeAudio(dir, "a.wma", "wmav2",
                                         {"-metadata", "artist=W Artist", "-metadata", "title=W Title", "-metadata",
                                          "album=W Album", "-metadata", "track=4", "-metadata", "genre=Pop"});
    tags2::Mutagen(wma, "f = mutagen.File(P)\nf['WM/Year'] = '1999'\nf.save()");
    // the extension decides alone: Opus has its own reader, MP4 goes to the ID3v2/ID3v1/APE readers
    const QString opus = tags2::MakeAudio(dir, "a.opus", "libopus", {"-metadata", "title=Opus Title"});
    const QString mp4 = tags2::MakeAudio(dir, "a.mp4", "aac", {"-metadata", "title=Mp4 Title"});
    // An APE tag is appended to the MP4 file; the expected result reads its title, not the title
    // ffmpeg stored in the MP4 itself.
    tags2::Mutagen(mp4, "from mutagen.apev2 import APEv2\na = APEv2(); a['Title'] = 'Ape In Mp4'; a.save(P)");

    // In v1.mp3 track byte 0 reads as an empty track and genre byte 17 as Rock. vorbis.oga and the
    // missing file give all six fields empty.
    const struct Case {
        QString file;
        TStreamInfo want;
    } cases[] = {
        {merged, {"Id3 Artist", "Ape Title", "Id3 Album", "", "", ""}},
        {v1, {"V1 Artist", "A title of more than thirty letters", "Album", "", "Rock", "1999"}},
        {ogg, {"AC/DC", "AC/DC: Live?", "<Best>", "3", "Rock", "2001"}},
        {flac, {"F Artist", "F Title", "F Album", "3/12", "Jazz", "1987"}},
        {oga, {"F Artist", "F Title", "F Album", "3/12", "Jazz", "1987"}},
        {vorbisOga, {}},
        {wma, {"W Artist", "W Title", "W Album", "4", "Pop", "1999"}},
        {opus, {"", "Opus Title", "", "", "", ""}},
        {mp4, {"", "Ape In Mp4", "", "", "", ""}},
        {dir.file("missing.mp3"), {}},
    };
    for (const Case& c : cases) {
        FakeHost host;
        EXPECT_EQ(Show(Read(host, c.file)), Show(c.want)) << c.file.toStdString();
        // Mp4TagBlock is asked only for .m4a, so .mp4 never reaches the host.
        EXPECT_TRUE(host.log.filter(QRegularExpression("^mp4 ")).isEmpty()) << "only .m4a asks the audio library";
    }
}

TEST(TrackInfo, CueReferencesAndAddressesReadNoFile)
{
    // A location with |start|end is a cue reference. The text after * is the album, trimmed at
    // both ends, and without * nothing is filled. Neither cue references nor addresses call the
    // host, not even ExpandLocation.
    const struct Case {
        const char* location;
        TStreamInfo want;
    } cases[] = {
        {"/m/a.flac|0|2000*  Live 1999 ", {"", "", "Live 1999", "", "", ""}},
        {"/m/a.flac|0|2000", {}},
        {"http://radio.example/a.mp3", {}},
    };
    for (const Case& c : cases) {
        FakeHost host;
        EXPECT_EQ(Show(Read(host, c.location)), Show(c.want)) << c.location;
        EXPECT_TRUE(host.log.isEmpty()) << c.location << ": " << host.log.join(';').toStdString();
    }
}

TEST(TrackInfo, Mp4BlockKeysOfFourOrMoreLettersCaseIgnoredLastWins)
{
    FakeHost host;
    // Entries are NUL-terminated key=value pairs. Date sets the year regardless of case, and title
    // then TITLE leaves the later Two. genre keeps everything after the first =, giving a=b. nam
    // and aART fill nothing, and the empty entry ends the list, so artist=after is never read.
    static const char block[] = "Date=2004\0aART=x\0nam=x\0title=One\0TITLE=Two\0genre=a=b\0\0artist=after\0";
    // sizeof counts the literal's own terminating NUL, which is cut off, so the block ends with
    // the NUL after after.
    host.mp4Block = QByteArray(block, sizeof(block) - 1);
    EXPECT_EQ(Show(Read(host, "/m/Song.M4A")), Show({"", "Two", "", "", "a=b", "2004"}));
    EXPECT_EQ(host.log, QStringList({"expand /m/Song.M4A", "mp4 /m/Song.M4A"}));

    host.mp4Opens = false;
    EXPECT_EQ(Show(Read(host, "/m/Song.m4a")), Show({})) << "a file the library cannot open gives nothing";
}

TEST(TrackInfo, TagprobeInfoAgreesWithMutagen)
{
    // The same ffmpeg tags for every format; track 3/12 shows how each format keeps the total.
    const QStringList tags{"-metadata", "artist=M Artist", "-metadata", "title=M Title", "-metadata", "album=M Album",
                           "-metadata", "track=3/12", "-metadata", "genre=Soul", "-metadata", "date=2004"};
    // Python shared by the Vorbis and FLAC cases: the first value of each key, or empty.
    const QString xiph = "k = ('artist', 'title', 'album', 'tracknumber', 'genre', 'date')\n"
                         "v = [t.get(x, [''])[0] for x in k]";
    // For MP4, mutagen gives trkn as a number pair, which is formatted back as 3/12. For WMA the
    // year is set through mutagen before reading.
    const struct Case {
        const char* name;
        const char* codec;
        QString mutagen;  // sets v to the six values from t, the file's tags
    } cases[] = {
        {"a.m4a", "aac", "n, c = t['trkn'][0]\nv = [t['\\xa9ART'][0], t['\\xa9nam'][0], t['\\xa9alb'][0], "
                         "'%d/%d' % (n, c), t['\\xa9gen'][0], t['\\xa9day'][0]]"},
        {"a.ogg", "libvorbis", xiph + "\nv[3] = v[3].split('/')[0]"},  // the Vorbis reader keeps the number only
        {"a.flac", "flac", xiph},
        {"a.wma", "wmav2", "t['WM/Year'] = '2004'; f.save()\n"
                           "v = [str(t[x][0]) for x in ('Author', 'Title', 'WM/AlbumTitle', 'WM/TrackNumber', 'WM/Genre', 'WM/Year')]"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const QString file = tags2::MakeAudio(dir, c.name, c.codec, tags);
        const QByteArray mutagen = tags2::Mutagen(
            file, "f = mutagen.File(P)\nt = f.tags\n" + c.mutagen
                      + "\nfor n, x in zip(('Artist', 'Title', 'Album', 'Track', 'Genre', 'Year'), v): print(n + '=' + x)");
        // tagprobe prints Name=value lines; everything before Format= must match mutagen's six
        // lines byte for byte.
        const QByteArray probe = tags2::Tool(TAVIX_BINARY_DIR "/bin/tagprobe", {"read", "info", file});
        EXPECT_EQ(probe.left(probe.indexOf("Format=")), mutagen) << c.name;
        // This guards against both sides coming out empty, which would also compare equal.
        EXPECT_TRUE(mutagen.contains("Title=M Title")) << c.name << ": " << mutagen.constData();
    }
}

TEST(TrackInfo, CleanTagTextRemovesOnlyTheNineCharacters)
{
    // /, : and ? go, while the letters and the blank remain.
    EXPECT_EQ(CleanTagText("AC/DC: Live?"), "ACDC Live");
    EXPECT_EQ(CleanTagText(" a\\b|c*d<e>f\"g "), " abcdefg ") << "nothing else changes, not even blanks";
}

TEST(TrackInfo, WriteIntoTheMp3FamilyCutsTheTrackForId3v1Only)
{
    const struct Case {
        const char* name;
        const char* track;
        int id3v1Track;  // -1: no ID3v1 tag
        const char* apeTrack;  // nullptr: no APE tag
        const char* id3v2Track;  // nullptr: no ID3v2 tag
    } cases[] = {
        {"plain.mp3", "7/12", 7, "7", nullptr},      // listed: both created, no ID3v2 made
        {"slash.mp3", "/12", 0, "/12", nullptr},     // a leading "/" is not cut
        {"big.mp3", "300", 300 & 0xFF, "300", nullptr},
        {"v2.mp3", "7/12", 7, "7", "7"},
        {"v2.wav", "7/12", -1, nullptr, "7/12"},  // unlisted: only the existing tag changes
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString path = name.endsWith(".wav") ? tags2::MakeAudio(dir, name, "pcm_s16le") : Mp3(dir, name);
        // Only these cases get an ID3v2 tag beforehand; ID3() without a file makes a fresh tag
        // holding only the old title.
        if (c.id3v2Track)
            tags2::Mutagen(path, "from mutagen.id3 import ID3, TIT2\nt = ID3(); t.add(TIT2(encoding=3, text='old')); t.save(P)");
        FakeHost host;
        WriteTagInfo(host, path, {"Art", "Tit", "Alb", QString::fromLatin1(c.track), "Genre", "2000"});
        const QByteArray bytes = ReadAll(path);
        const QByteArray tail = bytes.right(128);
        EXPECT_EQ(tail.startsWith("TAG"), c.id3v1Track >= 0);
        if (c.id3v1Track >= 0) {
            // The ID3v1 track byte holds the number before the first /. 7/12 gives 7, /12 gives 0,
            // and 300 keeps only its low byte, 300 & 0xFF = 44.
            EXPECT_EQ(quint8(tail[126]), c.id3v1Track);
            EXPECT_EQ(tail.mid(3, 3), "Tit");
        }
        const QByteArray ape = tags2::Mutagen(
            path, "from mutagen.apev2 import APEv2\ntry:\n a = APEv2(P)\n print(a['Artist'], a['Title'], a['Album'], a['Track'])\n"
                  "except Exception: print('none')");
        // The APE track is cut for 7/12 but /12 stays whole; mutagen prints the four items
        // separated by blanks.
        EXPECT_EQ(ape.trimmed(), c.apeTrack ? QByteArray("Art Tit Alb ") + c.apeTrack : QByteArray("none"));
        ASSERT_EQ(bytes.startsWith("ID3"), c.id3v2Track != nullptr) << "no ID3v2 tag is made where none was";
        if (c.id3v2Track) {
            const QByteArray v2 = tags2::Mutagen(
                path, "from mutagen.id3 import ID3\nt = ID3(P)\nprint(t['TPE1'], t['TIT2'], t['TALB'], t['TRCK'])");
            // On the .mp3 file the ID3v2 track is cut to 7 as well, while the .wav keeps 7/12.
            EXPECT_EQ(v2.trimmed(), QByteArray("Art Tit Alb ") + c.id3v2Track);
        }
        EXPECT_TRUE(host.log.filter("free").isEmpty()) << "the MP3 family is written while it plays";
    }
}

TEST(TrackInfo, AWriteKeepsTheLyrics3FlagsItDidNotChange)
{
    // Timed lyrics with the indicator saying so, and a third flag (no random selection) behind.
    const QByteArray lyrics = "[00:01]One\r\n[00:02]Two";
    // IND00003 with 111 sets three flags, and the LYR field carries the timed lyrics with a
    // five-digit length.
    QByteArray block = "LYRICSBEGININD00003111LYR" + QByteArray::number(lyrics.size()).rightJustified(5, '0') + lyrics;
    block += QByteArray::number(block.size()).rightJustified(6, '0') + "LYRICS200";
    TempDir dir;
    const QString path = Mp3(dir, "timed.mp3");
    const QByteArray audio = ReadAll(path);
    // The file ends with audio, then the Lyrics3 block, then an ID3v1 tag titled Old.
    WriteAll(path, audio + block + Id3v1Block("Old", "Artist", 1, 17));

    FakeHost host;
    WriteTagInfo(host, path, {"Artist", "New", "Album", "1", "", ""});
    const QByteArray bytes = ReadAll(path);
    ASSERT_TRUE(bytes.startsWith(audio));
    // The search starts at the end of the original audio, and the new APE tag lies between that
    // audio and the lyrics block.
    const QByteArray tail = bytes.mid(bytes.indexOf("LYRICSBEGIN", audio.size()));  // behind the new APE tag
    EXPECT_TRUE(tail.startsWith("LYRICSBEGININD00003111LYR")) << tail.left(40).constData();
    EXPECT_TRUE(tail.contains(lyrics));
    // The last 128 bytes are the ID3v1 tag, whose title field now starts with New and a NUL.
    EXPECT_EQ(tail.right(128).mid(3, 4), QByteArray("New\0", 4));
}

TEST(TrackInfo, AnId3v2WriteKeepsTheFramesTheUserDidNotEdit)
{
    TempDir dir;
    // 2.4 frames that 2.3 does not define, written by mutagen.
    const QString v24 = tags2::MakeAudio(dir, "v24.mp3", "libmp3lame", {"-id3v2_version", "4", "-metadata", "title=Old"});
    // These 2.4 frames and the RVA2 gain must come back unchanged, since the write below changes
    // only artist and title.
    tags2::Mutagen(v24, "from mutagen.id3 import ID3, TSOP, TSOA, TMOO, TDRL, RVA2\nt = ID3(P)\n"
                        "t.add(TSOP(encoding=3, text='Band, The'))\nt.add(TSOA(encoding=3, text='Album Sort'))\n"
                        "t.add(TMOO(encoding=3, text='Calm'))\nt.add(TDRL(encoding=3, text='2012'))\n"
                        "t.add(RVA2(desc='track', channel=1, gain=-3.5, peak=0.5))\nt.save(P, v2_version=4)");
    // A 2.2 tag as an old tagger left it (no current tool writes 2.2), with its sort-order and
    // compilation frames.
    const QString v22 = Mp3(dir, "v22.mp3");
    const auto frame = [](const char* id, const QByteArray& text) {
        const QByteArray data = '\0' + text;
        // ID3v2.2 frame: three-letter id, three-byte big-endian size, then the data, starting with
        // encoding byte 0.
        return QByteArray(id) + char(0) + char(data.size() >> 8) + char(data.size()) + data;
    };
    const QByteArray frames = frame("TT2", "Old") + frame("TP1", "Artist") + frame("TSP", "Band, The") +
                              frame("TCP", "1") + frame("TST", "Old Sort");
    // Version 2.2 header with no flags. The size goes in the last two synchsafe bytes, seven bits
    // each: the five frames take 62 bytes, written as 0 and 62, and sizes up to 16383 fit.
    const QByteArray header = QByteArray("ID3\x02\x00\x00\x00\x00", 8) + char(frames.size() >> 7) + char(frames.size() & 0x7F);
    WriteAll(v22, header + frames + ReadAll(v22));

    // mutagen reads the 2.2 frames under their newer names, so TSOP, TCMP and TSOT with their old
    // values show that TSP, TCP and TST survived the write.
    const struct Case {
        QString path;
        const char* script;
        const char* want;
    } cases[] = {
        {v24, "print(t['TIT2'], t['TSOP'], t['TSOA'], t['TMOO'], t['TDRL'], t['RVA2:track'].gain)",
         "New Title Band, The Album Sort Calm 2012 -3.5"},
        {v22, "print(t['TIT2'], t['TSOP'], t['TCMP'], t['TSOT'])", "New Title Band, The 1 Old Sort"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        FakeHost host;
        // Album, track, genre and year are empty here, yet the frames not edited must remain.
        WriteTagInfo(host, c.path, {"Artist", "New Title", "", "", "", ""});
        EXPECT_EQ(tags2::Mutagen(c.path, QStringLiteral("from mutagen.id3 import ID3\nt = ID3(P)\n") + c.script).trimmed(),
                  c.want);
    }
}

TEST(TrackInfo, AWriteInPlaceClearsTheTemporariesOfAKilledWriteAndKeepsOtherFiles)
{
    TempDir dir;
    // only an ID3v2 tag, which a write changes in place (an ID3v1 or APE tag is rewritten through a
    // temporary, whose opening clears the old ones)
    const QString path = tags2::MakeAudio(dir, "song.wav", "pcm_s16le");
    tags2::Mutagen(path, "from mutagen.id3 import ID3, TIT2\nt = ID3(); t.add(TIT2(encoding=3, text='old')); t.save(P)");
    FakeHost host;
    // The first write settles the tag's content and size. The second changes only values of equal
    // length, Tit to Tix and 1 to 2, so it can go in place.
    WriteTagInfo(host, path, {"Art", "Tit", "Alb", "1", "", ""});  // the tag now fits in place
    // One name follows the writer's temporary pattern: the path, .~tavix-, twelve letters, ~. The
    // other, path plus ~, does not.
    const QString leftover = path + ".~tavix-abcdefghijkl~", backup = path + "~";
    for (const QString& f : {leftover, backup}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half a write");
        file.close();
        // as a write killed an hour ago left it
        timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(f).constData(), times, 0), 0);
    }
    const qint64 size = QFileInfo(path).size();
    WriteTagInfo(host, path, {"Art", "Tix", "Alb", "2", "", ""});
    // An equal size shows the write went in place, so the removal checked next happened on that
    // path and not through a rewrite.
    ASSERT_EQ(QFileInfo(path).size(), size) << "the tags were not written in place";
    EXPECT_FALSE(QFile::exists(leftover)) << "the killed write's temporary stayed beside the track";
    EXPECT_TRUE(QFile::exists(backup)) << "a file the player did not make was deleted";
}

TEST(TrackInfo, WriteIntoFlacAndCueReferencesToTheirFile)
{
    TempDir dir;
    const QString flac = tags2::MakeAudio(dir, "a.flac", "flac");
    FakeHost host;
    host.streamOpen = true;
    // The path before | is the file written. streamOpen is set to show that a FLAC write neither
    // frees nor reopens the stream.
    WriteTagInfo(host, flac + "|0|100*Sheet", {"Art", "Tit", "Alb", "2/9", "Genre", "2000"});
    EXPECT_EQ(tags2::Tool("metaflac", {"--show-tag=ARTIST", "--show-tag=TITLE", "--show-tag=ALBUM",
                                       "--show-tag=TRACKNUMBER", "--show-tag=GENRE", flac}),
              "ARTIST=Art\nTITLE=Tit\nALBUM=Alb\nTRACKNUMBER=2/9\n");
    EXPECT_EQ(host.log, QStringList({"expand " + flac + "|0|100*Sheet"})) << "FLAC is written while it plays";

    host.log.clear();
    WriteTagInfo(host, "http://radio.example/a.flac", {"Art", "Tit", "Alb", "2", "", ""});
    EXPECT_TRUE(host.log.isEmpty()) << "an address is never written";
}

TEST(TrackInfo, ARefusedFlacSaveSaysSo)
{
    // SmallFileSystem mounts a small tmpfs, and fill() uses up its free space, so the file cannot
    // grow.
    testsupport::SmallFileSystem fs;
    if (!fs.available())
        GTEST_SKIP() << "no tmpfs could be mounted here";
    TempDir dir;
    const QString flac = fs.file("a.flac");
    ASSERT_TRUE(QFile::copy(tags2::MakeAudio(dir, "a.flac", "flac"), flac));
    ASSERT_TRUE(fs.fill());
    FakeHost host;
    // A 20000-letter title outgrows the FLAC padding, so the save needs space the full file system
    // cannot give.
    WriteTagInfo(host, flac, {"Art", QString(20000, u'x'), "Alb", "1", "", ""});  // more than the padding holds
    // ShowInformation logs caption: text, so the last entry carries the caption Information with
    // the message.
    EXPECT_EQ(host.log.last(),
              "Information: Failed to update tag.\n\nCheck if FLAC file is being used by other application.");
}

TEST(TrackInfo, WholeFileWritesReleaseThePlayingStreamAndReopenIt)
{
    TempDir dir;
    const QString ogg = tags2::MakeAudio(dir, "a.ogg", "libvorbis", {"-metadata", "title=Old"});
    const QString wma = tags2::MakeAudio(dir, "a.wma", "wmav2", {"-metadata", "title=Old"});
    const QString m4a = tags2::MakeAudio(dir, "a.m4a", "aac", {"-metadata", "title=Old"});
    const QString opus = tags2::MakeAudio(dir, "a.opus", "libopus", {"-metadata", "title=Old"});
    // Ogg, WMA, MP4 and Opus are rewritten whole. With the stream open, the host must free the
    // channel first and reopen it at the saved position.
    for (const QString& path : {ogg, wma, m4a, opus}) {
        SCOPED_TRACE(path.toStdString());
        FakeHost host;
        host.streamOpen = true;
        host.position = 123;
        WriteTagInfo(host, path, {"Art", "Tit", "Alb", "5", "Genre", "2000"});
        EXPECT_EQ(host.log, QStringList({"expand " + path, "free", "reopen 123"}));
        const QByteArray tags = tags2::Mutagen(
            path,
            "t = mutagen.File(P, easy=not P.endswith('.wma')).tags\nk = ('artist', 'title', 'album', 'tracknumber') "
            "if not P.endswith('.wma') else ('Author', 'Title', 'WM/AlbumTitle', 'WM/TrackNumber')\n"
            "print(*[str(t[x][0]) for x in k])");
        EXPECT_EQ(tags.trimmed(), "Art Tit Alb 5");
        host.log.clear();
        host.streamOpen = false;
        WriteTagInfo(host, path, {"Art", "Tit", "Alb", "5", "", ""});
        EXPECT_EQ(host.log, QStringList({"expand " + path})) << "nothing to release when nothing plays";
    }
}

TEST(TrackInfo, FormatLabelIsTheUpperCaseExtension)
{
    // The label is the extension upper-cased. A cue reference uses the path before |, while a dot
    // inside a folder name, an address or a missing extension gives an empty label.
    const struct Case {
        const char* location;
        const char* label;
    } cases[] = {
        {"/m/a.flac", "FLAC"},
        {"/m/live.flac|0|2000*Live", "FLAC"},
        {"/u/a.b/c", ""},
        {"http://radio.example/stream", ""},
        {"/m/noext", ""},
        {"/m/x.Mp3", "MP3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFormatLabel(c.location), c.label) << c.location;
}

TEST(TrackInfo, FormatAndInformationLines)
{
    // 300 s and 12000000 bytes give 12000000 × 8 / 300 = 320000 bit/s, shown as 320K; each part
    // starts with a blank.
    EXPECT_EQ(FormatLine(44100, 300, 12000000), " 44100 320K");
    EXPECT_EQ(FormatLine(48000, 0, 12000000), " 48000") << "no bit rate without a length";
    EXPECT_EQ(FormatLine(44100, 300, -1), " 44100") << "no bit rate without a file size";

    const TStreamInfo all{"A", "T", "Album", "5", "Rock", "2001"};
    // The album is followed by (year), then the track and the genre, each after a blank; an empty
    // year or track leaves out its part.
    EXPECT_EQ(InformationLine("Album", all), "Album(2001) 5 Rock");
    EXPECT_EQ(InformationLine("Album", {"", "", "", "", "Rock", ""}), "Album Rock");
    EXPECT_EQ(InformationLine("", all), "") << "nothing without an album";
}

TEST(TrackInfo, LoadTextFileEndsEveryLineWithCrLf)
{
    TempDir dir;
    // A UTF-8 BOM is dropped, and CR, LF and CRLF all become CRLF, with one added to the last line
    // too. A UTF-16 little-endian BOM switches the decoding, and empty input stays empty.
    const struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"utf8.txt", "\xEF\xBB\xBFone\ntwo", "one\r\ntwo\r\n"},
        {"mixed.txt", "a\r\nb\rc\n\nd\n", "a\r\nb\r\nc\r\n\r\nd\r\n"},
        {"utf16.txt", QByteArray("\xFF\xFE" "h\0i\0\n\0", 8), "hi\r\n"},
        {"empty.txt", "", ""},
    };
    for (const Case& c : cases) {
        WriteAll(dir.file(c.name), c.bytes);
        EXPECT_EQ(LoadTextFile(dir.file(c.name)), c.text) << c.name;
    }
    EXPECT_EQ(LoadTextFile(dir.file("missing.txt")), "");
    EXPECT_EQ(LoadTextFile(dir.path()), "") << "a folder reads as empty";
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("fifo.lrc")).constData(), 0600), 0);
    EXPECT_EQ(LoadTextFile(dir.file("fifo.lrc")), "") << "a FIFO reads as empty without blocking";
}

TEST(TrackInfo, EveryCorpusFileIsReadInOneProcess)
{
    if (testsupport::CorpusDir().isEmpty())
        GTEST_SKIP() << testsupport::CorpusMissing();
    QStringList files;
    QDirIterator it(testsupport::CorpusDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    QByteArray out;
    // All files go to one tagprobe run with a 120000 ms timeout, so state left behind by one file
    // meets the next.
    const int rc = testsupport::Run(TAVIX_BINARY_DIR "/bin/tagprobe", QStringList{"read", "info"} + files, &out, 120000);
    EXPECT_EQ(rc, 0) << "no file makes the reader fail or crash";
    // Each record starts with File=, after a newline or at the very start for the first, so the
    // count must equal the number of files.
    EXPECT_EQ(out.count("\nFile=") + out.startsWith("File="), files.size());
}
