// A whole scene from any bytes: the input holds SCENE.SHP, a sub-object
// file SUB.SHP and a texture picture TEX.PCX, separated by the bytes FF FE.
// The scene is loaded from a scratch directory and drawn for a few frames
// through the headless screen.  Run-time errors are expected outcomes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "display/framebuffer.h"
#include "fuzz/scratch.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "render/render.h"
#include "scene/loader.h"

namespace {

using fuzz::WriteFile;

bool Setup() {
    static char tmpl[] = "/tmp/shpview-fuzz-XXXXXX";
    fuzz::EnterScratchDirectory(tmpl);
    std::filesystem::create_directory("GRAPHICS");
    WriteFile(plat::Slashes(scene::PaletteFileName), std::string(128 + 768, '\x20'));
    display::InitDisplay();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Setup();
    (void)ready;
    const std::vector<std::string> parts = fuzz::SplitParts(data, size, 3);
    WriteFile(scene::SceneFileName, parts[0]);
    WriteFile("SUB.SHP", parts[1]);
    WriteFile("TEX.PCX", parts[2]);

    // The input's own budget: what a stop halfway leaves charged goes with it.
    scene::OwnedScene scene;
    scene.Budget.Limit = uint64_t(512) << 20;
    plat::BudgetScope charged(scene.Budget);
    try {
        scene::LoadObject(scene.Root, scene::SceneFileName);
        for (int frame = 0; frame < 3; ++frame) {
            render::RenderFrame(scene.Root, uint16_t(frame * 120));
            display::ClearFrame(display::FrameBuffer);
        }
    } catch (const plat::RuntimeError&) {
    } catch (const plat::FatalError&) {
    }
    return 0;
}
