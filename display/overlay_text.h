// overlay_text.h — lines of text over the picture, at the window's own
// resolution: a 5x7 bitmap font of the project's own, enlarged by a whole
// number so that every letter stays sharp.  The window backend fills the
// rectangles; the 320x200 frame is never touched.
#pragma once
#include <string>
#include <vector>

namespace display {

constexpr int GlyphWidth = 5, GlyphHeight = 7;  // lit pixels of a letter
constexpr int CellWidth = 6, CellHeight = 9;    // with the space around it
// A window this high shows letters at scale 1; each further multiple of it
// one step larger (2 at 720 rows).
constexpr int OverlayBaseHeight = 360;

struct OverlayRect {
    int X, Y, W, H;
    bool Lit;  // a letter's pixels; false: the dark box behind the lines
};

// The whole-number enlargement for a window of this height (at least 1).
int OverlayScale(int windowHeight);

// The rectangles that draw lines at the top left of a window of this size:
// first the box behind them, then the letters' pixels, row runs merged.
// Lines too long for the window wrap; rows that do not fit are left out.
std::vector<OverlayRect> OverlayRects(const std::vector<std::string>& lines, int windowWidth, int windowHeight);

}  // namespace display
