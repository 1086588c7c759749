// picture_io.h — pictures out of the program as indexed PNG files: any
// picture with its colours, and a frame as the window shows it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "image/palette.h"

namespace image {

// Writes an 8-bit indexed PNG; rgb holds 3*colors bytes (8-bit components).
// Returns false (errno-style message in error) when the file cannot be written.
bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const std::vector<uint8_t>& rgb, std::string* error = nullptr);

// Writes a 320x200 frame to path as the window shows it: 960x720 with the
// 4:3 correction, in the colours of palette.  On failure the file is
// removed and error says why.
bool WriteShownFramePng(const std::string& path, const uint8_t* frame, const Palette& palette, std::string* error);

}  // namespace image
