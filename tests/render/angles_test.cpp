#include "render/angles.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>

#include "tests/render/render_helpers.h"

namespace {

TEST(AngleTable, TellingEntries) {
    rendertest::PrepareRenderer();
    struct Entry {
        int Angle, Sin, Cos;
    };
    const Entry entries[] = {{0, 0, 16384},     {1, 286, 16382},    {30, 8192, 14189}, {45, 11585, 11585},
                             {60, 14189, 8192}, {90, 16384, 0},     {180, 0, -16384},  {270, -16384, 0},
                             {359, -286, 16382}, {360, 0, 16384}};
    for (const Entry& e : entries) {
        EXPECT_EQ(render::AngleTable[e.Angle].Sin, e.Sin) << e.Angle;
        EXPECT_EQ(render::AngleTable[e.Angle].Cos, e.Cos) << e.Angle;
    }
    // Every entry is the rounded value; none lies near a half.
    for (int i = 0; i <= 360; ++i) {
        EXPECT_LE(std::abs(render::AngleTable[i].Sin - std::sin(i * std::numbers::pi / 180) * 16384), 0.5) << i;
        EXPECT_LE(std::abs(render::AngleTable[i].Cos - std::cos(i * std::numbers::pi / 180) * 16384), 0.5) << i;
    }
}

#if defined(__x86_64__)
// The table from its formula: the angle times pi/180, pi/180 formed in
// extended precision and the product rounded to double, then sine and
// cosine times 16384, rounded to nearest.
TEST(AngleTable, EveryEntryIsTheRoundedSineAndCosine) {
    static_assert(LDBL_MANT_DIG == 64);
    constexpr long double PiOver180 = 3.14159265358979323846264338327950288L / 180.0L;
    for (int i = 0; i <= 360; ++i) {
        const double r = static_cast<double>(static_cast<long double>(i) * PiOver180);
        EXPECT_EQ(render::AngleTable[i].Sin, int16_t(std::nearbyint(std::sin(r) * 16384.0))) << i;
        EXPECT_EQ(render::AngleTable[i].Cos, int16_t(std::nearbyint(std::cos(r) * 16384.0))) << i;
    }
}
#endif

TEST(NormalizeAngle, MapsEveryAngleInto0To359) {
    const int16_t cases[][2] = {{0, 0},     {359, 359}, {360, 0}, {719, 359},   {32767, 7},
                                {-1, 359},  {-359, 1},  {-360, 0}, {-361, 359}, {-32768, 352}};
    for (const auto& c : cases) EXPECT_EQ(render::NormalizeAngle(c[0]), c[1]) << c[0];
}

TEST(FixMul, ShiftsTheProductTowardsMinusInfinity) {
    EXPECT_EQ(render::FixMul(8192, -3), -2);
    EXPECT_EQ(render::FixMul(8192, 3), 1);
    EXPECT_EQ(render::FixMul(0, -32768), 0);
    for (int v : {-32768, -32767, -1, 0, 1, 12345, 32767}) {
        EXPECT_EQ(render::FixMul(16384, int16_t(v)), v);
        // -(-32768) does not fit and wraps to -32768.
        EXPECT_EQ(render::FixMul(-16384, int16_t(v)), v == -32768 ? -32768 : -v);
    }
}

}  // namespace
