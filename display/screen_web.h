// screen_web.h — what the browser screen offers beyond display/screen.h:
// the picture on the canvas now, for the page's own buttons and its
// scripting interface.  Defined by screen_web.cpp.
#pragma once
#include <cstdint>

#include "display/framebuffer.h"

namespace display {

// The 64000 palette indices last shown on the canvas (zero before the first
// frame) and the palette they were shown with.
const uint8_t* CanvasFrame();
const Palette& CanvasPalette();

}  // namespace display
