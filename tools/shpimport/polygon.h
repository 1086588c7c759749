// polygon.h — a model's polygon of any number of corners cut into
// triangles, in time linear in its corners for the faces models have:
//  - a triangle stays, a quad is cut along its shorter diagonal;
//  - a convex polygon (every turn the same way, once round; a turn back by
//    less than a hundredth of a radian counts as none) becomes a fan from
//    its first corner;
//  - a polygon that is not convex is cut by ear clipping when it has at most
//    MaxClippedCorners corners, otherwise, as a fallback that stays linear,
//    it too becomes a fan from its first corner (which may cover more or
//    less than the polygon does) and is counted.
// The triangles keep the polygon's winding.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace shpimport {

constexpr size_t MaxClippedCorners = 64;

struct PolygonCounts {
    uint64_t Fanned = 0;   // not convex, too many corners to clip: cut as a fan
};

// pieces: the triangles as indices 0..n-1 into corners, which index
// positions.
void CutPolygon(const std::vector<uint32_t>& corners, const std::vector<std::array<double, 3>>& positions,
                std::vector<std::array<uint32_t, 3>>& pieces, PolygonCounts& counts);

}  // namespace shpimport
