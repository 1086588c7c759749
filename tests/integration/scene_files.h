// scene_files.h — small scene directories for the integration tests.
#pragma once
#include <string>

#include "tests/support/temp_dir.h"

namespace testsupport {

// A palette picture: a 128-byte header, a little pixel data and 768 palette
// bytes (entry i = (i, i, i) on the 0..255 scale).
std::string PalettePicture();

// Writes SCENE.SHP with the given text and GRAPHICS/HOUSE.PCX.
void WriteScene(const TempDir& dir, const std::string& sceneText);

// Paths of the built programs.
std::string Program(const std::string& name);

}  // namespace testsupport
