// window_policy.h — what the viewer makes of what the user does at the
// display: any key, Enter or closing the window stops the turning scene;
// F11 toggles full screen and F12 saves a screenshot at any time; the
// title says what to do and what happened.
#pragma once
#include <chrono>
#include <string>

#include "display/framebuffer.h"
#include "display/screen.h"

namespace driver {

// What ended the frame loop at the display.
enum class DisplayStop { None, Key, Enter, Close };

// The window's side of one run: its titles, the note of the last
// screenshot and whether it is full screen.
struct WindowState {
    std::string BaseTitle = "shpview";
    std::string WhileRunning = "shpview";
    std::string Note;   // shown in the title for a while
    std::chrono::steady_clock::time_point NoteUntil{};
    bool FullScreen = false;
};

// The next event of the display that the driver decides on, F11 and F12
// handled on the way (a screenshot of the frame shown, in palette); None
// when no more are pending (the title is brought up to date then).
display::ScreenEvent NextDisplayEvent(WindowState& window, const display::Palette& palette);

// Handles the pending events of the display (full screen, screenshots) up
// to the first that stops the loop, and returns that one.
DisplayStop TakeDisplayEvents(WindowState& window, const display::Palette& palette);

// After the frame loop, with the last frame still shown: waits until a line
// comes on standard input (then reads it), Enter is pressed in the window or
// the window is closed, whichever comes first.  The title says so.
void WaitForQuit(WindowState& window, const display::Palette& palette);

// The title while the viewer runs (a note of F12's outcome shows for a while
// instead); "shpview" unless set.
void SetRunningTitle(WindowState& window, const std::string& title);
// The running title for the scene of the current directory: "shpview -
// cube", with a mode "shpview --watch - cube" (ASCII: X's title in the C
// locale takes nothing else).
std::string SceneTitle(const std::string& mode = "");
// What the last screenshot note says while it is shown, else "".
std::string LastNote(const WindowState& window);

}  // namespace driver
