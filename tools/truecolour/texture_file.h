// texture_file.h — the files of texture making: a picture file read whole,
// the scene palette taken from a PCX file's end, and a texture written as
// the viewer reads it.
#pragma once
#include <string>
#include <vector>

#include "tools/truecolour/palette_map.h"
#include "tools/truecolour/rgba_picture.h"

namespace truecolour {

// Reads and decodes a picture file.  false with the reason ("no such file",
// "not a picture ...") in error.
bool ReadPicture(const std::string& path, RgbaPicture& out, std::string& error);

// The last 768 bytes of a PCX file, as the viewer takes its palette from
// GRAPHICS\HOUSE.PCX.  false with the reason in error when the file cannot
// be read or is shorter than 768 bytes; warnings are what the checker
// says of it as a palette picture (check::PalettePictureProblems: not a
// PCX picture, no 256-colour palette at its end, ...), the palette read
// all the same.
bool ReadScenePalette(const std::string& path, StoredPalette& out, std::string& error,
                      std::vector<std::string>& warnings);

// An 8-bit, one-plane, run-length PCX picture of indices with the palette
// at its end, as file bytes.
std::vector<uint8_t> EncodeTexture(int width, int height, const std::vector<uint8_t>& indices,
                                   const StoredPalette& palette);

}  // namespace truecolour
