// screenshots.h — where the viewer's screenshots go, and saving one.
//
// A screenshot goes into the scene folder only when that folder is the
// user's own: one the user may write, and not the data that an install put
// in place (below the configured data folder, or below the share/ folder
// beside the installed program's bin/).  Otherwise it goes into the user's
// pictures folder (plat::PicturesFolder).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "display/framebuffer.h"

namespace driver {

// The data folders of installs: the one this build was configured for and
// the one of the prefix the running program sits in.
std::vector<std::string> InstalledDataFolders();

// The folder for screenshots of a scene shown from sceneFolder (canonical).
std::string ScreenshotFolder(const std::string& sceneFolder, const std::vector<std::string>& installedData);

struct SavedScreenshot {
    std::string Path;    // the file written; "" when none was
    std::string Error;   // why not
};

// Saves frame as the next free shpview-NNNN.png of the screenshot folder of
// the current directory.
SavedScreenshot SaveScreenshot(const uint8_t* frame, const display::Palette& palette);

}  // namespace driver
