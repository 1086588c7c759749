// frame_sink.h — where a screen without a window hands its frames: the
// headless screen every frame (tests, shprender, benchmarks), the browser
// screen those of the runs the page does not show.  Defined by those two
// backends (screen_headless.cpp, screen_web.cpp); the window has none.
#pragma once
#include <cstdint>

#include "display/framebuffer.h"

namespace display {

// Given each frame ShowFrame shows and the palette last uploaded.
using FrameSink = void (*)(const uint8_t* frame, const Palette& palette, void* context);
// nullptr: no sink (the headless screen drops its frames, the browser
// screen paints them on the canvas).
void SetFrameSink(FrameSink sink, void* context);

}  // namespace display
