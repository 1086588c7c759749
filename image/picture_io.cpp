#include "image/picture_io.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/picture_scale.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace image {

namespace {

// Where libpng's bytes go, and the errno of the first write that failed.
struct PngSink {
    FILE* File;
    int Errno = 0;
};

PngSink& SinkOf(png_structp png) { return *static_cast<PngSink*>(png_get_io_ptr(png)); }

void WritePngBytes(png_structp png, png_bytep bytes, size_t n) {
    PngSink& sink = SinkOf(png);
    if (std::fwrite(bytes, 1, n, sink.File) != n) {
        sink.Errno = errno;
        png_error(png, "write");
    }
}

void FlushPng(png_structp png) {
    PngSink& sink = SinkOf(png);
    if (std::fflush(sink.File) != 0) {
        sink.Errno = errno;
        png_error(png, "flush");
    }
}

// libpng prints nothing of its own: a failure is reported by the caller,
// in the words of the other tools.
void PngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// The encoding proper; false when libpng gave up (setjmp kept apart from
// the caller's locals, which a longjmp would leave undefined).
bool EncodePng(png_structp png, png_infop info, int width, int height, const uint8_t* pixels,
               const std::vector<uint8_t>& rgb) {
    if (setjmp(png_jmpbuf(png))) return false;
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
    return true;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const std::vector<uint8_t>& rgb, std::string* error) {
    PngSink sink{plat::OpenForWriting(path)};
    if (!sink.File) {
        if (error) *error = plat::ReasonText(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok) {
        png_set_write_fn(png, &sink, WritePngBytes, FlushPng);
        ok = EncodePng(png, info, width, height, pixels, rgb);
    }
    png_destroy_write_struct(&png, &info);
    if (std::fclose(sink.File) != 0 && ok) {
        ok = false;
        sink.Errno = errno;
    }
    if (!ok && error) *error = sink.Errno ? plat::ReasonText(sink.Errno) : "PNG encoding failed";
    return ok;
}

bool WriteShownFramePng(const std::string& path, const uint8_t* frame, const Palette& palette, std::string* error) {
    const std::vector<uint8_t> big = ScaleFrame(frame, 3);
    if (WriteIndexedPng(path, ScaledWidth(3), ScaledHeight(3), big.data(), ShownPalette(palette), error)) return true;
    plat::RemoveEntry(path);
    return false;
}

}  // namespace image
