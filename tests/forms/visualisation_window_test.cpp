// Visualisation plug-ins in the started window: the list, the start with a stream (deferred until the
// first activation), the calls and the song title, the picture in the panel, the fallbacks to the
// bars, the stop deadline, a start asked for during a stop, and the hand-over to the next stream.
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

const QString kFake = QStringLiteral(TAVIX_BINARY_DIR "/tests/vis/vis_fake.so");
const QString kVisTest = QStringLiteral(TAVIX_BINARY_DIR "/test-plugins/vis/vis_test.so");

// The stand-in plug-in at one path: steered and read through its own exports (the player's dlopen
// of the same file shares its state).
struct FakeVis {
    void* lib = nullptr;
    explicit FakeVis(const QString& path, bool attachOk = true, int busyPolls = 0)
    {
        lib = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_TRUE(lib) << dlerror();
        if (lib)
            reinterpret_cast<void (*)(int, int)>(dlsym(lib, "vis_fake_configure"))(attachOk ? 1 : 0, busyPolls);
    }
    QStringList calls() const
    {
        return QString::fromUtf8(reinterpret_cast<const char* (*)()>(dlsym(lib, "vis_fake_calls"))()).split('\n', Qt::SkipEmptyParts);
    }
    int feeds() const { return reinterpret_cast<int (*)()>(dlsym(lib, "vis_fake_feeds"))(); }
};

struct Places : AppFolders {
    Places() { QDir().mkpath(app + "plugins"); }
    // Copies a built plug-in into plugins/ under a name; its path.
    QString plugin(const QString& built, const QString& name)
    {
        const QString to = app + "plugins/" + name;
        EXPECT_TRUE(QFile::copy(built, to));
        return to;
    }
};

struct VisWindow : StartedForm {
    testsupport::TempDir dir;
    QString tone;
    explicit VisWindow(bool activated = true)
    {
        for (MenuItem* m : {&main.pmRandom, &main.pmRepeat, &main.pmTrackPlay, &main.pmSwitch})
            m->setChecked(false);
        main.SetStyleShown(main.Options.listPanel, false);
        main.ListMode = library::lmNormal;
        main.VisMode = presentation::vmFirstPlugin;
        main.LayeredMode = true;
        main.FirstActivationDone = activated;
        main.resize(480, 270);
        main.show();
        main.RecreateBackBuffer();
        main.pmVision_.setChecked(true);
        tone = dir.file(QStringLiteral("sine.wav"));
        testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", tone, "synth", "20", "sine", "1000", "vol", "-6dB"});
        rows({tone, tone});
    }
    void use(const QStringList& plugins)
    {
        main.VisPlugins = plugins;
        main.VisPluginCount = int(plugins.size());
    }
    void play()
    {
        main.pmPlayClick(&main.pmPlay);
        WaitForOpen(main);
        ASSERT_TRUE(main.StreamOpen) << messages.join('\n').toStdString();
    }
    bool idleWithin(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (main.VisPhase != presentation::VisPhase::Idle && t.elapsed() < ms)
            testsupport::Spin(10);
        return main.VisPhase == presentation::VisPhase::Idle;
    }
};

// The started window playing the tone with the stand-in plug-in as its only visualisation.
struct FakePlaying {
    Places place;
    QString path;
    FakeVis fake;
    VisWindow w;
    explicit FakePlaying(const QString& name, int busyPolls = 0)
        : path(place.plugin(kFake, name)), fake(path, true, busyPolls)
    {
        w.use({path});
        w.play();
    }
};

TEST(VisualisationWindow, ListsUpToSevenTrustedPluginsByName)
{
    Places place;
    for (const char* n : {"vis_h.so", "VIS_b.so", "vis_a.so", "vis_c.so", "vis_d.so", "vis_e.so", "vis_f.so", "vis_g.so", "other.so"})
        place.plugin(kFake, n);
    QFile::setPermissions(place.plugin(kFake, "vis_0.so"), QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther | QFile::ReadOther);
    VisWindow w;
    QStringList names;
    for (const QString& p : w.main.VisPlugins)
        names << QFileInfo(p).fileName();
    EXPECT_EQ(names, (QStringList{"vis_a.so", "VIS_b.so", "vis_c.so", "vis_d.so", "vis_e.so", "vis_f.so", "vis_g.so"}))
        << "sorted, the one others may write refused, the eighth left out";
    EXPECT_EQ(w.main.VisPluginCount, 7);
}

TEST(VisualisationWindow, StartsWithTheStreamCallsInOrderAndTitlesTheSong)
{
    FakePlaying p("vis_fake.so");
    FakeVis& fake = p.fake;
    VisWindow& w = p.w;
        EXPECT_TRUE(w.main.VisRunning);
    EXPECT_FALSE(w.main.SpectrumActive);
    const QSize panel = w.main.VisPanel.Bounds.size();
    EXPECT_EQ(fake.calls(), (QStringList{"create", QString("attach %1x%2").arg(panel.width()).arg(panel.height()), "play 1",
                                         QStringLiteral("info 1. sine - Tavix")}));
    testsupport::Spin(200);
    EXPECT_GT(fake.feeds(), 2) << "the sound is fed every 33 ms";
    EXPECT_EQ(w.main.BackBuffer.pixelColor(w.main.VisPanel.Bounds.center()), QColor(Qt::red)) << "its picture fills the panel";

    w.main.CurrentIndex = 2;
    w.main.CurrentTitle = QStringLiteral("晴天");
    w.main.UpdateAppTitle();
    EXPECT_EQ(fake.calls().last(), QStringLiteral("info 3. 晴天 - Tavix"));

    w.main.pmVisionClick(&w.main.pmVision);
    EXPECT_FALSE(w.main.VisRunning);
    EXPECT_TRUE(w.idleWithin(100));
    EXPECT_EQ(fake.calls().mid(fake.calls().size() - 2), (QStringList{"quit", "destroy"}));
}

TEST(VisualisationWindow, MinimisingStopsThePluginUntilTheWindowIsBack)
{
    FakePlaying p("vis_fake.so");
    VisWindow& w = p.w;
    ASSERT_TRUE(w.main.VisRunning);
    w.main.showMinimized();
    testsupport::Spin(50);
    ASSERT_TRUE(w.main.isMinimized());
    EXPECT_FALSE(w.main.VisRunning);
    EXPECT_TRUE(w.idleWithin(100));
    EXPECT_EQ(p.fake.calls().mid(p.fake.calls().size() - 2), (QStringList{"quit", "destroy"}));
    for (int tick = 0; tick < 3; ++tick)
        w.main.Timer1Timer();
    EXPECT_FALSE(w.main.VisRunning) << "the position tick does not restart it behind the minimised window";
    w.main.showNormal();
    testsupport::Spin(50);
    w.main.Timer1Timer();
    EXPECT_TRUE(w.main.VisRunning) << "the tick restarts it once the window is back";
}

// The compact window has no room for the plug-in: M stops it (the strip's ticks leave it stopped) and
// M again starts it in the full window.
TEST(VisualisationWindow, MiniModeStopsThePluginAndTheFullWindowStartsItAgain)
{
    FakePlaying p("vis_fake.so");
    VisWindow& w = p.w;
    ASSERT_TRUE(w.main.VisRunning);
    QTest::keyClick(&w.main, Qt::Key_M);
    ASSERT_TRUE(w.main.pmMini_.checked());
    EXPECT_FALSE(w.main.VisRunning) << "the plug-in kept drawing behind the mini strip";
    EXPECT_TRUE(w.idleWithin(100));
    EXPECT_EQ(p.fake.calls().mid(p.fake.calls().size() - 2), (QStringList{"quit", "destroy"}));
    for (int tick = 0; tick < 3; ++tick)
        w.main.Timer1Timer();
    EXPECT_FALSE(w.main.VisRunning);
    QTest::keyClick(&w.main, Qt::Key_M);
    ASSERT_FALSE(w.main.pmMini_.checked());
    EXPECT_TRUE(w.main.VisRunning) << "the full window shows the plug-in again";
    EXPECT_EQ(p.fake.calls().count("create"), 2);
}

TEST(VisualisationWindow, StartBeforeTheFirstActivationWaitsForIt)
{
    Places place;
    const QString path = place.plugin(kFake, "vis_fake.so");
    FakeVis fake(path);
    VisWindow w(false);
    w.use({path});
    w.play();
    EXPECT_TRUE(w.main.StartVisPending);
    EXPECT_FALSE(w.main.VisRunning);
    EXPECT_TRUE(fake.calls().isEmpty());
    w.main.FormActivate();
    EXPECT_TRUE(w.main.VisRunning);
    EXPECT_FALSE(w.main.StartVisPending);
}

TEST(VisualisationWindow, APluginThatDoesNotStartFallsBackToTheBars)
{
    Places place;
    const QString refusing = place.plugin(kFake, "vis_refuse.so");
    FakeVis fake(refusing, false);
    const QString foreign = place.plugin(QStringLiteral(TAVIX_BINARY_DIR "/tests/fx/tavixgain.so"), "vis_foreign.so");
    for (const QString& plugin : {refusing, foreign, place.app + "plugins/vis_gone.so"}) {
        SCOPED_TRACE(plugin.toStdString());
        VisWindow w;
        w.use({plugin});
        w.play();
        EXPECT_FALSE(w.main.VisRunning);
        EXPECT_EQ(w.main.VisMode, presentation::vmBars);
        EXPECT_TRUE(w.main.SpectrumActive);
        EXPECT_TRUE(w.main.VisBox.enabled());
        EXPECT_TRUE(w.messages.isEmpty()) << "silently";
    }
    EXPECT_FALSE(fake.calls().contains("quit")) << "a plug-in that did not start is not stopped";
}

// A stop that does not end within 5 s abandons the plug-in, never destroyed, refused for the run; a
// start asked for meanwhile waits for the stop, then falls back.
TEST(VisualisationWindow, StopDeadlineAbandonsAndTheQueuedStartFollows)
{
    FakePlaying p("vis_stuck.so", -1);
    FakeVis& fake = p.fake;
    VisWindow& w = p.w;
    const QString& path = p.path;
    ASSERT_TRUE(w.main.VisRunning);
    QElapsedTimer t;
    t.start();
    w.main.StopVisualisation();
    EXPECT_EQ(w.main.VisPhase, presentation::VisPhase::Stopping);
    EXPECT_FALSE(w.main.VisBox.enabled());
    EXPECT_FALSE(w.main.FormCloseQuery()) << "no close while the plug-in stops";
    w.main.StartVisualisation();
    EXPECT_EQ(fake.calls().count("create"), 1) << "queued, not run";
    ASSERT_TRUE(w.idleWithin(7000));
    EXPECT_GE(t.elapsed(), presentation::kVisStopDeadlineMs);
    EXPECT_LT(t.elapsed(), presentation::kVisStopDeadlineMs + 1000);
    EXPECT_FALSE(fake.calls().contains("destroy"));
    EXPECT_TRUE(w.main.VisAddOn.Refused(path));
    EXPECT_EQ(fake.calls().count("create"), 1) << "the queued start found it refused";
    EXPECT_EQ(w.main.VisMode, presentation::vmBars);
}

TEST(VisualisationWindow, StartDuringAStopRunsOnceTheStopEnds)
{
    FakePlaying p("vis_slow.so", 3);
    FakeVis& fake = p.fake;
    VisWindow& w = p.w;
        ASSERT_TRUE(w.main.VisRunning);
    w.main.StopVisualisation();
    w.main.StartVisualisation();
    EXPECT_FALSE(w.main.VisRunning);
    testsupport::Spin(300);
    EXPECT_TRUE(w.main.VisRunning);
    EXPECT_EQ(fake.calls().mid(4), (QStringList{"quit", "destroy", "create", fake.calls().value(1), "play 1"}));

    w.main.StartVisualisation();  // while one runs: it stops, then starts again
    EXPECT_FALSE(w.main.VisRunning);
    testsupport::Spin(300);
    EXPECT_TRUE(w.main.VisRunning);
    EXPECT_EQ(fake.calls().count("create"), 3);
}

// The next stream keeps a running plug-in and gives it the play state again.
TEST(VisualisationWindow, TheNextStreamHandsOverToTheRunningPlugin)
{
    FakePlaying p("vis_fake.so");
    FakeVis& fake = p.fake;
    VisWindow& w = p.w;
        ASSERT_TRUE(w.main.VisRunning);
    w.main.pmNextClick(&w.main.pmNext);
    WaitForOpen(w.main);
    ASSERT_TRUE(w.main.StreamOpen);
    EXPECT_TRUE(w.main.VisRunning);
    EXPECT_EQ(fake.calls().count("create"), 1);
    EXPECT_EQ(fake.calls().count("play 1"), 2);
}

// The test plug-in, coloured by the sound's level, on its own thread.
TEST(VisualisationWindow, TheLevelColourFillsThePanel)
{
    Places place;
    const QString path = place.plugin(kVisTest, "vis_test.so");
    VisWindow w;
    w.use({path});
    w.play();
    ASSERT_TRUE(w.main.VisRunning);
    // the first pictures may come before the first sound, and the opaque window's fill before them
    auto levelShown = [&] {
        const QColor c = w.main.BackBuffer.pixelColor(w.main.VisPanel.Bounds.center());
        return c.red() >= 64 && std::abs(c.blue() - (255 - c.red())) <= 1;
    };
    QElapsedTimer t;
    t.start();
    while (!levelShown() && t.elapsed() < 3000)
        testsupport::Spin(30);
    const QColor c = w.main.BackBuffer.pixelColor(w.main.VisPanel.Bounds.center());
    // a -6 dBFS peak: half of the red share
    EXPECT_NEAR(c.red(), 127, 8);
    EXPECT_NEAR(c.blue(), 255 - c.red(), 1);
    EXPECT_EQ(w.main.BackBuffer.pixelColor(w.main.VisPanel.Bounds.topLeft() + QPoint(40, 40)), c);
    w.main.StopVisualisation();
    EXPECT_TRUE(w.idleWithin(200)) << "its thread ends at once";
}

}  // namespace

namespace {

// The channel a plug-in is fed from: the mixer when the sound goes through it (an effect box
// checked, a video's sound with the mixer), else the source.
TEST(VisualisationWindow, ChannelTable)
{
    VisWindow w;
    w.play();
    ASSERT_TRUE(w.main.MixerStream);
    struct Row {
        const char* what;
        bool vst, wadsp, video;
        bool mixer;
    };
    for (const Row& r : {Row{"plain", false, false, false, false}, Row{"VST box", true, false, false, true},
                         Row{"DSP box", false, true, false, true}, Row{"video's sound", false, false, true, true}}) {
        SCOPED_TRACE(r.what);
        w.options.cbVST.setCheckedQuietly(r.vst);  // the state alone: no click handler reopens the stream
        w.options.cbWadsp.setCheckedQuietly(r.wadsp);
        w.main.DShowChannel = r.video;
        EXPECT_EQ(w.main.VisChannel(), r.mixer ? w.main.MixerStream : w.main.SourceStream);
    }
}

}  // namespace
