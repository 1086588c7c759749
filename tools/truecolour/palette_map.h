// palette_map.h — true-colour pictures in the colours of a scene palette.
//
// The viewer draws a texture's bytes as indices into the scene's one
// palette, so a picture must be written with that palette's own numbers.  A
// pixel whose colour an entry holds keeps that entry's index, the lowest one
// other than 0 (an entry that stores the colour in the file before one that
// shows it on the screen: four stored values show alike); any other
// colour goes to the entry nearest in OKLab, optionally with Floyd-Steinberg
// error diffusion.  Index 0 is transparent in a texture: pixels with alpha
// below half become 0, and an opaque pixel never does.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "image/palette.h"
#include "tools/truecolour/rgba_picture.h"

namespace truecolour {

// The palettes here are stored ones (8 bits a component, as a PCX file
// holds them at its end); the viewer keeps the top 6 bits of each.
using image::StoredPalette;

// A picture colour that no entry holds, and where it went.
struct ColourMiss {
    uint32_t Rgb = 0;          // 0xRRGGBB of the picture
    uint8_t Index = 0;         // the entry it became
    uint32_t Shown = 0;        // 0xRRGGBB of that entry on the screen
    double Difference = 0;     // their distance in OKLab, times 100 (a just visible difference is about 1 to 2)
};

struct MapReport {
    uint64_t Pixels = 0;
    uint64_t Exact = 0;        // opaque pixels whose colour an entry holds
    uint64_t Transparent = 0;  // alpha below half: index 0
    double MeanDifference = 0; // over the opaque pixels that were not exact
    std::vector<ColourMiss> Largest;  // the picture colours that moved most, most first (at most 5)
};

// One index per pixel of picture, row-major.
std::vector<uint8_t> MapToPalette(const RgbaPicture& picture, const StoredPalette& palette, bool dither,
                                  MapReport& report);

// The colour an entry shows on the screen, 0xRRGGBB.
uint32_t ShownColour(const StoredPalette& palette, int index);

}  // namespace truecolour
