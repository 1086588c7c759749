#include "render/projection.h"

#include <bit>

#include "platform/wrap.h"

namespace render {

using plat::Wrap16;

namespace {

__extension__ typedef unsigned __int128 Wide;

inline uint32_t Magnitude(int16_t v) { return v < 0 ? uint32_t(-int32_t(v)) : uint32_t(v); }

inline int32_t WithSign(int16_t v, uint32_t magnitude) {
    return v < 0 ? -int32_t(magnitude) : int32_t(magnitude);
}

// A real with a 64-bit significand: Sig * 2^Exp, the top bit of Sig set.
// Only positive values occur: every rounding below is symmetric about 0, so
// the projections work on magnitudes and put the sign back at the end.
struct Real64 {
    uint64_t Sig;
    int32_t Exp;
};

constexpr int BitWidth(Wide v) {
    const uint64_t high = uint64_t(v >> 64);
    return high ? 64 + std::bit_width(high) : std::bit_width(uint64_t(v));
}

// v * 2^exp (v > 0) rounded to 64 significant bits, to nearest, halves to
// even.  dropped tells whether v itself was already cut from a larger
// value (a division's nonzero remainder): then a "half" is more than half.
constexpr Real64 Round64(Wide v, int32_t exp, bool dropped) {
    const int width = BitWidth(v);
    if (width <= 64) {
        const int up = 64 - width;
        return {uint64_t(v) << up, exp - up};
    }
    int cut = width - 64;
    Wide kept = v >> cut;
    const Wide rest = v - (kept << cut), half = Wide(1) << (cut - 1);
    if (rest > half || (rest == half && (dropped || (kept & 1)))) ++kept;
    if (kept >> 64) {   // rounded up to 2^64
        kept >>= 1;
        ++cut;
    }
    return {uint64_t(kept), exp + cut};
}

constexpr Real64 Whole(uint32_t n) { return Round64(n, 0, false); }

constexpr Real64 Times(Real64 a, uint32_t n) { return Round64(Wide(a.Sig) * n, a.Exp, false); }

// The quotient keeps at least 64 + 64 - 32 bits, so its rounding to 64 bits
// sees every bit that matters; the remainder decides the halves.
constexpr Real64 Over(Real64 a, uint32_t n) {
    const Wide wide = Wide(a.Sig) << 64;
    return Round64(wide / n, a.Exp - 64, wide % n != 0);
}

// The nearest whole number, halves to even, of a value below 2^32.
constexpr uint32_t Nearest(Real64 a) {
    const int cut = -a.Exp;   // at least 32 for a value below 2^32
    if (cut > 64) return 0;   // below 1/2
    const Wide sig = a.Sig;
    const Wide kept = sig >> cut, rest = sig - (kept << cut), half = Wide(1) << (cut - 1);
    return uint32_t(kept) + (rest > half || (rest == half && (kept & 1)) ? 1 : 0);
}

// K = 400/3 and F = 5/6, each rounded to 64 bits; both lie just below the
// true value.
constexpr Real64 VerticalScale = Over(Whole(400), 3);
constexpr Real64 NearScale = Over(Whole(5), 6);
static_assert(VerticalScale.Sig == ((Wide(400) << 56) - 1) / 3 && VerticalScale.Exp == -56);
static_assert(NearScale.Sig == ((Wide(5) << 63) - 1) / 3 && NearScale.Exp == -64);

// The row's magnitude where the exact quotient is a half: y*K/d and
// (161 - d)*(y*F)/160 with each step rounded to 64 bits, as defined.
// Everywhere else the exact quotient lies at least 1/(6d) resp. 1/384 from
// a half, while the three roundings and K's and F's own move it by less
// than 2^-38 (4 * 2^-64 relative, |quotient| < 2^23): there the rounded
// exact quotient is the answer.
uint32_t FrontRowAtHalf(uint32_t y, uint32_t d) { return Nearest(Over(Times(VerticalScale, y), d)); }

uint32_t BehindRowAtHalf(uint32_t y, uint32_t c) { return Nearest(Over(Times(Times(NearScale, y), c), 160)); }

// a / b to the nearest whole number, halves to even.
inline uint32_t RoundedQuotient(uint32_t a, uint32_t b) {
    const uint32_t q = a / b, r = a % b;
    return q + (2 * r + (q & 1) > b ? 1 : 0);
}

}  // namespace

// The column's quotients 160x/d and x(161 - d)/160 are exact fractions
// whose halves the 64-bit quotient keeps exactly and whose other values lie
// at least 1/(2d) from a half: rounding the fraction gives the same
// column.  160|x| <= 2^23 and |x|(161 - d) <= 32768 * 32929 < 2^32.
int16_t ProjectX(int16_t x, int16_t z) {
    const int16_t d = Wrap16(z - 200);
    const uint32_t ax = Magnitude(x);
    const uint32_t column = d > 0 ? RoundedQuotient(160 * ax, uint32_t(d)) : RoundedQuotient(ax * uint32_t(161 - d), 160);
    return Wrap16(WithSign(x, column) + 160);
}

// y*400/(3d) and y(161 - d)*5/(6*160) = y(161 - d)/192 as exact fractions;
// only their halves need the 64-bit steps.
int16_t ProjectY(int16_t y, int16_t z) {
    const int16_t d = Wrap16(z - 200);
    const uint32_t ay = Magnitude(y);
    uint32_t row;
    if (d > 0) {
        const uint32_t a = 400 * ay, b = 3 * uint32_t(d);
        const uint32_t q = a / b, r = a % b;
        row = 2 * r == b ? FrontRowAtHalf(ay, uint32_t(d)) : q + (2 * r > b ? 1 : 0);
    } else {
        const uint32_t c = uint32_t(161 - d);
        const uint32_t a = ay * c;
        const uint32_t q = a / 192, r = a % 192;
        row = r == 96 ? BehindRowAtHalf(ay, c) : q + (r > 96 ? 1 : 0);
    }
    return Wrap16(WithSign(y, row) + 100);
}

}  // namespace render
