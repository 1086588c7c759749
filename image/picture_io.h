// picture_io.h — pictures out of the program: indexed PNG files and the
// 4:3 enlargement the window applies.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "image/picture.h"

namespace image {

// The 256 colours as shown, 8 bits per component ((v << 2) | (v >> 4)).
std::vector<uint8_t> ShownPalette(const Palette& palette);

// A 320x200 frame enlarged s times with the 4:3 correction: each pixel s
// wide and s*6/5 tall, rows distributed evenly, nearest neighbour.  The
// result is 320*s by 240*s.
std::vector<uint8_t> ScaleFrame(const uint8_t* frame, int s);
inline int ScaledWidth(int s) { return 320 * s; }
inline int ScaledHeight(int s) { return 240 * s; }

// Writes an 8-bit indexed PNG; rgb holds 3*colors bytes (8-bit components).
// Returns false (errno-style message in error) when the file cannot be written.
bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const std::vector<uint8_t>& rgb, std::string* error = nullptr);

// Writes frame as the next free shpview-NNNN.png of folder, 960x720 with
// the 4:3 correction.  Returns the path written, or "" with the reason in
// error when it cannot be written.
std::string SaveScreenshot(const std::string& folder, const uint8_t* frame, const Palette& palette,
                           std::string* error);

}  // namespace image
