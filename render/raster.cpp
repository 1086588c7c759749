/*
 * Turns a textured quad into pixels in two passes that meet in an EdgeTable local to each
 * DrawTexturedQuad call. ScanEdge first widens each row's left and right limits with the four
 * edges, then DrawSpan fills between them. The rows must hold their start values before the first
 * ScanEdge, because it only moves limits outwards. Rows are clipped while edges are scanned,
 * columns while spans are drawn.
 */
#include "render/raster.h"

#include <algorithm>
#include <utility>

#include "display/framebuffer.h"
#include "platform/wrap.h"

namespace render {

namespace {

// The clip rows, kept within the edge table.
inline int32_t ClipTop() { return std::max<int32_t>(display::ClipRect.MinY, 0); }
inline int32_t ClipBottom() { return std::min<int32_t>(display::ClipRect.MaxY, display::ScreenHeight - 1); }

}  // namespace

void ScanEdge(EdgeTable& table, int16_t xa, int16_t ya, int16_t xb, int16_t yb,
              uint8_t ua, uint8_t va, uint8_t ub, uint8_t vb) {
    if (ya == yb) return;
    // Order the ends downwards so that n below is positive and the row loop can count up.
    if (ya > yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
        std::swap(ua, ub);
        std::swap(va, vb);
    }
    const int32_t n = int32_t(yb) - ya;
    // At most 255 * 128 = 32640 in size, so the slope fits 16 bits.
    const int16_t du = plat::Wrap16(((int32_t(ub) - ua) * 128) / n);
    const int16_t dv = plat::Wrap16(((int32_t(vb) - va) * 128) / n);
    const int32_t dx = ((int32_t(xb) - xa) * 128) / n;

    // Rows above the clip rows are stepped over in one go: x stays within
    // the edge, u and v wrap modulo 2^16 either way.
    const int32_t first = std::max<int32_t>(ya, ClipTop());
    const int32_t last = std::min<int32_t>(yb, ClipBottom());
    if (first > last) return;
    const uint32_t skip = uint32_t(first - ya);
    int32_t x = int32_t(xa) * 128 + dx * int32_t(skip);
    uint16_t u = static_cast<uint16_t>(uint32_t(ua) * 128 + uint32_t(uint16_t(du)) * skip);
    uint16_t v = static_cast<uint16_t>(uint32_t(va) * 128 + uint32_t(uint16_t(dv)) * skip);

    for (int32_t y = first; y <= last; ++y) {
        EdgeRow& row = table.Rows[y];
        // Division truncates towards zero, so x = -64 (half a pixel left of 0) lands in column 0,
        // where a shift would give -1.
        const int32_t xi = x / 128;
        if (xi < row.LeftX) {
            row.LeftX = static_cast<int16_t>(xi);
            row.LeftU = static_cast<uint8_t>(u >> 7);
            row.LeftV = static_cast<uint8_t>(v >> 7);
        }
        if (xi > row.RightX) {
            row.RightX = static_cast<int16_t>(xi);
            row.RightU = static_cast<uint8_t>(u >> 7);
            row.RightV = static_cast<uint8_t>(v >> 7);
        }
        x += dx;
        u = static_cast<uint16_t>(u + du);
        v = static_cast<uint16_t>(v + dv);
    }
}

void DrawSpan(int16_t xL, int16_t xR, int16_t y, int32_t uL, int32_t vL, int32_t uR, int32_t vR,
              const uint8_t* texels, uint8_t* frame) {
    const int32_t minX = display::ClipRect.MinX;
    const int32_t maxX = display::ClipRect.MaxX;
    int32_t l = xL, r = xR;
    if (r < minX || l > maxX) return;
    // Here l < minX <= r, so the divisor is positive. With l = -10, r = 10, minX = 0 and u from 0
    // to 40, uL becomes 40 + 10 * -40 / 20 = 20.
    if (l < minX) {
        uL = uR + ((r - minX) * (uL - uR)) / (r - l);
        vL = vR + ((r - minX) * (vL - vR)) / (r - l);
        l = minX;
    }
    // Uses the l and uL already moved by the left clip, so the two must change together.
    if (r > maxX) {
        uR = uL + ((uR - uL) * (maxX - l)) / (r - l);
        vR = vL + ((vR - vL) * (maxX - l)) / (r - l);
        r = maxX;
    }
    uint16_t du = 0, dv = 0;
    if (r != l) {
        // The slope is taken with 7 fraction bits and doubled to 8.8: 10 texels over 4 pixels give
        // 320, then 640, which is 2.5 texels a pixel. Negative slopes work through 16-bit
        // wrap-around.
        du = static_cast<uint16_t>(2 * plat::Wrap16(((uR - uL) * 128) / (r - l)));
        dv = static_cast<uint16_t>(2 * plat::Wrap16(((vR - vL) * 128) / (r - l)));
    }
    uint16_t U = static_cast<uint16_t>((uL & 255) << 8);
    uint16_t V = static_cast<uint16_t>((vL & 255) << 8);
    // y * 256 + y * 64 is y * 320, the start of the row.
    uint8_t* row = frame + (int32_t(y) << 8) + (int32_t(y) << 6);
    for (int32_t x = l; x <= r; ++x) {
        const uint8_t t = texels[(V & 0xFF00u) | (U >> 8)];
        if (t) row[x] = t;
        U = static_cast<uint16_t>(U + du);
        V = static_cast<uint16_t>(V + dv);
    }
}

void DrawTexturedQuad(const QuadCorners& corners, const uint8_t* texels, uint8_t* frame) {
    const int32_t minY = ClipTop(), maxY = ClipBottom();
    int32_t top = corners[0].Y, bottom = corners[0].Y;
    for (const QuadCorner& c : corners) {
        top = std::min<int32_t>(top, c.Y);
        bottom = std::max<int32_t>(bottom, c.Y);
    }
    if (top < minY) top = minY;
    if (bottom > maxY) bottom = maxY;
    if (top > maxY || bottom < minY) return;

    // Only rows top..bottom are ever recorded or read, so only they need
    // their start values.
    EdgeTable table;
    for (int32_t y = top; y <= bottom; ++y) {
        table.Rows[y].LeftX = EdgeLeftStart;
        table.Rows[y].RightX = EdgeRightStart;
    }
    // The edges 0-1, 1-2, 2-3, 3-0, in that order: where two edges give one
    // row the same x, the earlier keeps its texture coordinates.
    for (size_t k = 0; k < 4; ++k) {
        const QuadCorner& a = corners[k];
        const QuadCorner& b = corners[(k + 1) % 4];
        ScanEdge(table, a.X, a.Y, b.X, b.Y, static_cast<uint8_t>(a.U), static_cast<uint8_t>(a.V),
                 static_cast<uint8_t>(b.U), static_cast<uint8_t>(b.V));
    }

    for (int32_t y = top; y <= bottom; ++y) {
        const EdgeRow& row = table.Rows[y];
        // A quad flattened into one row has only horizontal edges, so its row keeps the start
        // values and nothing is drawn.
        if (row.LeftX <= row.RightX)
            DrawSpan(row.LeftX, row.RightX, static_cast<int16_t>(y), row.LeftU, row.LeftV, row.RightU,
                     row.RightV, texels, frame);
    }
}

}  // namespace render
