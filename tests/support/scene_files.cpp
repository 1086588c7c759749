#include "tests/support/scene_files.h"

#include <vector>

#include "image/pcx_writer.h"

namespace testsupport {

std::string PictureFile(int w, int h, uint8_t colour) {
    std::vector<uint8_t> palette(768);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i / 3);
    const std::vector<uint8_t> pixels(size_t(w) * size_t(h), colour);
    const std::vector<uint8_t> file = image::EncodePcx(w, h, pixels.data(), palette.data());
    return std::string(file.begin(), file.end());
}

std::string PalettePicture() { return PictureFile(1, 1, 1); }

void WriteScene(const TempDir& dir, const std::string& sceneText) {
    dir.Write("SCENE.SHP", sceneText);
    dir.Write("GRAPHICS/HOUSE.PCX", PalettePicture());
}

}  // namespace testsupport
