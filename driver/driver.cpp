#include "driver/driver.h"

#include <cstdio>
#include <string>

#include "image/pcx.h"
#include "display/screen.h"
#include "driver/watch_mode.h"
#include "driver/window_policy.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/options.h"
#include "render/render.h"
#include "scene/loader.h"

namespace driver {

scene::SceneObject RootObject;
uint16_t FrameCounter = 0;
display::Palette ScenePalette{};

namespace {
enum class StopSource { None, Stdin, Display };
StopSource Stopped = StopSource::None;
DisplayStop DisplayKey = DisplayStop::None;

bool KeystrokeWaiting() {
    DisplayKey = TakeDisplayEvents();
    if (DisplayKey != DisplayStop::None) {
        Stopped = StopSource::Display;
        return true;
    }
    if (plat::StdinKeyWaiting()) {
        Stopped = StopSource::Stdin;
        return true;
    }
    return false;
}
}  // namespace

void StartUp() {
    plat::InitConsole();
    display::InitDisplay();
}

void OpenDisplay() {
    if (std::string why = display::SetGraphicsMode(); !why.empty())
        plat::RaiseFatal(1, "shpview: " + why + " (shprender makes frames without one)", false);
}

void LoadScene() {
    OpenDisplay();
    scene::LoadObject(RootObject, scene::SceneFileName);
    image::LoadPcxPalette(ScenePalette, scene::PaletteFileName);
}

void DrawFrame() { render::RenderFrame(RootObject, FrameCounter); }

void RunUnseenFrame() {
    DrawFrame();
    display::ClearFrame(display::FrameBuffer);
    FrameCounter = static_cast<uint16_t>(FrameCounter + 1);
}

void RunFrame() {
    DrawFrame();
    display::WaitVerticalRetrace();
    display::UploadPalette(ScenePalette);
    display::ShowFrame(display::FrameBuffer);
    display::ClearFrame(display::FrameBuffer);
    FrameCounter = static_cast<uint16_t>(FrameCounter + 1);
}

void FrameLoop() {
    plat::BeginKeyPolling();
    while (!KeystrokeWaiting()) RunFrame();
}

void Shutdown() {
    // Enter or closing the window ends at once; any other key, on either
    // side, waits for Enter on either side or for the window to close.
    plat::EndKeyPolling();
    bool ended = Stopped == StopSource::Display && DisplayKey != DisplayStop::Key;
    if (!ended) WaitForQuit();
    display::SetTextMode();
    plat::WriteLine(std::to_string(RootObject.Vertices.Count));
    plat::WriteLine(std::to_string(RootObject.Faces.Count));
}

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
}

int ViewerMain(int argc, char** argv) {
    const plat::ProgramUsage usage{"shpview", Usage};
    plat::CommandLine line;
    if (!plat::ParseCommandLine(usage, argc, argv, {{"watch", 0, false}}, line)) return 0;
    const bool watch = !line.Options.empty();
    const std::string dir = plat::OptionalOperand(usage, line, "scene directory");
    plat::EnterSceneDirectory(usage, dir);
    StartUp();
    if (watch) return WatchMain();
    LoadScene();
    FrameLoop();
    Shutdown();
    return 0;
}

}  // namespace driver
