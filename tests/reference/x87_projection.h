// x87_projection.h — the projection as the x87's 64-bit-significand reals
// compute it: the reference the integer ProjectX and ProjectY must equal for
// every pair of arguments.  x86-64 only (long double is the x87 type there).
#pragma once
#include <cstdint>

namespace reference {

int16_t X87ProjectX(int16_t x, int16_t z);
int16_t X87ProjectY(int16_t y, int16_t z);

}  // namespace reference
