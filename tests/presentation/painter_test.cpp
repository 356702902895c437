// The painter, rendered headless into a back buffer: alpha, corners, glyphs, rows and region order.
#include "presentation/painter.h"

#include "fixture.h"

#include <QFile>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

using namespace presentation;

namespace {

// The fixture is built once in the constructor, 480 by 270 with 20 rows unless given otherwise.
// Each Draw allocates a new back buffer from the state's current client size and repaints
// everything, so state changed between draws shows in the next image.
struct Rendered {
    paintfixture::Fixture f;
    QImage img;
    explicit Rendered(const char* name, int w = 480, int h = 270, int rows = 20)
    {
        EXPECT_TRUE(paintfixture::MakeFixture(QString::fromLatin1(name), f, w, h, rows));
    }
    PaintResult Draw()
    {
        img = NewBackBuffer(f.state.geo.CW, f.state.geo.CH);
        return RedrawAll(img, f.state);
    }
};

// Pixels in a rectangle whose colour (alpha ignored when 0) is close to want.
int CountNear(const QImage& img, const QRect& r, QColor want, int tolerance = 40)
{
    // Sums the absolute red, green and blue differences from want. A pixel counts when that sum is
    // within tolerance and its alpha exceeds 200, so the 192-alpha background of these fixtures
    // never counts.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue())
                    <= tolerance
                && c.alpha() > 200)
                ++n;
        }
    return n;
}

}  // namespace

// The default fixture fills at alpha 192 with a colour near (185, 209, 234), checked at the far
// right of the title strip and in the list's left gutter.
TEST(Painter, DefaultFixtureBackgroundRowsAndButtons)
{
    Rendered r("default");
    r.Draw();
    const QImage& img = r.img;
    ASSERT_EQ(img.size(), QSize(480, 270));
    EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
    const QColor bg = img.pixelColor(470, 5);
    EXPECT_EQ(bg.alpha(), 192) << "view mode 1 at the design transparency";
    EXPECT_NEAR(bg.red(), 185, 1);
    EXPECT_NEAR(bg.green(), 209, 1);
    EXPECT_NEAR(bg.blue(), 234, 1);
    EXPECT_EQ(img.pixelColor(2, 100).alpha(), 192) << "the list's left gutter is filled too";

    // rows: text starts 19 px apart below the strip; the playing row (index 2) is lime
    const int rowTop = 19 + 2;
    // Row i's text band starts at 21 + 19i + 3 and is 12 high. Only row 2 may hold lime, and every
    // row needs more than 20 text pixels within 90 of its colour.
    for (int i = 0; i < 12; ++i) {
        const QRect band(22, rowTop + i * 19 + 3, 200, 12);
        const int lime = CountNear(img, band, QColor(0, 255, 0), 60);
        if (i == 2)
            EXPECT_GT(lime, 40) << "the playing row is painted in lime";
        else
            EXPECT_EQ(lime, 0) << "row " << i << " is not the playing row";
        EXPECT_GT(CountNear(img, band, i == 2 ? QColor(0, 255, 0) : QColor(0, 0, 0), 90), 20)
            << "row " << i << " has text";
    }
    // the gap between rows stays background
    EXPECT_EQ(CountNear(img, QRect(22, rowTop + 18, 200, 1), QColor(0, 0, 0), 90), 0);

    // the four transport glyphs in the bottom strip: left to right previous, play/pause, next, stop
    const Layout& g = r.f.state.geo;
    // All four cells share top 251, the 270-high window's last 19-pixel strip.
    const QRect* cells[] = {&g.l_prev, &g.l_play, &g.l_next, &g.l_stop};
    for (const QRect* c : cells) {
        EXPECT_EQ(c->top(), 251);
        EXPECT_GT(CountNear(img, *c, QColor(0, 0, 0), 200), 10) << "a glyph at x " << c->left();
    }
    // The strip from x 0 to 189, left of the first glyph at 202, stays free of dark pixels.
    EXPECT_EQ(CountNear(img, QRect(0, 252, 190, 18), QColor(0, 0, 0), 200), 0) << "nothing else in the strip";
}

TEST(Painter, GlyphsSitInsideTheirButtons)
{
    // stop: a square of 0.8 G at (x + C + 0.1 G); at scale 1: (label + 5, top + 5), 8 x 8
    Rendered r("default");
    r.f.state.PlayStarted = false;  // the play triangle instead of the pause bars
    r.Draw();
    const Layout& g = r.f.state.geo;
    // Offset 6 falls inside the 8-pixel square, which spans offsets 5 to 12. Offsets 4 and 14 lie
    // just outside it and keep the background's alpha.
    const QColor glyph = r.img.pixelColor(g.l_stop.left() + 6, g.l_stop.top() + 6);
    EXPECT_GT(glyph.alpha(), 150);
    EXPECT_LT(glyph.red(), 60);
    EXPECT_EQ(r.img.pixelColor(g.l_stop.left() + 4, g.l_stop.top() + 6).alpha(), 192) << "left of the square";
    EXPECT_EQ(r.img.pixelColor(g.l_stop.left() + 14, g.l_stop.top() + 6).alpha(), 192) << "right of the square";

    // The next triangle spans rows 50 to 59, with its tip on two points at rows 54 and 55, and
    // previous mirrors it with its base at x 10. At scale 1.5 GlyphCell is 16, so the play
    // triangle starts at 0.1 × 16 = 1.6, is 0.8 × 16 = 12.8 long and 15 high.
    const QPolygonF next = GlyphPolygon(KindNext, 1.0f, 100, 50, false);
    EXPECT_EQ(next, QPolygonF({{100, 50}, {108, 54}, {108, 55}, {100, 59}}));
    const QPolygonF prev = GlyphPolygon(KindPrevious, 1.0f, 0, 0, false);
    EXPECT_EQ(prev, QPolygonF({{10, 0}, {10, 9}, {2, 5}, {2, 4}}));
    EXPECT_EQ(GlyphPolygon(KindPlayPause, 1.5f, 0, 0, false),
              QPolygonF({{1.6, 0}, {1.6 + 12.8, 7}, {1.6 + 12.8, 8}, {1.6, 15}}));
    EXPECT_TRUE(GlyphPolygon(KindPlayPause, 1.0f, 0, 0, true).isEmpty()) << "playing shows the pause bars";
    // the play triangle's tip lies at the cell's middle row
    const QColor tip = r.img.pixelColor(g.l_play.left() + 4 + 8, g.l_play.top() + 4 + 4);
    EXPECT_GT(tip.alpha(), 192);
}

// In the round fixture all four window corners are fully transparent, while points along the top
// and left edges keep 192. RoundRectPath's bounds are one pixel smaller than its rectangle, 199 by
// 99. Wherever the rectangle sits, corner pixel centres fall outside the path and points four
// pixels in fall inside.
TEST(Painter, RoundCornersAreTransparentAtEveryCorner)
{
    Rendered r("round");
    r.Draw();
    for (QPoint p : {QPoint(0, 0), QPoint(479, 0), QPoint(0, 269), QPoint(479, 269)})
        EXPECT_EQ(r.img.pixelColor(p).alpha(), 0) << p.x() << "," << p.y();
    EXPECT_EQ(r.img.pixelColor(240, 5).alpha(), 192);
    EXPECT_EQ(r.img.pixelColor(5, 135).alpha(), 192);

    // the path follows its rectangle's own position at all four corners
    const QPainterPath path = RoundRectPath(QRectF(100, 50, 200, 100));
    EXPECT_EQ(path.boundingRect(), QRectF(100, 50, 199, 99));
    for (QPointF corner : {QPointF(100.5, 50.5), QPointF(298.5, 50.5), QPointF(298.5, 148.5), QPointF(100.5, 148.5)})
        EXPECT_FALSE(path.contains(corner)) << corner.x() << "," << corner.y();
    for (QPointF inside : {QPointF(104, 54), QPointF(295, 54), QPointF(295, 145), QPointF(104, 145)})
        EXPECT_TRUE(path.contains(inside)) << inside.x() << "," << inside.y();
}

// frameDrawn follows the state of each draw: at transparency slider 0 the dark fixture draws the
// frame, while a slider of 40 or a maximized window drops it.
TEST(Painter, ViewModesOutlineAndFrame)
{
    Rendered r("dark");
    const PaintResult res = r.Draw();
    EXPECT_TRUE(res.frameDrawn) << "transparent mode at slider 0 with controls shown draws the frame";
    EXPECT_EQ(r.img.pixelColor(240, 100).alpha() > 0, true);
    r.f.state.SliderTrans2 = 40;
    EXPECT_FALSE(r.Draw().frameDrawn);
    r.f.state.SliderTrans2 = 0;
    r.f.state.maximized = true;
    EXPECT_FALSE(r.Draw().frameDrawn);
}

// want is the same render with the band refilled in the background colour sampled 100 pixels to
// its right. The caption is then drawn eight times in the outline colour, once at each one-pixel
// neighbour, and once in the text colour, from a box carrying the same half-pixel lead.
TEST(Painter, OutlinedTextLooksAsNineSeparateDraws)
{
    // The first row's caption of the outlined view mode, against eight outline copies and the text drawn
    // one by one on the same background.
    Rendered r("dark");
    PaintState& s = r.f.state;
    s.TextLeadOffset = 0.5;  // a sub-pixel box, as a measured lead gives
    r.Draw();
    const Layout& g = s.geo;
    const int rowTop = g.MListPanel.top() + g.MList.top() + 2;
    const QRect band(g.MListPanel.left() + 1, rowTop, 240, g.RowHeight - 1);
    QImage want = r.img.copy();
    {
        QPainter p(&want);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(band, r.img.pixelColor(band.right() + 100, band.top() + 1));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setClipRect(band);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setFont(s.font);
        const QRectF box(g.MListPanel.left() + 3 - 0.5, rowTop + s.RowTextOffset, 300, 14);
        const int flags = Qt::TextDontClip | Qt::AlignTop | Qt::TextSingleLine;
        p.setPen(OutlineColour(s.palette, s.ViewMode));
        for (QPoint o : {QPoint(-1, -1), QPoint(1, -1), QPoint(-1, 1), QPoint(1, 1), QPoint(0, -1), QPoint(0, 1),
                         QPoint(-1, 0), QPoint(1, 0)})
            p.drawText(box.translated(o), flags, s.trackRows[0].text);
        p.setPen(TextColour(s.palette));
        p.drawText(box, flags, s.trackRows[0].text);
    }
    // worst is the largest channel difference over the band, alpha included.
    int worst = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x) {
            const QRgb a = r.img.pixel(x, y), b = want.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    EXPECT_LE(worst, 3) << "the composed outline matches the separate draws up to rounding";

    // a kept text is not reused for another colour
    const QImage dark = r.img.copy(band);
    s.palette.TextColor = QColor(255, 0, 0);
    r.Draw();
    EXPECT_GT(CountNear(r.img, band, QColor(255, 0, 0), 60), 30);
    EXPECT_EQ(CountNear(dark, dark.rect(), QColor(255, 0, 0), 60), 0);
}

// parts lists each region's part in paint order. The state changes below pile up, so each
// expectation holds for all changes still in force.
TEST(Painter, RegionsPaintInTheirOrder)
{
    Rendered r("default");
    PaintState& s = r.f.state;
    auto parts = [&] {
        std::vector<int> out;
        for (const RegionPaint& p : RedrawAllRegions(s))
            out.push_back(p.part);
        return out;
    };
    EXPECT_EQ(parts(), (std::vector<int>{PartTitle, PartBottom, PartTrackList}));
    s.geo.pnListVisible = true;
    EXPECT_EQ(parts(), (std::vector<int>{PartTitle, PartBottom, PartPlaylists, PartTrackList}));
    s.lyricsShown = s.LyricsLoaded = true;
    EXPECT_EQ(parts(), (std::vector<int>{PartTitle, PartPlayingRow, PartBottom, PartPlaylists, PartTrackList}))
        << "the playing row repaints alone while lyrics show in the list";
    s.inPlaceEditing = true;
    EXPECT_EQ(parts(), (std::vector<int>{PartTitle, PartBottom, PartPlaylists, PartTrackList}))
        << "not during a rename";
    s.inPlaceEditing = false;
    s.geo.modes.compact = true;
    s.geo.modes.listPanelVisible = false;
    EXPECT_EQ(parts(), (std::vector<int>{PartWhole})) << "compact modes paint the whole window";
    s.geo.modes.compact = false;
    s.geo.modes.listPanelVisible = true;
    s.geo.MListPanel.setWidth(2);
    EXPECT_EQ(parts(), (std::vector<int>{PartTitle, PartTitle, PartPlayingRow, PartBottom}))
        << "a collapsed panel gets its strip as part 0 and its lists paint nothing";
    // With both flags false, FormPaintRegions gives three regions where RedrawAllRegions gives
    // four.
    EXPECT_EQ(FormPaintRegions(s, false, false).size(), 3u) << "the bottom strip only when asked";

    // After all these changes the first region is still the 480 by 19 title strip.
    const std::vector<RegionPaint> regions = RedrawAllRegions(r.f.state);
    EXPECT_EQ(regions.front().rect, QRect(0, 0, 480, 19));
}

TEST(Painter, RowsExaminedAfterThePaintOnlyWhenIdle)
{
    Rendered r("default");
    r.f.state.trackRows[1].examinedForCueSheet = false;
    r.f.state.trackRows[4].examinedForCueSheet = false;
    r.f.state.trackRows[15].examinedForCueSheet = false;  // below the visible rows
    PaintResult res = r.Draw();
    // Only rows that are both unexamined and visible come back, in row order.
    EXPECT_EQ(res.rowsToExamine, (std::vector<int>{1, 4}));
    r.f.state.ListBusy = true;
    res = r.Draw();
    EXPECT_TRUE(res.rowsToExamine.empty()) << "rows are painted but not examined while a list operation runs";
}

TEST(Painter, NarrowListsAndEmptyPicturesPaintSafely)
{
    Rendered r("default");
    // Panel and pnRect are narrowed to 30 pixels. No pixel within 120 of black may show in that
    // strip.
    r.f.state.geo.MListPanel.setWidth(30);
    r.f.state.geo.pnRect.setWidth(30);
    r.Draw();
    EXPECT_EQ(CountNear(r.img, QRect(19, 19, 30, 230), QColor(0, 0, 0), 120), 0)
        << "a list too narrow for the sample text shows no captions";

    Rendered c("cover");
    // A zero-width picture area leaves the centre pixel at alpha 153. Replacing the image the
    // fixture's picture points to with a null one, over the whole window, leaves only alpha 5
    // there.
    c.f.state.CoverRect = QRect(0, 0, 0, 270);
    c.Draw();
    EXPECT_EQ(c.img.pixelColor(240, 100).alpha(), 153) << "no picture for an empty picture area";
    *c.f.picture = QImage();
    c.f.state.CoverRect = QRect(0, 0, 480, 270);
    c.Draw();
    EXPECT_EQ(c.img.pixelColor(240, 100).alpha(), 5) << "an empty picture leaves the faint fill";
}

TEST(Painter, TextOutsideTheWindowAndPlayingRowCaption)
{
    // In the lyrics fixture the current line is the bold one near half the height, and the topmost
    // row has no dark pixel.
    Rendered r("lyrics");
    r.Draw();
    // the bold middle line is the current one
    const double y = r.img.height() / 2.0;
    EXPECT_GT(CountNear(r.img, QRect(100, int(y) - 10, 280, 16), QColor(0, 0, 0), 90), 50);
    EXPECT_EQ(CountNear(r.img, QRect(0, 0, 480, 1), QColor(0, 0, 0), 60), 0) << "faded at the top edge";

    // Rows start at 21 and are 19 apart, so y 59 is row 2, the playing row, and y 78 is row 3;
    // only the first changes with the title.
    Rendered d("default");
    d.f.state.title = QStringLiteral("A lyric line instead of the title");
    d.Draw();
    const QImage before = d.img;
    d.f.state.title = QStringLiteral("x");
    d.Draw();
    EXPECT_NE(before.copy(22, 59, 300, 16), d.img.copy(22, 59, 300, 16)) << "the playing row shows the title caption";
    EXPECT_EQ(before.copy(22, 78, 300, 16), d.img.copy(22, 78, 300, 16)) << "other rows do not";
}

// Runs the paint-snapshot tool from the build directory, removing any earlier output first so an
// old file cannot pass. Its image must match the in-process default render's size and background
// alpha, and an unknown fixture name must give a nonzero exit code.
TEST(Painter, SnapshotToolWritesTheDefaultFixture)
{
    const QString bin = QStringLiteral(TAVIX_BINARY_DIR "/bin/paint-snapshot");
    const QString out = QStringLiteral(TAVIX_BINARY_DIR "/paint-snapshot-test.png");
    QFile::remove(out);
    ASSERT_EQ(QProcess::execute(bin, {QStringLiteral("--fixture"), QStringLiteral("default"), out}), 0);
    QImage img(out);
    ASSERT_EQ(img.size(), QSize(480, 270));
    EXPECT_EQ(img.pixelColor(470, 5).alpha(), 192);
    EXPECT_NE(QProcess::execute(bin, {QStringLiteral("--fixture"), QStringLiteral("nope"), out}), 0);
}
