// file_kind.h — what a picture file's first and last bytes say it is.
#pragma once
#include <cstddef>
#include <cstdint>

namespace image {

// The first byte of every PCX file.
constexpr uint8_t PcxManufacturer = 10;

// "PNG", "GIF", "JPEG" or "BMP" when the file starts as one of them does;
// nullptr otherwise.
const char* PictureKindOf(const uint8_t* data, size_t size);

// True when a file (data: the whole file) is a PCX picture that ends in a
// 256-colour palette: a header of Manufacturer 10 and Version 5, and the
// byte 12 before the last 768 bytes, behind the header.  The one test of
// the program and its tools for that palette.
bool PcxHasPalette(const uint8_t* data, size_t size);

// The bytes behind the header that hold the picture's lines: all of them
// but the palette at the end, when there is one.
size_t PcxEncodedBytes(const uint8_t* data, size_t size);

}  // namespace image
