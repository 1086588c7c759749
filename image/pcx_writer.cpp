/*
 * Builds a complete 256-colour PCX file in memory: a 128-byte header, each row padded and
 * run-length encoded, then the byte 12 and the palette.
 */
#include "image/pcx_writer.h"

#include <cstring>

namespace image {
namespace {

void PutWord(std::vector<uint8_t>& out, size_t at, unsigned v) {
    out[at] = uint8_t(v & 0xFF);
    out[at + 1] = uint8_t((v >> 8) & 0xFF);
}

}  // namespace

std::vector<uint8_t> EncodePcx(int width, int height, const uint8_t* pixels, const uint8_t* palette) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    // Lines are padded to an even length, as the format asks.
    const int bytesPerLine = (width + 1) & ~1;
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;  // Manufacturer
    out[1] = 5;   // Version
    out[2] = 1;   // Encoding: run-length
    out[3] = 8;   // BitsPerPixel
    // XMin and YMin stay 0, so a width of 320 is stored as 319. A width of 0 is stored as 65535,
    // which PcxWidth wraps back to 0.
    PutWord(out, 8, unsigned(width - 1));
    PutWord(out, 10, unsigned(height - 1));
    PutWord(out, 12, 72);
    PutWord(out, 14, 72);
    out[65] = 1;  // NPlanes
    PutWord(out, 66, unsigned(bytesPerLine));
    PutWord(out, 68, 1);  // PaletteInfo: colour

    std::vector<uint8_t> line(size_t(bytesPerLine), 0);
    for (int y = 0; y < height; ++y) {
        if (width > 0) std::memcpy(line.data(), pixels + size_t(y) * width, size_t(width));
        for (int x = 0; x < bytesPerLine;) {
            const uint8_t v = line[size_t(x)];
            int n = 1;
            while (x + n < bytesPerLine && n < 63 && line[size_t(x + n)] == v) ++n;
            // Values from C0h up would read as counts, so even a single one is written as a run:
            // C8h becomes C1h C8h. The count has six bits, hence the limit of 63.
            if (n == 1 && v < 0xC0) {
                out.push_back(v);
            } else {
                out.push_back(uint8_t(0xC0 | n));
                out.push_back(v);
            }
            x += n;
        }
    }
    out.push_back(12);
    if (palette) out.insert(out.end(), palette, palette + 768);
    else out.resize(out.size() + 768, 0);
    return out;
}

}  // namespace image
