// progress.h — how far the reading of lines has got, for a caller that
// shows it while a long load runs (the web page's status line).
//
// The caller owns a LineProgress and sets it for the loads it wants to
// follow; every reader of lines on this thread then adds the lines it
// reads to Lines and calls Report with the new total every
// LinesPerReport lines and once at the end of each document.  No hook is
// set by default, and then the readers only count lines as they always do.
// Report must not throw: it runs in the middle of a load.
#pragma once
#include <cstdint>

namespace textdoc {

struct LineProgress {
    void (*Report)(void* context, uint64_t lines) = nullptr;
    void* Context = nullptr;
    uint64_t Lines = 0;   // lines read since the hook was set
};

constexpr uint32_t LinesPerReport = 4096;   // a power of two

// progress (nullptr: none) follows this thread's loads until the next call.
void SetLineProgress(LineProgress* progress);
LineProgress* CurrentLineProgress();

// Adds lines to the current hook's total and reports it; nothing without one.
inline void ReportLines(uint32_t lines) {
    if (LineProgress* p = CurrentLineProgress(); p && lines) {
        p->Lines += lines;
        if (p->Report) p->Report(p->Context, p->Lines);
    }
}

}  // namespace textdoc
