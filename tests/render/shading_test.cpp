/*
 * Checks the light map at a few sample points and, on x86-64 only, compares every factor and entry
 * with the formula worked out in double precision.
 */
#include "render/shading.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(LightMap, BrightestInTheMiddleDarkestAtTheBorders) {
    render::BuildLightMap();
    auto at = [](int i, int j) { return int(render::LightMap[i * 256 + j]); };
    // sin(64 / 81.487) is about 0.7071, its fourth power 0.25; 0.25 * 0.25 * 62 = 3.875 rounds to
    // 4, plus 1 gives 5.
    EXPECT_EQ(at(64, 64), 5);
    EXPECT_EQ(at(128, 64), 17);
    EXPECT_EQ(at(128, 128), 63);
    EXPECT_EQ(at(0, 0), 1);
    EXPECT_EQ(at(0, 200), 1);
    EXPECT_EQ(at(255, 255), 1);
    EXPECT_EQ(at(64, 128), at(128, 64));
}

#if defined(__x86_64__)
// The map from its formula in double precision: s = sin(i / 81.487),
// s^4 = (s*s)*(s*s), entry round(s^4 * t^4 * 62) + 1.
TEST(LightMap, EveryEntryIsTheFormulaInDoublePrecision) {
    double s4[256];
    for (int i = 0; i < 256; ++i) {
        const double s = std::sin(i / 81.487);
        s4[i] = (s * s) * (s * s);
        // The factors are s^4 in fixed point with 24 fraction bits, 16777216 being 2^24.
        EXPECT_EQ(render::LightFactors[i], uint32_t(std::nearbyint(s4[i] * 16777216.0))) << i;
    }
    render::BuildLightMap();
    int differences = 0;
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) {
            const int want = int(std::nearbyint(s4[i] * s4[j] * 62.0) + 1.0);
            // Every mismatch is counted, but only the first ten are printed.
            if (render::LightMap[i * 256 + j] != want && ++differences <= 10)
                ADD_FAILURE() << "entry (" << i << ", " << j << ") = " << int(render::LightMap[i * 256 + j])
                              << ", formula: " << want;
        }
    EXPECT_EQ(differences, 0);
}
#endif

}  // namespace
