// screenshots.h — saving the viewer's screenshots: into the scene folder,
// or into $HOME where the scene folder cannot be written.
#pragma once
#include <cstdint>
#include <string>

#include "display/framebuffer.h"

namespace driver {

struct SavedScreenshot {
    std::string Path;    // the file written; "" when none was
    std::string Error;   // why not
};

// Saves frame as the next free shpview-NNNN.png.
SavedScreenshot SaveScreenshot(const uint8_t* frame, const display::Palette& palette);

}  // namespace driver
