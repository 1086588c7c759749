// reload.h — loading the scene from scratch while the viewer runs.
//
// LoadSceneSet does what start-up does, "SCENE.SHP" and the palette of
// "GRAPHICS\HOUSE.PCX", into a viewer value of its own, catching what stops a load:
// when the scene cannot be shown, the report says why and nothing of the
// attempt stays (no memory, no budget charge).  It also gives the names the
// load read or looked for, which are the files to watch, and what the
// checker finds in the scene.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "check/check.h"
#include "driver/driver.h"

namespace driver {

struct LoadReport {
    bool Ok = false;
    // Why the scene cannot be shown, in the checker's words:
    // 'SCENE.SHP:6: "FLAG.SHP": no such file (Runtime error 2 at 0x...)'.
    std::string Error;
    std::vector<std::string> Files;        // every name asked for, in order
    std::vector<check::Finding> Findings;  // with Ok: what shpcheck reports
    int32_t Vertices = 0, Faces = 0;       // with Ok: the root's counts
    int64_t Milliseconds = 0;              // the whole load with the check
};

// Loads the scene of the current directory into a new viewer value as at
// start-up (frame 0): the particles are placed by the random generator from
// its start state.  The value is empty when the report is not Ok.
LoadReport LoadSceneSet(Viewer& into);

// What the report says, as the viewer writes it to standard error: the
// findings as "FILE:LINE: message", then "reloaded: V vertices, F faces,
// N findings (12 ms)" (word: "reloaded" or "loaded"); or the one line
// "shpview: the scene cannot be shown: ERROR".
std::vector<std::string> LoadReportLines(const LoadReport& report, const char* word);

// The line of the readout and of standard error after a load.
std::string ResultLine(const LoadReport& report, const char* word);

}  // namespace driver
