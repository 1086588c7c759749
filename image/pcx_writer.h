// pcx_writer.h — writes 256-colour PCX pictures (version 5, run-length
// encoded, one plane, the palette after a 0Ch marker at the end).
#pragma once
#include <cstdint>
#include <vector>

namespace image {

// pixels: width*height palette indices, row-major.  palette: 768 bytes of
// 8-bit components as they go into the file (the reader shifts them right by 2).
std::vector<uint8_t> EncodePcx(int width, int height, const uint8_t* pixels, const uint8_t* palette);

}  // namespace image
