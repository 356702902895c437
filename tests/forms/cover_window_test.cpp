// The started window choosing, loading and rendering covers.
#include "app_folders.h"
#include "started_form.h"

#include "metadata/versefind.h"
#include "presentation/cover_decode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMovie>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Fills a whole picture with one colour, so a test can tell which file reached the screen by
// sampling a single pixel. The format follows the extension of the path. A failed save fails the
// test but only returns from this helper.
void SavePicture(const QString& path, QColor colour, QSize size = {40, 40})
{
    QImage i(size, QImage::Format_RGB32);
    i.fill(colour);
    ASSERT_TRUE(i.save(path)) << path.toStdString();
}

// Writes one second of sine tone with ffmpeg, in the container the extension names. It returns the
// path so callers can build and use it in one line. EXPECT rather than ASSERT keeps the caller
// running if the tool fails.
QString MakeAudio(const QString& path)
{
    EXPECT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", path}), 0);
    return path;
}

// The window as a track of path plays: the stream state FindCover asks for, without a device.
void Playing(StartedForm& f, const QString& path, const QString& artist, const QString& album)
{
    // Rows are added only when the list is empty, so tests that already listed several tracks with
    // rows keep that list unchanged.
    if (f.main.MList.Count() == 0)
        f.rows({path});
    f.main.CurrentPath = path;
    f.main.StreamOpen = true;
    f.main.NowArtist = artist;
    f.main.NowAlbum = album;
    f.main.pmShowCover.setChecked(true);
    // The folder scan runs before CoverSearchNeeded is set and FindCover is called. Because
    // waitForCover blocks until the search has finished, callers can read CoverSource, CoverImage
    // and the bitmaps as soon as Playing returns.
    f.main.ScanCoverFolder(false);
    f.main.CoverSearchNeeded = true;
    f.main.FindCover();
    f.waitForCover();
}

// Counts only exact matches: a log holding LoadCoverImage twice gives 2 for that step.
int Count(const std::vector<QString>& log, const QString& step) { return int(std::count(log.begin(), log.end(), step)); }

// Samples the middle pixel, for example (20, 20) in a 40 x 40 picture, so a one-colour picture
// yields its fill colour.
QColor Centre(const QImage& i) { return i.pixelColor(i.width() / 2, i.height() / 2); }

}  // namespace

TEST(CoverWindowTest, EmbeddedPictureBeatsTheFolderAndIsPainted)
{
    AppFolders dirs;
    StartedForm f;
    const QString mp3 = MakeAudio(dirs.music + "Song.mp3");
    SavePicture(dirs.music + "cover.jpg", Qt::red);
    SavePicture(dirs.music + "pic.png", Qt::blue);
    // mutagen adds an APIC front-cover frame (type 3) that carries the blue PNG to the mp3's ID3
    // tag.
    ASSERT_EQ(testsupport::Run("/usr/bin/python3",
                               {"-c",
                                "import sys\nfrom mutagen.id3 import ID3, APIC\nt = ID3()\n"
                                "t.add(APIC(encoding=3, mime='image/png', type=3, desc='', data=open(sys.argv[2], "
                                "'rb').read()))\nt.save(sys.argv[1])",
                                mp3, dirs.music + "pic.png"}),
              0);
    // Once pic.png is gone, the blue picture exists only inside the tag, so a blue centre can only
    // come from the embedded copy and not from a folder file.
    QFile::remove(dirs.music + "pic.png");
    Playing(f, mp3, "Band", "Record");
    EXPECT_EQ(f.main.CoverSource.Source, "id3v2");
    EXPECT_TRUE(f.main.BackgroundFile.isEmpty());
    ASSERT_FALSE(f.main.WallpaperBitmap.isNull());
    EXPECT_EQ(Centre(f.main.WallpaperBitmap), QColor(Qt::blue)) << "cover.jpg shown over the tag's picture";
    EXPECT_TRUE(f.main.CoverShown);

    // the painter gets the rendered bitmap and the cover area, and paints it into the back buffer
    const presentation::PaintState s = f.main.MakePaintState();
    EXPECT_EQ(s.picture, &f.main.WallpaperBitmap);
    EXPECT_EQ(s.CoverRect, f.main.CoverRect);
    ASSERT_FALSE(f.main.CoverRect.isEmpty());
    f.main.RedrawAll();
    const QColor c = f.main.BackBuffer.pixelColor(f.main.CoverRect.center());
    // Requiring blue to be more than twice red and green allows some blending in the back buffer
    // instead of demanding exact blue.
    EXPECT_GT(c.blue(), 2 * c.red());
    EXPECT_GT(c.blue(), 2 * c.green());
}

TEST(CoverWindowTest, FolderCoverLoadsOncePerAlbumAndVanishedPicturesEndTheSearch)
{
    AppFolders dirs;
    std::vector<QString> log;  // outlives the window, which logs as it stops
    StartedForm f;
    f.main.StepLog = &log;
    const QString a = MakeAudio(dirs.music + "a.wav"), b = MakeAudio(dirs.music + "b.wav");
    // The file name starts with the album name, Record, and that is how this picture is found as
    // the folder cover.
    SavePicture(dirs.music + "Record front.png", Qt::green);
    f.rows({a, b});
    f.main.MList.setVisible(true);
    Playing(f, a, "Band", "Record");
    EXPECT_EQ(f.main.BackgroundFile, dirs.music + "Record front.png");
    // The number of loads after the first track is the baseline. The second track of the same
    // album must not add to it.
    const int loads = Count(log, "LoadCoverImage");
    EXPECT_GE(loads, 1);
    Playing(f, b, "Band", "Record");
    EXPECT_EQ(Count(log, "LoadCoverImage"), loads) << "the second track of the album loaded the cover again";
    EXPECT_FALSE(f.main.CoverImage.isNull());

    // a picture deleted while the list is hidden (no rescan can run) is dropped and the search ends
    f.main.CoverCandidates << dirs.music + "gone.png";
    f.main.MList.setVisible(false);
    QFile::remove(dirs.music + "Record front.png");
    // Clearing CoverKey and changing the album to Other make this a new search. Both candidates
    // are now missing: gone.png never existed and Record front.png was just deleted.
    f.main.CoverKey.clear();
    Playing(f, a, "Band", "Other");
    EXPECT_TRUE(f.main.CoverImage.isNull());
    EXPECT_TRUE(f.main.BackgroundFile.isEmpty());
    EXPECT_FALSE(f.main.CoverShown);
}

TEST(CoverWindowTest, DownloadsOnlyWithAnAlbum)
{
    AppFolders dirs;
    std::vector<QString> log;  // outlives the window, which logs as it stops
    StartedForm f;
    f.main.StepLog = &log;
    QDir().mkpath(dirs.app + "plugins");
    // The plug-in is copied into the plugins folder under AppDir, and AppDir is then pointed at
    // that folder so the window can find it.
    ASSERT_TRUE(QFile::copy(TAVIX_BINARY_DIR "/test-plugins/versefind/Versefind.so", dirs.app + "plugins/Versefind.so"));
    f.main.AppDir = dirs.app;
    f.main.Options.downloadCover = true;
    const QString a = MakeAudio(dirs.music + "a.wav");
    f.main.MList.setVisible(true);
    // An empty album must not start a download, even with downloadCover on.
    Playing(f, a, "Band", "");
    EXPECT_FALSE(f.main.CoverSearchPending) << "a download started without an album";
    Playing(f, a, "Band", "Record");
    EXPECT_TRUE(f.main.CoverSearchPending);
    QElapsedTimer t;
    t.start();
    // Polls for up to 5 s in 50 ms slices, because the plug-in answers asynchronously with
    // WMCoverSearchDone.
    while (Count(log, "WMCoverSearchDone") == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(Count(log, "WMCoverSearchDone"), 1) << "the plug-in's answer did not reach the window";
    EXPECT_TRUE(QFile::exists(dirs.music + "Record cover.png"));
    // Unloads the plug-in library so later tests do not start with it still loaded.
    metadata::UnloadVersefindLibrary();
}

TEST(CoverWindowTest, AnimatedFolderPicturePlaysUnblurredInTheCoverArea)
{
    AppFolders dirs;
    StartedForm f;
    const QString a = MakeAudio(dirs.music + "a.wav");
    // Builds a two-frame GIF, red then blue, with each frame shown for 5 hundredths of a second.
    ASSERT_EQ(testsupport::Run("convert", {"-delay", "5", "-size", "40x20", "xc:red", "xc:blue", dirs.music + "cover.gif"}),
              0);
    // Nonzero blur and transparency give the later checks meaning: the animated cover must still
    // appear unblurred and opaque.
    f.options.SliderImgBlur.setPosition(40);
    f.options.SliderImgTrans.setPosition(40);
    f.main.MList.setVisible(true);
    Playing(f, a, "Band", "Record");
    EXPECT_TRUE(f.main.CoverAnimated);
    EXPECT_TRUE(f.main.AnimatedCoverShown);
    EXPECT_TRUE(f.main.BlurredWallpaperBitmap.isNull()) << "an animated cover was blurred";
    ASSERT_NE(f.main.CoverAnimator, nullptr);
    EXPECT_EQ(f.main.CoverAnimator->state(), QMovie::Running);
    // frames land in the back buffer's cover area, opaque (no transparency applied)
    f.main.RedrawAll();
    QElapsedTimer t;
    t.start();
    bool sawRed = false, sawBlue = false;
    while (t.elapsed() < 3000 && !(sawRed && sawBlue)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QColor c = f.main.BackBuffer.pixelColor(f.main.CoverRect.center());
        // Alpha above 240 shows that the transparency slider was not applied to the frames.
        sawRed |= c.red() > 200 && c.blue() < 60 && c.alpha() > 240;
        sawBlue |= c.blue() > 200 && c.red() < 60 && c.alpha() > 240;
    }
    EXPECT_TRUE(sawRed && sawBlue) << "the two frames did not both show";

    // a single-frame GIF is rendered like any picture
    f.main.pmShowCoverClick(&f.main.pmShowCover);
    EXPECT_FALSE(f.main.AnimatedCoverShown);
    ASSERT_EQ(testsupport::Run("convert", {"-size", "40x20", "xc:red", dirs.music + "cover.gif"}), 0);
    f.main.pmShowCoverClick(&f.main.pmShowCover);
    f.waitForCover();
    EXPECT_TRUE(f.main.pmShowCover.checked());
    EXPECT_FALSE(f.main.CoverAnimated);
    // A still picture goes through the normal path, so with blur at 40 a blurred copy now exists.
    EXPECT_FALSE(f.main.BlurredWallpaperBitmap.isNull());
}

TEST(CoverWindowTest, LargePicturesShowAtTheScreensSizeAndBrokenOnesNot)
{
    AppFolders dirs;
    StartedForm f;
    const QString a = MakeAudio(dirs.music + "a.wav");
    f.main.MList.setVisible(true);
    // beyond the 128 MB a picture reader may take at full size
    ASSERT_EQ(testsupport::Run("/usr/bin/python3",
                               {"-c",
                                "import struct, sys, zlib\n"
                                "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
                                "rows = (b'\\0' + b'\\0\\0\\xff' * 6000) * 6000\n"
                                "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 6000, "
                                "6000, 8, 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(rows, 1)) + chunk(b'IEND', b''))",
                                dirs.music + "cover.png"}),
              0);
    // At full size this picture needs 6000 x 6000 x 4 = 144,000,000 bytes, above 128 MB
    // (134,217,728). Every pixel is pure blue (0, 0, 255), which the check on the centre relies
    // on.
    Playing(f, a, "Band", "Record");
    ASSERT_FALSE(f.main.CoverImage.isNull()) << "a 6000 x 6000 cover was never shown";
    const QSize screen = f.main.screen()->size();
    // CoverDecodeSize gives the reduced size expected for a 6000 x 6000 source on this screen.
    EXPECT_EQ(f.main.CoverImage.size(), presentation::CoverDecodeSize({6000, 6000}, screen))
        << "read at more than the screen can show";
    EXPECT_TRUE(f.main.CoverShown);
    EXPECT_EQ(Centre(f.main.WallpaperBitmap), QColor(Qt::blue));

    // a JPEG cut short is not shown grey at its bottom: it is not shown
    QFile::remove(dirs.music + "cover.png");
    ASSERT_EQ(testsupport::Run("convert", {"-size", "300x300", "plasma:", dirs.music + "whole.jpg"}), 0);
    const QByteArray jpeg = testsupport::ReadAll(dirs.music + "whole.jpg");
    QFile::remove(dirs.music + "whole.jpg");
    // Only the first half of the JPEG is written, so decoding runs out of data partway through.
    ASSERT_TRUE(testsupport::WriteAll(dirs.music + "cover.jpg", jpeg.left(jpeg.size() / 2)));
    // A forced rescan is needed because the folder's files have just changed.
    f.main.ScanCoverFolder(true);
    f.main.CoverKey.clear();
    Playing(f, a, "Band", "Other");
    EXPECT_TRUE(f.main.CoverImage.isNull()) << "a truncated picture was shown";
    EXPECT_TRUE(f.main.BackgroundFile.isEmpty());
    EXPECT_FALSE(f.main.CoverShown);

    // so is a bitmap cut short, while the whole one shows
    QFile::remove(dirs.music + "cover.jpg");
    ASSERT_EQ(testsupport::Run("convert", {"-size", "300x300", "xc:lime", dirs.music + "whole.bmp"}), 0);
    const QByteArray bmp = testsupport::ReadAll(dirs.music + "whole.bmp");
    QFile::remove(dirs.music + "whole.bmp");
    // Each case writes cover.bmp again and uses its own album, Cut or Whole, so neither case sees
    // the result of the other.
    const struct { QByteArray bytes; bool shown; } bitmaps[] = {{bmp.left(bmp.size() / 2), false}, {bmp, true}};
    for (const auto& [bytes, shown] : bitmaps) {
        ASSERT_TRUE(testsupport::WriteAll(dirs.music + "cover.bmp", bytes));
        f.main.ScanCoverFolder(true);
        f.main.CoverKey.clear();
        Playing(f, a, "Band", shown ? "Whole" : "Cut");
        EXPECT_EQ(!f.main.CoverImage.isNull(), shown) << (shown ? "a whole bitmap was not shown" : "a truncated bitmap was shown");
        EXPECT_EQ(f.main.CoverShown, shown);
    }
}

TEST(CoverWindowTest, AnEmbeddedPictureThatCannotBeReadGivesWayToTheFolders)
{
    AppFolders dirs;
    StartedForm f;
    const QString mp3 = MakeAudio(dirs.music + "Song.mp3");
    SavePicture(dirs.music + "cover.jpg", Qt::red);
    // The frame holds the PNG signature followed by junk, so the embedded picture cannot be
    // decoded.
    ASSERT_EQ(testsupport::Run("/usr/bin/python3",
                               {"-c",
                                "import sys\nfrom mutagen.id3 import ID3, APIC\nt = ID3()\n"
                                "t.add(APIC(encoding=3, mime='image/png', type=3, desc='', data=b'\\x89PNG\\r\\n\\x1a\\n broken'))\n"
                                "t.save(sys.argv[1])",
                                mp3}),
              0);
    f.main.MList.setVisible(true);
    Playing(f, mp3, "Band", "Record");
    // No source is recorded for the unreadable tag, and the search falls through to the folder's
    // red cover.jpg.
    EXPECT_TRUE(f.main.CoverSource.empty());
    EXPECT_EQ(f.main.BackgroundFile, dirs.music + "cover.jpg");
    ASSERT_FALSE(f.main.WallpaperBitmap.isNull());
    const QColor c = Centre(f.main.WallpaperBitmap);
    EXPECT_TRUE(c.red() > 200 && c.green() < 60 && c.blue() < 60) << "the folder's red picture does not show";
}
