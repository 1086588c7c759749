// screen.h — the display device: shows 320x200 frames of palette indices
// through a 256-colour palette, and reports what the user does at it.
// One backend per device, one file each, chosen at link time:
// screen_sdl.cpp (a window), screen_headless.cpp (no display: frames go to
// a sink, see frame_sink.h), screen_web.cpp (a browser canvas).
// A backend does device work only; what an event means (which key stops the
// viewer, what the title says, where screenshots go) is the driver's choice.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "display/framebuffer.h"

namespace display {

// Opens the display.  Returns "" when it is open, otherwise one line that
// says why there is none ("no display: DISPLAY and WAYLAND_DISPLAY are not
// set", "cannot connect to display :99").
std::string SetGraphicsMode();
void SetTextMode();   // closes the display
void UploadPalette(const Palette& palette);
void WaitVerticalRetrace();
void ShowFrame(const uint8_t* buffer);

// What the user did.  Key: any key but a modifier alone, Enter, the two
// requests (F11, F12 in a window) and the keys named after them.  The named
// keys come only from a window (Left and Right repeat while held; ShiftLeft
// and ShiftRight with Shift down); a program that does not look at them
// takes them as Key.
enum class ScreenEvent {
    None, Key, Enter, Close, ToggleFullScreen, Screenshot,
    Space, Left, Right, ShiftLeft, ShiftRight, Home, Escape, LetterQ, F1,
};
// The next event, without waiting; None when nothing is pending.  Handles
// the device's own events on the way (redraws after exposure or resize).
ScreenEvent PollEvent();

void SetTitle(const std::string& text);
// On: the whole picture, letterboxed at 4:3, on the whole display.  Off: the
// window back where it was, at the size it had.
void SetFullScreen(bool on);
// The frame on the display now (320x200 indices; all 0 before the first).
const uint8_t* ShownFrame();

// Lines of text shown over the picture from now on, at the top left, at the
// display's own resolution and never in the frame (ShownFrame and
// screenshots stay the picture alone); none: nothing over it.  The window
// draws them at once, also while no new frame comes.  Backends without a
// window ignore them.
void SetOverlay(const std::vector<std::string>& lines);

}  // namespace display
