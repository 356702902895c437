// Video in the started window: the add-on's masks, a video's picture in the vision panel following
// the sound's position, a video without sound, sound with a cover picture, and the window at the video's size.
#include "forms/started_form.h"
#include "support/test_support.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// A 320 x 240 video: red with a 440 Hz tone for 2 s, then blue with 880 Hz (or no sound at all).
QString MakeVideo(const testsupport::TempDir& dir, bool withSound)
{
    // The file name depends on whether sound is wanted, so a test could make both videos in one
    // folder.
    const QString path = dir.file(withSound ? QStringLiteral("red-blue.mp4") : QStringLiteral("mute.mp4"));
    // Inputs 0 and 1 are the red and blue colour sources, each 2 s at 25 frames per second.
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=320x240:d=2:r=25",
                     "-f", "lavfi", "-i", "color=c=blue:s=320x240:d=2:r=25"};
    // With sound, the sine inputs are numbered 2 and 3. The concat pairs each colour with its
    // tone, so the tone changes at the same moment as the colour.
    if (withSound)
        args << "-f" << "lavfi" << "-i" << "sine=f=440:d=2" << "-f" << "lavfi" << "-i" << "sine=f=880:d=2"
             << "-filter_complex" << "[0:v][2:a][1:v][3:a]concat=n=2:v=1:a=1[v][a]" << "-map" << "[v]" << "-map" << "[a]"
             << "-c:a" << "aac";
    else
        args << "-filter_complex" << "[0:v][1:v]concat=n=2:v=1:a=0[v]" << "-map" << "[v]";
    // With -g 25 there is a keyframe every 25 frames, which is once per second at this frame rate.
    args << "-c:v" << "libx264" << "-pix_fmt" << "yuv420p" << "-g" << "25" << path;
    // EXPECT is used because gtest's ASSERT cannot return from a function with a value. A failed
    // encode is recorded and the path is still returned.
    EXPECT_EQ(testsupport::Run("ffmpeg", args), 0);
    return path;
}

struct VideoWindow : StartedForm {
    testsupport::TempDir dir;
    VideoWindow()
    {
        // Random, repeat, track play and switch are unchecked, so playing a single row just plays
        // that row.
        for (MenuItem* m : {&main.pmRandom, &main.pmRepeat, &main.pmTrackPlay, &main.pmSwitch})
            m->setChecked(false);
        main.SetStyleShown(main.Options.listPanel, false);
        main.ListMode = library::lmNormal;
        main.FirstActivationDone = true;
        main.resize(480, 270);
        main.show();
        // The back buffer is rebuilt after show so it matches the shown size before centre()
        // samples it.
        main.RecreateBackBuffer();
        main.pmVision_.setChecked(true);
    }
    void play(const QString& path)
    {
        rows({path});
        main.pmPlayClick(&main.pmPlay);
        WaitForOpen(main);
        ASSERT_TRUE(main.StreamOpen) << messages.join('\n').toStdString();
    }
    // Reads the back buffer, not the screen, at the centre of the vision panel's bounds.
    QColor centre() const { return main.BackBuffer.pixelColor(main.VisPanel.Bounds.center()); }
    // Whether the panel's centre comes near the colour within ms (the picture is encoded, so not exact).
    bool showsWithin(QColor want, int ms)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            const QColor c = centre();
            // The colour matches when every channel is within 40 of the target, since the encoded
            // colour is not exact.
            if (std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 && std::abs(c.blue() - want.blue()) < 40)
                return true;
            if (t.elapsed() > ms)
                return false;
            // The loop spins 20 ms between samples so the player can decode and draw in between.
            testsupport::Spin(20);
        }
    }
};

constexpr int kPictureWaitMs = 5000;

}  // namespace

TEST(VideoWindow, TheAddOnTakesTheVideoMasks)
{
    VideoWindow w;
    ASSERT_TRUE(w.main.DShowReady) << "libmpv is installed with the player's dependencies";
    EXPECT_TRUE(w.main.VideoExts.startsWith(QLatin1String("*.mp4;*.mkv;")));
    // The test expects mp4 to be missing from the audio masks once the video add-on has claimed
    // it.
    EXPECT_FALSE(w.main.AudioExts.contains(QLatin1String("*.mp4;"), Qt::CaseInsensitive)) << "the video add-on takes mp4 over";
    EXPECT_FALSE(w.main.PluginExts.contains(QLatin1String("*.webm;"), Qt::CaseInsensitive));
    EXPECT_TRUE(w.options.cbVideo.enabled());
    EXPECT_TRUE(w.options.cbVideo.Caption.endsWith(QLatin1String("(mp4;mkv;avi;mov;flv;h264;264;rmvb;rm;wmv;webm;ts;mts;m2ts;mpeg;mpg;mp4v;hdmov;vob;divx;)")));
    // The lookup is expected to be case-insensitive, so an upper-case .MKV still counts as video.
    EXPECT_EQ(w.main.GetFileKind(QStringLiteral("/x/clip.MKV")), library::fkVideo);
}

TEST(VideoWindow, ThePictureFollowsTheSoundThroughSeekAndPause)
{
    VideoWindow w;
    w.play(MakeVideo(w.dir, true));
    EXPECT_TRUE(w.main.VideoMode);
    EXPECT_TRUE(w.main.DShowChannel);
    EXPECT_TRUE(w.main.VisPanel.visible());
    // The 4 s clip is expected to report a track length of 40. The 2 s song further down reports
    // 20.
    EXPECT_EQ(w.main.TrackLength(), 40);
    EXPECT_TRUE(w.showsWithin(Qt::red, kPictureWaitMs)) << "centre " << w.centre().name().toStdString();

    w.main.pmTransp_Click(nullptr);  // the view applied with the video: an opaque window
    ASSERT_FALSE(w.main.LayeredMode);
    // The test expects 30 to fall in the blue second half of the clip and 5 in the red first half.
    w.main.SeekTo(30);
    EXPECT_TRUE(w.showsWithin(Qt::blue, kPictureWaitMs)) << "centre " << w.centre().name().toStdString();

    w.main.pmPlayClick(&w.main.pmPlay);  // pause
    ASSERT_TRUE(w.main.IsPaused());
    w.main.SeekTo(5);
    EXPECT_TRUE(w.showsWithin(Qt::red, kPictureWaitMs)) << "a paused seek shows its frame";
    testsupport::Spin(500);
    // A wait of 0 ms takes exactly one sample, after half a second of paused time has passed.
    EXPECT_TRUE(w.showsWithin(Qt::red, 0)) << "the paused picture stays";
}

TEST(VideoWindow, AVideoWithoutSoundPlaysSilenceOfItsLength)
{
    VideoWindow w;
    w.play(MakeVideo(w.dir, false));
    EXPECT_TRUE(w.main.VideoMode);
    EXPECT_EQ(w.main.TrackLength(), 40);
    EXPECT_TRUE(w.showsWithin(Qt::red, kPictureWaitMs));
}

TEST(VideoWindow, SoundWithACoverPictureIsNoVideo)
{
    VideoWindow w;
    const QString path = w.dir.file(QStringLiteral("song.mp4"));
    // The single mjpeg frame is marked as an attached picture, so the file carries a cover but no
    // moving video.
    ASSERT_EQ(testsupport::Run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=2", "-f", "lavfi", "-i",
                                          "color=c=red:s=64x64:d=0.04", "-map", "0", "-map", "1", "-c:a", "aac", "-c:v",
                                          "mjpeg", "-frames:v", "1", "-disposition:v", "attached_pic", path}),
              0);
    // The kind is chosen by extension, so this sound file still goes to the video add-on.
    ASSERT_EQ(w.main.GetFileKind(path), library::fkVideo) << "an .mp4 goes to the video add-on";
    w.play(path);
    EXPECT_TRUE(w.main.DShowChannel);
    EXPECT_FALSE(w.main.VideoMode) << "the cover is no picture to play";
    EXPECT_TRUE(w.main.AudioStreamOpen);
    EXPECT_EQ(w.main.TrackLength(), 20);
}

TEST(VideoWindow, ChangeSizesTheWindowToTheVideo)
{
    VideoWindow w;
    w.play(MakeVideo(w.dir, false));
    // The remembered client size is set to the current size before pmChangeClick, so the result
    // reflects only the command.
    w.main.NormalClientWidth = w.main.width();
    w.main.NormalClientHeight = w.main.height();
    w.main.pmChangeClick(&w.main.pmChange);
    EXPECT_EQ(QSize(w.main.NormalClientWidth, w.main.NormalClientHeight), QSize(320, 240));
    EXPECT_EQ(w.main.size(), QSize(320, 240));
}
