/*
 * Builds fixed window states for painting by name. MakeFixture resets the state, sets the geometry
 * at zoom 1 and the font-based row metrics, fills the track rows, and then applies each name's
 * changes. Names it does not know go to MakeLayoutFixture. A Fixture owns the picture and spectrum
 * display that the state only points to, so they live as long as it does. ApplyViewMode can
 * recolour a built fixture afterwards.
 */
#include "fixture.h"

#include "presentation/view_modes.h"

#include <QFontMetricsF>
#include <QPainter>

namespace paintfixture {

using namespace presentation;

namespace {

// A picture with a colour at each corner, so its pixels show where it was drawn.
std::unique_ptr<QImage> GradientPicture()
{
    // 320 x 240 with a diagonal gradient: kPictureStart sits at the top-left corner and
    // kPictureEnd at the bottom-right.
    auto picture = std::make_unique<QImage>(320, 240, QImage::Format_ARGB32_Premultiplied);
    QPainter p(picture.get());
    QLinearGradient grad(0, 0, 320, 240);
    grad.setColorAt(0, kPictureStart);
    grad.setColorAt(1, kPictureEnd);
    p.fillRect(picture->rect(), grad);
    return picture;
}

}  // namespace

QFont FixtureFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // A pixel size, not a point size, so the glyph height does not follow the screen's dots per
    // inch.
    f.setPixelSize(12);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void ApplyFontMetrics(PaintState& s)
{
    // The pixel size is passed negated: 12 px gives -12.
    const int fontHeight = -s.font.pixelSize();
    s.RowTextOffset = TextOffsetIn(fontHeight, s.geo.RowHeight);
    s.TitleTextOffset = TextOffsetIn(fontHeight, s.geo.lbProgress.height());
    // The width of "00:00" plus 7 px, truncated to whole pixels.
    s.DurationWidth = int(QFontMetricsF(s.font).horizontalAdvance(QStringLiteral("00:00"))) + 7;
}

void FitTrackThumb(PaintState& s)
{
    const Layout& g = s.geo;
    s.trackThumb.visible = g.trackScrollMarks;
    if (g.trackScrollMarks) {
        // The 2 px are taken off the list height before counting whole rows that fit.
        const int visible = (g.MList.height() - 2) / g.RowHeight;
        const int strip = g.MListPanel.height();
        s.trackThumb.top = 0;
        // Thumb height is the strip scaled by visible rows over all rows, at least 24 px. For
        // example, a 200 px strip with 10 of 20 rows visible gives 100. A count of 0 is treated as
        // 1 so the division never hits zero.
        s.trackThumb.bottom = std::max(strip * visible / std::max(g.TrackCount, 1), 24);
        s.trackThumb.st2Left = g.pnRect.width() - g.ScrollBarWidth;
        s.trackThumb.st4Left = g.pnRect.width() - 1;
    }
}

bool MakeFixture(const QString& name, Fixture& f, int width, int height, int rows)
{
    // The modulo indexing below keeps inside these arrays: i % 5 for the five names, i % 8 for the
    // eight titles.
    static const char* const artists[] = {"Anna Lind", "The Quiet Roads", "Marco Bellini", "Saltwater", "Ines Ferreira"};
    static const char* const titles[] = {"Morning Light", "Paper Boats", "Northern Line", "Slow River", "Glass Houses",
                                         "Evening Song", "Open Fields", "Harbour Lights"};
    static const char* const cjk[] = {"月光小夜曲", "海边的风", "城市之夜", "春天的花", "遥远的路"};
    PaintState& s = f.state;
    // The reset keeps settings from an earlier name out of a reused Fixture.
    s = PaintState();
    s.font = FixtureFont();
    Layout& g = s.geo;
    g.CW = width;
    g.CH = height;
    ApplyZoom(g, 1.0f, height);
    g.TrackCount = rows;
    g.lbAbout = QRect(0, 0, int(QFontMetricsF(s.font).horizontalAdvance(s.about)) + 1, g.lbProgress.height());
    // ApplyFontMetrics reads RowHeight and lbProgress's height, so it runs once the geometry is
    // arranged.
    ArrangeLayout(g);
    ApplyFontMetrics(s);

    for (int i = 0; i < rows; ++i) {
        ListRow r;
        if (name == QLatin1String("cjk"))
            r.text = QString::number(i + 1) + QStringLiteral(". ") + QString::fromUtf8(cjk[i % 5]) + QStringLiteral(" - ")
                     + QString::fromUtf8(cjk[(i + 2) % 5]);
        else
            r.text = QString::fromUtf8(artists[i % 5]) + QStringLiteral(" - ") + QString::fromUtf8(titles[i % 8]);
        // Minutes cycle through 2 to 5, and seconds are i * 17 mod 60, padded to two digits. For
        // example, i = 3 gives "5:51".
        r.duration = QStringLiteral("%1:%2").arg(2 + i % 4).arg((i * 17) % 60, 2, 10, QLatin1Char('0'));
        s.trackRows.push_back(r);
    }
    // Row 5 is selected only when the list has more than five rows.
    if (rows > 5)
        s.trackRows[5].selected = true;
    s.StreamOpen = s.PlayStarted = true;
    // Row 2 plays when there are more than two rows; otherwise the index is -1 and the titles are
    // empty.
    s.CurrentIndex = s.playingRow = rows > 2 ? 2 : -1;
    s.title = s.CurrentTitle = s.NowTitle = rows > 2 ? s.trackRows[2].text : QString();
    s.NowArtist = QString::fromUtf8(artists[2]);
    s.gaugeVisible = true;
    s.Gauge1 = QRect(width / 3, 8, 3, 3);
    FitTrackThumb(s);

    if (name == QLatin1String("default") || name == QLatin1String("cjk")) {
        // The family is changed after ApplyFontMetrics, so the row metrics stay those of the
        // fixture font.
        if (name == QLatin1String("cjk"))
            s.font.setFamily(QStringLiteral("WenQuanYi Micro Hei"));
        return true;
    }
    if (name == QLatin1String("round")) {
        s.roundRect = true;
        return true;
    }
    if (name == QLatin1String("dark")) {
        s.ViewMode = 2;
        s.palette.FormColor = QColor(40, 44, 52);
        s.palette.TextColor = QColor(255, 255, 255);
        s.palette.Shadow2 = QColor(0, 0, 0);
        s.SliderTrans2 = 0;
        return true;
    }
    if (name == QLatin1String("lyrics")) {
        g.modes.lrcPanel = true;
        g.modes.listPanelVisible = false;
        s.lyricsShown = s.LyricsLoaded = true;
        s.LyricLines = QStringList{QStringLiteral("Down by the harbour where the boats come in"),
                                   QStringLiteral("Paper sails are folded in the rain"),
                                   QStringLiteral("Every light along the northern line"),
                                   QStringLiteral("Carries someone home again"),
                                   QStringLiteral("Slow river, take me through the town"),
                                   QStringLiteral("Glass houses shining in the sun"),
                                   QStringLiteral("Evening song for everyone")};
        // Index 3 of the seven lines is the current one.
        s.LyricLine = 3;
        s.alignment = 1;
        return true;
    }
    if (name == QLatin1String("cover")) {
        s.ViewMode = 4;
        s.palette.FormColor = QColor(240, 240, 240);
        s.palette.TextColor = QColor(255, 255, 255);
        s.SliderTrans2 = 60;
        f.picture = GradientPicture();
        // f.picture owns the image and the state only borrows it.
        s.picture = f.picture.get();
        s.coverShown = true;
        s.CoverRect = QRect(0, 0, width, height);
        return true;
    }
    if (name == QLatin1String("vision")) {
        g.modes.listPanelVisible = false;
        s.visPanelVisible = true;
        s.ViewMode = 2;
        s.VisMode = vmBars;
        f.vision = std::make_unique<SpectrumDisplay>();
        f.vision->Setup(QSize(width, height), QSize(width, height), vmBars, bsPlain);
        // Both pointers refer into f.vision, which must outlive any paint of this state.
        s.visBitmap = &f.vision->VisBitmap;
        s.visComposed = f.vision->Composed();
        return true;
    }
    // Any name not matched above gets MakeLayoutFixture's answer, including false for a name
    // neither knows.
    return MakeLayoutFixture(name, f);
}

bool ApplyViewMode(Fixture& f, int viewMode)
{
    // Accepts only 1 to kViewModes and leaves the fixture untouched otherwise.
    if (viewMode < 1 || viewMode > kViewModes)
        return false;
    PaintState& s = f.state;
    s.ViewMode = viewMode;
    const int palette = PaletteOf(viewMode);
    const SchemeColours c = SchemeInEffect(palette, 1, SchemeTags{});
    s.palette.FormColor = c[crBack].value();
    s.palette.TextColor = c[crFore].value();
    // Palette 1 fills the fields ending in 1 and copies the form colour into Fore1Back. Any other
    // palette fills the fields ending in 2, including Shadow2.
    if (palette == 1) {
        s.palette.Playing1 = c[crPlaying].value();
        s.palette.Selected1 = c[crSelected].value();
        s.palette.Highlight1 = c[crHighlight].value();
        s.palette.Fore1Back = s.palette.FormColor;
    } else {
        s.palette.Playing2 = c[crPlaying].value();
        s.palette.Selected2 = c[crSelected].value();
        s.palette.Highlight2 = c[crHighlight].value();
        s.palette.Shadow2 = c[crShadow].value();
    }
    // A picture already set, as in "cover", is kept. Only a missing one is made, covering the
    // whole client area.
    if (viewMode == kImageViewMode && !s.picture) {
        f.picture = GradientPicture();
        s.picture = f.picture.get();
        s.CoverRect = QRect(0, 0, s.geo.CW, s.geo.CH);
    }
    return true;
}

}  // namespace paintfixture
