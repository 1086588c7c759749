// shading.h — a light map (not used by the viewer).
//
// LightMap is a 256x256 table of brightnesses 1..63 (entry i*256 + j),
// largest in the middle: round(s^4 * t^4 * 62) + 1 with s = sin(i / 81.487)
// and t = sin(j / 81.487), rounded to nearest.  BuildLightMap fills it with
// integer arithmetic from a constant table, the same on every processor.
#pragma once
#include <cstdint>

namespace render {

extern uint8_t LightMap[65536];

// s^4 * 2^24 rounded, s = sin(i / 81.487), for i = 0..255: the map's rows
// and columns.
extern const uint32_t LightFactors[256];

void BuildLightMap();

}  // namespace render
