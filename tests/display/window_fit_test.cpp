// The window's first place on screens of many sizes.
#include "display/window_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowFit, LargestWholeMultipleInsideTheUsableArea) {
    const struct {
        int AreaX, AreaY, AreaW, AreaH;
        int X, Y, W, H;
    } cases[] = {
        {0, 0, 800, 600, 80, 60, 640, 480},           // no window manager: 960x720 would be cut off
        {0, 0, 1280, 1024, 0, 32, 1280, 960},
        {0, 0, 1920, 1080, 320, 60, 1280, 960},
        {0, 32, 1920, 1048, 320, 76, 1280, 960},      // below a panel at the top
        {0, 0, 1366, 740, 203, 10, 960, 720},         // a laptop less its panel
        {1920, 0, 2560, 1440, 2240, 0, 1920, 1440},   // the second screen
        {0, 0, 3840, 2160, 480, 0, 2880, 2160},
        {0, 0, 320, 240, 0, 0, 320, 240},
        {0, 0, 319, 240, 1, 1, 316, 237},             // smaller: the largest 4:3 that fits
        {0, 0, 200, 100, 34, 0, 132, 99},
        {0, 0, 2, 2, 0, 0, 4, 3},                     // never nothing
    };
    for (const auto& c : cases) {
        const display::WindowPlace p = display::FirstWindowPlace(c.AreaX, c.AreaY, c.AreaW, c.AreaH);
        EXPECT_EQ(p.Width, c.W) << c.AreaW << "x" << c.AreaH;
        EXPECT_EQ(p.Height, c.H) << c.AreaW << "x" << c.AreaH;
        EXPECT_EQ(p.X, c.X) << c.AreaW << "x" << c.AreaH;
        EXPECT_EQ(p.Y, c.Y) << c.AreaW << "x" << c.AreaH;
    }
}

}  // namespace
