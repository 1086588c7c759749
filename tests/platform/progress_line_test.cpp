// The progress line's words: counts, the share done, and the time left
// from the pace so far, rounded up to whole seconds.
#include "platform/progress_line.h"

#include <gtest/gtest.h>

namespace {

TEST(Progress, LineSaysHowFarAndHowLongStill) {
    const struct {
        uint64_t Done, Total;
        int64_t ElapsedMs;
        const char* Line;
    } cases[] = {
        {0, 3600, 0, "frame 0 of 3600, 0 %"},  // no pace yet, no time left
        {1200, 3600, 6000, "frame 1200 of 3600, 33 %, 0:12 left"},
        {1, 3, 1, "frame 1 of 3, 33 %, 0:01 left"},                  // under a second is a second
        {3600, 3600, 49000, "frame 3600 of 3600, 100 %, 0:00 left"},
        {1, 5000000, 72, "frame 1 of 5000000, 0 %, 100:00:00 left"},  // hours
        {4999999, 5000000, 360000000, "frame 4999999 of 5000000, 99 %, 0:01 left"},
        {UINT64_MAX / 2, UINT64_MAX, 1000, "frame 9223372036854775807 of 18446744073709551615, 49 %, 0:01 left"},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::ProgressLine("frame", c.Done, c.Total, c.ElapsedMs), c.Line);
}

}  // namespace
