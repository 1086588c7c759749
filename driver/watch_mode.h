// watch_mode.h — shpview --watch: the scene author's second window.
//
// The scene is loaded as at start-up and every file the load read or
// looked for is watched, with the folders that hold them.  When one
// changes, the scene is loaded again from scratch once the writes have
// settled (SettleMs without a further change): a scene that loads takes the
// place of the one shown and is brought to the frame the viewer is at as a
// run from frame 0 brings it (the frames in between run without drawing),
// so the window shows the frame `shprender --start K` writes for the K it
// names; one that cannot be shown leaves the last good scene on the screen
// and says why in the window and on standard error.  After each load the
// checker's findings and a "reloaded:" line go to standard error.
//
// Catching up runs in slices of about CatchUpWork vertices and faces
// between the window's events, so that a large scene at a late frame
// leaves the window responsive; the old picture stays meanwhile, and the
// readout and the title say that the viewer is catching up.
//
// Keys (in the window): Space pauses and resumes; Right and Left step one
// frame (with Shift ten), which pauses; Home goes back to frame 0; F1 shows
// and hides the readout; Escape, Q or closing the window quits with the
// root's counts on standard output.  F11 and F12 as always.  Frames reached
// by a step back or Home are exactly those a run from frame 0 shows.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "display/screen.h"
#include "driver/driver.h"
#include "driver/reload.h"
#include "driver/replay.h"
#include "platform/watch.h"

namespace driver {

constexpr int SettleMs = 100;
// The work of one slice of catching up: about 20 ms on a 2020 computer.
constexpr int64_t CatchUpWork = 4000000;

struct WatchSession {
    Viewer View;                       // the last good scene, the one shown
    WindowState Window;
    std::FILE* Messages = stderr;      // the loads' reports and warnings; nullptr: none
    plat::Watch Watch;
    bool Watching = false;             // the kernel's descriptor is open
    std::vector<std::string> GoodFiles;   // what the last good load read or looked for
    std::vector<std::string> Present;     // those of them that existed then
    std::vector<std::string> Changed;     // since the last load, not yet settled
    std::chrono::steady_clock::time_point LastChange{};
    std::string Result = "";           // the last load's outcome, as on standard error
    bool Failed = false;               // the last load could not be shown
    int Loads = 0;

    Replay Back;
    bool Paused = false;
    bool FromStart = true;   // the scene's state is that of a run from frame 0
    bool AnyShown = false;
    uint16_t Shown = 0;      // the number of the frame on the display
    // After a reload: the new scene runs, unshown, from frame 0 up to
    // CatchUpTo, CatchUpFrames frames a slice.
    bool CatchingUp = false;
    uint16_t CatchUpTo = 0;
    int64_t CatchUpFrames = 1;
    int64_t SliceWork = CatchUpWork;
    bool Readout = false;
    bool Quit = false;

    // Frames a second, over the last second.
    std::chrono::steady_clock::time_point RateSince{};
    int RateFrames = 0;
    int Rate = 0;
};

// The first load and the start of watching (warnings on standard error).
void BeginWatch(WatchSession& s);
// Takes the changes the kernel reports, waiting up to waitMs for the first;
// loads again once they have settled.  True when a load was made.
bool TakeChanges(WatchSession& s, int waitMs);
// Loads the scene again now (what a settled change does).
void Reload(WatchSession& s);
// What a key or request of the display does.
void HandleEvent(WatchSession& s, display::ScreenEvent event);
// The next frame while running.
void RunOn(WatchSession& s);
// One slice of catching up; at the end the frame caught up with is shown
// when paused (running goes on from it).  False when there is nothing to
// catch up.
bool CatchUpSlice(WatchSession& s);
// Shows frame target exactly as a run from frame 0 shows it.
void ShowFrameFromStart(WatchSession& s, uint16_t target);
// The readout's lines (empty when hidden and nothing failed).
std::vector<std::string> ReadoutLines(const WatchSession& s);
void EndWatch(WatchSession& s);

// The whole run of shpview --watch after start-up; returns the exit code.
int WatchMain();

}  // namespace driver
