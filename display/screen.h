// screen.h — the display device.  Two implementations, chosen at link time:
// screen_sdl.cpp (a window, linked into shpview) and screen_headless.cpp
// (no window; frames go to a sink; tests and shprender).
//
#pragma once
#include <cstdint>
#include <string>

#include "display/framebuffer.h"

namespace display {

void SetGraphicsMode();   // window: opens it (or FatalError 1 when it cannot)
void SetTextMode();       // window: closes it
void UploadPalette(const Palette& palette);
void WaitVerticalRetrace();
void ShowFrame(const uint8_t* buffer);

// How the window asked the frame loop to stop.
enum class WindowStop { None, Enter, OtherKey, Closed };

// Handles pending window events; reports a key pressed (not a modifier alone,
// not the viewer's own keys) or the window closed.  The stop stays reported
// until ClearWindowStop.  Headless: always None.
WindowStop PollWindowStop();
void ClearWindowStop();
// With the last frame still shown, waits (without spinning) until Enter is
// pressed or the window closes, or lineReady() says a line came on standard
// input.  The title says that Enter quits.  Headless: returns at once.
void WaitForEnter(bool (*lineReady)());

// Headless only: every ShowFrame hands the buffer and the palette last
// uploaded to the sink.  Defined by screen_headless.cpp.
using FrameSink = void (*)(const uint8_t* frame, const Palette& palette, void* context);
void SetFrameSink(FrameSink sink, void* context);

}  // namespace display
