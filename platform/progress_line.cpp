/*
 * Draws one status line on standard error and redraws it in place, with a percentage and an
 * estimate of the time left. StartProgress decides whether anything is shown at all,
 * UpdateProgress may be called as often as the work likes since it limits its own drawing, and
 * EndProgress wipes the line. NoteProgressLine is told when a line goes up and when it is gone.
 */
#include "platform/progress_line.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "platform/interrupt.h"

namespace plat {

namespace {

// The steady clock, so setting the system time cannot disturb the estimate or the redraw interval.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// "0:12", "1:02:03"
std::string Clock(uint64_t seconds) {
    char text[48];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60));
    return text;
}

void Put(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

// Back to the start of the line, and the rest of the line erased.
constexpr const char* ClearLine = "\r\033[K";

}  // namespace

std::string ProgressLine(const std::string& what, uint64_t done, uint64_t total, int64_t elapsedMs) {
    if (done > total) done = total;
    // The product is taken in 128 bits because done * 100 can overflow 64. A total of 0 counts as
    // finished.
    const uint64_t percent = total ? uint64_t((unsigned __int128)done * 100 / total) : 100;
    std::string line = what + " " + std::to_string(done) + " of " + std::to_string(total) + ", " +
                       std::to_string(percent) + " %";
    if (done > 0 && elapsedMs >= 0) {
        // Assumes the rest goes at the average pace so far: 25 of 100 in 10000 ms leaves 10000 *
        // 75 / 25 = 30000 ms, shown as 0:30. Part seconds round up, so 30001 ms shows 0:31.
        const auto left = (unsigned __int128)uint64_t(elapsedMs) * (total - done) / done;
        line += ", " + Clock(uint64_t((left + 999) / 1000)) + " left";
    }
    return line;
}

Progress::~Progress() { EndProgress(*this); }

void StartProgress(Progress& progress, const std::string& what, uint64_t total, bool quiet) {
    // Escape codes and redraws make sense only on a terminal, not in a redirected stream.
    progress.Shown = !quiet && ::isatty(2) != 0;
    progress.What = what;
    progress.Total = total;
    progress.StartedMs = NowMs();
    progress.DrawnMs = progress.StartedMs;
    if (!progress.Shown) return;
    progress.Line = ProgressLine(what, 0, total, 0);
    NoteProgressLine(true);
    Put(progress.Line);
    progress.OnScreen = true;
}

void UpdateProgress(Progress& progress, uint64_t done) {
    if (!progress.Shown) return;
    const int64_t now = NowMs();
    if (now - progress.DrawnMs < 100) return;
    std::string line = ProgressLine(progress.What, done, progress.Total, now - progress.StartedMs);
    // Set even if the text turns out the same, so the next comparison also waits 100 ms.
    progress.DrawnMs = now;
    if (line == progress.Line) return;
    progress.Line = line;
    NoteProgressLine(true);
    // Overwrites first and erases only the tail of a longer old line, which avoids a blank moment
    // between the two.
    Put(std::string("\r") + line + "\033[K");
    progress.OnScreen = true;
}

void EndProgress(Progress& progress) {
    // Makes a second call harmless: the destructor calls this again after an explicit end.
    if (!progress.OnScreen) return;
    Put(ClearLine);
    progress.OnScreen = false;
    NoteProgressLine(false);
    progress.Line.clear();
}

}  // namespace plat
