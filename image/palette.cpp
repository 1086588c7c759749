/*
 * Copies raw file bytes into a stored palette and reduces its 8-bit components to the viewer's 6
 * bits: 200 becomes 50.
 */
#include "image/palette.h"

#include <cstring>

namespace image {

StoredPalette StoredPaletteAt(const uint8_t* bytes) {
    StoredPalette p;
    std::memcpy(p.data(), bytes, PaletteBytes);
    return p;
}

Palette ViewerPalette(const StoredPalette& stored) {
    Palette p;
    for (size_t i = 0; i < PaletteBytes; ++i) p[i] = uint8_t(stored[i] >> 2);
    return p;
}

}  // namespace image
