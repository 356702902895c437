// The started window's vision view: the built-in display drawn by the 33 ms tick into the back
// buffer, the vision toggles (key C) and "Stay on top" (key T).
#include "forms/started_form.h"
#include "support/test_support.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

// The fixture builds a window with plain bars and a 5 s, 1 kHz test tone loaded as its only row.
// Shuffle-like modes are off and the list panel is hidden.
struct Vision : StartedForm {
    testsupport::TempDir dir;
    explicit Vision(int visMode = presentation::vmBars, int sub = presentation::bsPlain)
    {
        for (MenuItem* m : {&main.pmRandom, &main.pmRepeat, &main.pmTrackPlay, &main.pmSwitch})
            m->setChecked(false);
        main.SetStyleShown(main.Options.listPanel, false);
        main.ListMode = library::lmNormal;
        main.VisMode = visMode;
        main.VisSubStyle = sub;
        // The window starts in layered mode.
        main.LayeredMode = true;
        main.FirstActivationDone = true;
        main.resize(480, 270);
        main.show();  // the display draws only in a visible window
        main.RecreateBackBuffer();
        main.pmVision_.setChecked(true);
        const QString f = dir.file(QStringLiteral("sine.wav"));
        // sox makes the tone from no input: 44.1 kHz, stereo, 5 s, 1000 Hz, at -10 dB. Its exit
        // code is not checked, so a missing tone shows up later as a stream that did not open.
        testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", f, "synth", "5", "sine", "1000", "vol", "-10dB"});
        rows({f});
    }
    // Runs the display's tick in real time.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            main.TimerFFT.fire();
            // Each fire is followed by 33 ms of sleep, so the tick sees the sound play on in real
            // time.
            QThread::msleep(33);
        }
    }
    // The bar whose column reaches highest in the back buffer.
    int tallestBar() const
    {
        const presentation::SpectrumGeometry& g = main.Spectrum.geo;
        int best = 0, bestTop = main.Spectrum.SpectrumHeight;
        for (int j = 1; j <= g.barCount; ++j) {
            // Bars are numbered from 1, so bar j's column starts (j - 1) bar widths right of the
            // box's left edge.
            const int x = g.boxLeft + (j - 1) * g.barWidth;
            for (int y = 2; y < main.Spectrum.SpectrumHeight; ++y)
                if (main.BackBuffer.pixelColor(x, y) == QColor::fromRgba(presentation::kPlainBarColour)) {
                    if (y < bestTop) {
                        bestTop = y;
                        best = j;
                    }
                    break;
                }
        }
        return best;
    }
};

}  // namespace

TEST(VisionWindow, TheTickDrawsTheSineIntoItsBar)
{
    Vision v;
    v.main.pmPlayClick(&v.main.pmPlay);
    WaitForOpen(v.main);
    ASSERT_TRUE(v.main.StreamOpen) << v.messages.join('\n').toStdString();
    EXPECT_TRUE(v.main.VisPanel.visible()) << "the requested vision opens with the stream";
    EXPECT_TRUE(v.main.pmVision.checked());
    EXPECT_TRUE(v.main.SpectrumActive);
    EXPECT_FALSE(v.main.MListPanel.visible());
    v.ticks(10);
    // Ten ticks of the 1 kHz tone should make bar 7 the tallest.
    EXPECT_EQ(v.tallestBar(), 7) << "a 1 kHz sine lies in bins 19-24";
    EXPECT_TRUE(v.main.TimerFFT.enabled()) << "the tick lets its timer go again";
}

TEST(VisionWindow, KeyCSwitchesBetweenListAndVision)
{
    Vision v;
    // The vision request is cleared before playing, so opening the stream leaves the vision
    // closed.
    v.main.pmVision_.setChecked(false);
    v.main.pmPlayClick(&v.main.pmPlay);
    WaitForOpen(v.main);
    ASSERT_TRUE(v.main.StreamOpen);
    EXPECT_FALSE(v.main.VisPanel.visible()) << "without the request the vision stays closed";

    v.main.SetStyleShown(v.main.Options.listPanel, true);
    v.main.MListPanel.setVisible(true);
    ASSERT_TRUE(v.main.KeyMenuKeyDown(Qt::Key_C, Qt::NoModifier));
    EXPECT_TRUE(v.main.VisPanel.visible()) << "C from the list opens the vision";
    EXPECT_TRUE(v.main.SpectrumActive);
    ASSERT_TRUE(v.main.KeyMenuKeyDown(Qt::Key_C, Qt::NoModifier));
    EXPECT_FALSE(v.main.VisPanel.visible()) << "C again shows the list";
    EXPECT_TRUE(v.main.MListPanel.visible());
    EXPECT_FALSE(v.main.SpectrumActive);
    EXPECT_FALSE(v.main.pmVision_.checked());
    // The checks end the vision here: it is closed, its request is unchecked, its Tag is 0, the
    // spectrum is inactive and the list is visible again.
    EXPECT_EQ(v.main.pmVision_.Tag, 0) << "the toggle returns to the vision";
    // Two ticks run while the list is shown, with no check after them.
    v.ticks(2);  // no display while the list shows
}

TEST(VisionWindow, KeyTTogglesStayOnTop)
{
    Vision v;
    v.main.SettingsChanged = false;
    ASSERT_TRUE(v.main.KeyMenuKeyDown(Qt::Key_T, Qt::NoModifier));
    EXPECT_TRUE(v.main.pmOnTop.checked());
    EXPECT_TRUE(v.main.pmOnTop___.checked());
    EXPECT_TRUE(v.main.SettingsChanged);
    ASSERT_TRUE(v.main.KeyMenuKeyDown(Qt::Key_T, Qt::NoModifier));
    EXPECT_FALSE(v.main.pmOnTop.checked());
    EXPECT_FALSE(v.main.pmOnTop___.checked());
}

TEST(VisionWindow, FullScreenHidesThePointerWithTheControlsAndMovementBringsItBack)
{
    Vision v;
    v.main.pmFullScr.setChecked(true);
    v.main.ControlsShown = true;
    // Firing Timer2 at a 3000 ms interval is treated as three quiet seconds.
    v.main.Timer2.setInterval(3000);
    v.main.Timer2.fire();
    EXPECT_FALSE(v.main.ControlsShown);
    EXPECT_EQ(v.main.cursor().shape(), Qt::BlankCursor) << "three quiet seconds in full screen hide the pointer";
    // Pointer movement inside the window brings the controls and the pointer back.
    v.main.WatchPointer(QPoint(50, 50), true);
    EXPECT_TRUE(v.main.ControlsShown);
    EXPECT_NE(v.main.cursor().shape(), Qt::BlankCursor) << "movement shows it again";
    // Outside full screen the same quiet period leaves the pointer visible.
    v.main.pmFullScr.setChecked(false);
    v.main.Timer2.setInterval(3000);
    v.main.Timer2.fire();
    EXPECT_NE(v.main.cursor().shape(), Qt::BlankCursor) << "outside full screen the pointer stays";
}

TEST(VisionWindow, TheSpectrogramCopiedReadyComposedLooksAsBlended)
{
    Vision v(presentation::vmSpectrogram);
    v.main.pmPlayClick(&v.main.pmPlay);
    WaitForOpen(v.main);
    ASSERT_TRUE(v.main.StreamOpen) << v.messages.join('\n').toStdString();
    v.ticks(8);
    // After eight ticks the spectrogram's ring has moved, so the ready-composed copy is not a
    // trivial one.
    ASSERT_NE(v.main.Spectrum.RowShift(), 0) << "the ring has turned";
    presentation::PaintState s = v.main.MakePaintState();
    ASSERT_NE(s.visComposed, nullptr);
    // the same panel blended the long way
    s.visComposed = nullptr;
    QImage blended = v.main.BackBuffer.copy();
    presentation::PaintRegion(blended, s, v.main.VisPanel.Bounds, presentation::PartVisualisation);
    EXPECT_EQ(v.main.BackBuffer, blended);
}
