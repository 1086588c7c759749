// The palette and the noise that the pictures are painted with.
#include <cmath>

#include "demo/demo_art.h"

namespace demo {
namespace {

struct RampEnds {
    uint8_t Dark[3], Light[3];  // 8-bit components
};

// Dark and light end of every ramp, in the order of enum Ramp.
const RampEnds Ramps[16] = {
    {{8, 8, 10}, {250, 250, 245}},    // Grey
    {{18, 42, 12}, {172, 222, 96}},   // Grass
    {{6, 26, 18}, {96, 168, 92}},     // Pine
    {{34, 20, 10}, {196, 154, 104}},  // Earth
    {{38, 20, 8}, {214, 162, 98}},    // Wood
    {{58, 14, 10}, {236, 118, 84}},   // Brick
    {{66, 22, 14}, {246, 146, 92}},   // Tile
    {{36, 36, 38}, {224, 218, 204}},  // Stone
    {{104, 90, 66}, {255, 246, 222}}, // Plaster
    {{14, 26, 54}, {172, 212, 250}},  // Glass
    {{8, 36, 86}, {156, 226, 255}},   // Water
    {{96, 56, 0}, {255, 244, 140}},   // Gold
    {{92, 82, 62}, {252, 244, 222}},  // Canvas
    {{72, 18, 58}, {252, 156, 222}},  // Blossom
    {{10, 48, 44}, {104, 204, 176}},  // Shutter
    {{28, 34, 52}, {170, 182, 206}},  // Slate
};

// The colour the viewer clears the screen to.
const uint8_t Background[3] = {22, 30, 50};

uint32_t Mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

double Smooth(double t) { return t * t * (3 - 2 * t); }

}  // namespace

uint8_t Colour(int ramp, int shade) {
    if (shade < 1) shade = 1;
    if (shade > 15) shade = 15;
    return uint8_t(ramp * 16 + shade);
}

std::array<uint8_t, 768> ScenePalette() {
    std::array<uint8_t, 768> pal{};
    for (int r = 0; r < 16; ++r)
        for (int s = 0; s < 16; ++s) {
            double t = std::pow(s / 15.0, 0.85);
            for (int c = 0; c < 3; ++c) {
                double v = Ramps[r].Dark[c] + (Ramps[r].Light[c] - Ramps[r].Dark[c]) * t;
                pal[size_t(r * 16 + s) * 3 + c] = uint8_t(int(v + 0.5) >> 2);
            }
        }
    for (int c = 0; c < 3; ++c) pal[size_t(c)] = uint8_t(Background[c] >> 2);
    return pal;
}

double Hash(int seed, int x, int y) {
    uint32_t h = Mix(uint32_t(seed) * 0x9e3779b9U ^ Mix(uint32_t(x) * 0x85ebca6bU ^ Mix(uint32_t(y) * 0xc2b2ae35U)));
    return (h & 0xffffff) / double(0x1000000);
}

double Noise(int seed, double x, double y, double cell) {
    double fx = x / cell, fy = y / cell;
    int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    double tx = Smooth(fx - ix), ty = Smooth(fy - iy);
    double a = Hash(seed, ix, iy), b = Hash(seed, ix + 1, iy);
    double c = Hash(seed, ix, iy + 1), d = Hash(seed, ix + 1, iy + 1);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

double Fractal(int seed, double x, double y, double cell, int octaves) {
    double sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += Noise(seed + o * 101, x, y, cell) * weight;
        total += weight;
        weight *= 0.5;
        cell *= 0.5;
    }
    return sum / total;
}

}  // namespace demo
