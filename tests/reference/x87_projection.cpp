#include "tests/reference/x87_projection.h"

#include <cfloat>
#include <cstring>

namespace reference {

static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 extended type");

namespace {

constexpr long double VerticalScale = 400.0L / 3.0L;   // K
constexpr long double NearScale = 5.0L / 6.0L;         // F

inline int16_t Wrap(int32_t v) { return static_cast<int16_t>(v); }

// The nearest integer, halves to even, for |q| < 2^31.  Adding 1.5 * 2^63
// rounds q to a whole number in the default rounding mode (nearest, halves
// to even) and leaves that number in the low bits of the 64-bit
// significand, so no rounding-mode switch is needed for the conversion.
inline int32_t RoundToInt(long double q) {
    const long double shifted = q + 0x1.8p63L;
    uint64_t significand;
    std::memcpy(&significand, &shifted, sizeof significand);
    return static_cast<int32_t>(static_cast<uint32_t>(significand));
}

}  // namespace

int16_t X87ProjectX(int16_t x, int16_t z) {
    const int16_t d = Wrap(z - 200);
    long double q;
    if (d > 0)
        q = static_cast<long double>(160 * int32_t(x)) / d;
    else
        q = static_cast<long double>(int32_t(x) * (161 - int32_t(d))) / 160.0L;
    return Wrap(RoundToInt(q) + 160);
}

int16_t X87ProjectY(int16_t y, int16_t z) {
    const int16_t d = Wrap(z - 200);
    long double q;
    if (d > 0) {
        const long double yk = y * VerticalScale;
        q = yk / d;
    } else {
        const long double yf = y * NearScale;
        q = static_cast<long double>(161 - int32_t(d)) * yf / 160.0L;
    }
    return Wrap(RoundToInt(q) + 100);
}

}  // namespace reference
