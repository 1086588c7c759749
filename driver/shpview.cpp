// shpview — the real-time scene viewer.
#include <cerrno>
#include <string>

#include "driver/driver.h"
#include "driver/screenshots.h"
#include "driver/watch_mode.h"
#include "driver/window_policy.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/letter_case.h"
#include "platform/options.h"
#include "scene/loader.h"

namespace {

// The installed demo scene (DATADIR/shpview/demo); "" when there is none.
std::string DemoFolder() {
    for (const std::string& data : driver::InstalledDataFolders())
        if (plat::FileExists(data + "/shpview/demo/" + scene::SceneFileName)) return data + "/shpview/demo";
    // The Windows zip keeps the demo beside the programs.
    if (const std::string beside = plat::ProgramFolder() + "/demo";
        plat::FileExists(beside + "/" + scene::SceneFileName))
        return beside;
    return "";
}

// LoadScene; a folder without a scene is told with the folder looked in and,
// where there is one, the command that shows the demo.
void LoadSceneOrSayWhere(driver::Viewer& viewer) {
    try {
        driver::LoadScene(viewer);
    } catch (plat::RuntimeError& e) {
        const std::string missing = plat::ReasonText(ENOENT);
        if (e.Code == 2 && e.Place.NamedIn.empty() && plat::SameIgnoringCase(e.Place.File, scene::SceneFileName) &&
            (e.Reason.empty() || e.Reason == missing)) {
            e.Reason = missing + " in " + plat::CurrentFolder();
            if (const std::string demo = DemoFolder(); !demo.empty())
                e.Reason += " (to see the demo scene: shpview " + demo + ")";
        }
        throw;
    }
}

const char* Usage =
    "usage: shpview [--watch] [DIR]\n"
    "Shows the scene SCENE.SHP of DIR (default: the current directory), turning.\n"
    "A key ends the loop; then Enter quits and the root's vertex and face counts\n"
    "are printed.  F11 toggles full screen, F12 saves a screenshot.\n"
    "  --watch     reload the scene whenever one of its files is saved; Space\n"
    "              pauses, Left and Right step (Shift: 10 frames), Home goes to\n"
    "              frame 0, F1 shows a readout, Escape or Q quits\n"
    "  -h, --help  this text\n"
    "  --version   the version\n";

// The viewer's whole run with its command line; returns the exit code.
// Run-time errors propagate to the caller (plat::RunProgram).
int ViewerMain(int argc, char** argv) {
    const plat::ProgramUsage usage{"shpview", Usage};
    plat::CommandLine line;
    if (!plat::ParseCommandLine(usage, argc, argv, {{"watch", 0, false}}, line)) return 0;
    const bool watch = !line.Options.empty();
    const std::string dir = plat::OptionalOperand(usage, line, "scene directory");
    plat::EnterSceneDirectory(usage, dir, scene::SceneFileName);
    driver::StartUp();
    if (watch) return driver::WatchMain();
    driver::Viewer viewer;
    driver::WindowState window;
    driver::SetRunningTitle(window, driver::SceneTitle());
    LoadSceneOrSayWhere(viewer);
    const driver::LoopEnd end = driver::FrameLoop(viewer, window);
    driver::Shutdown(viewer, window, end);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return plat::RunProgram(ViewerMain, argc, argv); }
