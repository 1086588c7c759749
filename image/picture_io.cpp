#include "image/picture_io.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/picture.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace image {

bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const std::vector<uint8_t>& rgb, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = plat::ReasonText(errno);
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
    if (!ok && error) *error = plat::ReasonText(errno);
    return ok;
}

std::string SaveScreenshot(const std::string& folder, const uint8_t* frame, const Palette& palette,
                           std::string* error) {
    std::vector<uint8_t> big = ScaleFrame(frame, 3);
    std::string why;
    const std::string path = plat::CreateNumberedFile(folder, "shpview-", ".png", &why);
    if (path.empty()) {
        if (error) *error = why;
        return "";
    }
    if (WriteIndexedPng(path, ScaledWidth(3), ScaledHeight(3), big.data(), ShownPalette(palette), &why)) return path;
    std::remove(path.c_str());
    if (error) *error = why;
    return "";
}

}  // namespace image
