/*
 * Judges a picture by its bytes alone: leading magic bytes name a foreign format, and one palette
 * test also settles how many bytes of a PCX file count as line data.
 */
#include "image/file_kind.h"

#include <cstring>

#include "image/pcx.h"

namespace image {

namespace {

constexpr size_t PaletteSection = 769;  // the byte 12 and 768 palette bytes

bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t n) {
    return size >= n && std::memcmp(data, magic, n) == 0;
}

}  // namespace

const char* PictureKindOf(const uint8_t* data, size_t size) {
    if (StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) return "PNG";
    if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) return "GIF";
    if (StartsWith(data, size, "\xff\xd8\xff", 3)) return "JPEG";
    // Two letters could start plain text too, so the 14 bytes of a BMP file header are required.
    if (StartsWith(data, size, "BM", 2) && size >= 14) return "BMP";
    return nullptr;
}

bool PcxHasPalette(const uint8_t* data, size_t size) {
    return size >= PcxHeaderBytes + PaletteSection && data[0] == PcxManufacturer && data[1] == 5 &&
           data[size - PaletteSection] == 12;
}

size_t PcxEncodedBytes(const uint8_t* data, size_t size) {
    if (size < PcxHeaderBytes) return 0;
    // Cannot wrap: a palette is only reported when size covers header and section.
    return size - PcxHeaderBytes - (PcxHasPalette(data, size) ? PaletteSection : 0);
}

}  // namespace image
