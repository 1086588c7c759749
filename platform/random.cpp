/*
 * Steps one global 64-bit state per draw and scrambles the old state into the output; the state
 * has no lock.
 */
#include "platform/random.h"

namespace plat {
namespace {
constexpr uint64_t StartState = 0x853c49e6748fea9bULL;
constexpr uint64_t Increment = 0xda3e39cb94b95bdbULL;
uint64_t State = StartState;
}  // namespace

uint32_t RandomNext() {
    uint64_t old = State;
    State = old * 6364136223846793005ULL + Increment;
    uint32_t xs = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    uint32_t rot = static_cast<uint32_t>(old >> 59);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xs >> rot) | (xs << ((32 - rot) & 31));
}

int32_t Random(int32_t n) {
    if (n <= 0) return 0;
    // Scales the draw instead of taking a remainder: a draw of 2^31 with n = 6 gives 3.
    return static_cast<int32_t>((uint64_t(RandomNext()) * uint64_t(n)) >> 32);
}

void ResetRandom() { State = StartState; }

}  // namespace plat
