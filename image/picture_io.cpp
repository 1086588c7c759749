/*
 * Encodes pixels as PNG in memory through libpng and writes indexed pictures to disk as staged
 * files. Both public encoders describe their picture in a small form record and share one path,
 * which sets up libpng, collects its output in a vector and turns its error jumps into a false
 * result. The file writers build on this: a frame is enlarged and its palette widened to 8 bits,
 * then encoded completely before a file is staged.
 */
#include "image/picture_io.h"

#include <png.h>

#include "image/picture_scale.h"
#include "platform/staged_file.h"

namespace image {

namespace {

// libpng delivers the file in pieces, so each call appends to the vector registered by
// png_set_write_fn.
void AppendPngBytes(png_structp png, png_bytep bytes, size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + n);
}
// The bytes are already in memory. A null function instead would select libpng's stdio flush,
// which takes the io pointer for a FILE.
void FlushPng(png_structp) {}

// libpng prints nothing of its own: a failure is reported by the caller,
// in the words of the other tools.
void PngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// What is encoded: the colour type, its palette, the zlib level.
struct PngForm {
    int ColourType;
    int BytesPerPixel;
    int Level;
    const std::vector<uint8_t>* Rgb;  // the palette of an indexed picture
};

// The encoding proper; false when libpng gave up (setjmp kept apart from
// the caller's locals, which a longjmp would leave undefined).
bool EncodeRows(png_structp png, png_infop info, int width, int height, const uint8_t* pixels, const PngForm& form) {
    // The first pass returns 0 and goes on; a png_longjmp from PngFailed comes back here with 1.
    // That jump runs no destructors, so locals of this function must not need any.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_compression_level(png, form.Level);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, form.ColourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (form.Rgb) {
        const std::vector<uint8_t>& rgb = *form.Rgb;
        png_color colors[256];
        // Only whole entries count: 768 bytes give 256 colours, 10 bytes give 3.
        int n = int(rgb.size() / 3);
        if (n > 256) n = 256;
        // An indexed PNG needs at least one palette entry, so an empty rgb becomes a single black
        // one.
        if (n < 1) {
            colors[0] = png_color{0, 0, 0};
            n = 1;
        } else {
            for (int i = 0; i < n; ++i) colors[i] = png_color{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
        }
        png_set_PLTE(png, info, colors, n);
    }
    png_write_info(png, info);
    const size_t stride = size_t(width) * size_t(form.BytesPerPixel);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * stride));
    png_write_end(png, info);
    return true;
}

bool Encode(int width, int height, const uint8_t* pixels, const PngForm& form, std::vector<uint8_t>& out,
            std::string* error) {
    // Output is only ever appended, so old contents must go first. After a failure, out may hold
    // the beginning of a file.
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok) {
        png_set_write_fn(png, &out, AppendPngBytes, FlushPng);
        ok = EncodeRows(png, info, width, height, pixels, form);
    }
    // Runs on success and failure alike, and accepts null pointers when creating either structure
    // failed.
    png_destroy_write_struct(&png, &info);
    if (!ok && error) *error = "PNG encoding failed";
    return ok;
}

}  // namespace

bool EncodeIndexedPng(int width, int height, const uint8_t* pixels, const std::vector<uint8_t>& rgb,
                      std::vector<uint8_t>& png, std::string* error) {
    return Encode(width, height, pixels, PngForm{PNG_COLOR_TYPE_PALETTE, 1, 6, &rgb}, png, error);
}

bool EncodeRgbaPng(int width, int height, const uint8_t* rgba, std::vector<uint8_t>& png, std::string* error) {
    return Encode(width, height, rgba, PngForm{PNG_COLOR_TYPE_RGBA, 4, 9, nullptr}, png, error);
}

bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const std::vector<uint8_t>& rgb, std::string* error) {
    std::vector<uint8_t> png;
    // Encoding comes first, so a picture that cannot be encoded never touches the disk.
    if (!EncodeIndexedPng(width, height, pixels, rgb, png, error)) return false;
    plat::StagedFile file;
    // Each step runs only if the one before succeeded, so a partly written file is never
    // committed.
    return plat::StageFile(file, path, error) && plat::WriteStaged(file, png.data(), png.size(), error) &&
           plat::CommitStaged(file, error);
}

bool WriteShownFramePng(const std::string& path, const uint8_t* frame, const Palette& palette, std::string* error) {
    // At scale 3 a pixel is 3 wide and 3 or 4 rows tall: output row r takes source row r * 200 /
    // 720, so rows 0 to 3 show source row 0.
    const std::vector<uint8_t> big = ScaleFrame(frame, 3);
    return WriteIndexedPng(path, ScaledWidth(3), ScaledHeight(3), big.data(), ShownPalette(palette), error);
}

}  // namespace image
