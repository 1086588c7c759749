// pacing.h — when the frames of a run at a fixed rate are due, in whole
// ticks of a picture format's clock (centiseconds for GIF, milliseconds
// for WebP).
#pragma once
#include <cstdint>

namespace image {

// The moment frame n (from 0) of a run at rate frames per second starts,
// rounded to the nearest tick of ticksPerSecond: frames timed by these
// moments never drift from the run, and their delays differ by at most
// one tick.
inline uint64_t PacedTime(uint64_t n, int rate, int ticksPerSecond) {
    const auto r = (unsigned __int128)(unsigned(rate));
    return uint64_t(((unsigned __int128)n * unsigned(ticksPerSecond) * 2 + r) / (r * 2));
}

}  // namespace image
