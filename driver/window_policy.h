// window_policy.h — what the viewer makes of what the user does at the
// display: any key, Enter or closing the window stops the turning scene;
// F11 toggles full screen and F12 saves a screenshot at any time; the
// title says what to do and what happened.
#pragma once
#include <string>

#include "display/screen.h"

namespace driver {

// What ended the frame loop at the display.
enum class DisplayStop { None, Key, Enter, Close };

// The next event of the display that the driver decides on, F11 and F12
// handled on the way; None when no more are pending (the title is brought
// up to date then).
display::ScreenEvent NextDisplayEvent();

// Handles the pending events of the display (full screen, screenshots) up
// to the first that stops the loop, and returns that one.
DisplayStop TakeDisplayEvents();

// After the frame loop, with the last frame still shown: waits until a line
// comes on standard input (then reads it), Enter is pressed in the window or
// the window is closed, whichever comes first.  The title says so.
void WaitForQuit();

// The title while the viewer runs (a note of F12's outcome shows for a while
// instead); "shpview" unless set.
void SetRunningTitle(const std::string& title);
// The running title for the scene of the current directory: "shpview -
// cube", with a mode "shpview --watch - cube" (ASCII: X's title in the C
// locale takes nothing else).
std::string SceneTitle(const std::string& mode = "");
// What the last screenshot note says while it is shown, else "".
const std::string& LastNote();

}  // namespace driver
