// A whole scene from any bytes: the input holds SCENE.SHP, a sub-object
// file SUB.SHP and a texture picture TEX.PCX, separated by the bytes FF FE.
// The scene is loaded from a scratch directory and drawn for a few frames
// through the headless screen.  Run-time errors are expected outcomes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "display/framebuffer.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "render/render.h"
#include "scene/loader.h"

namespace {

void WriteFile(const std::string& name, const std::string& data) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
}

bool Setup() {
    static char tmpl[] = "/tmp/shpview-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl) || ::chdir(tmpl) != 0) std::abort();
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(tmpl, ec);
    });
    std::filesystem::create_directory("GRAPHICS");
    WriteFile(plat::Slashes(scene::PaletteFileName), std::string(128 + 768, '\x20'));
    display::InitDisplay();
    plat::SetMemoryBudget(uint64_t(512) << 20);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Setup();
    (void)ready;
    std::string all(reinterpret_cast<const char*>(data), size);
    std::string parts[3];
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t sep = i < 2 ? all.find("\xFF\xFE", start) : std::string::npos;
        parts[i] = all.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
        if (sep == std::string::npos) {
            start = all.size();
        } else {
            start = sep + 2;
        }
    }
    WriteFile(scene::SceneFileName, parts[0]);
    WriteFile("SUB.SHP", parts[1]);
    WriteFile("TEX.PCX", parts[2]);

    scene::SceneObject root;
    try {
        scene::LoadObject(root, scene::SceneFileName);
        for (int frame = 0; frame < 3; ++frame) {
            render::RenderFrame(root, uint16_t(frame * 120));
            display::ClearFrame(display::FrameBuffer);
        }
    } catch (const plat::RuntimeError&) {
    } catch (const plat::FatalError&) {
    }
    scene::FreeObject(root);
    plat::ReleaseMemory(plat::ChargedMemory());  // a stop halfway may leave charges behind
    return 0;
}
