// framebuffer.h — the off-screen picture and the clipping rectangle.
//
// One FrameBuffer of 320x200 palette indices (byte y*320 + x), allocated
// zeroed by InitDisplay and kept for the whole run; the renderer, PutPixel
// and the drawing library write through the global pointer.  ClipRect
// bounds are inclusive.
#pragma once
#include <array>
#include <cstdint>

#include "image/frame.h"
#include "image/palette.h"

namespace display {

constexpr int ScreenWidth = image::FrameWidth;
constexpr int ScreenHeight = image::FrameHeight;
using image::FrameBytes;
constexpr int FontBytes = 2072;

using image::Palette;
using image::ShownComponent;

struct ClipRectangle {
    int16_t MinX, MaxX, MinY, MaxY;
};

extern uint8_t* FrameBuffer;   // 64000 bytes
extern uint8_t* FontBuffer;    // 2072 bytes
extern ClipRectangle ClipRect; // 0, 319, 0, 199

// Allocates FrameBuffer and FontBuffer (once; later calls keep them).
void InitDisplay();

void PutPixel(int32_t x, int32_t y, uint8_t color);
void ClearFrame(uint8_t* buffer);

}  // namespace display
