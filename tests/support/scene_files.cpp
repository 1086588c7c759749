/*
 * Builds small PCX and TGA pictures in memory as byte strings, and writes the minimal scene
 * directory, a scene text with its palette picture, that tests load from.
 */
#include "tests/support/scene_files.h"

#include <vector>

#include "image/pcx_writer.h"

namespace testsupport {

std::string PictureFile(int w, int h, uint8_t colour) {
    std::vector<uint8_t> palette(768);
    // Three bytes per entry: bytes 3 to 5 are all 1, which makes entry 1 (1, 1, 1).
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i / 3);
    const std::vector<uint8_t> pixels(size_t(w) * size_t(h), colour);
    const std::vector<uint8_t> file = image::EncodePcx(w, h, pixels.data(), palette.data());
    return std::string(file.begin(), file.end());
}

std::string PalettePicture() { return PictureFile(1, 1, 1); }

std::string TgaPicture(int w, int h, const std::vector<uint8_t>& rgba) {
    std::string t(18, '\0');
    t[2] = 2;  // uncompressed true colour
    t[12] = char(w & 0xFF), t[13] = char(w >> 8), t[14] = char(h & 0xFF), t[15] = char(h >> 8);
    t[16] = 32, t[17] = 0x28;  // 8 bits of alpha, rows from the top
    // TGA stores blue, green, red, alpha. The bound drops a last pixel with fewer than four bytes.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        t += {char(rgba[i + 2]), char(rgba[i + 1]), char(rgba[i]), char(rgba[i + 3])};
    return t;
}

void WriteScene(const TempDir& dir, const std::string& sceneText) {
    dir.Write("SCENE.SHP", sceneText);
    dir.Write("GRAPHICS/HOUSE.PCX", PalettePicture());
}

}  // namespace testsupport
