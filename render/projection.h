// projection.h — screen column and row of a working point.
//
// The viewer sits at z = 200 and looks along +z; the screen centre is
// column 160, row 100.  With d = z - 200 (16-bit, wrapping):
//   in front of the viewer (d > 0):  column = round(160*x / d) + 160,
//                                    row    = round(y*K / d) + 100;
//   at or behind it (d <= 0):        column = round(x*(161 - d) / 160) + 160,
//                                    row    = round((161 - d)*(y*F) / 160) + 100;
// K = 400/3 and F = 5/6.  The row is defined as the reals of a 64-bit
// significand would give it: K and F rounded to 64 bits, and every product
// and quotient rounded to 64 bits (nearest, halves to even) in the order
// written, the last result then rounded to a whole number, halves to even.
// The column's quotients are exact.  The results are the low 16 bits.
//
// Both are computed with integers only, so every processor gives the same
// pixels.
#pragma once
#include <cstdint>

namespace render {

// The farthest a point of a scene may lie from the turning centre for
// every turn to be drawn without wrapping.  The column wraps first: just
// in front of the eye (d = 1) 160x + 160 passes 32767 from x = 204 on, and
// the point (204, 0, 201) lies 286.4 from the centre; at larger d the
// column needs a larger x still (x >= 203.8 d), the row more (y >= 245 d),
// and behind the eye the quotients stay small.  The turning's rounding
// moves a point by a few units, hence the margin.
constexpr int LargestDrawnRadius = 280;

int16_t ProjectX(int16_t x, int16_t z);
int16_t ProjectY(int16_t y, int16_t z);

}  // namespace render
