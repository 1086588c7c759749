/*
 * Turns PCX file bytes into image blocks and palettes, and prints header fields as text. The
 * routines that take a file name read the whole file and pass its bytes to the in-memory ones,
 * which take the picture size and line length from the header and give the rest of the data to one
 * line decoder. That decoder fills a fresh zeroed block or an image the caller already holds. The
 * memory charge is kept in each record, so that freeing gives back the same amount.
 */
#include "image/pcx.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace image {
namespace {

// Built byte by byte, so the result depends on neither the host's byte order nor the alignment of
// p: 40h 01h gives 320.
uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

size_t BlockBytes(size_t capacity) { return sizeof(PcxImage) + capacity; }

// A zeroed block of the record and capacity pixel bytes; charge is what
// goes to the memory budget.
PcxImage* AllocateImage(uint16_t width, uint16_t height, uint64_t charge, const char* site) {
    // The cast comes first because 65535 * 65535 would overflow int.
    const size_t capacity = size_t(width) * height;
    const size_t bytes = BlockBytes(capacity);
    plat::ChargeMemory(charge, site);
    void* block = plat::AllocateZeroed(bytes);
    if (!block) {
        // The charge was taken before the allocation, so it goes back before the error is raised.
        plat::ReleaseMemory(charge);
        plat::RaiseRuntimeError(plat::ErrOutOfMemory, site);
    }
    // This gives the fields no values of their own, so each one is assigned below; a new field
    // needs its line here too.
    auto* image = new (block) PcxImage;
    image->Width = width;
    image->Height = height;
    image->Pixels = static_cast<uint8_t*>(block) + sizeof(PcxImage);
    image->Capacity = capacity;
    image->Charged = charge;
    // Any row may be drawn on, so all count at first; DecodeLines lowers this to what the data
    // reached.
    image->Rows = height;
    return image;
}

// The fewest encoded bytes that complete a line of lineLength pixels:
// runs of 63 at two bytes each, the rest as one byte or one more run.
uint64_t MinLineBytes(uint32_t lineLength) {
    // A line of 320 is five runs of 63 with 5 pixels left over: 5 * 2 + 2 = 12 bytes.
    const uint32_t rest = lineLength % 63;
    return 2 * uint64_t(lineLength / 63) + (rest == 0 ? 0 : rest == 1 ? 1 : 2);
}

// Pixel bytes that decoding dataBytes of encoded lines can write: every
// complete line needs MinLineBytes, and one more line may be partial.
uint64_t ReachableBytes(uint16_t width, uint16_t height, uint16_t lineLength, size_t dataBytes) {
    if (width == 0 || height == 0 || lineLength == 0) return 0;
    // The early return keeps the divisor at least 1. With 320-byte lines, 1200 data bytes reach at
    // most 1200 / 12 + 1 = 101 rows.
    const uint64_t rows = std::min<uint64_t>(height, dataBytes / MinLineBytes(lineLength) + 1);
    return rows * width;
}

uint16_t LineLength(const PcxHeader& h) { return uint16_t(unsigned(h.NPlanes) * h.BytesPerLine); }

// Decodes the encoded lines in [p, end) into the image's Width x Height
// pixels.  zeroed: the pixels are 0 already, so what the data does not
// reach is left alone; otherwise it is cleared.
void DecodeLines(const PcxHeader& h, const uint8_t* p, const uint8_t* end, PcxImage& image, bool zeroed) {
    const size_t width = image.Width, height = image.Height;
    const uint32_t lineLength = LineLength(h);
    // Columns that lie both in the picture and in the decoded line. Decoded bytes beyond them are
    // read but not stored.
    const uint32_t keep = uint32_t(std::min<size_t>(width, lineLength));
    uint8_t* row = image.Pixels;
    size_t y = 0;
    if (lineLength != 0 && width != 0) {
        for (; y < height && p < end; ++y, row += width) {
            uint32_t x = 0;
            while (x < lineLength && p < end) {
                uint8_t value = *p++;
                uint32_t count = 1;
                if ((value & 0xC0) == 0xC0) {
                    if (p == end) break;  // a count byte without its value
                    count = value & 0x3Fu;
                    value = *p++;
                }
                if (x < keep) {
                    // With keep and lineLength 320, a run of 5 at x = 318 stores two pixels; x
                    // then becomes 323, which ends the line and drops the other three.
                    const uint32_t stop = std::min(x + count, keep);
                    if (stop - x == 1) row[x] = value;
                    else std::memset(row + x, value, stop - x);
                }
                x += count;
            }
            // A reused image still holds its former picture, so the columns that this line did not
            // write are cleared here.
            if (!zeroed) {
                if (x < keep) std::memset(row + x, 0, keep - x);
                if (keep < width) std::memset(row + keep, 0, width - keep);
            }
            // The break skips the loop's own step, so y and row advance by hand: the partial line
            // counts in Rows, and the clearing below starts after it.
            if (x < lineLength) {  // the data ended inside this line
                ++y;
                row += width;
                break;
            }
        }
    }
    // This also covers a line length of 0: the loop never ran, y is 0 and the whole picture is
    // cleared.
    if (!zeroed && y < height) std::memset(row, 0, (height - y) * width);
    image.Rows = uint32_t(y);
}

PcxHeader ReadHeader(const uint8_t* data, size_t size, const char* site) {
    if (size < PcxHeaderBytes)
        plat::RaiseRuntimeError(plat::ErrReadPastEnd, site,
                                "the file is " + std::to_string(size) + " bytes, shorter than the 128-byte PCX header");
    return ParsePcxHeader(data);
}

}  // namespace

// Fields are read at their fixed file offsets, so padding in the struct does not matter. The last
// one ends at 74 + 54 = 128, the number of bytes b must hold.
PcxHeader ParsePcxHeader(const uint8_t* b) {
    PcxHeader h;
    h.Manufacturer = b[0];
    h.Version = b[1];
    h.Encoding = b[2];
    h.BitsPerPixel = b[3];
    h.XMin = Word(b + 4);
    h.YMin = Word(b + 6);
    h.XMax = Word(b + 8);
    h.YMax = Word(b + 10);
    h.HDPI = Word(b + 12);
    h.VDPI = Word(b + 14);
    std::memcpy(h.ColorMap, b + 16, 48);
    h.Reserved = b[64];
    h.NPlanes = b[65];
    h.BytesPerLine = Word(b + 66);
    h.PaletteInfo = Word(b + 68);
    h.HScreenSize = Word(b + 70);
    h.VScreenSize = Word(b + 72);
    std::memcpy(h.Filler, b + 74, 54);
    return h;
}

uint16_t PcxWidth(const PcxHeader& h) { return h.XMax < h.XMin ? 0 : uint16_t(h.XMax - h.XMin + 1); }
uint16_t PcxHeight(const PcxHeader& h) { return h.YMax < h.YMin ? 0 : uint16_t(h.YMax - h.YMin + 1); }

PcxHeader DecodePcx(const uint8_t* data, size_t size, PcxImage*& image) {
    const PcxHeader h = ReadHeader(data, size, "LoadPcx.read");
    const uint16_t width = PcxWidth(h), height = PcxHeight(h);
    const size_t pixels = size_t(width) * height;
    uint64_t charge = BlockBytes(pixels);
    // A mapped block costs only the pages the data can reach.
    if (charge >= plat::LargeBlockBytes)
        charge = sizeof(PcxImage) + ReachableBytes(width, height, LineLength(h), size - PcxHeaderBytes);
    // The pointer is overwritten without freeing what it held, so the caller must not pass one
    // that still owns a block.
    image = AllocateImage(width, height, charge, "LoadPcx.alloc");
    DecodeLines(h, data + PcxHeaderBytes, data + size, *image, true);
    return h;
}

PcxHeader LoadPcx(PcxImage*& image, const std::string& name) {
    plat::FileScope file(name);
    // The file's bytes are needed only until the decoder has written the pixels into the image's
    // own block.
    const std::vector<uint8_t> data = plat::ReadWholeFile(name, "LoadPcx.open");
    return DecodePcx(data.data(), data.size(), image);
}

PcxHeader DecodePcxInto(const uint8_t* data, size_t size, PcxImage& image) {
    const PcxHeader h = ReadHeader(data, size, "LoadPcxInto.read");
    const uint16_t width = PcxWidth(h), height = PcxHeight(h);
    // Compared with Capacity, not the present Width * Height, so an image that last held a small
    // picture can take a larger one again. The check comes before the record or its pixels are
    // touched.
    if (size_t(width) * height > image.Capacity)
        plat::RaiseRuntimeError(plat::ErrOutOfMemory, "LoadPcxInto.size", "the picture is larger than its image");
    image.Width = width;
    image.Height = height;
    DecodeLines(h, data + PcxHeaderBytes, data + size, image, false);
    return h;
}

PcxHeader LoadPcxInto(PcxImage& image, const std::string& name) {
    plat::FileScope file(name);
    const std::vector<uint8_t> data = plat::ReadWholeFile(name, "LoadPcxInto.open");
    return DecodePcxInto(data.data(), data.size(), image);
}

// Walks the data by the same run rules as DecodeLines but stores nothing, so the two must change
// together. A run that overshoots still completes its line: 310 single pixels and a run of 20
// complete a line of 320.
uint32_t PcxCompleteLines(const PcxHeader& h, const uint8_t* data, size_t size) {
    const uint32_t lineLength = LineLength(h), height = PcxHeight(h);
    // A line of no bytes needs no data, so every line counts as complete.
    if (lineLength == 0) return height;
    const uint8_t *p = data, *end = data + size;
    uint32_t y = 0;
    for (; y < height; ++y) {
        uint32_t x = 0;
        while (x < lineLength && p < end) {
            const uint8_t value = *p++;
            if ((value & 0xC0) != 0xC0) {
                ++x;
            } else {
                if (p == end) break;  // a count byte without its value
                ++p;
                x += value & 0x3Fu;
            }
        }
        if (x < lineLength) break;
    }
    return y;
}

void CreateImage(PcxImage*& image, uint16_t width, uint16_t height) {
    image = AllocateImage(width, height, BlockBytes(size_t(width) * height), "CreateImage");
}

void FreeImage(PcxImage*& image) {
    if (!image) return;
    // Capacity and Charged lie in the block itself, so they are read before it goes. The size
    // comes from Capacity because DecodePcxInto may have changed Width and Height since the
    // allocation.
    const size_t bytes = BlockBytes(image->Capacity);
    const uint64_t charged = image->Charged;
    image->~PcxImage();
    plat::FreeZeroed(image, bytes);
    plat::ReleaseMemory(charged);
    image = nullptr;
}

void DecodePcxPalette(const uint8_t* data, size_t size, Palette& palette) {
    // Without this check the unsigned size - PaletteBytes would wrap to a huge offset for a
    // shorter file.
    if (size < 768)
        plat::RaiseRuntimeError(plat::ErrReadPastEnd, "LoadPcxPalette.read",
                                "the file is " + std::to_string(size) + " bytes, shorter than the 768-byte palette");
    palette = ViewerPalette(StoredPaletteAt(data + size - PaletteBytes));
}

void LoadPcxPalette(Palette& palette, const std::string& name) {
    plat::FileScope file(name);
    const std::vector<uint8_t> data = plat::ReadWholeFile(name, "LoadPcxPalette.open");
    DecodePcxPalette(data.data(), data.size(), palette);
}

std::string FormatPcxHeader(const PcxHeader& h) {
    // The order here is the order of the output; ColorMap, Reserved and Filler are left out.
    const struct {
        const char* Label;
        unsigned Value;
    } lines[] = {
        {"Manufacturer: ", h.Manufacturer}, {"Version:      ", h.Version},     {"Encoding:     ", h.Encoding},
        {"BitsPerPixel: ", h.BitsPerPixel}, {"XMin:         ", h.XMin},        {"YMin:         ", h.YMin},
        {"XMax:         ", h.XMax},         {"YMax:         ", h.YMax},        {"HDPI:         ", h.HDPI},
        {"VDPI:         ", h.VDPI},         {"NPlanes:      ", h.NPlanes},     {"BytesPerLine: ", h.BytesPerLine},
        {"PaletteInfo:  ", h.PaletteInfo},  {"HScreenSize:  ", h.HScreenSize}, {"VScreenSize:  ", h.VScreenSize},
    };
    std::string out;
    for (const auto& l : lines) out += l.Label + std::to_string(l.Value) + "\n";
    return out;
}

void WritePcxHeader(const PcxHeader& header) {
    const std::string text = FormatPcxHeader(header);
    // Standard output may be buffered, so a failed write can show up only at the flush; the flush
    // runs only when all the text was accepted.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        plat::RaiseFileError(plat::ErrWriteFailed, errno, "DumpPcxHeader.write");
}

void DumpPcxHeader(const PcxHeader& header) {
    // This flushes the text, so it is out before the wait for input begins.
    WritePcxHeader(header);
    plat::StdinReadLine();
}

}  // namespace image
