/*
 * Builds a scene folder with a usable palette picture and turns a program's name into its build
 * path.
 */
#include "tests/integration/scene_files.h"

#include "tests/support/run_program.h"

namespace testsupport {

std::string PalettePicture() {
    std::string pcx(128, '\0');
    pcx[0] = 10;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx += std::string(16, '\x01');
    // This marker byte announces the 256-colour palette that follows.
    pcx += '\x0c';
    for (int i = 0; i < 256; ++i) pcx += std::string(3, char(i));
    return pcx;
}

void WriteScene(const TempDir& dir, const std::string& sceneText) {
    dir.Write("SCENE.SHP", sceneText);
    dir.Write("GRAPHICS/HOUSE.PCX", PalettePicture());
}

std::string Program(const std::string& name) {
    // The viewer is built outside the tools folder.
    if (name == "shpview") return BinDir() + "/driver/shpview";
    return BinDir() + "/tools/" + name;
}

}  // namespace testsupport
