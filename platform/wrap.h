// wrap.h — the 16-bit wrap that the scene's numbers obey.
//
// Coordinates, angles, texture positions and particle states are signed
// 16-bit values whose sums wrap modulo 2^16.  Sums are formed in a wider
// type and brought back through Wrap16, so the wrap is written the same way
// everywhere and never relies on signed overflow.
#pragma once
#include <cstdint>

namespace plat {

// The low 16 bits of v as a signed value (32768 -> -32768, 65536 -> 0).
constexpr int16_t Wrap16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v))); }

}  // namespace plat
