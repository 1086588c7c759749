/*
 * Tries whole multiples of 320x240 first, falls back to small 4:3 steps, then centres the result
 * by halving the space left over.
 */
#include "display/window_fit.h"

namespace display {

WindowPlace FirstWindowPlace(int areaX, int areaY, int areaWidth, int areaHeight) {
    WindowPlace p;
    // An area of 1920x1040 gives min(6, 4) = 4: a 1280x960 window, 320 and 40 in.
    const int times = areaWidth / 320 < areaHeight / 240 ? areaWidth / 320 : areaHeight / 240;
    if (times >= 1) {
        p.Width = 320 * times;
        p.Height = 240 * times;
    } else {
        // 4:3 in steps of 4x3 pixels, at least one step.
        int steps = areaWidth / 4 < areaHeight / 3 ? areaWidth / 4 : areaHeight / 3;
        if (steps < 1) steps = 1;
        p.Width = 4 * steps;
        p.Height = 3 * steps;
    }
    p.X = areaX + (areaWidth > p.Width ? (areaWidth - p.Width) / 2 : 0);
    p.Y = areaY + (areaHeight > p.Height ? (areaHeight - p.Height) / 2 : 0);
    return p;
}

}  // namespace display
