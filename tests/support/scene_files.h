// scene_files.h — small scene directories and pictures for the tests.
// Pictures are written by the project's own encoder (image::EncodePcx);
// files whose headers must lie are built by the tests that need them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testsupport {

// A w x h picture of one colour with the grey palette: entry i is
// (i, i, i) on the file's 0..255 scale, so the reader's entry i is i >> 2.
std::string PictureFile(int w, int h, uint8_t colour);

// The palette picture GRAPHICS\HOUSE.PCX of the test scenes: 1x1 with the
// grey palette.
std::string PalettePicture();

// A 32-bit uncompressed TGA picture, rows from the top; rgba holds red,
// green, blue and alpha of each pixel (the header may claim more pixels
// than it holds).
std::string TgaPicture(int w, int h, const std::vector<uint8_t>& rgba);

// Writes SCENE.SHP with the given text and GRAPHICS/HOUSE.PCX.
void WriteScene(const TempDir& dir, const std::string& sceneText);

}  // namespace testsupport
