// palette.h — the two forms of a 256-colour palette: the viewer's, of
// 6-bit components that the display shows, and the stored one, of 8-bit
// components as a PCX file holds it at its end and the tools write it.
//
// They are distinct types, so that one is never taken for the other; the
// conversions below are the only ways between them.  The viewer takes a
// stored palette by shifting each component right by 2, and shows a
// component v as (v << 2) | (v >> 4).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace image {

constexpr size_t PaletteBytes = 768;   // 256 entries of red, green, blue

// 768 bytes of one form; Form only tells the forms apart.
template <typename Form>
struct PaletteOf {
    std::array<uint8_t, PaletteBytes> Bytes{};

    uint8_t& operator[](size_t i) { return Bytes[i]; }
    const uint8_t& operator[](size_t i) const { return Bytes[i]; }
    uint8_t* data() { return Bytes.data(); }
    const uint8_t* data() const { return Bytes.data(); }
    static constexpr size_t size() { return PaletteBytes; }
    uint8_t* begin() { return Bytes.data(); }
    uint8_t* end() { return Bytes.data() + PaletteBytes; }
    const uint8_t* begin() const { return Bytes.data(); }
    const uint8_t* end() const { return Bytes.data() + PaletteBytes; }
    bool operator==(const PaletteOf&) const = default;
};

// The viewer's palette: red, green, blue of each entry, each 0..63.
using Palette = PaletteOf<struct SixBitComponents>;
// A stored palette: red, green, blue of each entry, each 0..255.
using StoredPalette = PaletteOf<struct EightBitComponents>;

// One 6-bit palette component as shown on the screen, 8 bits.
inline uint8_t ShownComponent(uint8_t v) {
    return uint8_t(((v & 63) << 2) | ((v & 63) >> 4));
}

// The 768 bytes at bytes as a stored palette.
StoredPalette StoredPaletteAt(const uint8_t* bytes);

// What the viewer takes of a stored palette: each component shifted right
// by 2 (255 becomes 63, 3 becomes 0).
Palette ViewerPalette(const StoredPalette& stored);

}  // namespace image
