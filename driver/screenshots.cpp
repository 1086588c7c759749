/*
 * Picks a folder for a screenshot and writes the picture there. SaveScreenshot hands the current
 * folder and the install folders to ScreenshotFolder, which falls back to the pictures folder when
 * the scene's is installed data or not writable. A failed save comes back as text in Error, with
 * Path left empty.
 */
#include "driver/screenshots.h"

#include "image/picture_io.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace driver {
namespace {

bool IsBelow(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    if (folder == "/") return true;
    // The character after the prefix must be a slash: "/a/data" covers "/a/data/demo" but not
    // "/a/database".
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

std::vector<std::string> InstalledDataFolders() {
    std::vector<std::string> folders;
    if (std::string configured = plat::CanonicalPath(SHPVIEW_DATA_DIR); !configured.empty())
        folders.push_back(configured);
    std::string program = plat::ProgramFolder();
    // A program in "/opt/x/bin" leads to "/opt/x/share"; one in a folder not named bin adds
    // nothing.
    if (size_t slash = program.rfind('/'); slash != std::string::npos && program.substr(slash) == "/bin") {
        std::string share = plat::CanonicalPath(program.substr(0, slash) + "/share");
        if (!share.empty()) folders.push_back(share);
    }
    return folders;
}

std::string ScreenshotFolder(const std::string& sceneFolder, const std::vector<std::string>& installedData) {
    bool installed = false;
    for (const std::string& data : installedData) installed = installed || IsBelow(sceneFolder, data);
    if (!installed && plat::IsWritableFolder(sceneFolder)) return sceneFolder;
    return plat::PicturesFolder();
}

SavedScreenshot SaveScreenshot(const uint8_t* frame, const display::Palette& palette) {
    SavedScreenshot saved;
    std::string folder = ScreenshotFolder(plat::CurrentFolder(), InstalledDataFolders());
    if (folder.empty()) {
        saved.Error = "no folder for it: the scene's is not the user's and HOME is not set";
        return saved;
    }
    std::string why;
    std::string path = plat::CreateNumberedFile(folder, "shpview-", ".png", &why);
    // why holds the reason of whichever step failed, since an empty path keeps the write from
    // running.
    if (!path.empty() && image::WriteShownFramePng(path, frame, palette, &why)) {
        saved.Path = std::move(path);
    } else {
        saved.Error = "cannot write in " + folder + ": " + why;
    }
    return saved;
}

}  // namespace driver
