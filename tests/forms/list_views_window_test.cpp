// The lists of the started window under the mouse and keys: a slow second click opens the rename
// editors, Enter renames the row, its tags and its file, Esc leaves all as it was; a double click
// plays; the wheel scrolls and closes an edit; the pointer over a row shows its hint; the current
// list's summary comes from a worker.
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "library/track_rows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Tests treat this as an interval that one 100 ms tick of the command timer stays within and a
// second tick passes (100 < 150 < 200).
constexpr int kDoubleClickMs = 150;

// The window is held in a unique_ptr so a test, or each case of a loop, can start a new window and
// drop it before the next.
struct ListViews : ::testing::Test, AppFolders {
    std::unique_ptr<StartedForm> w;
    // The system interval is read when the fixture is constructed, before SetUp changes it, and
    // TearDown puts it back so later tests see the usual value.
    int savedInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval();

    TMainForm& m() { return w->main; }
    void SetUp() override { QGuiApplication::styleHints()->setMouseDoubleClickInterval(kDoubleClickMs); }
    void TearDown() override
    {
        // The summary worker is stopped before the window it reports to is destroyed.
        if (w)
            w->main.StopSummaryWorker();
        w.reset();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(savedInterval);
    }
    // The sine file gets album "Jazz" and track 3 in every case; EXPECT is used rather than ASSERT
    // because gtest's ASSERT cannot be used in a function that returns a value.
    QString tone(const QString& name, const QString& artist, const QString& title, int seconds = 1,
                 const QString& ext = ".flac")
    {
        // For name "b" with the default extension the file is music + "b.flac".
        const QString path = music + name + ext;
        EXPECT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i",
                                              QString("sine=frequency=440:duration=%1").arg(seconds), "-metadata",
                                              "artist=" + artist, "-metadata", "title=" + title, "-metadata",
                                              "album=Jazz", "-metadata", "track=3", "-y", path}),
                  0);
        return path;
    }
    // a started window showing the track list with these rows
    void start(const QStringList& paths)
    {
        w = std::make_unique<StartedForm>();
        m().resize(480, 270);
        m().show();
        w->rows(paths);
        m().ArrangeLayout();
        m().UpdateThumb(&m().MList);
    }
    // The result is the middle of the row as currently scrolled: panel top + list top + 2 + (row -
    // TopIndex) * RowHeight + RowHeight / 2, for example 2 + 18 + 9 = 29 below the list for row 1
    // at TopIndex 0 with 18-pixel rows; a row past the last one gives a point below the rows.
    QPoint rowPoint(int row) const
    {
        const QRect r = w->main.ListWindowRect(w->main.MList);
        return QPoint(r.left() + 20, w->main.Geometry.MListPanel.top() + w->main.Geometry.MList.top() + 2
                                         + (row - w->main.MList.TopIndex) * w->main.RowHeight + w->main.RowHeight / 2);
    }
    void mouse(QEvent::Type type, QPoint at)
    {
        // The left button stays held after a press or double click and is released by a release; a
        // move reports no buttons at all.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), m().mapToGlobal(QPointF(at)), b, type == QEvent::MouseMove ? Qt::NoButton : held,
                      Qt::NoModifier);
        QApplication::sendEvent(&m(), &e);
    }
    void click(int row)
    {
        mouse(QEvent::MouseButtonPress, rowPoint(row));
        mouse(QEvent::MouseButtonRelease, rowPoint(row));
    }
    // as the X server's events reach the window: the second press comes as the double click alone
    void doubleClick(int row)
    {
        click(row);
        mouse(QEvent::MouseButtonDblClick, rowPoint(row));
        mouse(QEvent::MouseButtonRelease, rowPoint(row));
        WaitForOpen(w->main);  // a double-click on a row plays it
    }
    // The key goes straight to the given widget, whatever has focus.
    void key(QWidget* to, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(to, &e);
    }
    // two slow clicks on the row: the second opens the editors once the command timer's ticks
    // (100 ms each, fired by hand) have waited out the double-click time
    bool openEditorsOn(int row)
    {
        click(row);
        click(row);
        // Timer2's interval carries the pending command: only a second click on a row that is
        // already selected sets it to cmRename.
        if (m().Timer2.interval() != TMainForm::cmRename)
            return false;
        // The first tick falls within the double-click time, so the editors must still be closed
        // after it.
        m().Timer2.fire();
        if (m().InPlaceEditing)
            return false;  // never within the double-click time
        // At most three more ticks are allowed for the editors to open.
        for (int i = 0; i < 3 && !m().InPlaceEditing; ++i)
            m().Timer2.fire();
        return m().InPlaceEditing;
    }
    metadata::TStreamInfo tags(const QString& path)
    {
        metadata::TStreamInfo t;
        m().ReadTagInfo(path, t);
        return t;
    }
};

}  // namespace

TEST_F(ListViews, SlowSecondClickOpensBothEditorsAndEnterRenamesFileAndTags)
{
    const QString a = tone("a", "Someone", "First"), b = tone("b", "Other", "Second");
    start({a, b});
    click(1);
    // The first click moves the selection to row 1, so it must not arm a rename.
    EXPECT_NE(m().Timer2.interval(), TMainForm::cmRename) << "a click that changed the selection arms nothing";
    ASSERT_TRUE(openEditorsOn(1));
    EXPECT_FALSE(m().TitleEditor->isHidden());
    EXPECT_FALSE(m().AlbumEditor->isHidden());
    // The title editor joins artist and title with " - ", and the album editor joins album and
    // track the same way.
    EXPECT_EQ(m().TitleEditor->text(), "Other - Second");
    EXPECT_EQ(m().AlbumEditor->text(), "Jazz - 3");
    EXPECT_EQ(m().MakePaintState().editors[0].row, 1) << "the painter draws the editor over its row";

    m().TitleEditor->setText("Queen - Bohemian Rhapsody");
    // QLineEdit::setText does not emit textEdited, so the signal is sent by hand as typing would
    // send it.
    emit m().TitleEditor->textEdited(m().TitleEditor->text());
    key(m().TitleEditor, Qt::Key_Return);
    EXPECT_FALSE(m().InPlaceEditing);
    EXPECT_TRUE(m().TitleEditor->isHidden());
    // The new file name is the editor's text plus the original extension.
    const QString renamed = music + "Queen - Bohemian Rhapsody.flac";
    EXPECT_TRUE(QFileInfo::exists(renamed));
    EXPECT_FALSE(QFileInfo::exists(b));
    // The committed text is split at " - " into artist "Queen" and title "Bohemian Rhapsody".
    const metadata::TStreamInfo t = tags(renamed);
    EXPECT_EQ(t.Artist, "Queen");
    EXPECT_EQ(t.Title, "Bohemian Rhapsody");
    EXPECT_EQ(t.Album, "Jazz") << "what was not edited stays";
    ListItem* row = m().MList.Selected();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Caption, "Queen - Bohemian Rhapsody");
    EXPECT_EQ(library::SubItem(row, library::tsLocation), renamed);
    // The renamed row marks the list as changed so that it is saved later.
    EXPECT_TRUE(m().PlaylistChanged);
}

TEST_F(ListViews, EditingOnlyTheAlbumKeepsArtistTitleAndTheFilesName)
{
    // hyphens inside an artist and a title are common: AC-DC, "Song - Live"
    const QString mp3 = music + "jack.mp3";
    // The MP3 starts without tags; mutagen then writes hyphenated values that a split at every
    // dash would break up.
    ASSERT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=duration=1", "-y", mp3}), 0);
    const char* kTags = "import sys\nfrom mutagen.easyid3 import EasyID3\nt = EasyID3()\nt['artist'] = 'AC-DC'\n"
                        "t['title'] = 'Jack - Live'\nt['album'] = 'Orig Album'\nt['tracknumber'] = '5'\nt.save(sys.argv[1])\n";
    ASSERT_EQ(testsupport::Run("/usr/bin/python3", {"-c", kTags, mp3}), 0);
    start({mp3});
    ASSERT_TRUE(openEditorsOn(0));
    // The shown text holds two dashes, and the test checks that committing only the album does not
    // split it again.
    ASSERT_EQ(m().TitleEditor->text(), "AC-DC - Jack - Live");
    ASSERT_EQ(m().AlbumEditor->text(), "Orig Album - 5");

    // the user clicks into the album editor, replaces its text and commits
    QTest::mouseClick(m().AlbumEditor, Qt::LeftButton);
    QTest::keyClick(m().AlbumEditor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(m().AlbumEditor, "New Album - 5");
    QTest::keyClick(m().AlbumEditor, Qt::Key_Return);
    EXPECT_FALSE(m().InPlaceEditing);
    EXPECT_TRUE(QFileInfo::exists(mp3)) << "an untouched title never renames the file";
    // Only the original file is left in the folder; no copy under another name appears.
    EXPECT_EQ(QDir(music).entryList({"*.mp3"}), QStringList{"jack.mp3"});
    QByteArray read;
    ASSERT_EQ(testsupport::Run("/usr/bin/python3",
                               {"-c",
                                "import sys\nfrom mutagen.easyid3 import EasyID3\nt = EasyID3(sys.argv[1])\n"
                                "print('|'.join(t[k][0] for k in ('artist', 'title', 'album', 'tracknumber')))",
                                mp3},
                               &read),
              0);
    // Artist and title come back whole, while album and track take the new values.
    EXPECT_EQ(read.trimmed(), "AC-DC|Jack - Live|New Album|5") << "mutagen reads the file's tags";
}

namespace {

// What independent readers make of a file: mutagen's artist|title|album|track (for an MP3 also its
// APE and ID3v1 tags, the ID3v1 track last), ffprobe's album, and the md5 of ffmpeg's decoding.
struct ReadBack {
    // tags holds one line per tag set mutagen read (three lines for an MP3), album holds what
    // ffprobe printed, and audio holds ffmpeg's md5 line.
    QString tags, album, audio;
};
ReadBack readBack(const QString& path)
{
    // For an MP3 the last 128 bytes are read as an ID3v1 tag: 30-byte fields at offsets 33, 3 and
    // 63 (artist, title, album), each cut at the first NUL, then the track byte at 126.
    static const char* kScript
        = "import sys, mutagen\nP = sys.argv[1]\n"
          "if P.endswith('.wma'):\n"
          "    t = mutagen.File(P).tags\n"
          "    print('|'.join(str(t[k][0].value) if k in t else '' for k in ('Author', 'Title', 'WM/AlbumTitle', "
          "'WM/TrackNumber')))\n"
          "else:\n"
          "    t = mutagen.File(P, easy=True).tags or {}\n"
          "    print('|'.join(t.get(k, [''])[0] for k in ('artist', 'title', 'album', 'tracknumber')))\n"
          "if P.endswith('.mp3'):\n"
          "    from mutagen.apev2 import APEv2\n"
          "    a = APEv2(P)\n"
          "    print('|'.join(str(a.get(k, '')) for k in ('Artist', 'Title', 'Album', 'Track')))\n"
          "    b = open(P, 'rb').read()[-128:]\n"
          "    print('|'.join(b[s:s + 30].split(b'\\0')[0].decode('latin-1').strip() for s in (33, 3, 63)) + '|' + "
          "str(b[126]))\n";
    ReadBack r;
    QByteArray out;
    // Exit codes are not checked here; a failing reader leaves its field empty, which the callers'
    // comparisons then catch.
    testsupport::Run("/usr/bin/python3", {"-c", kScript, path}, &out);
    r.tags = QString::fromUtf8(out).trimmed();
    out.clear();
    testsupport::Run(
        "ffprobe",
        {"-v", "error", "-show_entries", "format_tags=album:stream_tags=album", "-of", "default=nw=1:nk=1", path},
        &out);
    r.album = QString::fromUtf8(out).trimmed();
    out.clear();
    // ffmpeg decodes only the audio streams and prints one md5 of the samples, which stays the
    // same while only the tags change.
    testsupport::Run("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-f", "md5", "-"}, &out);
    r.audio = QString::fromUtf8(out).trimmed();
    return r;
}

}  // namespace

// Real names hold the characters some file systems refuse (AC/DC, "Heroes", What?): an edit of one
// field shows and keeps the others as they are, in every format the player writes, and the sound
// stays the same to the bit. Only a file name made of them leaves those characters out.
TEST_F(ListViews, AnEditKeepsEveryOtherTagAsItIsInEveryFormat)
{
    // renamed is nullptr where the edit must leave the file's name as it is.
    const struct Case {
        const char* file;
        QStringList codec;
        const char *artist, *title, *album;
        bool titleEdit;  // else the album editor is typed into
        const char* typed;
        const char* want;  // the tags read back afterwards
        const char* renamed;
    } cases[] = {
        {"a.mp3",
         {"libmp3lame", "-write_id3v1", "1"},
         "AC/DC",
         "Back In Black",
         "Live: 1999",
         false,
         "What? - 7",
         "AC/DC|Back In Black|What?|7\nAC/DC|Back In Black|What?|7\nAC/DC|Back In Black|What?|7",
         nullptr},
        {"b.flac",
         {"flac"},
         "AC/DC",
         "Back In Black",
         "Live: 1999 <Remaster>",
         true,
         "AC/DC - Hells Bells",
         "AC/DC|Hells Bells|Live: 1999 <Remaster>|5",
         "ACDC - Hells Bells.flac"},
        {"c.ogg",
         {"libvorbis"},
         "David Bowie",
         "\"Heroes\"",
         "<3",
         false,
         "Low: \"Heroes\" - 7",
         "David Bowie|\"Heroes\"|Low: \"Heroes\"|7",
         nullptr},
        {"d.wma",
         {"wmav2"},
         "C:\\Band\\One",
         "A|B*C",
         "Side: \"A\"",
         false,
         "Side <B> - 7",
         "C:\\Band\\One|A|B*C|Side <B>|7",
         nullptr},
        {"e.m4a",
         {"aac"},
         "AC/DC",
         "\"Heroes\"",
         "What?",
         false,
         "Live: 1999 - 7",
         "AC/DC|\"Heroes\"|Live: 1999|7",
         nullptr},
        {"f.opus",
         {"libopus"},
         "David Bowie",
         "What?",
         "<3 \\o/",
         false,
         "Low: <3 - 7",
         "David Bowie|What?|Low: <3|7",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = music + c.file;
        // The codec options go right after -c:a; for the MP3 they include -write_id3v1 1, so that
        // file also carries an ID3v1 tag.
        ASSERT_EQ(testsupport::Run("ffmpeg",
                                   QStringList{"-v", "error", "-f", "lavfi", "-i", "sine=duration=1", "-c:a"}
                                       << c.codec
                                       << QStringList{"-metadata", QString("artist=") + c.artist, "-metadata",
                                                      QString("title=") + c.title, "-metadata",
                                                      QString("album=") + c.album, "-metadata", "track=5", "-y", path}),
                  0);
        // The MP3 also gets an APEv2 tag with the same values, so all three tag sets it carries
        // are checked after the edit.
        if (path.endsWith(".mp3")) {
            ASSERT_EQ(testsupport::Run(
                          "/usr/bin/python3",
                          {"-c",
                           "import sys\nfrom mutagen.apev2 import APEv2\na = APEv2()\n"
                           "a['Artist'], a['Title'], a['Album'], a['Track'] = sys.argv[2:6]\na.save(sys.argv[1])",
                           path, c.artist, c.title, c.album, "5"}),
                      0);
        }
        // The sound's hash is taken before the edit and compared with the one taken afterwards.
        const QString audio = readBack(path).audio;
        ASSERT_FALSE(audio.isEmpty());
        start({path});
        ASSERT_TRUE(openEditorsOn(0));
        EXPECT_EQ(m().TitleEditor->text(), QString(c.artist) + " - " + c.title) << "the editors open with the tags";
        EXPECT_EQ(m().AlbumEditor->text(), QString(c.album) + " - 5");
        QLineEdit* typedInto = c.titleEdit ? m().TitleEditor : m().AlbumEditor;
        QTest::mouseClick(typedInto, Qt::LeftButton);
        QTest::keyClick(typedInto, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typedInto, QString::fromUtf8(c.typed));
        QTest::keyClick(typedInto, Qt::Key_Return);
        EXPECT_FALSE(m().InPlaceEditing);
        EXPECT_TRUE(w->messages.isEmpty()) << w->messages.join('\n').toStdString();
        // In the FLAC case the committed "AC/DC - Hells Bells" names the file "ACDC - Hells
        // Bells.flac", with the slash left out.
        const QString now = c.renamed ? music + c.renamed : path;
        EXPECT_TRUE(QFileInfo::exists(now)) << "a name made of the tags leaves out \\ / | ? * < > : \"";
        const ReadBack after = readBack(now);
        EXPECT_EQ(after.tags, QString::fromUtf8(c.want)) << "mutagen reads the file's tags";
        // The album is the second-to-last field of want's first line, for example "Live: 1999
        // <Remaster>" in the FLAC case; contains is used because ffprobe may print it on more than
        // one line.
        const QString album = QString::fromUtf8(c.want).section(u'\n', 0, 0).section(u'|', -2, -2);
        EXPECT_TRUE(after.album.contains(album)) << "ffprobe reads " << after.album.toStdString();
        EXPECT_EQ(after.audio, audio) << "the sound is the same to the bit";
        // The worker is stopped and the window dropped before the next case starts a new one.
        m().StopSummaryWorker();
        w.reset();
    }
}

// A file whose kind has no tags the player can write is not shown as if its edit was kept.
TEST_F(ListViews, AnEditTheFileCannotTakeIsReported)
{
    const QString wav = music + "plain.wav";
    ASSERT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=duration=1", "-y", wav}), 0);
    // The bytes are kept to show that a refused tag write leaves the file unchanged.
    const QByteArray before = testsupport::ReadAll(wav);
    start({wav});
    ASSERT_TRUE(openEditorsOn(0));
    QTest::mouseClick(m().AlbumEditor, Qt::LeftButton);
    QTest::keyClicks(m().AlbumEditor, "Album");
    QTest::keyClick(m().AlbumEditor, Qt::Key_Return);
    // Exactly one message is shown for the refused edit.
    ASSERT_EQ(w->messages.size(), 1);
    EXPECT_TRUE(w->messages[0].contains("Tags of WAV files cannot be written")) << w->messages[0].toStdString();
    EXPECT_EQ(testsupport::ReadAll(wav), before);
}

TEST_F(ListViews, AClickOnEmptyListSpaceOpensNoEditor)
{
    start({tone("a", "A", "One"), tone("b", "B", "Two")});
    click(0);
    // Only two rows exist, so the point for row 3 lies in the empty space below them.
    const QPoint below = rowPoint(3);
    ASSERT_EQ(m().ListRowAt(m().MList, below), -1) << "the point lies below the rows";
    ASSERT_EQ(m().ListAt(below), &m().MList);
    mouse(QEvent::MouseButtonPress, below);
    mouse(QEvent::MouseButtonRelease, below);
    // Six ticks pass the double-click time more than enough; no editor may open anyway.
    for (int i = 0; i < 6; ++i)
        m().Timer2.fire();
    EXPECT_FALSE(m().InPlaceEditing) << "the click landed on no row";
    EXPECT_TRUE(!m().TitleEditor || m().TitleEditor->isHidden()) << "an editor shows";
}

TEST_F(ListViews, ARenameWaitsForAClickInProgressAndOpensWithItsTextSelected)
{
    start({tone("a", "A", "One"), tone("b", "B", "Two")});
    click(1);
    click(1);
    ASSERT_EQ(m().Timer2.interval(), TMainForm::cmRename);
    // a new press begins after the double-click time: the editor must not open under it
    mouse(QEvent::MouseButtonPress, rowPoint(1));
    for (int i = 0; i < 6; ++i)
        m().Timer2.fire();
    EXPECT_FALSE(m().InPlaceEditing) << "the editor opened while the button was down";
    mouse(QEvent::MouseButtonRelease, rowPoint(1));
    // Only after the release may the armed rename open the editor.
    for (int i = 0; i < 6 && !m().InPlaceEditing; ++i)
        m().Timer2.fire();
    ASSERT_TRUE(m().InPlaceEditing);
    // All of the text is selected when the editor opens, so the first typed key replaces it.
    EXPECT_EQ(m().TitleEditor->selectedText(), m().TitleEditor->text()) << "the whole text is selected";
    QTest::keyClicks(m().TitleEditor, "Typed");
    EXPECT_EQ(m().TitleEditor->text(), "Typed") << "what is typed replaces the text";
    key(m().TitleEditor, Qt::Key_Escape);
}

TEST_F(ListViews, RenameOntoAnExistingFileKeepsTheRowsLocation)
{
    // The second file is named "Queen - Taken.flac", the name the rename of row 0 would produce.
    const QString a = tone("a", "X", "Y"), taken = tone("Queen - Taken", "Q", "T");
    start({a, taken});
    ASSERT_TRUE(openEditorsOn(0));
    m().TitleEditor->setText("Queen - Taken");
    emit m().TitleEditor->textEdited(m().TitleEditor->text());
    // The keypad Enter commits just as Return does.
    key(m().TitleEditor, Qt::Key_Enter);
    EXPECT_TRUE(QFileInfo::exists(a)) << "nothing is replaced";
    // The existing file keeps its own tags: the edit did not write into it.
    EXPECT_EQ(tags(taken).Title, "T");
    // Every row still points at a file that exists.
    for (int r = 0; r < m().MList.Count(); ++r)
        EXPECT_TRUE(QFileInfo::exists(library::SubItem(m().MList.Item(r), library::tsLocation)));
}

// A file without write permission keeps its tags, its name and its row: the tag write is refused and
// told once, and nothing of the edit is applied without it (root, whom the system lets write it,
// included). Each way a format's tags are written: a FLAC with room for new tags in place, one
// without rewritten whole, MP3 in place, the others rewritten whole.
TEST_F(ListViews, EditingAReadOnlyFileChangesNeitherItsTagsNorItsName)
{
    struct Case {
        const char* name;
        const char* ext;
        // For FLAC, padded decides whether the file gets 8192 bytes of padding, room for new tags
        // in place.
        bool padded;
    };
    for (const Case& c : {Case{"tight", ".flac", false}, Case{"padded", ".flac", true}, Case{"mp3", ".mp3", false},
                          Case{"ogg", ".ogg", false}, Case{"opus", ".opus", false}, Case{"m4a", ".m4a", false},
                          Case{"wma", ".wma", false}}) {
        SCOPED_TRACE(c.name);
        const QString path = tone(c.name, "Someone", "First", 1, c.ext);
        if (QString(c.ext) == ".flac") {
            // All padding is removed first, so the unpadded FLAC has no room to grow its tags.
            ASSERT_EQ(testsupport::Run("metaflac", {"--remove", "--block-type=PADDING", "--dont-use-padding", path}),
                      0);
            if (c.padded) {
                ASSERT_EQ(testsupport::Run("metaflac", {"--add-padding=8192", path}), 0);
            }
        }
        // The file is made readable by owner, group and others, and writable by none.
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // An empty result means the file could not be opened, which the check below rejects.
        const auto bytes = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = bytes();
        ASSERT_FALSE(before.isEmpty());
        start({path});
        const QString caption = m().MList.Item(0)->Caption;
        ASSERT_TRUE(openEditorsOn(0));
        ASSERT_TRUE(m().AlbumEditor && !m().AlbumEditor->isHidden()) << "no tags would be written";
        // The message count before the edit; exactly one more must follow it.
        const qsizetype told = w->messages.size();
        QTest::keyClick(m().TitleEditor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m().TitleEditor, "Queen - Bohemian Rhapsody");
        QTest::keyClick(m().TitleEditor, Qt::Key_Return);
        EXPECT_FALSE(m().InPlaceEditing);
        EXPECT_EQ(w->messages.size(), told + 1) << w->messages.join(u'\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(music + "Queen - Bohemian Rhapsody" + c.ext));
        EXPECT_EQ(bytes(), before) << "the file's tags were written";
        // The failed edit must not leave the file with any write permission.
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther), 0);
        EXPECT_EQ(library::SubItem(m().MList.Item(0), library::tsLocation), path);
        EXPECT_EQ(m().MList.Item(0)->Caption, caption);
        m().StopSummaryWorker();
        w.reset();
    }
}

TEST_F(ListViews, ARightPressOnTheListCommitsTheEdit)
{
    start({tone("a", "Someone", "First")});
    ASSERT_TRUE(openEditorsOn(0));
    m().TitleEditor->setText("Typed");
    emit m().TitleEditor->textEdited(m().TitleEditor->text());
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(rowPoint(0)), m().mapToGlobal(QPointF(rowPoint(0))), Qt::RightButton,
                  Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&m(), &e);
    EXPECT_FALSE(m().InPlaceEditing);
    EXPECT_EQ(m().MList.Item(0)->Caption, "Typed");
    // The right press both commits the edit and records the right click for the menu.
    EXPECT_TRUE(m().ListRightClicked) << "the menu still offers Delete";
}

TEST_F(ListViews, TheWindowsMenuWaitsUntilAnEditIsClosed)
{
    const QString a = tone("a", "Someone", "First");
    start({a});
    controls::PopupMenu* shown = nullptr;
    // The menu is recorded rather than shown, so the test can see which menu would have opened.
    m().ShowPopupMenu = [&](controls::PopupMenu& menu, QPoint) { shown = &menu; };
    auto rightClick = [this](QPoint at) {
        // A right press with the right button held, then a release with no button held.
        for (auto [type, held] : {std::pair{QEvent::MouseButtonPress, Qt::RightButton},
                                  std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
            QMouseEvent e(type, QPointF(at), m().mapToGlobal(QPointF(at)), Qt::RightButton, held, Qt::NoModifier);
            QApplication::sendEvent(&m(), &e);
        }
    };
    // The point lies in the title strip, and the assertion after it checks that it is outside the
    // track list.
    const QPoint surface(40, 5);  // the title strip, outside both lists
    ASSERT_FALSE(m().ListWindowRect(m().MList).contains(surface));
    ASSERT_TRUE(openEditorsOn(0));
    QTest::keyClicks(m().TitleEditor, "Typed");
    rightClick(surface);
    EXPECT_EQ(shown, nullptr) << "no command of the menu can reach the row being edited";
    ASSERT_TRUE(m().InPlaceEditing) << "the edit stays open";
    key(m().TitleEditor, Qt::Key_Return);
    EXPECT_EQ(m().MList.Item(0)->Caption, "Typed");
    rightClick(surface);
    // Once the edit is committed, the same right click shows PopupMenu1.
    EXPECT_EQ(shown, &m().PopupMenu1) << "the menu is back once the edit is closed";
}

TEST_F(ListViews, EscLeavesCaptionTagsAndFile)
{
    const QString a = tone("a", "Someone", "First");
    start({a});
    ASSERT_TRUE(openEditorsOn(0));
    m().TitleEditor->setText("Queen - Nothing");
    emit m().TitleEditor->textEdited(m().TitleEditor->text());
    key(m().TitleEditor, Qt::Key_Escape);
    EXPECT_FALSE(m().InPlaceEditing);
    // The caption stays "a", as it was before the edit.
    EXPECT_EQ(m().MList.Item(0)->Caption, "a");
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_EQ(tags(a).Title, "First");
    // Cancelling does not mark the list as changed.
    EXPECT_FALSE(m().PlaylistChanged);
}

TEST_F(ListViews, DoubleClickPlaysAndOpensNoEditor)
{
    start({tone("a", "A", "One"), tone("b", "B", "Two"), tone("c", "C", "Three")});
    doubleClick(0);
    ASSERT_TRUE(m().StreamOpen);
    EXPECT_EQ(m().CurrentIndex, 0);
    // while a row plays, the pick plays through the play order
    doubleClick(2);
    EXPECT_TRUE(m().StreamOpen);
    EXPECT_EQ(m().CurrentIndex, 2);
    // The window title follows the playing row's caption, "c".
    EXPECT_EQ(m().windowTitle(), "c");
    // Ticks after the double clicks must not open a rename.
    for (int i = 0; i < 4; ++i)
        m().Timer2.fire();
    EXPECT_FALSE(m().InPlaceEditing);
}

TEST_F(ListViews, WheelOrScrollBarCommitsAnEditAndScrolls)
{
    const QString a = tone("a", "A", "One");
    QStringList paths{a};
    for (int i = 0; i < 60; ++i)
        paths << QStringLiteral("/nowhere/row %1.mp3").arg(i);
    start(paths);
    ASSERT_TRUE(openEditorsOn(0));
    m().TitleEditor->setText("Edited");
    emit m().TitleEditor->textEdited(m().TitleEditor->text());
    const QPoint at = rowPoint(1);
    auto wheel = [&](int notches) {
        QWheelEvent e(QPointF(at), m().mapToGlobal(QPointF(at)), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&m(), &e);
    };
    // The list is focused first, so the wheel scrolls at once instead of only focusing it.
    m().FocusedList = &m().MList;
    wheel(-1);
    EXPECT_FALSE(m().InPlaceEditing) << "the wheel ends the edit";
    EXPECT_EQ(m().MList.Item(0)->Caption, "Edited");
    // One notch scrolls by the system's wheel scroll lines.
    EXPECT_EQ(m().MList.TopIndex, QApplication::wheelScrollLines());
    // A notch the other way brings the list back to the top.
    wheel(1);
    EXPECT_EQ(m().MList.TopIndex, 0);

    // a press on the scroll bar below its thumb: no editor stays over a row that scrolls away
    ASSERT_TRUE(openEditorsOn(0));
    QTest::keyClicks(m().TitleEditor, "A typed");  // sorts first: the row stays in view
    const QRect list = m().ListWindowRect(m().MList);
    // The press point is 20 pixels below the thumb, in list coordinates, and the assertion keeps
    // it inside the list.
    const int y = m().MListThumbRect.bottom() + 20;
    ASSERT_LT(y, list.height());
    const QPoint below(list.right() - m().Geometry.SystemScrollBarWidth - 3, list.top() + y);
    mouse(QEvent::MouseButtonPress, below);
    EXPECT_FALSE(m().InPlaceEditing) << "the scroll bar ends the edit";
    EXPECT_TRUE(m().TitleEditor->isHidden());
    EXPECT_EQ(m().MList.Item(0)->Caption, "A typed");
    EXPECT_TRUE(QFileInfo::exists(a)) << "a title without a dash keeps the file's name";
    mouse(QEvent::MouseButtonRelease, below);
    // The press ended the edit and the release still paged the list by VisibleRows.
    EXPECT_EQ(m().MList.TopIndex, m().VisibleRows(m().MList)) << "and the press still pages the list";
}

TEST_F(ListViews, SelectAllAndSetPositionKeys)
{
    start({tone("a", "A", "One"), tone("b", "B", "Two"), tone("c", "C", "Three")});
    doubleClick(1);
    ASSERT_TRUE(m().StreamOpen);
    // Ctrl+A selects all three rows.
    key(&m(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(m().MList.SelCount(), 3);
    // Esc narrows the selection to the playing row.
    key(&m(), Qt::Key_Escape);
    EXPECT_EQ(m().MList.SelCount(), 1);
    EXPECT_EQ(m().MList.ItemIndex(), 1) << "the playing row";
}

TEST_F(ListViews, PointerOverARowShowsItsHintOnce)
{
    const QString a = tone("a", "Someone", "First");
    start({a});
    mouse(QEvent::MouseMove, rowPoint(0));
    // The hint has four lines: "artist - title", "album track", the stream details, and the path.
    const QStringList lines = m().ListHintText.split('\n');
    ASSERT_EQ(lines.size(), 4) << m().ListHintText.toStdString();
    EXPECT_EQ(lines[0], "Someone - First");
    EXPECT_EQ(lines[1], "Jazz 3");
    // The stream line starts with the length in seconds and the sample rate and ends with the
    // format name.
    EXPECT_TRUE(lines[2].startsWith("1 44100 ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(" FLAC"));
    EXPECT_EQ(lines[3], a);
    EXPECT_FALSE(library::SubItem(m().MList.Item(0), library::tsFormat).isEmpty()) << "the format is kept";
    // At (1, 1) the pointer is over no row, so the hint is cleared.
    mouse(QEvent::MouseMove, QPoint(1, 1));
    EXPECT_TRUE(m().ListHintText.isEmpty());
}

TEST_F(ListViews, CurrentListSummaryComesFromTheWorker)
{
    // Each row names a range of the same file as "path|start|end*A"; the three ranges follow each
    // other from 0 to 6000.
    start({"/m/disc.flac|0|1000*A", "/m/disc.flac|1000|3000*A", "/m/disc.flac|3000|6000*A"});
    // A row is added to ListView1 so that hovering over list 0 has a row to describe.
    ListItem* list = m().ListView1.Add();
    list->Caption = "mine";
    m().ListIndex = 0;
    m().ListView1MouseMove(0, false);
    // The worker runs apart from the test, so the summary is polled up to 100 times, every 10 ms.
    for (int i = 0; i < 100 && m().ListSummary.isEmpty(); ++i)
        testsupport::Spin(10);
    // The summary is the row count followed by the total length.
    EXPECT_EQ(m().ListSummary, "3 0:10:00");
    EXPECT_TRUE(m().ListHintText.contains("3 0:10:00"));
    // a change of the rows drops it; a late result of the old list is discarded
    m().StartListSummary();
    library::NewTrackRow(m().MList, "/m/disc.flac|6000|7000*A", "four");
    EXPECT_TRUE(m().ListSummary.isEmpty());
    testsupport::Spin(100);
    EXPECT_TRUE(m().ListSummary.isEmpty());
}

TEST_F(ListViews, RenameFilesToCaptionsMovesLocalFilesOnly)
{
    const QString a = tone("a", "A", "One");
    start({a, "/m/disc.flac|0|1000*A"});
    // The slash in the caption is left out of the new name, which becomes "ACDC - Hells
    // Bells.flac".
    m().MList.Item(0)->Caption = "AC/DC - Hells Bells";
    m().MList.Item(1)->Caption = "Other";
    m().RenameFilesToCaptions(0);
    EXPECT_EQ(library::SubItem(m().MList.Item(0), library::tsLocation), music + "ACDC - Hells Bells.flac");
    EXPECT_TRUE(QFileInfo::exists(music + "ACDC - Hells Bells.flac"));
    // A row naming a range of a file is not moved.
    EXPECT_EQ(library::SubItem(m().MList.Item(1), library::tsLocation), "/m/disc.flac|0|1000*A");
}

TEST_F(ListViews, PlayingFileMovesOnceItsStreamCloses)
{
    // The 5-second file is still playing when the rename is committed.
    const QString a = tone("a", "Someone", "First", 5);
    start({a});
    doubleClick(0);
    ASSERT_TRUE(m().StreamOpen);
    ASSERT_TRUE(openEditorsOn(0));
    m().TitleEditor->setText("Queen - Live");
    emit m().TitleEditor->textEdited(m().TitleEditor->text());
    key(m().TitleEditor, Qt::Key_Return);
    // The window title takes the new caption at once, while the open file keeps its name.
    EXPECT_EQ(m().windowTitle(), "Queen - Live") << "the title follows at once";
    EXPECT_TRUE(QFileInfo::exists(a)) << "the playing file waits";
    EXPECT_EQ(m().CurrentPath, a);
    // Stopping closes the stream, and only then is the pending file rename done.
    m().pmStopClick(&m().pmStop);
    const QString renamed = music + "Queen - Live.flac";
    EXPECT_TRUE(QFileInfo::exists(renamed));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(library::SubItem(m().MList.Item(0), library::tsLocation), renamed);
}

TEST_F(ListViews, LongTitleScrollsToKeepTheCaretInView)
{
    start({tone("a", "Someone", "First")});
    ASSERT_TRUE(openEditorsOn(0));
    // An offset of 2 is the text's place when it is not scrolled.
    EXPECT_EQ(m().EditorTextOffset[0], 2) << "a short text is not scrolled";
    QLineEdit* ed = m().TitleEditor;
    ed->end(false);
    for (int i = 0; i < 80; ++i) {
        // Each event carries the text "w", so the editor inserts a character for it.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, QStringLiteral("w"));
        QApplication::sendEvent(ed, &typed);
    }
    ASSERT_GT(ed->text().size(), 80);
    const QFontMetricsF fm(m().font());
    // The caret's x is the scroll offset plus the width of the text before the cursor.
    const double caret = m().EditorTextOffset[0] + fm.horizontalAdvance(ed->text().left(ed->cursorPosition()));
    EXPECT_LT(m().EditorTextOffset[0], 0);
    EXPECT_LE(caret, ed->width() + 1) << "the caret stays in view at the end";
    // Going back to the start sets the offset to 2 again.
    ed->home(false);
    EXPECT_EQ(m().EditorTextOffset[0], 2) << "and back at the start";
    key(ed, Qt::Key_Escape);
}

TEST_F(ListViews, DeleteInALongTitleLeavesNoGapAfterItsEnd)
{
    start({tone("a", "Someone", "First")});
    ASSERT_TRUE(openEditorsOn(0));
    QLineEdit* ed = m().TitleEditor;
    QTest::keyClick(ed, Qt::Key_End);
    for (int i = 0; i < 80; ++i)
        QTest::keyClick(ed, Qt::Key_W);
    // Five Left presses leave the caret five characters from the end, so four Deletes remove
    // characters after it.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(ed, Qt::Key_Left);
    const QFontMetricsF fm(m().font());
    // where the painter ends the editor's text
    auto textEnd = [&] {
        const presentation::RenameEditor r = m().MakePaintState().editors[0];
        return r.textOffset + fm.horizontalAdvance(r.text);
    };
    ASSERT_NEAR(textEnd(), ed->width(), 2) << "scrolled to its end";
    const qsizetype before = ed->text().size();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(ed, Qt::Key_Delete);
    ASSERT_EQ(ed->text().size(), before - 4);
    // After the deletion the offset is adjusted so the text still ends at the editor's right edge.
    EXPECT_NEAR(textEnd(), ed->width(), 2) << "the shorter text still reaches the right edge, hiding less of its start";
    key(ed, Qt::Key_Escape);
}

TEST_F(ListViews, PlaylistRenameMovesItsFileAndNeverOntoAnotherList)
{
    // The data folder is pointed into the test's temporary folder for this test and unset at its
    // end.
    qputenv("XDG_DATA_HOME", (tmp.path() + "/data").toUtf8());
    const QString a = tone("a", "A", "One");
    // Both list files hold the same single track.
    for (const char* name : {"mine.m3u8", "other.m3u8"})
        testsupport::WriteAll(app + "playlists/" + name, ("#EXTM3U\r\n" + a + "\r\n").toUtf8());
    // The settings name mine.m3u8 as the current list, so the window opens with it selected.
    testsupport::WriteAll(app + "tavix.ini", "[main]\r\nm3u=mine.m3u8\r\n");
    start({});
    ListItem* mine = m().ListView1.Selected();
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->Caption, "mine");
    auto rename = [&](const QString& typed) {
        // Renaming a playlist row opens only the title editor.
        m().RenameList = &m().ListView1;
        m().OpenInPlaceEditor();
        ASSERT_TRUE(m().InPlaceEditing);
        EXPECT_TRUE(m().AlbumEditor->isHidden()) << "a playlist has one editor";
        m().TitleEditor->setText(typed);
        emit m().TitleEditor->textEdited(typed);
        key(m().TitleEditor, Qt::Key_Return);
    };
    // "other" is refused because other.m3u8 already exists, so the row keeps its caption and file.
    rename("other");
    EXPECT_EQ(mine->Caption, "mine") << "two rows never share a list file";
    EXPECT_TRUE(QFileInfo::exists(app + "playlists/mine.m3u8"));
    EXPECT_EQ(testsupport::ReadAll(app + "playlists/other.m3u8"), ("#EXTM3U\r\n" + a + "\r\n").toUtf8());

    // The caption keeps the slash, while the file name uses "Road_Trip.m3u8" and the old file is
    // moved, not copied.
    rename("Road/Trip");
    EXPECT_EQ(mine->Caption, "Road/Trip");
    EXPECT_EQ(m().PlaylistFile, app + "playlists/Road_Trip.m3u8");
    EXPECT_TRUE(QFileInfo::exists(app + "playlists/Road_Trip.m3u8"));
    EXPECT_FALSE(QFileInfo::exists(app + "playlists/mine.m3u8"));
    qunsetenv("XDG_DATA_HOME");
}

TEST_F(ListViews, ArrowAndPageKeysMoveTheSelectionAndTheNextRow)
{
    QStringList paths;
    // The numbers are padded to two digits, "row 00" to "row 39", so the rows keep their order.
    for (int i = 0; i < 40; ++i)
        paths << QStringLiteral("/nowhere/row %1.mp3").arg(i, 2, 10, QChar('0'));
    start(paths);
    click(0);
    key(&m(), Qt::Key_Down);
    EXPECT_EQ(m().MList.ItemIndex(), 1);
    // The next row to play follows the selection.
    EXPECT_EQ(m().NextIndex, 1);
    key(&m(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(m().MList.SelCount(), 2);
    key(&m(), Qt::Key_PageDown);
    // A page step is one row less than a screen, so from row 2 the selection lands on 2 + page.
    const int page = m().VisibleRows(m().MList) - 1;
    EXPECT_EQ(m().MList.ItemIndex(), 2 + page);
    EXPECT_EQ(m().MList.SelCount(), 1);
    EXPECT_GT(m().MList.TopIndex, 0) << "the row is scrolled into view";
    for (int i = 0; i < 5; ++i)
        key(&m(), Qt::Key_PageDown);
    // Further pages stop at the last row, index 39.
    EXPECT_EQ(m().MList.ItemIndex(), 39) << "the last row at most";
    key(&m(), Qt::Key_Up, Qt::ControlModifier);
    // Ctrl+Up leaves the selection where it is.
    EXPECT_EQ(m().MList.ItemIndex(), 39) << "Ctrl+Up is the volume's";
}
