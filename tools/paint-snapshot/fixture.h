#pragma once
// Fixture states of the painted window for the snapshot tool, the painter's tests and the benchmark.
#include "presentation/painter.h"
#include "presentation/spectrum.h"

#include <QString>

#include <memory>

namespace paintfixture {

struct Fixture {
    presentation::PaintState state;
    std::unique_ptr<QImage> picture;  // keeps the cover alive for state.picture
    std::unique_ptr<presentation::SpectrumDisplay> vision;  // keeps the display alive for state.visBitmap
};

// The form font the fixtures use (DejaVu Sans, 12 px): fixed, so renders are reproducible.
QFont FixtureFont();
// Fills the row metrics that follow the font (text offsets, duration column).
void ApplyFontMetrics(presentation::PaintState& s);

// "default": 480 x 270, view mode 1, twenty rows with the playing row and a selection, controls shown.
// "lyrics": the whole-window lyric panel; "cover": view mode 4 with a cover picture; "dark": view mode 2
// (outlined text, frame); "round": round corners; "cjk": captions in Chinese; "vision": the vision panel
// over the whole client with the built-in display (bars, style 1), nothing drawn yet.
// The layouts: "sidebar", "doubanfm", "airplay", "win10" (the all-in-one styles with the list),
// "nowplaying", and the compact "mini", "minimalist" (four rows high) and "desktoplrc" (one strip high).
// Width, height and rows resize any of them (the compact ones keep their own height). Returns false for
// an unknown name.
bool MakeFixture(const QString& name, Fixture& f, int width = 480, int height = 270, int rows = 20);
// The layouts above, applied to a fixture made as "default".
bool MakeLayoutFixture(const QString& name, Fixture& f);
// The track list's scroll-bar thumb for the state's geometry and row count.
void FitTrackThumb(presentation::PaintState& s);

// The corner colours of the fixtures' picture (the cover and view mode 4's wallpaper).
inline const QColor kPictureStart{30, 60, 120}, kPictureEnd{200, 90, 40};
// Shows a fixture in a view mode (1 to 4) with that mode's first preset; mode 4 gets the picture when it
// has none. Returns false for a mode outside 1 to 4.
bool ApplyViewMode(Fixture& f, int viewMode);

}  // namespace paintfixture
