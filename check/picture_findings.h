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

// What a picture file is, in the words every tool that reports on one uses
// (shpcheck, the watch mode, pcxinfo, shptex, shpimport); each caller adds
// what follows from it where it matters.  All empty for a 256-colour PCX
// picture of 8 bits per pixel in one plane whose data reaches its last row,
// and for a file shorter than a PCX header, whose load stops with its own
// reason.
struct PictureFindings {
    std::string NotPcx;      // "a PNG picture, not a PCX picture"; the rest stays empty then
    std::string Form;        // "4 bits per pixel", "24-bit colour in 3 planes"
    std::string FormEffect;  // with Form: "each byte of 2 pixels is read as one pixel"
    std::string DataEnds;    // "the picture data ends at row 57 of 64: the rows ..."
    bool NoPalette = false;  // no 256-colour palette at its end (image::PcxHasPalette)
};
PictureFindings FindPictureFindings(const std::vector<uint8_t>& file);

// The words of PictureFindings::NoPalette.
constexpr const char* NoPaletteWords = "no 256-colour palette at its end";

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
