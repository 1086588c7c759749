// window_fit.h — where the window first opens: the largest whole multiple
// of 320x240 (the 4:3 picture) that fits the screen's usable area, or on a
// screen smaller than 320x240 the largest 4:3 size that fits; centred in
// that area, so that no edge is cut off.
#pragma once

namespace display {

struct WindowPlace {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

// The usable area is the screen less the panels a window manager keeps
// (the whole screen without one), in screen coordinates.
WindowPlace FirstWindowPlace(int areaX, int areaY, int areaWidth, int areaHeight);

}  // namespace display
