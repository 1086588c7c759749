// angles.h — the sine/cosine table and the fixed-point helpers of the
// renderer.
//
// AngleTable holds, for every whole degree 0..360, the sine and the cosine
// multiplied by 16384 and rounded (14 fraction bits, 16384 = 1.0).  It is a
// constant of the program, the same on every processor; every lookup goes
// through NormalizeAngle first, so entry 360 is never read.
// FixMul is the product used with table values: 32-bit product, arithmetic
// shift right by 14, low 16 bits.
#pragma once
#include <cstdint>

#include "platform/wrap.h"

namespace render {

struct SinCos {
    int16_t Sin, Cos;
};

extern const SinCos AngleTable[361];

// The equivalent angle in 0..359 (-1 -> 359, 360 -> 0, -32768 -> 352).
inline int16_t NormalizeAngle(int16_t a) {
    if (a > 359) return static_cast<int16_t>(a % 360);
    if (a < 0) {
        int r = a % 360;
        return static_cast<int16_t>(r == 0 ? 0 : r + 360);
    }
    return a;
}

// t: a table value; v: a coordinate.  The shift rounds towards minus
// infinity, so FixMul(8192, -3) = -2.
inline int16_t FixMul(int32_t t, int16_t v) {
    return plat::Wrap16((t * int32_t(v)) >> 14);
}

}  // namespace render
