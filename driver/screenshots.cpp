#include "driver/screenshots.h"

#include <cstdlib>

#include "image/picture_io.h"
#include "platform/folders.h"

namespace driver {

SavedScreenshot SaveScreenshot(const uint8_t* frame, const display::Palette& palette) {
    SavedScreenshot saved;
    std::string folder = plat::CurrentFolder();
    if (!plat::IsWritableFolder(folder)) folder = std::getenv("HOME") ? std::getenv("HOME") : "";
    std::string why;
    saved.Path = image::SaveScreenshot(folder, frame, palette, &why);
    if (saved.Path.empty()) saved.Error = "cannot write in " + folder + ": " + why;
    return saved;
}

}  // namespace driver
