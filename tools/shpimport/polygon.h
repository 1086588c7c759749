// polygon.h — a model's polygon of any number of corners cut into
// triangles, in time linear in its corners for the faces models have:
//  - a triangle stays, a quad is cut along its shorter diagonal;
//  - a convex polygon (every turn the same way, once round; a turn back by
//    less than a hundredth of a radian counts as none) becomes a strip
//    that zigzags between its sides from the first corner (each corner in
//    at most four triangles, which the simplifier needs);
//  - a polygon that is not convex is cut by ear clipping when it has at most
//    MaxClippedCorners corners, otherwise, as a fallback that stays linear,
//    it too becomes such a strip (which may cover more or less than the
//    polygon does) and is counted.
// The triangles keep the polygon's winding.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace shpimport {

constexpr size_t MaxClippedCorners = 64;

struct PolygonCounts {
    uint64_t Stripped = 0;   // not convex, too many corners to clip: cut as a strip
};

// pieces: the triangles as indices 0..n-1 into corners, which index
// positions.
void CutPolygon(const std::vector<uint32_t>& corners, const std::vector<std::array<double, 3>>& positions,
                std::vector<std::array<uint32_t, 3>>& pieces, PolygonCounts& counts);

}  // namespace shpimport
