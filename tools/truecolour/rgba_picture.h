// rgba_picture.h — true-colour pictures as the tools read them: what stb_image
// decodes (PNG, JPEG, GIF, BMP, TGA and a few more), as 8-bit RGBA.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace truecolour {

// Row-major, row 0 at the top, four bytes per pixel: red, green, blue, alpha.
struct RgbaPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;
};

// The most pixels a picture may have when it is read (a larger one is
// refused before it is decoded): 64 million, 256 MB as RGBA.
constexpr uint64_t MaxPicturePixels = uint64_t(1) << 26;

// The size a picture file's header gives.  false, with the reason in
// error, when it is not a picture stb_image reads or is larger than
// MaxPicturePixels.
bool PictureSize(const uint8_t* data, size_t size, uint64_t& width, uint64_t& height, std::string& error);

// Decodes a picture file's bytes.  false, with the reason in error, when it
// is not a picture stb_image reads, is damaged, or is larger than
// MaxPicturePixels.  A GIF gives its first frame.  With keepSide, a picture
// wider or taller than that comes out keepSide x keepSide, as Resize makes
// it, without a copy at full size.  Decoding holds width x height x 4
// bytes for a moment.
bool DecodePicture(const uint8_t* data, size_t size, RgbaPicture& out, std::string& error, int keepSide = 0);

// A picture of one colour.
RgbaPicture SolidPicture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

// How a picture is brought to another size: a box filter (the mean of the
// source pixels a target pixel covers, weighted by their alpha) along an
// axis that shrinks, nearest neighbour along one that grows.
RgbaPicture Resize(const RgbaPicture& in, int width, int height);

}  // namespace truecolour
