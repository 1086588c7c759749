#include "driver/driver.h"

#include <string>

#include "display/screen.h"
#include "image/pcx.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "render/render.h"
#include "scene/loader.h"

namespace driver {

void StartUp() {
    plat::InitConsole();
    display::InitDisplay();
}

void OpenDisplay() {
    if (std::string why = display::SetGraphicsMode(); !why.empty())
        plat::RaiseFatal(1, "shpview: " + why + " (shprender makes frames without one)", false);
}

void LoadScene(Viewer& v) {
    OpenDisplay();
    plat::BudgetScope charged(v.Scene.Budget);
    scene::LoadObject(v.Scene.Root, scene::SceneFileName);
    image::LoadPcxPalette(v.Palette, scene::PaletteFileName);
}

void DrawFrame(Viewer& v) { render::RenderFrame(v.Scene.Root, v.FrameCounter); }

void RunUnseenFrame(Viewer& v) {
    render::AdvanceFrame(v.Scene.Root, v.FrameCounter);
    v.FrameCounter = static_cast<uint16_t>(v.FrameCounter + 1);
}

void RunFrame(Viewer& v) {
    DrawFrame(v);
    display::WaitVerticalRetrace();
    display::UploadPalette(v.Palette);
    display::ShowFrame(display::FrameBuffer);
    display::ClearFrame(display::FrameBuffer);
    v.FrameCounter = static_cast<uint16_t>(v.FrameCounter + 1);
}

LoopEnd FrameLoop(Viewer& v, WindowState& window) {
    plat::BeginKeyPolling();
    for (;;) {
        // A keystroke is waiting: at the display first, then on standard input.
        if (DisplayStop key = TakeDisplayEvents(window, v.Palette); key != DisplayStop::None)
            return LoopEnd{true, key};
        if (plat::StdinKeyWaiting()) return LoopEnd{false, DisplayStop::None};
        RunFrame(v);
    }
}

void Shutdown(const Viewer& v, WindowState& window, LoopEnd end) {
    // Enter or closing the window ends at once; any other key, on either
    // side, waits for Enter on either side or for the window to close.
    plat::EndKeyPolling();
    bool ended = end.AtDisplay && end.Key != DisplayStop::Key;
    if (!ended) WaitForQuit(window, v.Palette);
    display::SetTextMode();
    plat::WriteLine(std::to_string(v.Scene.Root.Vertices.Count));
    plat::WriteLine(std::to_string(v.Scene.Root.Faces.Count));
}

}  // namespace driver
