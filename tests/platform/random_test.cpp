/*
 * Pins the random generator to an exact output sequence and checks the range of bounded draws; the
 * state is shared, so each test resets it first.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

namespace {

TEST(Random, FirstOutputsFromTheFixedState) {
    plat::ResetRandom();
    // Computed independently from the PCG32 definition.
    EXPECT_EQ(plat::RandomNext(), 0x152ca78du);
    EXPECT_EQ(plat::RandomNext(), 0x027c6003u);
    EXPECT_EQ(plat::RandomNext(), 0xcb07bbf3u);
    EXPECT_EQ(plat::RandomNext(), 0xf98befeeu);
    plat::ResetRandom();
    // The values agree with span * output / 2^32, rounded down: 0x152ca78d is about 0.0827 of
    // 2^32, and 360 times that is 29.8, hence 29.
    EXPECT_EQ(plat::Random(360), 29);
    EXPECT_EQ(plat::Random(360), 3);
    EXPECT_EQ(plat::Random(360), 285);
}

TEST(Random, NonPositiveSpanDrawsNothing) {
    plat::ResetRandom();
    EXPECT_EQ(plat::Random(0), 0);
    EXPECT_EQ(plat::Random(-5), 0);
    EXPECT_EQ(plat::RandomNext(), 0x152ca78du);  // still the first output
}

TEST(Random, StaysWithinBounds) {
    plat::ResetRandom();
    for (int32_t n : {1, 2, 7, 255, 320, 65536, 2147483647}) {
        for (int i = 0; i < 2000; ++i) {
            int32_t r = plat::Random(n);
            ASSERT_GE(r, 0);
            ASSERT_LT(r, n);
        }
    }
    EXPECT_EQ(plat::Random(1), 0);
}

}  // namespace
