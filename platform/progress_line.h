// progress_line.h — one line on a terminal that tells how far long work has
// come ("frame 1200 of 3600, 33 %, 0:12 left"), rewritten in place and
// cleared at the end.  When standard error is not a terminal (a pipe, a
// file) or the user asked for quiet, nothing is written at all.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

struct Progress {
    bool Shown = false;     // standard error is a terminal and not quiet
    bool OnScreen = false;  // a line stands there now
    std::string What;       // "frame"
    uint64_t Total = 0;
    int64_t StartedMs = 0, DrawnMs = 0;  // on the monotonic clock
    std::string Line;       // what stands there
    Progress() = default;
    ~Progress();            // clears the line (also when an error ends the run)
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
};

// Starts counting what (a "frame", an "object") up to total and shows
// "WHAT 0 of TOTAL, 0 %" at once.
void StartProgress(Progress& progress, const std::string& what, uint64_t total, bool quiet);
// done of the total are finished; the line is redrawn when it changes, at
// most ten times a second.
void UpdateProgress(Progress& progress, uint64_t done);
// Clears the line, leaving the terminal as it was before.
void EndProgress(Progress& progress);

// The line for done of total after elapsedMs, e.g. "frame 1200 of 3600,
// 33 %, 0:12 left" (no time left before anything is done).
std::string ProgressLine(const std::string& what, uint64_t done, uint64_t total, int64_t elapsedMs);

}  // namespace plat
