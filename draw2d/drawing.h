// drawing.h — 2D routines for 320x200x256 programs: images drawn into the
// FrameBuffer (clipped, stretched, tiled), images cut and mirrored, palette
// gradients and colour relocation, an 8x8 bitmap font, clipped lines and a
// star field.  The viewer itself calls none of them.
//
// Everything draws into the global FrameBuffer and clips against ClipRect,
// except PutImageDirect (VisibleScreen, clipped to the screen) and the
// text routines (not clipped to ClipRect, but never outside the buffer).
// Where a routine is transparent, pixel value 0 is not drawn.
//
// Arguments outside the routines' intended range never write outside a
// buffer or an image:
//   - sub-image rectangles are cut to the source image (a rectangle that
//     misses it gives a 0x0 image), and a destination whose Capacity is
//     too small for the result is left unchanged;
//   - CutFrames makes only the frames whose array position exists, and
//     nothing when frames per row is not positive;
//   - RelocateColors does nothing unless 0 <= count, 0 <= base and
//     count + base <= 256; GradientPalette needs first < last and skips
//     entries outside 0-255; LerpColor with n = 0 gives colour a;
//   - star routines use at most as many stars as the array holds;
//   - a negative line length or row count draws nothing.
// Star kinds and styles are tested for their letters in the order given
// below (kind: x, y, z; style shape: n, h, v; style z centres the origin).
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "display/framebuffer.h"
#include "image/pcx.h"

namespace draw2d {

using display::ClipRect;
using display::FrameBuffer;
using display::FrameBytes;
using display::Palette;
using display::ScreenHeight;
using display::ScreenWidth;
using image::PcxImage;

// Red, green, blue on the 0-255 scale.
struct ColorTriple {
    int16_t Red, Green, Blue;
};

// x and y are positions scaled by depth; z is the depth, 1 (near) to 255.
struct Star {
    int16_t X, Y, Z;
};

// The picture on the screen itself, which PutImageDirect writes.
extern uint8_t VisibleScreen[FrameBytes];

// Top-left pixel at (x, y); transparent.
void PutImage(int16_t x, int16_t y, const PcxImage& image);
// Stretched over the rectangle (x1, y1)-(x2, y2), corners in either order,
// with 16.16 steps; transparent.
void PutImageScaled(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const PcxImage& image);
// Opaque copy into VisibleScreen at (x, y).
void PutImageDirect(int16_t x, int16_t y, const PcxImage& image);
// Covers ClipRect with copies of the image, the first at the offsets
// brought into (-size, 0].
void TileImage(int16_t offsetX, int16_t offsetY, const PcxImage& image);

// dest becomes the rectangle (x1, y1)-(x2, y2) of source.
void CopySubImage(const PcxImage& source, int16_t x1, int16_t y1, int16_t x2, int16_t y2, PcxImage& dest);
// A new image holding the rectangle.
void NewSubImage(const PcxImage& source, int16_t x1, int16_t y1, int16_t x2, int16_t y2, PcxImage*& image);
// Frame i (0 .. count-1) of a sheet: the w x h rectangle at
// (x0 + (i mod perRow) * (w + gapX), y0 + (i div perRow) * (h + gapY)),
// stored at frames[first + i].
void CutFrames(const PcxImage& sheet, int16_t x0, int16_t y0, int16_t w, int16_t h, int perRow, int16_t gapX,
               int16_t gapY, int first, int count, std::span<PcxImage*> frames);
// dest becomes source mirrored left to right (source and dest may be one image).
void MirrorImage(const PcxImage& source, PcxImage& dest);
void NewMirrorImage(const PcxImage& source, PcxImage*& image);

// Palette entries 0 .. count-1 move to base .. base+count-1, all others
// become black; pixels below count are raised by base, the others become 0.
void RelocateColors(PcxImage& image, Palette& palette, int count, int base);
// Each component (a * (n - k) + b * k) div n.
void LerpColor(ColorTriple& result, const ColorTriple& a, const ColorTriple& b, int32_t k, int32_t n);
// Entries first .. last from firstColor to lastColor, components shifted
// from the 0-255 scale to 0-63.
void GradientPalette(Palette& palette, int first, const ColorTriple& firstColor, int last,
                     const ColorTriple& lastColor);
// Zeroes rowCount rows of 320 bytes of a 64000-byte buffer from firstRow.
void ClearRows(uint8_t* buffer, int32_t firstRow, int32_t rowCount);

// Reads the file into the FontBuffer (at most its 2072 bytes): 4 bytes
// skipped, then 8 bytes per glyph, top row first, bit 7 leftmost.
void LoadFont(const std::string& name);
// Set glyph bits in colour; clear bits leave the pixel.
void DrawChar(int32_t x, int32_t y, uint8_t color, uint8_t character);
void DrawText(int16_t x, int16_t y, uint8_t color, const std::string& text);
// As DrawText; backslash-n starts a new line 8 pixels down, a backslash
// with any other character draws neither.
void DrawTextLines(int16_t x, int16_t y, uint8_t color, const std::string& text);

void HLine(int32_t x, int32_t y, int32_t length, uint8_t color);
void VLine(int32_t x, int32_t y, int32_t length, uint8_t color);

// Star fields; randomness from plat::Random.
void InitStars(const std::string& kind, int count, std::span<Star> stars);
void MoveStars(const std::string& kind, int count, int16_t speed, std::span<Star> stars);
void DrawStars(const std::string& style, int count, uint8_t farColor, uint8_t nearColor, std::span<const Star> stars);

}  // namespace draw2d
