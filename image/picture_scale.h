// picture_scale.h — a frame as it is shown: the palette at 8 bits per
// component and the 4:3 enlargement the window applies.  No picture library
// needed (the browser build has this and the PCX reader only).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/frame.h"
#include "image/palette.h"

namespace image {

// The 256 colours as shown, 8 bits per component ((v << 2) | (v >> 4)).
std::vector<uint8_t> ShownPalette(const Palette& palette);

// A 320x200 frame enlarged s times with the 4:3 correction: each pixel s
// wide and s*6/5 tall, rows distributed evenly, nearest neighbour.  The
// result is 320*s by 240*s.
std::vector<uint8_t> ScaleFrame(const uint8_t* frame, int s);
inline int ScaledWidth(int s) { return 320 * s; }
inline int ScaledHeight(int s) { return 240 * s; }

}  // namespace image
