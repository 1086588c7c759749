// raster.h — the affine textured-quad rasterizer.
//
// DrawTexturedQuad walks the quad's four edges row by row into an edge
// table (leftmost and rightmost x per row, with the texture coordinates
// found there) and fills each row from left to right, interpolating u and v
// linearly in screen space.  Texel 0 is transparent.  Everything is clipped
// to display::ClipRect.  Fixed-point formats: along an edge x is 32-bit and
// u, v are unsigned 16-bit, all with 7 fraction bits; along a span u and v
// are 8.8 with the integer part taken modulo 256, and the span loop only
// adds (texel offset = V's high byte * 256 + U's high byte).
#pragma once
#include <array>
#include <cstdint>

namespace render {

struct EdgeRow {
    int16_t LeftX, RightX;
    uint8_t LeftU, LeftV, RightU, RightV;
};

// One row per screen row.  A row no edge reached keeps LeftX > RightX.
struct EdgeTable {
    EdgeRow Rows[200];
};

constexpr int16_t EdgeLeftStart = 32766;
constexpr int16_t EdgeRightStart = -32767;

// Records the edge (xa, ya)-(xb, yb) with texture coordinates (ua, va) and
// (ub, vb) at its ends into the rows it crosses within the clip rows.
// Horizontal edges record nothing.
void ScanEdge(EdgeTable& table, int16_t xa, int16_t ya, int16_t xb, int16_t yb,
              uint8_t ua, uint8_t va, uint8_t ub, uint8_t vb);

// Fills row y from xL to xR (xL <= xR) with texels interpolated from
// (uL, vL) to (uR, vR); texels are the 65536 bytes of a texture, frame the
// 64000 bytes of a frame buffer.
void DrawSpan(int16_t xL, int16_t xR, int16_t y, int32_t uL, int32_t vL, int32_t uR, int32_t vR,
              const uint8_t* texels, uint8_t* frame);

// A corner of a quad: its screen point and its texture coordinates (only
// the low 8 bits of U and V count).
struct QuadCorner {
    int16_t X, Y;
    int16_t U, V;
};

// The four corners in order around the quad.
using QuadCorners = std::array<QuadCorner, 4>;

void DrawTexturedQuad(const QuadCorners& corners, const uint8_t* texels, uint8_t* frame);

}  // namespace render
