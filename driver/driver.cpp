#include "driver/driver.h"

#include <cstdio>
#include <string>

#include "image/pcx.h"
#include "display/screen.h"
#include "platform/console.h"
#include "platform/files.h"
#include "render/render.h"
#include "scene/loader.h"

namespace driver {

scene::SceneObject RootObject;
uint16_t FrameCounter = 0;
display::Palette ScenePalette{};

namespace {
enum class StopSource { None, Stdin, Window };
StopSource Stopped = StopSource::None;
display::WindowStop WindowKey = display::WindowStop::None;

bool KeystrokeWaiting() {
    WindowKey = display::PollWindowStop();
    if (WindowKey != display::WindowStop::None) {
        Stopped = StopSource::Window;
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
    render::BuildAngleTable();
}

void LoadScene() {
    display::SetGraphicsMode();
    scene::LoadObject(RootObject, "SCENE.SHP");
    image::LoadPcxPalette(ScenePalette, "GRAPHICS\\HOUSE.PCX");
}

void RunFrame() {
    render::RenderFrame(RootObject, FrameCounter);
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
    if (Stopped == StopSource::Stdin) {
        plat::StdinReadLine();
    } else if (Stopped == StopSource::Window && WindowKey == display::WindowStop::OtherKey) {
        display::WaitForEnter(plat::StdinLineReady);
        if (plat::StdinLineReady() && !plat::StdinAtEnd()) plat::StdinReadLine();
    }
    display::SetTextMode();
    plat::WriteLine(std::to_string(RootObject.Vertices.Count));
    plat::WriteLine(std::to_string(RootObject.Faces.Count));
}

namespace {
const char* Usage =
    "usage: shpview [DIR]\n"
    "Shows the scene SCENE.SHP of DIR (default: the current directory), turning.\n"
    "A key ends the loop; then Enter quits and the root's vertex and face counts\n"
    "are printed.  F11 toggles full screen, F12 saves a screenshot.\n"
    "  --help     this text\n"
    "  --version  the version\n";
}

int ViewerMain(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    if (argc == 2) {
        std::string arg = argv[1];
        if (arg == "--help" || arg == "-h") {
            std::printf("%s", Usage);
            return 0;
        }
        if (arg == "--version") {
            std::printf("shpview %s\n", SHPVIEW_VERSION);
            return 0;
        }
        if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "shpview: unknown option %s\n%s", arg.c_str(), Usage);
            return 2;
        }
        std::string reason;
        if (!plat::ChangeDirectory(arg, &reason)) {
            std::fprintf(stderr, "shpview: cannot enter %s: %s\n", arg.c_str(), reason.c_str());
            return 2;
        }
    }
    StartUp();
    LoadScene();
    FrameLoop();
    Shutdown();
    return 0;
}

}  // namespace driver
