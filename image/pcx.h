// pcx.h — PCX pictures (256 colours, one byte per pixel, run-length encoded).
//
// A file is a 128-byte header, the encoded lines, and (in a 256-colour
// file) a palette in its last 768 bytes.  Decoding follows the header's
// sizes only: Width = XMax - XMin + 1 and Height = YMax - YMin + 1 (0 when
// the maximum is below the minimum; a difference of 65535 wraps to 0), and
// every line is NPlanes * BytesPerLine bytes (taken modulo 2^16) of runs.
// A byte B >= C0h is a run of B & 3Fh copies of the byte after it, any other
// byte is one pixel of its own value.  Runs never cross a line end (the rest
// of the count is dropped), C0h is an empty run, and only the first Width
// bytes of a line are kept.  Manufacturer, Version, Encoding and
// BitsPerPixel are not examined.
//
// Bad files stay safe: the decoder reads only the bytes of the file and
// writes only the image.  Pixels past the end of the encoded data, and
// columns past the decoded line length, are 0.
//
// A PcxImage is one block: the record, then Capacity bytes of pixels
// (pixel (x, y) is Pixels[y * Width + x]).  LoadPcx hands out zeroed
// blocks and decodes only as far as the data goes; the rows it never
// reaches are not written.  Large blocks are mapped from the system
// without reserving memory, so a header that claims 65535x65535 on a
// small file costs address space, not memory, and the budget of
// plat::ChargeMemory is charged only with the rows the file's data can
// reach (Charged).  Rows tells how far decoding got, so that readers can
// skip the rows below, which are 0.  FreeImage releases the block and its
// charge.  Images
// are made only by LoadPcx, DecodePcx and CreateImage (and the drawing
// library's routines that call them).
//
// Failures are run-time errors: 2 for a missing file, 100 for a file
// shorter than its header (or a palette file shorter than 768 bytes) or a
// failed read, 203 when memory runs out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "image/palette.h"

namespace image {

// The first 128 bytes of a file; multi-byte fields little-endian, unsigned.
struct PcxHeader {
    uint8_t Manufacturer;
    uint8_t Version;
    uint8_t Encoding;
    uint8_t BitsPerPixel;
    uint16_t XMin, YMin, XMax, YMax;
    uint16_t HDPI, VDPI;
    uint8_t ColorMap[48];
    uint8_t Reserved;
    uint8_t NPlanes;
    uint16_t BytesPerLine;
    uint16_t PaletteInfo;
    uint16_t HScreenSize, VScreenSize;
    uint8_t Filler[54];
};

constexpr size_t PcxHeaderBytes = 128;

struct PcxImage {
    uint16_t Width;
    uint16_t Height;
    uint8_t* Pixels;    // Capacity bytes, behind the record in the same block
    size_t Capacity;    // pixel bytes the block holds (at least Width * Height)
    uint64_t Charged;   // bytes charged to the memory budget for the block
    uint32_t Rows;      // rows from the top that may hold pixels other than 0
};

// Reads the header fields from 128 bytes.
PcxHeader ParsePcxHeader(const uint8_t* bytes);
// Width and Height as the decoder takes them from a header.
uint16_t PcxWidth(const PcxHeader& h);
uint16_t PcxHeight(const PcxHeader& h);

// Decodes the file into a new image (the caller frees it with FreeImage);
// returns the file's header.
PcxHeader LoadPcx(PcxImage*& image, const std::string& name);
// The same from a file's bytes in memory.
PcxHeader DecodePcx(const uint8_t* data, size_t size, PcxImage*& image);
// Decodes into an image the caller holds: sets its Width and Height from
// the header and fills its pixels; returns the header.  Run-time error 203
// when the picture needs more than the image's Capacity.
PcxHeader LoadPcxInto(PcxImage& image, const std::string& name);
PcxHeader DecodePcxInto(const uint8_t* data, size_t size, PcxImage& image);

// The lines of the header's picture that the encoded data after the header
// (size bytes at data) completes, from the top, at most Height.
uint32_t PcxCompleteLines(const PcxHeader& h, const uint8_t* data, size_t size);

// A new image of the given size, pixels 0.
void CreateImage(PcxImage*& image, uint16_t width, uint16_t height);
// Releases the block and sets the pointer to nullptr (nullptr: nothing).
void FreeImage(PcxImage*& image);

// The owner of an image: FreeImage when it goes; a move hands it over.
struct OwnedImage {
    PcxImage* Image = nullptr;

    OwnedImage() = default;
    OwnedImage(OwnedImage&& other) noexcept : Image(other.Image) { other.Image = nullptr; }
    OwnedImage& operator=(OwnedImage&& other) noexcept {
        if (this != &other) {
            FreeImage(Image);
            Image = other.Image;
            other.Image = nullptr;
        }
        return *this;
    }
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;
    ~OwnedImage() { FreeImage(Image); }
};

// Fills palette from the last 768 bytes of the file, each shifted right by 2.
void LoadPcxPalette(Palette& palette, const std::string& name);
void DecodePcxPalette(const uint8_t* data, size_t size, Palette& palette);

// The fifteen header lines: a 14-character label and the decimal value.
std::string FormatPcxHeader(const PcxHeader& h);
// Writes the header's fifteen lines to standard output (run-time error 101
// when that fails).
void WritePcxHeader(const PcxHeader& header);
// WritePcxHeader, then reads and discards one line of standard input.
void DumpPcxHeader(const PcxHeader& header);

}  // namespace image
