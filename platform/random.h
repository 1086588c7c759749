// random.h — the program's one pseudo-random generator.
//
// PCG32 (XSH-RR, 64-bit state, 32-bit output) from a fixed state, never
// reseeded, so every run places the same particles and stars.
#pragma once
#include <cstdint>

namespace plat {

uint32_t RandomNext();        // one raw 32-bit output
int32_t Random(int32_t n);    // 0 .. n-1 from one draw; n <= 0 gives 0 and draws nothing
void ResetRandom();           // back to the start state (tests and tools)

}  // namespace plat
