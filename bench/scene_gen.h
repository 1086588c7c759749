// scene_gen.h — writes large scene directories for measurements.
//
// WriteLargeScene makes DIR/SCENE.SHP, four 256x256 texture pictures
// GRAPHICS/T0.PCX .. T3.PCX and the palette picture GRAPHICS/HOUSE.PCX.
// The quads tile a sphere of radius 80 about the origin (rings x segments,
// as square as the count allows, the last ring possibly partial); the
// particles sit in pixel cylinders of at most 25,000 particles each around
// it, moving.  The same arguments give the same files.
#pragma once
#include <string>

namespace scenegen {

struct LargeScene {
    int Quads = 10000;
    int Particles = 50000;
};

// Returns false (with why set) when a file cannot be written.
bool WriteLargeScene(const std::string& dir, const LargeScene& scene, std::string* why);

// The SCENE.SHP text alone.
std::string LargeSceneText(const LargeScene& scene);

}  // namespace scenegen
