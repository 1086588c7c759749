#include "display/overlay_text.h"

#include <gtest/gtest.h>

namespace {

// The lit pixels of the rectangles as rows of '#' and '.', w x h.
std::vector<std::string> Paint(const std::vector<display::OverlayRect>& rects, int w, int h) {
    std::vector<std::string> rows(size_t(h), std::string(size_t(w), ' '));
    for (const display::OverlayRect& r : rects)
        for (int y = r.Y; y < r.Y + r.H && y < h; ++y)
            for (int x = r.X; x < r.X + r.W && x < w; ++x) rows[size_t(y)][size_t(x)] = r.Lit ? '#' : '.';
    return rows;
}

}  // namespace

TEST(OverlayText, LettersAreWholePixelBlocksOfTheWindowsScale) {
    EXPECT_EQ(display::OverlayScale(200), 1);
    EXPECT_EQ(display::OverlayScale(719), 1);
    EXPECT_EQ(display::OverlayScale(720), 2);
    EXPECT_EQ(display::OverlayScale(1080), 3);
    // "1" at scale 2 in a 720-row window: the box, then the glyph with every
    // pixel a 2x2 block.
    std::vector<display::OverlayRect> rects = display::OverlayRects({"1"}, 960, 720);
    ASSERT_FALSE(rects.empty());
    EXPECT_FALSE(rects[0].Lit);
    EXPECT_EQ(rects[0].W, 6 * 2 + 2 * 4);
    EXPECT_EQ(rects[0].H, 9 * 2 + 2 * 4);
    std::vector<std::string> rows = Paint(rects, 20, 26);
    const std::vector<std::string> one = {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."};
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x)
            for (int d = 0; d < 4; ++d)
                EXPECT_EQ(rows[size_t(4 + 2 + 2 * y + d / 2)][size_t(4 + 2 * x + d % 2)], one[size_t(y)][size_t(x)])
                    << "pixel " << x << "," << y;
}

TEST(OverlayText, LongLinesWrapAtABlankAndRowsStopAtTheWindow) {
    // 20 columns of 6 pixels at scale 1, less the margins: 19 letters a row.
    std::vector<display::OverlayRect> rects =
        display::OverlayRects({"aaaa bbbb cccc dddd eeee", "x"}, 6 * 19 + 4, 200);
    EXPECT_EQ(rects[0].H, 3 * 9 + 4);         // "aaaa bbbb cccc " / "dddd eeee" / "x"
    EXPECT_EQ(rects[0].W, 15 * 6 + 4);        // the widest row, the blank included
    EXPECT_EQ(display::OverlayRects({"a", "b", "c"}, 100, 2 * 9 + 4)[0].H, 2 * 9 + 4);
    EXPECT_TRUE(display::OverlayRects({}, 960, 720).empty());
}
