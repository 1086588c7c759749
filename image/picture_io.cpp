#include "image/picture_io.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/picture.h"
#include "platform/files.h"

namespace image {

std::vector<uint8_t> ShownPalette(const Palette& palette) {
    std::vector<uint8_t> rgb(768);
    for (int i = 0; i < 768; ++i) rgb[i] = ShownComponent(palette[i]);
    return rgb;
}

std::vector<uint8_t> ScaleFrame(const uint8_t* frame, int s) {
    int w = ScaledWidth(s), h = ScaledHeight(s);
    std::vector<uint8_t> out(size_t(w) * h);
    for (int r = 0; r < h; ++r) {
        const uint8_t* src = frame + (r * FrameHeight / h) * FrameWidth;
        uint8_t* dst = out.data() + size_t(r) * w;
        for (int x = 0; x < w; ++x) dst[x] = src[x / s];
    }
    return out;
}

bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const std::vector<uint8_t>& rgb, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        if (error) *error = "PNG encoding failed";
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colors[256];
    int n = int(rgb.size() / 3);
    if (n > 256) n = 256;
    if (n < 1) {
        colors[0] = png_color{0, 0, 0};
        n = 1;
    } else {
        for (int i = 0; i < n; ++i) colors[i] = png_color{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
    }
    png_set_PLTE(png, info, colors, n);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    bool ok = std::fclose(f) == 0;
    if (!ok && error) *error = std::strerror(errno);
    return ok;
}

std::string SaveScreenshot(const uint8_t* frame, const Palette& palette) {
    // The scene directory first; where it cannot be written (an installed
    // demo, a read-only medium), the home directory.
    std::vector<std::string> dirs{"."};
    if (const char* home = std::getenv("HOME"); home && *home) dirs.push_back(home);
    std::vector<uint8_t> big = ScaleFrame(frame, 3);
    for (const std::string& dir : dirs) {
        const std::string path = plat::CreateNumberedFile(dir, "shpview-", ".png");
        if (path.empty()) continue;
        if (WriteIndexedPng(path, ScaledWidth(3), ScaledHeight(3), big.data(), ShownPalette(palette))) return path;
        std::remove(path.c_str());
    }
    return "";
}

}  // namespace image
