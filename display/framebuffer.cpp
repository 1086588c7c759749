/*
 * Keeps the global picture and font buffers, both null until InitDisplay runs, so PutPixel needs
 * that call first.
 */
#include "display/framebuffer.h"

#include <cstring>

namespace display {

uint8_t* FrameBuffer = nullptr;
uint8_t* FontBuffer = nullptr;
ClipRectangle ClipRect{0, 319, 0, 199};

void InitDisplay() {
    if (!FrameBuffer) FrameBuffer = new uint8_t[FrameBytes]();
    if (!FontBuffer) FontBuffer = new uint8_t[FontBytes]();
}

void PutPixel(int32_t x, int32_t y, uint8_t color) {
    if (x < ClipRect.MinX || x > ClipRect.MaxX || y > ClipRect.MaxY || y < ClipRect.MinY) return;
    // 256y + 64y is y * 320: row 2 starts at 512 + 128 = 640.
    FrameBuffer[(y << 8) + (y << 6) + x] = color;
}

void ClearFrame(uint8_t* buffer) { std::memset(buffer, 0, FrameBytes); }

}  // namespace display
