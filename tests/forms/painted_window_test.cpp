// The painted window as a user sees it: the player started from its settings file as the program
// starts it (the start runs from the window's show, its timers live), driven by keys and clicks on
// the window, and judged by the back buffer's pixels.
#include "forms/app_folders.h"
#include "forms/started_form.h"
#include "presentation/form/t_slider.h"
#include "presentation/painter.h"
#include "presentation/spectrum.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Patience for each wait on playback and painting driven by the window's live timers.
constexpr int kPatienceMs = 8000;

// qWaitFor keeps the event loop running while it polls, and returns false at the timeout instead
// of failing by itself.
bool Wait(const std::function<bool()>& done) { return QTest::qWaitFor(done, kPatienceMs); }

// Pixels of an area whose colour (alpha taken out) passes a test; faint pixels do not count.
int Count(const QImage& img, const QRect& area, const std::function<bool(QColor)>& is)
{
    int n = 0;
    // The area is clipped to the image, so an area partly outside the window counts only its
    // inside pixels.
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            // Unpremultiplying restores a translucent pixel's full colour before comparing it.
            // Pixels with alpha 100 or less, such as antialiased edges, are skipped.
            const QColor c = QColor::fromRgba(qUnpremultiply(img.pixel(x, y)));
            if (c.alpha() > 100 && is(c))
                ++n;
        }
    return n;
}

bool Near(QColor a, QColor b, int tolerance = 40)
{
    // Sum of the absolute channel differences, alpha ignored. Pure red against (230, 20, 10)
    // differs by 25 + 20 + 10 = 55: not near at the default 40, near at 60.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}

// The columns of an area that hold a pixel of the colour.
std::vector<bool> InkColumns(const QImage& img, const QRect& area, QColor ink)
{
    // One flag per column; a negative width yields an empty result. A column is inked when any
    // pixel in it is within 120 of the ink colour.
    std::vector<bool> cols(size_t(std::max(area.width(), 0)));
    for (int x = 0; x < area.width(); ++x)
        cols[size_t(x)] = Count(img, QRect(area.left() + x, area.top(), 1, area.height()),
                                [&](QColor c) { return Near(c, ink, 120); }) > 0;
    return cols;
}

// The back buffer's pixels of an area equal another picture's.
bool SameArea(const QImage& a, const QImage& b, const QRect& area)
{
    // Only the part inside both images is compared. An area outside both therefore compares as
    // equal.
    const QRect r = area.intersected(a.rect()).intersected(b.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// The screen holds these pixels where the window has them, colour for colour. Alpha is left out:
// how a translucent window reads back depends on the screen's depth.
bool ScreenShows(TMainForm& m, const QImage& expected)
{
    // Returning false for a null picture or a hidden window keeps a Wait polling instead of
    // passing.
    if (expected.isNull() || !m.isVisible())
        return false;
    // The screen grab is converted to 32-bit RGB, and the masks below compare only the colour
    // channels.
    const QImage shown = m.screen()->grabWindow(m.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area = expected.rect().intersected(shown.rect());
    if (area.isEmpty())
        return false;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((expected.pixel(x, y) & RGB_MASK) != (shown.pixel(x, y) & RGB_MASK))
                return false;
    return true;
}

// AppFolders supplies the app and music folders. TearDown destroys the started form before the
// fixture itself is torn down.
struct Painted : ::testing::Test, AppFolders {
    std::unique_ptr<StartedForm> p;

    void TearDown() override { p.reset(); }
    TMainForm& main() { return p->main; }
    QString tone(const QString& name, int seconds = 5, int frequency = 1000)
    {
        // A sine tone at −6 dB in the music folder, by default 5 seconds at 1000 Hz.
        const QString f = music + name;
        testsupport::Run("sox", {"-n", "-r", "44100", "-c", "2", f, "synth", QString::number(seconds), "sine",
                                 QString::number(frequency), "vol", "-6dB"});
        return f;
    }
    // Copies of one short tone, named "Row 00.wav" and up.
    QStringList rowFiles(int n)
    {
        QStringList files;
        // One tone is generated and copied n times. The two-digit, zero-padded numbers keep the
        // names in numeric order when sorted.
        const QString one = tone("Row.wav", 1);
        for (int i = 0; i < n; ++i) {
            files << music + QStringLiteral("Row %1.wav").arg(i, 2, 10, QLatin1Char('0'));
            QFile::copy(one, files.back());
        }
        return files;
    }
    // Starts the player with these settings and, when given, a stored playlist of these files.
    enum class AutoPlay { Off, On };
    TMainForm& start(QByteArray settings, const QStringList& files = {}, AutoPlay autoPlay = AutoPlay::Off)
    {
        if (!files.isEmpty()) {
            // The playlist is written with CRLF lines and named in the settings. For files a and b
            // it reads "#EXTM3U", a, b, each line followed by CRLF.
            testsupport::WriteAll(app + "playlists/songs.m3u8", ("#EXTM3U\r\n" + files.join("\r\n") + "\r\n").toUtf8());
            settings += "m3u=songs.m3u8\r\n";
        }
        // unless asked for, the track starts with the user's F5, not by itself
        settings += autoPlay == AutoPlay::On ? "auto_play=1\r\n" : "auto_play=0\r\n";
        // The settings file is written in full before the form is constructed, so the start reads
        // exactly these keys under [main].
        testsupport::WriteAll(app + "tavix.ini", "[main]\r\n" + settings);
        p = std::make_unique<StartedForm>(QStringList(), true);
        return main();
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&main(), Qt::Key(k), mods); }
    void click(QPoint at) { QTest::mouseClick(&main(), Qt::LeftButton, Qt::NoModifier, at); }
    // The pointer moves over the window with no button held.
    void hover(QPoint at)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), main().mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&main(), &e);
    }
    // Ready once the stream is open and the position has moved past 0.
    bool playing() { return Wait([this] { return main().StreamOpen && main().Position > 0; }); }
    // The window's pixels as the platform shows them.
    QImage shown()
    {
        return main().screen()->grabWindow(main().winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QColor text() { return main().CurrentPalette().TextColor; }
    // Counts back-buffer pixels within 120 of the current palette's text colour.
    int ink(const QRect& area) { return Count(main().BackBuffer, area, [this](QColor c) { return Near(c, text(), 120); }); }
    // What a full repaint of the window's state paints, on a buffer of its own.
    QImage repainted()
    {
        // A fresh buffer of the live buffer's size, repainted entirely from the current state. A
        // live buffer that matches it is complete and up to date.
        QImage img = presentation::NewBackBuffer(main().BackBuffer.width(), main().BackBuffer.height());
        presentation::RedrawAll(img, main().MakePaintState());
        return img;
    }
    // The sidebar as it is painted with one button's caption replaced.
    QImage sidebarWith(const Label& button, const QString& caption)
    {
        presentation::PaintState s = main().MakePaintState();
        // The caption goes to the sidebar button whose rectangle equals the label's bounds.
        for (presentation::SidebarButton& b : s.sidebarButtons)
            if (b.rect == button.Bounds)
                b.caption = caption;
        QImage img = main().BackBuffer.copy();
        const QRect panel = s.geo.MListPanel;
        // Repaints only the sidebar part: it starts right of the list panel and below the progress
        // strip, CW by CH in size, on a copy of the live buffer.
        presentation::PaintRegion(img, s, QRect(panel.right() + 1, s.geo.lbProgress.height(), s.geo.CW, s.geo.CH),
                                  presentation::PartSidebar);
        return img;
    }
    // The texts of the commands the window's menu offers on a right click (its submenus too).
    QStringList menuOffers(QPoint at)
    {
        QTest::mouseClick(&main(), Qt::RightButton, Qt::NoModifier, at);
        QStringList texts;
        // No popup after the right click gives an empty list.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return texts;
        std::function<void(QMenu*)> collect = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (!a->isVisible())
                    continue;
                // Submenus are opened recursively, so only leaf commands appear; the submenu
                // entries themselves are not listed.
                if (a->menu())
                    collect(a->menu());
                else
                    texts << a->text();
            }
        };
        collect(menu);
        // The menu is closed so the next click is not taken by the open popup.
        menu->close();
        return texts;
    }
    // The user picks a command by its caption in the window's right-click menu.
    void pick(const QString& caption)
    {
        // The right click lands at the window's centre.
        QTest::mouseClick(&main(), Qt::RightButton, Qt::NoModifier, QPoint(main().width() / 2, main().height() / 2));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QAction* item = nullptr;
        // Leaf commands are searched at any depth; when two visible leaves share the caption, the
        // last one found is picked.
        std::function<void(QMenu*)> find = [&](QMenu* in) {
            for (QAction* a : in->actions()) {
                if (a->menu())
                    find(a->menu());
                else if (a->isVisible() && a->text() == caption)
                    item = a;
            }
        };
        find(menu);
        // The menu is closed before the action is triggered, so the command runs with no popup
        // open; the events are then processed so its effects are painted.
        menu->close();
        ASSERT_TRUE(item) << caption.toStdString();
        item->trigger();
        QCoreApplication::processEvents();
    }
    // The back buffer shows what the window's state paints over an area.
    bool showsState(const QRect& area, const std::function<void(presentation::PaintState&)>& change = {})
    {
        presentation::PaintState s = main().MakePaintState();
        if (change)
            change(s);
        QImage img = main().BackBuffer.copy();
        // The whole window is repainted from the state, with the change applied when one is given.
        // If a changed field makes the area differ, that field is shown in the area.
        presentation::PaintRegion(img, s, main().rect(), presentation::PartWhole);
        return SameArea(main().BackBuffer, img, area);
    }
    // A file named as audio that no decoder opens.
    QString broken(const QString& name)
    {
        // 4096 bytes of the letter x, which no decoder recognises as audio.
        testsupport::WriteAll(music + name, QByteArray(4096, 'x'));
        return music + name;
    }
    // The first row of the track list shows text.
    bool showsFirstRow()
    {
        const presentation::Layout& g = main().Geometry;
        // The first row starts 2 px below the panel top and stops 40 px short of the panel's right
        // edge; it must hold more than 20 text pixels.
        const QRect firstRow(g.MListPanel.left(), g.MListPanel.top() + 2, g.MListPanel.width() - 40, main().RowHeight);
        return Wait([&] { return main().MListPanel.visible() && ink(firstRow) > 20; });
    }
    // The button shows the caption on the screen.
    bool shows(const Label& button, const QString& caption)
    {
        // The button shows the caption when its bounds in the live buffer equal a sidebar
        // repainted with that caption.
        return Wait([&] { return SameArea(main().BackBuffer, sidebarWith(button, caption), button.Bounds); });
    }
};

}  // namespace

TEST_F(Painted, StopInTheVisionViewShowsTheListAgain)
{
    TMainForm& m = start("vision=1\r\nvis=1\r\nvis_sub=1\r\ntransp=2\r\n", {tone("Sine.wav")});
    key(Qt::Key_F5);
    ASSERT_TRUE(playing()) << p->messages.join('\n').toStdString();
    // The panel is taken from 2 px below the top; bars are counted by their exact plain bar
    // colour.
    const QRect panel = m.rect().adjusted(0, 2, 0, 0);
    auto bars = [&] { return Count(m.BackBuffer, panel, [](QColor c) { return c.rgb() == presentation::kPlainBarColour; }); };
    ASSERT_TRUE(Wait([&] { return bars() > 0; })) << "the bars move with the music";

    key(Qt::Key_F6);
    EXPECT_TRUE(Wait([&] { return bars() == 0; })) << "the stopped player still shows the last bars";
    const presentation::Layout& g = m.Geometry;
    const QRect firstRow(g.MListPanel.left(), g.MListPanel.top() + 2, g.MListPanel.width() - 40, m.RowHeight);
    EXPECT_TRUE(Wait([&] { return ink(firstRow) > 20; })) << "the list with its row is back";
}

TEST_F(Painted, ZoomGrowsTheTextWithTheRows)
{
    TMainForm& m = start("", {tone("A rather long caption.wav", 2)});
    auto captionWidth = [&] {
        const presentation::Layout& g = m.Geometry;
        const QRect row(g.MListPanel.left(), g.MListPanel.top() + 2, g.MListPanel.width() - 60, m.RowHeight);
        // the caption is the first run of ink, the duration column far right of it
        const std::vector<bool> cols = InkColumns(m.BackBuffer, row, text());
        // The caption is the first run of inked columns, ending at a gap of more than 24 columns.
        // With ink at 0–100 and 160–180, the gap 160 − 100 = 60 ends the run, and the width is
        // 101.
        int first = -1, last = -1;
        for (int x = 0; x < int(cols.size()); ++x) {
            if (!cols[size_t(x)])
                continue;
            if (first >= 0 && x - last > 24)
                break;
            if (first < 0)
                first = x;
            last = x;
        }
        return first < 0 ? 0 : last - first + 1;
    };
    const int before = captionWidth();
    ASSERT_GT(before, 40);
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_D);  // 125 %, 150 %, 200 %
    ASSERT_EQ(m.ZoomStep, 4);
    // Integer arithmetic: a caption 100 px wide at the start must grow past 170 px.
    EXPECT_TRUE(Wait([&] { return captionWidth() > before * 17 / 10; }))
        << "at 200 % the caption is still " << captionWidth() << " px wide, as at 100 % (" << before << ")";
}

TEST_F(Painted, SidebarCaptionsFollowTheirStateOnTheScreen)
{
    TMainForm& m = start("win8_mode=1\r\neq_on=1\r\nrandom=1\r\n", {tone("One.wav", 2)});
    ASSERT_TRUE(m.r2_repeat.visible());
    EXPECT_TRUE(shows(m.r2_eq, "EQ on")) << "a start with the equaliser on";
    EXPECT_TRUE(shows(m.r_random, "Random")) << "a start in random order";

    // Each click moves the repeat button one step through its four captions; the screen must show
    // each one.
    for (const char* caption : {"Repeat on", "Track play", "Trck repeat", "Repeat off"}) {
        click(m.r2_repeat.Bounds.center());
        EXPECT_TRUE(shows(m.r2_repeat, caption)) << "after the click the button still shows its old caption";
    }
    // R toggles the random order both ways, and the button's caption follows each change.
    key(Qt::Key_R);
    EXPECT_TRUE(shows(m.r_random, "Normal"));
    key(Qt::Key_R);
    EXPECT_TRUE(shows(m.r_random, "Random"));

    // the equaliser's own switch on its page of the options dialog
    click(m.r2_eq.Bounds.center());
    auto* on = p->options.findChild<QCheckBox*>(p->options.cbEQ.Name);
    ASSERT_TRUE(on && Wait([on] { return on->isVisible(); }));
    // Space toggles the box through the widget, and the sidebar caption must follow.
    QTest::keyClick(on, Qt::Key_Space);
    ASSERT_FALSE(p->options.cbEQ.checked());
    EXPECT_TRUE(shows(m.r2_eq, "EQ off"));
    QTest::keyClick(on, Qt::Key_Space);
    EXPECT_TRUE(shows(m.r2_eq, "EQ on"));
}

TEST_F(Painted, DottedColumnsTakeTheTextColourInForce)
{
    TMainForm& m = start("vision=1\r\nvis=1\r\nvis_sub=3\r\ntransp=2\r\n", {tone("Sine.wav")});
    key(Qt::Key_F5);
    ASSERT_TRUE(playing());
    const QColor ink = text();
    ASSERT_GT(ink.lightness(), 200) << "the second palette's first preset writes white";
    const QRect panel = m.rect().adjusted(0, 2, 0, -2);
    // the dotted columns and their caps are the only strong pixels of the panel
    ASSERT_TRUE(Wait([&] { return Count(m.BackBuffer, panel, [](QColor) { return true; }) > 20; }));
    const int strong = Count(m.BackBuffer, panel, [](QColor) { return true; });
    const int inText = Count(m.BackBuffer, panel, [&](QColor c) { return Near(c, ink, 60); });
    // More than nine tenths of the strong pixels must be near the text colour: of 200 strong
    // pixels, at least 181.
    EXPECT_GT(inText, strong * 9 / 10) << inText << " of " << strong << " column pixels in the text colour";
}

TEST_F(Painted, DesktopLyricsCentreTheLineBetweenItsNeighbours)
{
    const QString song = tone("Song.wav", 20, 440);
    testsupport::WriteAll(music + "Song.lrc",
                          "[00:00.00]First line\r\n[00:00.50]Middle line\r\n[00:09.00]Last line\r\n");
    TMainForm& m = start("mini_mode=1\r\ndesktop_lrc=1\r\nshow_lrc=1\r\npos_w=600\r\n", {song});
    ASSERT_TRUE(m.pmDesktopLrc.checked());
    key(Qt::Key_F5);
    ASSERT_TRUE(playing());
    ASSERT_TRUE(Wait([&] { return m.LyricLine == 1; })) << "the second line is current";

    const QFontMetricsF fm(m.font());
    // The current line is centred: left = (CW − T) / 2 and right = (CW + T) / 2. With CW = 600 and
    // T = 80, it runs from 260 to 340.
    const int CW = m.width(), T = int(fm.horizontalAdvance(QStringLiteral("Middle line")));
    const int left = (CW - T) / 2, right = (CW + T) / 2, gap = m.RowHeight;
    auto anyIn = [&](int from, int to) {
        // Columns are inked anywhere in the window's height; the limits are clipped to 0 and CW
        // before indexing.
        const std::vector<bool> cols = InkColumns(m.BackBuffer, QRect(0, 0, CW, m.height()), text());
        for (int x = std::max(from, 0); x < std::min(to, CW); ++x)
            if (cols[size_t(x)])
                return true;
        return false;
    };
    // the line the tick paints once it is current
    Wait([&] { return anyIn(left + 2, right - 2) && !anyIn(left - gap + 3, left - 3); });
    EXPECT_TRUE(anyIn(left + 2, right - 2)) << "the current line stands in the middle";
    EXPECT_FALSE(anyIn(left - gap + 3, left - 3)) << "a row height's gap before it";
    EXPECT_FALSE(anyIn(right + 3, right + gap - 3)) << "and after it";
    // The neighbouring lines must reach within 40 columns of the row-height gaps on either side.
    EXPECT_TRUE(anyIn(left - gap - 40, left - gap + 2)) << "the previous line ends left of the gap";
    EXPECT_TRUE(anyIn(right + gap - 2, right + gap + 40)) << "the next line starts right of it";
}

namespace {

// A track whose tags hold a cover picture of one colour.
QString TrackWithCover(const QString& folder, QColor colour)
{
    const QString mp3 = folder + "Covered.mp3", png = folder + "front.png";
    // A 20-second sine track is encoded to an mp3 file.
    testsupport::Run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=20", mp3});
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(png);
    // The tag's APIC frame is written with type 3, the front cover, from the solid 64 × 64
    // picture; the picture file is then removed.
    testsupport::Run("/usr/bin/python3",
                     {"-c",
                      "import sys\nfrom mutagen.id3 import ID3, APIC\nt = ID3()\n"
                      "t.add(APIC(encoding=3, mime='image/png', type=3, desc='', data=open(sys.argv[2], "
                      "'rb').read()))\nt.save(sys.argv[1])",
                      mp3, png});
    QFile::remove(png);
    return mp3;
}

}  // namespace

TEST_F(Painted, TheNowPlayingCoverTileShowsTheCover)
{
    struct Case {
        const char* what;
        QByteArray settings;
    };
    const Case cases[] = {
        {"the header of the cover-tile style", "airplay_mode=1\r\nshow_cover=1\r\nlrc_panel=1\r\nlist_panel=1\r\n"},
        {"minimalist mode stored in the settings", "mini_mode=1\r\nminimalist=1\r\nshow_cover=1\r\n"},
    };
    // One covered track serves both cases.
    const QString track = TrackWithCover(music, Qt::red);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMainForm& m = start(c.settings, {track});
        key(Qt::Key_F5);
        ASSERT_TRUE(playing());
        ASSERT_TRUE(Wait([&] { return m.CoverShown; })) << "the track's cover was found";
        // H is the progress strip's height; the tile's side Q runs from H below the strip down to
        // half an H above the resize label.
        const int H = m.Geometry.lbProgress.height(), Q = m.Geometry.lbResiz6.top() - H * 3 / 2;
        ASSERT_GT(Q, 8);
        const QRect tile(m.Geometry.pnPlaying.left() + H, m.Geometry.pnPlaying.top() + H, Q, Q);
        // A 2 px inset keeps the tile's edge pixels out of the count; more than 90 % of the inner
        // pixels must be near red.
        const QRect inner = tile.adjusted(2, 2, -2, -2);
        EXPECT_TRUE(Wait([&] {
            return Count(m.BackBuffer, inner, [](QColor px) { return Near(px, Qt::red, 60); })
                   > inner.width() * inner.height() * 9 / 10;
        })) << "the tile left for the cover is empty";
        // The form is destroyed so the next case starts fresh from its own settings.
        p.reset();
    }
}

TEST_F(Painted, StoredMiniModeShowsThePlayingTitle)
{
    TMainForm& m = start("mini_mode=1\r\npos_w=480\r\n", {tone("A title to show.wav", 10)});
    ASSERT_TRUE(m.pmMini.checked());
    // In mini mode the window is exactly one progress strip high.
    ASSERT_EQ(m.height(), m.Geometry.lbProgress.height());
    key(Qt::Key_F5);
    ASSERT_TRUE(playing());
    // The strip starts 12 px into the progress area and ends 8 px before the time's box.
    const QRect strip(m.Geometry.lbProgress.left() + 12, 0, m.lbTime.Left() - m.Geometry.lbProgress.left() - 20,
                      m.height());
    EXPECT_TRUE(Wait([&] { return ink(strip) > 30; })) << "the strip shows no title";
}

TEST_F(Painted, MiniModeTitleStopsBeforeTheTime)
{
    TMainForm& m = start("pos_w=300\r\n", {tone("A title much too long for the small strip of the mini mode.wav", 10)});
    key(Qt::Key_F5);
    ASSERT_TRUE(playing());
    key(Qt::Key_M);
    ASSERT_TRUE(m.pmMini.checked());
    ASSERT_FALSE(m.lbTime.Caption.isEmpty());
    // the time's box shows the time alone: as painted without a title
    auto timeAlone = [&] {
        // Repaints the window with the title cleared. If the time's box, widened 4 px to the left,
        // is unchanged, no title pixels lie in it.
        presentation::PaintState s = m.MakePaintState();
        s.title.clear();
        s.NowTitle.clear();
        QImage alone = m.BackBuffer.copy();
        presentation::PaintRegion(alone, s, m.rect(), presentation::PartWhole);
        return SameArea(m.BackBuffer, alone, m.lbTime.Bounds.adjusted(-4, 0, 0, 0));
    };
    EXPECT_TRUE(Wait(timeAlone)) << "the title runs under the time";
}

TEST_F(Painted, TheVisionViewHidesTheSidebarButtonsAndTheListBringsThemBack)
{
    TMainForm& m = start("win8_mode=1\r\nvision=1\r\nvis=1\r\nvis_sub=1\r\n", {tone("Sine.wav")});
    // The mini button's point is taken before the vision view hides the sidebar.
    const QPoint miniButton = m.r2_mini.Bounds.center();
    key(Qt::Key_F5);
    ASSERT_TRUE(playing());
    ASSERT_TRUE(Wait([&] { return m.VisPanel.visible(); }));
    click(miniButton);
    EXPECT_FALSE(m.pmMini_.checked()) << "a click on the spectrum ran the hidden \"Mini mode\" button";
    // The vision view's menu offers Change but none of the list's commands.
    const QStringList offers = menuOffers(QPoint(m.width() / 2, m.height() / 2));
    ASSERT_TRUE(offers.contains("Change")) << offers.join(", ").toStdString();
    for (const char* listCommand : {"Add", "Sort", "Locate"})
        EXPECT_FALSE(offers.contains(listCommand)) << "the vision view offers the list's " << listCommand;
    key(Qt::Key_C);
    ASSERT_TRUE(Wait([&] { return m.MListPanel.visible(); }));
    EXPECT_TRUE(shows(m.r2_mini, m.r2_mini.Caption)) << "the sidebar is back with the list";
}

TEST_F(Painted, APaintDuringAWindowMoveWaitsForItsEnd)
{
    TMainForm& m = start("", {tone("Sine.wav", 10)});
    const QPoint grab(m.width() / 2, 5);
    QTest::mousePress(&m, Qt::LeftButton, Qt::NoModifier, grab);
    QTest::mouseMove(&m, grab + QPoint(20, 20));
    // Pressing and dragging the window by its top edge sets lbMove's Tag to 1 while it moves.
    ASSERT_EQ(m.lbMove.Tag, 1) << "the window moves";
    const QImage during = m.BackBuffer.copy();
    key(Qt::Key_V);  // the next view mode, asked for while the window moves
    ASSERT_EQ(m.ViewMode, 2);
    EXPECT_EQ(m.BackBuffer, during) << "the window was repainted while it moved";
    QTest::mouseRelease(&m, Qt::LeftButton, Qt::NoModifier, grab + QPoint(20, 20));
    EXPECT_EQ(m.lbMove.Tag, 0);
    // After the release, the progress strip must match a full repaint of the new view mode.
    EXPECT_TRUE(Wait([&] { return SameArea(m.BackBuffer, repainted(), m.Geometry.lbProgress); }))
        << "the paint after the move shows the new view mode";
}

TEST_F(Painted, TheFirstWheelTurnOverTheFocusedTrackListScrolls)
{
    TMainForm& m = start("", rowFiles(40));
    ASSERT_EQ(m.MList.Count(), 40);
    const presentation::Layout& g = m.Geometry;
    const QRect firstRow(g.MListPanel.left(), g.MListPanel.top() + 2, g.MListPanel.width() - 60, m.RowHeight);
    const QImage before = m.BackBuffer.copy(firstRow);
    const QPoint over = g.MListPanel.center();
    // One wheel notch down: a negative y angle delta of one step, with no button or modifier held.
    QWheelEvent turn(QPointF(over), m.mapToGlobal(QPointF(over)), QPoint(), QPoint(0, -QWheelEvent::DefaultDeltasPerStep),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&m, &turn);
    EXPECT_TRUE(Wait([&] { return m.BackBuffer.copy(firstRow) != before; })) << "the list did not scroll";
}

TEST_F(Painted, AHeldPageOnTheScrollStripEndsWithTheThumbShown)
{
    TMainForm& m = start("", rowFiles(60));
    ASSERT_TRUE(Wait([&] { return !m.MListThumbRect.isEmpty(); }));
    const presentation::Layout& g = m.Geometry;
    const QRect panel = g.MListPanel;
    // The scroll strip is ScrollBarWidth wide at the right of the list's inner rectangle; the
    // press lands 4 px above its bottom.
    const QRect strip(panel.left() + g.pnRect.right() - m.ScrollBarWidth + 1, panel.top() + 2, m.ScrollBarWidth,
                      panel.height() - 4);
    const QPoint below(strip.center().x(), strip.bottom() - 4);
    auto thumbShown = [&] {
        const QColor back = m.CurrentPalette().FormColor;
        // The thumb shows when more than 4 strip pixels differ from the form colour by over 30.
        return Count(m.BackBuffer, strip, [&](QColor c) { return !Near(c, back, 30); }) > 4;
    };
    QTest::mousePress(&m, Qt::LeftButton, Qt::NoModifier, below);
    ASSERT_TRUE(m.ControlsShown) << "the press shows the controls";
    ASSERT_TRUE(Wait([&] { return !m.ControlsShown && !thumbShown(); }))
        << "three quiet seconds hide them while the button is held";
    QTest::mouseRelease(&m, Qt::LeftButton, Qt::NoModifier, below);
    // After the release, the thumb and the controls must return.
    EXPECT_TRUE(Wait(thumbShown)) << "the thumb stays hidden after the release";
    EXPECT_TRUE(m.ControlsShown);
}

TEST_F(Painted, AppearanceSlidersHaveNoTickPoints)
{
    TMainForm& m = start("");
    m.pmSetFont.click();  // "Appearance" from the view menu
    auto* page = p->options.findChild<QWidget*>(p->options.SliderTrans1.Name);
    ASSERT_TRUE(page && Wait([page] { return page->isVisible(); }));
    for (TrackBar* bar : {&p->options.SliderTrans1, &p->options.SliderTrans2, &p->options.SliderImgTrans,
                          &p->options.SliderImgBlur}) {
        auto* slider = dynamic_cast<TSlider*>(p->options.findChild<QWidget*>(bar->Name));
        ASSERT_TRUE(slider) << bar->Name.toStdString();
        const QImage shot = slider->grab().toImage();
        // Grabs the slider again with the tick-point option cleared, then restores the option.
        // Equal pictures mean no tick points were drawn.
        const QImage bare = [&] {
            const int options = slider->Options();
            slider->SetOptions(options & ~TSlider::soShowPoints);
            const QImage img = slider->grab().toImage();
            slider->SetOptions(options);
            return img;
        }();
        EXPECT_EQ(shot, bare) << bar->Name.toStdString() << " draws tick points";
    }
}

TEST_F(Painted, TheLyricsPanelOfTheHeaderStyleStandsBesideTheList)
{
    const QString song = tone("Song.wav", 20, 440);
    testsupport::WriteAll(music + "Song.lrc", "[00:00.00]First line\r\n[00:00.50]Middle line\r\n");
    TMainForm& m = start("win10_mode=1\r\nlist_panel=1\r\nshow_lrc=1\r\n", {song});
    ASSERT_TRUE(m.pmAllInOne.checked());
    key(Qt::Key_F5);
    ASSERT_TRUE(playing());
    m.pmLrcPanel.click();  // "LRC panel" in the view menu
    ASSERT_TRUE(m.pmLrcPanel.checked());
    const presentation::Layout& g = m.Geometry;
    const QRect firstRow(g.MListPanel.left(), g.MListPanel.top() + 2, g.MListPanel.width() - 60, m.RowHeight);
    // The list must stay visible beside the lyrics panel, and its first row must be painted.
    EXPECT_TRUE(m.MListPanel.visible()) << "the list went with the lyrics panel";
    EXPECT_TRUE(Wait([&] { return ink(firstRow) > 20; })) << "the list's row is not painted beside the lyrics";
}

TEST_F(Painted, TheLyricsPanelFromTheMenuInTheCoverTileStyleBringsTheLyricsAndGivesBackTheList)
{
    TMainForm& m = start("airplay_mode=1\r\nlist_panel=1\r\nshow_lrc=0\r\nlrc_panel=0\r\nshow_cover=1\r\n",
                         {tone("One.wav", 2)});
    // The dialog's airplay box reflects the stored cover-tile style.
    ASSERT_TRUE(Form1->cbAirplay.checked());
    ASSERT_FALSE(m.pmLrc.checked());
    // the user picks "LRC panel" in the window's menu
    pick(m.pmLrcPanel.Caption);
    EXPECT_TRUE(m.pmLrcPanel.checked());
    EXPECT_TRUE(m.pmLrc.checked()) << "the panel came on without the lyrics";
    EXPECT_TRUE(m.Options.lrcPanel.chosen) << "the panel is not kept for the next start";
    // With the list panel hidden, turning the lyrics panel off would leave neither panel, so the
    // list box must come back on.
    m.SetStyleShown(m.Options.listPanel, false);
    pick(m.pmLrcPanel.Caption);
    EXPECT_FALSE(m.pmLrcPanel.checked());
    EXPECT_TRUE(Form1->cbList.checked()) << "neither the list nor the lyrics are left";
    EXPECT_FALSE(m.Options.lrcPanel.chosen);
}

namespace {

// The options dialog's shown widget of a control.
template <class W>
W* ShownIn(TForm1& d, const QString& name)
{
    // The first visible widget of the class with that name, or null when none is shown.
    for (W* w : d.findChildren<W*>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

void ClickBox(QCheckBox* box)
{
    ASSERT_TRUE(box);
    // Clicks 8 px from the left at half height, on the box's indicator rather than its caption
    // text, then processes events so the style is applied.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QCoreApplication::processEvents();
}

}  // namespace

// The tiles style ticked on the shown all-in-one page rearranges the window at once: the header
// comes above the list, and the screen shows the list's rows below it. Closing the page leaves the
// style, as it was applied, and the settings keep it.
TEST_F(Painted, AStyleTickedOnTheShownPageRearrangesTheWindowAtOnceAndClosingKeepsIt)
{
    TMainForm& m = start("", rowFiles(3));
    ASSERT_TRUE(Wait([&] { return ScreenShows(m, repainted()); }));
    const int listTop = m.Geometry.MListPanel.top();
    // Counts text pixels in the screen grab for a row whose top is given, so what the platform
    // shows is judged rather than the back buffer.
    auto rowInk = [&](int top) {
        const QRect row(m.Geometry.MListPanel.left(), top + 2, m.Geometry.MListPanel.width() - 40, m.RowHeight);
        return Count(shown(), row, [this](QColor c) { return Near(c, text(), 120); });
    };
    ASSERT_GT(rowInk(listTop), 20) << "the first row shows before";
    pick(m.pmAllInOne.Caption);  // opens the all-in-one page
    QCheckBox* tiles = ShownIn<QCheckBox>(p->options, "cbWin10");
    ASSERT_TRUE(tiles);
    ASSERT_FALSE(tiles->isChecked());
    ClickBox(tiles);
    EXPECT_TRUE(m.pmAllInOne.checked());
    const int headerBelow = m.Geometry.MListPanel.top();
    // The header pushes the list down by more than one row, and no ink is left where the first row
    // used to be.
    EXPECT_GT(headerBelow, listTop + m.RowHeight) << "the list goes below the header";
    EXPECT_TRUE(Wait([&] { return ScreenShows(m, repainted()) && rowInk(headerBelow) > 20; }))
        << "the screen shows the rows below the header";
    EXPECT_LT(rowInk(listTop), 20) << "no row is left where the list began";

    p->options.close();  // the page has no OK: closing it keeps what was clicked
    ASSERT_FALSE(p->options.isVisible());
    EXPECT_TRUE(m.pmAllInOne.checked()) << "closing the page does not undo a style";
    EXPECT_EQ(m.Geometry.MListPanel.top(), headerBelow);
    // Saving writes the style to the settings file, which is then read back as text.
    ASSERT_TRUE(m.SaveSettings());
    EXPECT_TRUE(testsupport::ReadAll(app + "tavix.ini").contains("win10_mode=1")) << "the style is kept";
}

// A style the window switches itself shows on the open page at once: the vision view sets the
// tiles style aside, and the list brings it back.
TEST_F(Painted, TheOpenPagesStyleBoxFollowsTheVisionView)
{
    TMainForm& m = start("win10_mode=1\r\n", {tone("Sine.wav", 3)});
    key(Qt::Key_F5);
    ASSERT_TRUE(playing());
    pick(m.pmAllInOne.Caption);
    QCheckBox* tiles = ShownIn<QCheckBox>(p->options, "cbWin10");
    ASSERT_TRUE(tiles);
    // The stored tiles style shows ticked on the opened page.
    ASSERT_TRUE(tiles->isChecked());
    // The vision view's change reaches the open page's box without reopening it.
    pick(m.pmVision.Caption);
    ASSERT_TRUE(m.VisPanel.visible());
    EXPECT_FALSE(tiles->isChecked()) << "the vision view shows no all-in-one style";
    pick(m.pmVision.Caption);
    ASSERT_FALSE(m.VisPanel.visible());
    EXPECT_TRUE(tiles->isChecked()) << "the chosen style is back with the list";
    EXPECT_TRUE(m.pmAllInOne.checked());
}

TEST_F(Painted, InTheSidebarOnlyTheListsKeepTheirMenuOnARightClick)
{
    TMainForm& m = start("win8_mode=1\r\n", {tone("Sine.wav", 2)});
    ASSERT_TRUE(m.pmWin8.checked());
    const presentation::Layout& g = m.Geometry;
    // Four points are tried: the progress strip's centre, the bottom-left corner, a sidebar button
    // and a track-list row.
    const QPoint progress = g.lbProgress.center(), bottomLeft(3, m.height() - 3), button = m.r_random.Bounds.center();
    const QPoint row(g.MListPanel.left() + 20, g.MListPanel.top() + m.RowHeight / 2 + 2);
    EXPECT_TRUE(menuOffers(progress).isEmpty()) << "the progress strip's right click belongs to the sidebar";
    EXPECT_TRUE(menuOffers(bottomLeft).isEmpty()) << "the window's surface offers no menu beside the sidebar";
    EXPECT_TRUE(menuOffers(button).isEmpty()) << "a sidebar button has no menu";
    EXPECT_FALSE(menuOffers(row).isEmpty()) << "the track list keeps its menu";

    click(m.r2_win8.Bounds.center());
    ASSERT_FALSE(m.pmWin8.checked());
    // The strip's centre is recomputed, since turning the sidebar off changes the layout.
    EXPECT_FALSE(menuOffers(m.Geometry.lbProgress.center()).isEmpty()) << "without the sidebar the strip's menu is back";
    EXPECT_FALSE(menuOffers(QPoint(3, m.height() - 3)).isEmpty()) << "without the sidebar the window's menu is back";
}

TEST_F(Painted, AMinimalistStartShowsTheNowPlayingLines)
{
    const QString track = music + "Tagged.mp3";
    // The track's tags carry a title and an artist.
    testsupport::Run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=10", "-metadata",
                                "title=Morning Tune", "-metadata", "artist=The Players", track});
    TMainForm& m = start("mini_mode=1\r\nminimalist=1\r\n", {track});
    ASSERT_TRUE(m.pmMinimalist.checked());
    key(Qt::Key_F5);
    ASSERT_TRUE(playing());
    const int H = m.Geometry.lbProgress.height();
    // The now-playing lines lie inside a margin of one strip height on the left, right and top.
    const QRect lines(H, H, m.width() - 2 * H, m.height() - H);
    ASSERT_TRUE(Wait([&] { return showsState(lines); })) << "the window never settled on its state";
    // A changed title or artist must alter the area, so each tag field is painted there.
    EXPECT_FALSE(showsState(lines, [](presentation::PaintState& s) { s.NowTitle = QStringLiteral("Another Tune"); }))
        << "the tag's title is not shown";
    EXPECT_FALSE(showsState(lines, [](presentation::PaintState& s) { s.NowArtist = QStringLiteral("Someone Else"); }))
        << "the tag's artist is not shown";
}

// The all-in-one style the stored vision view had set aside at start comes back when the entry the
// start plays by itself cannot be opened: the window shows its list, not an empty vision panel.
TEST_F(Painted, AFailedOpenAtStartBringsBackTheAllInOneStyleTheVisionViewSetAside)
{
    // The broken entry is the only one and auto play is on, so the start tries to open it without
    // a key.
    TMainForm& m = start("vision=1\r\nvis=1\r\nvis_sub=1\r\nwin10_mode=1\r\n", {broken("Broken.wav")}, AutoPlay::On);
    ASSERT_TRUE(Wait([&] { return !p->messages.isEmpty(); })) << "the start tried the entry";
    EXPECT_TRUE(p->messages.first().contains("Invalid stream")) << p->messages.join('\n').toStdString();
    EXPECT_TRUE(m.pmAllInOne.checked()) << "the all-in-one style is back";
    EXPECT_TRUE(p->options.cbWin10.checked());
    EXPECT_TRUE(showsFirstRow()) << "the list with its row shows";
}

// After an entry failed to open, the keys go to the track list again, also when the list of
// playlists had them.
TEST_F(Painted, AfterAFailedOpenTheKeysGoToTheTrackList)
{
    QStringList files{broken("Broken.wav")};
    files << rowFiles(3);
    TMainForm& m = start("manage_list=1\r\n", files);
    ASSERT_TRUE(m.pnList.visible()) << "the list of playlists shows";
    // a click on the list of playlists below its one row gives it the keys
    const QRect playlists = m.ListWindowRect(m.ListView1);
    click(QPoint(playlists.left() + 10, playlists.bottom() - 10));
    ASSERT_TRUE(m.PlaylistsFocused);
    ASSERT_EQ(m.MList.ItemIndex(), 0);
    key(Qt::Key_Return);  // plays the selected entry, the broken one
    ASSERT_TRUE(Wait([&] { return !p->messages.isEmpty(); }));
    EXPECT_TRUE(p->messages.first().contains("Invalid stream")) << p->messages.join('\n').toStdString();
    // The indexes after the failed open are taken as the base, so Down is judged as a single step.
    const int selected = m.MList.ItemIndex();
    const int list = m.ListView1.ItemIndex();
    key(Qt::Key_Down);
    EXPECT_EQ(m.MList.ItemIndex(), selected + 1) << "Down moves in the track list";
    EXPECT_EQ(m.ListView1.ItemIndex(), list);
}

TEST_F(Painted, TheVisionViewKeepsItsProgressStripAcrossTheWindowWhenItGrows)
{
    TMainForm& m = start("win8_mode=1\r\nvision=1\r\nvis=1\r\nvis_sub=1\r\n", {tone("Sine.wav", 30)});
    key(Qt::Key_F5);
    ASSERT_TRUE(playing());
    ASSERT_TRUE(Wait([&] { return m.VisPanel.visible(); }));
    pick(m.pmFullScr.Caption);
    ASSERT_TRUE(m.pmFullScr.checked());
    ASSERT_TRUE(m.VisPanel.visible());
    // a click at nine tenths of the top strip seeks there
    const QPoint at(m.width() * 9 / 10, m.Geometry.lbProgress.height() / 2);
    hover(at);
    click(at);
    // Positions are in tenths of a second: beyond 30 × 10 × 8 / 10 = 240, past 80 % of the
    // 30-second track.
    EXPECT_TRUE(Wait([&] { return m.Position > 30 * 10 * 8 / 10; }))
        << "the click right of the hidden list's width did not seek (at " << m.Position << " tenths)";
    EXPECT_GT(m.Gauge1.Left(), m.width() * 8 / 10) << "the thumb runs along a strip cut short";
}

TEST_F(Painted, ARowsHintShowsAgainWhenThePointerComesBackFromOutsideTheWindow)
{
    TMainForm& m = start("", rowFiles(3));
    const presentation::Layout& g = m.Geometry;
    const QPoint row(g.MListPanel.left() + 30, g.MListPanel.top() + 2 + m.RowHeight / 2);
    hover(row);
    ASSERT_TRUE(QToolTip::isVisible()) << "the row's hint shows";
    // the pointer leaves the window straight from the row, then comes back to it
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&m, &leave);
    QToolTip::hideText();
    EXPECT_TRUE(Wait([&] { return m.ListHintText.isEmpty(); })) << "the hint stays with the pointer gone";
    hover(row);
    EXPECT_TRUE(QToolTip::isVisible()) << "back on the row, its hint does not show again";
}

TEST_F(Painted, TheScreenKeepsTheWholeWindowThroughViewsResizesAndAHide)
{
    TMainForm& m = start("", rowFiles(3));
    // the window is still: what the screen shows is what a full repaint of its state paints
    auto whole = [&] { return Wait([&] { return ScreenShows(m, repainted()); }); };
    EXPECT_TRUE(whole()) << "the first paint";
    key(Qt::Key_Down);
    EXPECT_TRUE(whole()) << "a new selection";
    key(Qt::Key_V);
    EXPECT_TRUE(whole()) << "the next view mode";
    const QSize before = m.size();
    pick(m.pmFullScr.Caption);
    ASSERT_TRUE(Wait([&] { return m.size() != before; }));
    EXPECT_TRUE(whole()) << "a full-screen window";
    pick(m.pmFullScr.Caption);
    ASSERT_TRUE(Wait([&] { return m.size() == before; }));
    EXPECT_TRUE(whole()) << "the window back at its size";
    // Hiding and showing again must bring back the whole picture.
    m.hide();
    m.show();
    EXPECT_TRUE(whole()) << "the window shown again";
    // the pixels are held once: the window paints into the memory the screen is sent from
    EXPECT_TRUE(Wait([&] { return m.BackBufferInStore(); }));
}

// Each visit to the minimalist window has the size of the first, and the cover fills the tile its
// layout leaves between the strips.
TEST_F(Painted, TheMinimalistWindowKeepsItsSizeAndTheCoverFillsItsTile)
{
    TMainForm& m = start("show_cover=1\r\n", {TrackWithCover(music, Qt::red)});
    key(Qt::Key_F5);
    ASSERT_TRUE(playing());
    ASSERT_TRUE(Wait([&] { return m.CoverShown; })) << "the track's cover was found";
    const int full = m.height(), H = m.Geometry.lbProgress.height();
    std::vector<int> heights;
    for (int visit = 1; visit <= 3; ++visit) {
        SCOPED_TRACE(visit);
        pick(m.pmMinimalist.Caption);
        ASSERT_TRUE(m.pmMinimalist.checked());
        ASSERT_TRUE(Wait([&] { return shown().height() < full && ScreenShows(m, m.BackBuffer); }));
        const QImage screen = shown();
        heights.push_back(screen.height());
        QRect red;
        // The red area is the union of every red pixel's 1 × 1 rectangle, so its bounds are those
        // of the shown cover.
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                if (Near(QColor(screen.pixel(x, y)), Qt::red, 60))
                    red |= QRect(x, y, 1, 1);
        // the tile runs from the title strip down to the strip at the bottom
        const int side = screen.height() - 2 * H;
        EXPECT_GE(red.height(), side - 2) << "the cover is " << red.width() << " x " << red.height() << " px in a "
                                          << screen.height() << " px window";
        EXPECT_EQ(red.width(), red.height());
        pick(m.pmMinimalist.Caption);
        ASSERT_FALSE(m.pmMinimalist.checked());
        ASSERT_TRUE(Wait([&] { return shown().height() == full; })) << "the full window is back at its height";
    }
    // The three visits must record the same height, at least four rows plus half a strip.
    EXPECT_EQ(heights, std::vector<int>(3, heights.front())) << "the minimalist window changed its height";
    EXPECT_GE(heights.front(), m.RowHeight * 4 + H / 2) << "below the minimalist window's least height";
}

// The vision switched off in the lyrics-panel style brings back the lyrics panel the style keeps.
TEST_F(Painted, VisionOffInTheLyricsPanelStyleShowsTheLyrics)
{
    const QString song = tone("Song.wav", 20, 440);
    testsupport::WriteAll(music + "Song.lrc",
                          "[00:00.00]First line\r\n[00:00.50]Middle line\r\n[00:09.00]Last line\r\n");
    TMainForm& m = start("lrc_panel=1\r\nlist_panel=0\r\nvision=1\r\nvis=1\r\nshow_lrc=1\r\n", {song});
    key(Qt::Key_F5);
    ASSERT_TRUE(playing());
    ASSERT_TRUE(Wait([&] { return m.VisPanel.visible(); })) << "the stored vision shows";
    pick(m.pmVision.Caption);  // Options > Vision
    ASSERT_FALSE(m.VisPanel.visible());
    EXPECT_TRUE(m.pmLrcPanel.checked()) << "the stored lyrics panel is not back";
    const int H = m.Geometry.lbProgress.height();
    // The area between the top strip and the bottom strip must hold more than 200 text pixels from
    // the screen grab.
    const QRect below(0, H, m.width(), m.height() - 2 * H);
    auto ink = [&] { return Count(shown(), below, [this](QColor c) { return Near(c, text(), 120); }); };
    EXPECT_TRUE(Wait([&] { return ink() > 200; })) << "the window shows no lyric lines (" << ink() << " px of text)";
}
