/*
 * Tests drive a Backdrop through a RecordingSurface that turns every surface call into one line of
 * text, so each check compares the exact order of calls against an expected list. Fixture owns
 * both the log and the Backdrop, and take() hands over and clears what was logged since the
 * previous take, so each expectation sees only the calls from the step just before it. View
 * changes, moves, resizes, guarded refreshes, minimise and restore go through the Backdrop object.
 * BackdropPlacement, BlurCase and BlurredDesktop are called directly, against a table and against
 * a synthetic checkerboard.
 */
#include "presentation/backdrop.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace presentation;

namespace {

// Records what the backdrop asked of the screen, one line per call.
class RecordingSurface : public BackdropSurface {
public:
    // The surface keeps a reference, so the list passed in must outlive it; Fixture provides this
    // by declaring log ahead of backdrop.
    explicit RecordingSurface(QStringList& log) : log_(log) {}
    // The " glass" suffix appears only when the backdrop asks for the compositor's glass, so
    // expected strings tell the two kinds of show apart.
    void Show(const QRect& r, bool glass) override { log_ << QString("show %1%2").arg(Text(r), glass ? " glass" : ""); }
    void Place(const QRect& r) override { log_ << "place " + Text(r); }
    void Hide() override { log_ << "hide"; }
    void SetAlpha(int a) override { log_ << QString("alpha %1").arg(a); }
    // Always reports success, and adds " keep ..." only for a non-empty kept rectangle, so a plain
    // blur line carries no suffix.
    bool PaintBlur(const QRect& r, const QRect& keep) override
    {
        log_ << "blur " + Text(r) + (keep.isEmpty() ? QString() : " keep " + Text(keep));
        return true;
    }
    static QString Text(const QRect& r)
    {
        // For example QRect(100, 50, 400, 300) becomes "100,50 400x300", the form every expected
        // line uses.
        return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

private:
    QStringList& log_;
};

// Cover rectangles are offset by this rectangle's top-left: CoverOnly's (10, 20) lands at 110,70,
// as the placement table and the show line expect.
const QRect kClient(100, 50, 400, 300);

BackdropView Glass()  // view mode 3 under a compositor
{
    BackdropView v;
    v.fillsClient = true;
    return v;
}

BackdropView Blurred()  // view mode 3 without a compositor
{
    BackdropView v = Glass();
    v.blurBackdrop = true;
    return v;
}

BackdropView CoverOnly()
{
    BackdropView v;
    v.animatedCoverShown = true;
    v.coverRect = QRect(10, 20, 64, 48);
    return v;
}

struct Fixture {
    QStringList log;
    // Members are built in declaration order and destroyed in reverse, so log exists before the
    // surface takes its reference and is still alive while backdrop is destroyed.
    Backdrop backdrop{std::make_unique<RecordingSurface>(log)};
    // Returns the calls logged since the last take and empties the log, so the next expectation
    // starts from nothing.
    QStringList take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }
};

}  // namespace

TEST(BackdropTest, PlacementAndBlurCase)
{
    struct Case {
        const char* name;
        BackdropView view;
        QRect placement;
        bool blur;
    };
    BackdropView coverInVision = CoverOnly();
    coverInVision.visPanelVisible = true;
    BackdropView coverBlurred = CoverOnly();
    coverBlurred.blurBackdrop = true;
    BackdropView coverAllInOne = coverBlurred;
    coverAllInOne.allInOne = true;
    // Placement is the whole client for glass, a blurred copy or a shown vision panel, and the
    // cover's rectangle otherwise. A blurred backdrop under the animated cover counts as the blur
    // case only with allInOne set.
    const Case cases[] = {
        {"fills the client", Glass(), kClient, false},
        {"blurred copy", Blurred(), kClient, true},
        {"cover only", CoverOnly(), QRect(110, 70, 64, 48), false},
        {"vision panel shown", coverInVision, kClient, false},
        {"blur with the animated cover", coverBlurred, QRect(110, 70, 64, 48), false},
        {"blur with the cover, all in one", coverAllInOne, QRect(110, 70, 64, 48), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BackdropPlacement(c.view, kClient), c.placement) << c.name;
        EXPECT_EQ(BlurCase(c.view), c.blur) << c.name;
    }
}

TEST(BackdropTest, ViewChangeWithAndWithoutCompositor)
{
    Fixture f;
    // without a compositor: hidden while it is painted, then shown
    f.backdrop.ApplyView(Blurred(), kClient);
    // The blur line has no keep suffix because the blurred view has an empty kept rectangle.
    EXPECT_EQ(f.take(), QStringList({"alpha 0", "show 100,50 400x300", "blur 100,50 400x300", "alpha 255"}));
    EXPECT_TRUE(f.backdrop.Visible());
    // a view without a backdrop hides it, once
    f.backdrop.ApplyView(BackdropView(), kClient);
    // The repeated call logs nothing, so a backdrop that is already hidden is not hidden again.
    f.backdrop.ApplyView(BackdropView(), kClient);
    EXPECT_EQ(f.take(), QStringList({"hide"}));

    // with a compositor: the compositor's blur, nothing copied
    Fixture g;
    g.backdrop.ApplyView(Glass(), kClient);
    // Glass skips the alpha 0 step and the blur: show is followed straight by alpha 255.
    EXPECT_EQ(g.take(), QStringList({"show 100,50 400x300 glass", "alpha 255"}));
    // only the animated cover: no glass, under the cover's rectangle
    g.backdrop.ApplyView(CoverOnly(), kClient);
    // Going from glass to the cover logs a new show without glass at the cover's rectangle, with
    // no hide in between.
    EXPECT_EQ(g.take(), QStringList({"show 110,70 64x48", "alpha 255"}));
}

TEST(BackdropTest, MovingFollowsExceptInTheBlurCase)
{
    Fixture f;
    const QRect moved = kClient.translated(30, 5);
    // Before any ApplyView, Moved has nothing to place.
    f.backdrop.Moved(moved);
    EXPECT_TRUE(f.take().isEmpty()) << "no backdrop shown yet";
    f.backdrop.ApplyView(Glass(), kClient);
    f.take();
    f.backdrop.Moved(moved);
    // 130,55 is the client moved by (30, 5); the size stays 400x300.
    EXPECT_EQ(f.take(), QStringList({"place 130,55 400x300"}));

    // the blurred copy stays where it was until the drag ends
    f.backdrop.ApplyView(Blurred(), kClient);
    f.take();
    f.backdrop.Moved(moved);
    EXPECT_TRUE(f.take().isEmpty());
    // a new size places and repaints it while it is hidden from view
    f.backdrop.Resized(moved);
    // Resizing repaints inside the same alpha 0 to 255 bracket as the first ApplyView, at the new
    // rectangle.
    EXPECT_EQ(f.take(), QStringList({"alpha 0", "place 130,55 400x300", "blur 130,55 400x300", "alpha 255"}));
}

TEST(BackdropTest, RefreshWaitsForItsGuards)
{
    Fixture f;
    RefreshGuards ok;
    ok.uiReady = ok.windowVisible = true;
    // Even with every guard passing, Refresh returns false while no backdrop is shown.
    EXPECT_FALSE(f.backdrop.Refresh(ok, kClient)) << "nothing shown";
    f.backdrop.ApplyView(Blurred(), kClient);
    f.take();
    struct Case {
        const char* name;
        RefreshGuards g;
    };
    // Each variant differs from ok in one field only, so each guard is shown to block the refresh
    // on its own.
    RefreshGuards notReady = ok, dragging = ok, menu = ok, hidden = ok;
    notReady.uiReady = false;
    dragging.dragging = true;
    menu.menuOpen = true;
    hidden.windowVisible = false;
    for (const Case& c : {Case{"before the first activation", notReady}, Case{"while dragging", dragging},
                          Case{"with a menu open", menu}, Case{"with the window hidden", hidden}}) {
        EXPECT_FALSE(f.backdrop.Refresh(c.g, kClient)) << c.name;
        EXPECT_TRUE(f.take().isEmpty()) << c.name;
    }
    EXPECT_TRUE(f.backdrop.Refresh(ok, kClient));
    // A passing refresh only repaints the copy: no show, place or alpha change.
    EXPECT_EQ(f.take(), QStringList({"blur 100,50 400x300"}));

    // glass needs no copy
    Fixture g;
    g.backdrop.ApplyView(Glass(), kClient);
    g.take();
    // Glass has no copy to refresh, so Refresh returns false and touches nothing.
    EXPECT_FALSE(g.backdrop.Refresh(ok, kClient));
    EXPECT_TRUE(g.take().isEmpty());
}

TEST(BackdropTest, MinimiseHidesAStaleCopyAndRestoreRepaints)
{
    Fixture f;
    f.backdrop.ApplyView(Blurred(), kClient);
    f.take();
    f.backdrop.Minimise();
    // Alpha 0 comes before hide.
    EXPECT_EQ(f.take(), QStringList({"alpha 0", "hide"}));
    EXPECT_FALSE(f.backdrop.Visible());
    f.backdrop.Restore(kClient);
    // Unlike ApplyView, the log starts with show rather than alpha 0, the alpha having been set to
    // 0 by Minimise.
    EXPECT_EQ(f.take(), QStringList({"show 100,50 400x300", "blur 100,50 400x300", "alpha 255"}));
    EXPECT_EQ(f.backdrop.Alpha(), kBackdropPainted);

    // a view that needs no backdrop does not bring it back
    Fixture g;
    g.backdrop.ApplyView(BackdropView(), kClient);
    // No backdrop was shown before, so Restore has nothing to bring back.
    g.backdrop.Restore(kClient);
    EXPECT_TRUE(g.take().isEmpty());
}

TEST(BackdropTest, BlurredDesktopKeepsTheMeanAndLowersTheSpread)
{
    // a checkerboard of 4-px squares, as a desktop background might be
    QImage board(64, 48, QImage::Format_RGB32);
    // (x / 4 + y / 4) % 2 picks the colour of each 4-pixel square: x = 5, y = 1 gives 1 + 0 = 1,
    // white.
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            board.setPixel(x, y, ((x / 4 + y / 4) % 2) ? 0xffffffffu : 0xff000000u);
    // The kept rectangle covers x 40 to 47 and y 30 to 37, in image coordinates.
    const QImage layer = BlurredDesktop(board, QRect(40, 30, 8, 8));
    ASSERT_EQ(layer.size(), board.size());
    // Returns the mean and the population standard deviation of the green channel over r, the
    // deviation as sqrt(E[g²] - mean²).
    auto stats = [](const QImage& img, const QRect& r) {
        double sum = 0, sq = 0;
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x, ++n) {
                const int g = qGreen(img.pixel(x, y));
                sum += g;
                sq += double(g) * g;
            }
        const double mean = sum / n;
        return std::pair<double, double>(mean, std::sqrt(sq / n - mean * mean));
    };
    const QRect inner(8, 8, 24, 16);  // away from the edges and the kept rectangle
    // The inner rectangle holds 6 x 4 whole squares, half of them white, so m0 = 127.5 and s0 =
    // 127.5, and the blurred spread must stay under about 31.9.
    const auto [m0, s0] = stats(board, inner);
    const auto [m1, s1] = stats(layer, inner);
    EXPECT_NEAR(m1, m0, 3.0);
    EXPECT_LT(s1, s0 / 4) << "the squares should be smoothed away";
    // (44, 34) lies inside the kept rectangle and comes out fully transparent; (20, 20) lies
    // outside it and stays opaque.
    EXPECT_EQ(qAlpha(layer.pixel(44, 34)), 0) << "the animated cover's rectangle stays uncovered";
    EXPECT_EQ(qAlpha(layer.pixel(20, 20)), 255);
    EXPECT_TRUE(BlurredDesktop(QImage(), QRect()).isNull()) << "no background: no layer";
}
