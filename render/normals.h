// normals.h — averaged vertex normals of a six-face model (not used by the
// viewer).
//
// The routines average the normals (scaled by 256) of those faces 1..6 of
// ShadeFaces that use the vertex and return the unit result, as reals or as
// integers scaled by 256.  A vertex no face uses, or whose normals sum to
// zero, has the normal (0, 0, 0).  They divide by a square root in double
// precision: no frame's path reaches them.
#pragma once
#include <cstdint>

namespace render {

// Faces 1..6 (entry 0 unused): four corner vertex numbers and one value the
// routines do not read; their normals, scaled by 256.  Zero unless a caller
// fills them.
extern int16_t ShadeFaces[7][5];
extern int16_t ShadeNormals[7][3];

void VertexNormal(int16_t vertex, double out[3]);
void VertexNormalFixed(int16_t vertex, int16_t out[3]);

}  // namespace render
