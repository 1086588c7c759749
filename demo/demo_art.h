// demo_art.h — the pieces of the demo scene generator: its palette, the
// procedural pictures painted with it, and the scene files built from
// simple solids.  Everything is computed; nothing is read from anywhere.
//
// The palette is 16 ramps of 16 shades: colour ramp*16 + shade, shade 0 the
// darkest.  Colour 0 is the background the viewer clears to (a dusk blue)
// and, in textures, the transparent texel, so pictures never paint it except
// where a texture should be see-through.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace demo {

enum Ramp : int {
    Grey, Grass, Pine, Earth, Wood, Brick, Tile, Stone,
    Plaster, Glass, Water, Gold, Canvas, Blossom, Shutter, Slate,
};

// Colour of ramp r at shade s, s clamped to 1..15 (0 is reserved for the
// background and transparency on the grey ramp, so the clamp applies to all).
uint8_t Colour(int ramp, int shade);

// 768 bytes, components 0..63.
std::array<uint8_t, 768> ScenePalette();

struct Picture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
    Picture(int w, int h) : Width(w), Height(h), Pixels(size_t(w) * h, 0) {}
    uint8_t& At(int x, int y) { return Pixels[size_t(y) * Width + x]; }
};

// Half the width of the square of turf the scene stands on, in model units.
constexpr double GroundHalf = 35;

// Smooth value noise in 0..1 with the given cell size, and a few octaves of it.
double Noise(int seed, double x, double y, double cell);
double Fractal(int seed, double x, double y, double cell, int octaves);
// A hash of integers, 0..1.
double Hash(int seed, int x, int y);

// The pictures of the scene.
Picture PalettePicture();   // GRAPHICS\HOUSE.PCX: the 256 colours as swatches, 320x200
Picture WallPicture();      // 256x256: front wall (top half) and back wall (bottom half)
Picture SidePicture();      // 320x200, folded: side walls, water, soot, planks, sails, stone
Picture RoofPicture();      // 256x256: roof tiles lit and shaded, earth for the ground's sides
Picture GrassPicture();     // 128x128, scaled: the ground with the paths
Picture TreePicture();      // 64x128, scaled: needles in four lights, bark

// Writes every file of the scene below dir (which must exist).
void WriteScene(const std::string& dir);

}  // namespace demo
