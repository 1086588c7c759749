// picture_io.h — pictures out of the program as PNG: the one PNG encoder
// (8-bit indexed pictures with their colours, and RGBA pictures), PNG
// files written whole or not at all, and a frame as the window shows it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "image/palette.h"

namespace image {

// PNG file bytes of an 8-bit indexed picture; rgb holds 3*colors bytes
// (8-bit components, at most 256 colours are used).
bool EncodeIndexedPng(int width, int height, const uint8_t* pixels, const std::vector<uint8_t>& rgb,
                      std::vector<uint8_t>& png, std::string* error = nullptr);
// PNG file bytes of an RGBA picture (4 bytes a pixel), compressed as far as
// zlib goes: the pictures of exported scenes.
bool EncodeRgbaPng(int width, int height, const uint8_t* rgba, std::vector<uint8_t>& png,
                   std::string* error = nullptr);

// Writes an 8-bit indexed PNG; rgb holds 3*colors bytes (8-bit components).
// The file appears complete or not at all (a staged file).  Returns false
// (errno-style message in error) when the file cannot be written.
bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const std::vector<uint8_t>& rgb, std::string* error = nullptr);

// Writes a 320x200 frame to path as the window shows it: 960x720 with the
// 4:3 correction, in the colours of palette.  On failure nothing is left
// at path and error says why.
bool WriteShownFramePng(const std::string& path, const uint8_t* frame, const Palette& palette, std::string* error);

}  // namespace image
