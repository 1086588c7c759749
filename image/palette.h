// palette.h — the 256-colour palette of 6-bit components that the viewer
// shows.
//
// Palette components are 0..63 and are shown as (v << 2) | (v >> 4).
#pragma once
#include <array>
#include <cstdint>

namespace image {

// 256 entries of red, green, blue, each 0..63.
using Palette = std::array<uint8_t, 768>;

// One 8-bit palette entry as shown on the screen.
inline uint8_t ShownComponent(uint8_t v) {
    return uint8_t(((v & 63) << 2) | ((v & 63) >> 4));
}

}  // namespace image
