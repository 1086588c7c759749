// shpview — the real-time scene viewer.
#include <string>

#include "driver/driver.h"
#include "driver/watch_mode.h"
#include "platform/errors.h"
#include "platform/options.h"

namespace {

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
    plat::EnterSceneDirectory(usage, dir);
    driver::StartUp();
    if (watch) return driver::WatchMain();
    driver::Viewer viewer;
    driver::WindowState window;
    driver::LoadScene(viewer);
    const driver::LoopEnd end = driver::FrameLoop(viewer, window);
    driver::Shutdown(viewer, window, end);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return plat::RunProgram(ViewerMain, argc, argv); }
