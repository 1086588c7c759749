/*
 * Moves pictures, palettes and textures between files and memory, reporting read failures as false
 * with a reason rather than as exceptions.
 */
#include "tools/truecolour/texture_file.h"

#include "check/picture_findings.h"
#include "image/pcx_writer.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace truecolour {
namespace {

// Only plat::RuntimeError becomes a false return; anything else thrown passes through to the
// caller.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    try {
        bytes = plat::ReadWholeFile(path, "texture.read");
    } catch (const plat::RuntimeError& e) {
        error = e.Reason;
        return false;
    }
    return true;
}

}  // namespace

bool ReadPicture(const std::string& path, RgbaPicture& out, std::string& error) {
    std::vector<uint8_t> bytes;
    // Decoding runs only after a successful read, so error keeps the first failure's reason.
    return ReadFile(path, bytes, error) && DecodePicture(bytes.data(), bytes.size(), out, error);
}

bool ReadScenePalette(const std::string& path, StoredPalette& out, std::string& error,
                      std::vector<std::string>& warnings) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes, error)) return false;
    // Must precede the subtraction below: 1000 bytes give offset 232, exactly 768 give 0, fewer
    // would point before the buffer.
    if (bytes.size() < out.size()) {
        error = "shorter than a palette (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    out = image::StoredPaletteAt(bytes.data() + bytes.size() - out.size());
    // Replaces the caller's list; the failure returns above leave it and out untouched.
    warnings = check::PalettePictureProblems(bytes);
    return true;
}

std::vector<uint8_t> EncodeTexture(int width, int height, const std::vector<uint8_t>& indices,
                                   const StoredPalette& palette) {
    // The encoder gets bare pointers, so indices must already hold width x height entries.
    return image::EncodePcx(width, height, indices.data(), palette.data());
}

}  // namespace truecolour
