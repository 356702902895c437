// The layout fixtures: the default state with the modes of one layout, the geometry arranged again.
#include "fixture.h"

#include "lang/language_table.h"
#include "presentation/label_buttons.h"

#include <QFontMetricsF>

namespace paintfixture {

using namespace presentation;

namespace {

// The compact modes' client heights: the strip alone, or four rows and half a strip (minimalist).
int CompactHeight(const QString& name, const Layout& g)
{
    // The minimalist height is four rows plus half the progress strip, so RowHeight 20 and a
    // 16-pixel strip give 80 + 8 = 88; the other compact modes are exactly one strip high.
    return name == QLatin1String("minimalist") ? g.RowHeight * 4 + g.lbProgress.height() / 2 : g.lbProgress.height();
}

}  // namespace

// Each known name sets its mode flags and rects, then the geometry is arranged again. An unknown
// name returns false before anything in f is touched.
bool MakeLayoutFixture(const QString& name, Fixture& f)
{
    PaintState& s = f.state;
    Layout& g = s.geo;
    LayoutModes& m = g.modes;
    // H is taken before the compact branch replaces lbProgress, so the new strip and the time
    // label keep the original strip height.
    const int H = g.lbProgress.height();
    if (name == QLatin1String("sidebar")) {
        m.sidebar = true;
        const auto rects = LayoutSidebarButtons(g.CW, g.UiScale, H, g.RowHeight, false);
        // The sidebar's left edge is taken from the first button rect.
        g.SidebarLeft = rects[0].left();
        for (int i = 0; i < kSidebarButtonCount; ++i) {
            const QString caption
                = lang::TableText(lang::TextWindow::Main, QString::fromLatin1(kSidebarButtons[i].name),
                                  lang::TextProperty::Caption, platform::UiLanguage::English);
            s.sidebarButtons.push_back({rects[i], caption});
        }
        // The chained assignment keeps the geometry's flag and the state's flag the same.
        m.buttonsVisible = s.buttonsVisible = false;
    } else if (name == QLatin1String("doubanfm") || name == QLatin1String("airplay") || name == QLatin1String("win10")) {
        m.allInOne = m.cbList = true;
        m.doubanFm = name == QLatin1String("doubanfm");
        m.airplay = name == QLatin1String("airplay");
        m.win10 = name == QLatin1String("win10");
        m.showCover = m.doubanFm;
        s.NowAlbumLine = QStringLiteral("Harbour Lights (2019)");
        s.NowFormatLine = QStringLiteral(". 44 kHz, 16 bit, stereo");
    } else if (name == QLatin1String("nowplaying")) {
        m.listPanelVisible = false;
        s.playingView = s.playingTag = true;
        s.NowAlbumLine = QStringLiteral("Harbour Lights (2019)");
    } else if (name == QLatin1String("mini") || name == QLatin1String("minimalist") || name == QLatin1String("desktoplrc")) {
        m.compact = true;
        m.listPanelVisible = false;
        s.mini = name == QLatin1String("mini");
        s.minimalist = name == QLatin1String("minimalist");
        s.desktopLrc = name == QLatin1String("desktoplrc");
        m.buttonsVisible = s.buttonsVisible = false;
        // CH must be set before lbProgress is replaced, because CompactHeight reads the strip's
        // height.
        g.CH = CompactHeight(name, g);
        // The strip is inset by H on each side: CW 480 and H 16 give x 16 and width 448.
        g.lbProgress = QRect(H, 0, g.CW - 2 * H, H);
        if (s.mini) {
            s.timeVisible = true;
            s.timeCaption = QStringLiteral("3:25");
            // The width is the advance of "00:00" plus one pixel.
            const int w = int(QFontMetricsF(s.font).horizontalAdvance(QStringLiteral("00:00"))) + 1;
            // With CW 480, H 16 and w 40, the time label starts at 425 and the title runs from x
            // 18 with width 425 - 16 - 2 = 407.
            s.lbTime = QRect(g.CW - H - w + 1, 0, w, H);
            s.lbTitle = QRect(H + 2, 0, s.lbTime.left() - H - 2, H);
        }
    } else {
        return false;
    }
    // ArrangeLayout runs after every mode flag and rect is set, and FitTrackThumb runs after it.
    ArrangeLayout(g);
    FitTrackThumb(s);
    return true;
}

}  // namespace paintfixture
