// screen_web.h — what the browser screen offers beyond display/screen.h:
// the palette of the picture on the canvas now (for the page's own buttons
// and its scripting interface), the painting of the canvas, the keys the
// page passes on, and, with a sink set (frame_sink.h), the frames of runs
// the page does not show go there instead of to the canvas.  Defined by
// screen_web.cpp.
#pragma once
#include <cstdint>

#include "display/frame_sink.h"
#include "display/framebuffer.h"
#include "display/screen.h"

namespace display {

// The palette that the frame last shown (ShownFrame: 64000 palette indices,
// zero before the first frame) was shown with.
const Palette& CanvasPalette();

// Puts the frame last shown on the canvas, if the canvas does not show it
// yet (ShowFrame itself only keeps it): once per animation frame of the
// browser, after the frames due in it.
void PaintCanvas();

// A key pressed in the page's canvas (Key or Enter), for PollEvent.
void PushKey(ScreenEvent key);

}  // namespace display
