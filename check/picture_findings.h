// picture_findings.h — what the viewer makes of a picture file otherwise than meant.
//
// The viewer reads 256-colour PCX pictures: 8 bits per pixel in one plane,
// run-length encoded, the palette in the last 768 bytes.  It reads any
// other file by the same rules, without a word.  These functions say, one
// message each, what comes of a file that is not such a picture.  The
// messages name no file; the caller puts the name in front.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "image/palette.h"

namespace check {

// A texture: a file that is not a PCX picture (and what it looks like), a
// form other than 8 bits per pixel in one plane, picture data that ends
// before the last row, and, when scene is given, an own palette (at the
// file's end) that differs from the scene's in colours the picture uses.
// Colours are compared as the display shows them (6 bits a component);
// colour 0, transparent in a texture, is left out of that, but pixels of
// colour 0 are counted when its own palette gives colour 0 another colour
// than the scene's (a visible colour the viewer leaves transparent).
std::vector<std::string> TextureProblems(const std::vector<uint8_t>& file, const image::Palette* scene);

// The palette picture, of which the viewer takes the last 768 bytes: a file
// that is not a PCX picture, a form other than 8 bits per pixel in one
// plane, no 256-colour palette at its end.
std::vector<std::string> PalettePictureProblems(const std::vector<uint8_t>& file);

}  // namespace check
