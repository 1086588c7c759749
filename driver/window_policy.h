// window_policy.h — what the viewer makes of what the user does at the
// display: any key, Enter or closing the window stops the turning scene;
// F11 toggles full screen and F12 saves a screenshot at any time; the
// title says what to do and what happened.
#pragma once

namespace driver {

// What ended the frame loop at the display.
enum class DisplayStop { None, Key, Enter, Close };

// Handles the pending events of the display (full screen, screenshots) up
// to the first that stops the loop, and returns that one.
DisplayStop TakeDisplayEvents();

// After the frame loop, with the last frame still shown: waits until a line
// comes on standard input (then reads it), Enter is pressed in the window or
// the window is closed, whichever comes first.  The title says so.
void WaitForQuit();

}  // namespace driver
