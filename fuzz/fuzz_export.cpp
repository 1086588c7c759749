// A whole scene folder from any bytes, exported: the input holds SCENE.SHP,
// a sub-object file and a texture picture, separated by the bytes FF FE, as
// fuzz_scene reads them, and then, optionally, the names the sub-object file
// and the picture get on the disk (default SUB.SHP and TEX.PCX), in any
// bytes.  The scene is loaded, built into the export, turned into the glTF
// model of both forms and serialized, and written as OBJ text.  Run-time
// errors are expected outcomes; an exception of any other kind is a fault.
#include <tiny_gltf.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "display/framebuffer.h"
#include "fuzz/scratch.h"
#include "image/pcx.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "scene/loader.h"
#include "tools/shpexport/gltf.h"
#include "tools/shpexport/obj.h"
#include "tools/shpexport/scene.h"

namespace {

using fuzz::WriteFile;

bool Setup() {
    static char tmpl[] = "/tmp/shpview-fuzz-export-XXXXXX";
    fuzz::EnterScratchDirectory(tmpl);
    display::InitDisplay();
    return true;
}

// A name the disk takes for a file of the scene folder, or the default.
std::string FileName(const std::string& wanted, const char* fallback) {
    if (wanted.empty() || wanted.size() > 64 || wanted == "." || wanted == ".." ||
        wanted.find_first_of(std::string("/\0", 2)) != std::string::npos || wanted == scene::SceneFileName ||
        wanted == "GRAPHICS")
        return fallback;
    return wanted;
}

void Export(scene::SceneObject& root, const image::Palette& palette, uint32_t frame) {
    shpexport::ExportOptions options;
    options.Frame = frame;
    const shpexport::ExportScene scene = shpexport::BuildExport(root, palette, options);
    (void)shpexport::GlbBytes(scene);
    tinygltf::Model model;
    shpexport::BuildGltfModel(scene, shpexport::GltfForm::Separate, "fuzz \xC9 scene", model);
    tinygltf::TinyGLTF gltf;
    std::ostringstream json;
    gltf.WriteGltfSceneToStream(&model, json, false, false);
    (void)shpexport::ObjText(scene, "fuzz");
    (void)shpexport::MtlText(scene, "fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Setup();
    (void)ready;
    const std::vector<std::string> parts = fuzz::SplitParts(data, size, 5);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(".", ec))
        std::filesystem::remove_all(entry.path(), ec);
    std::filesystem::create_directory("GRAPHICS");
    WriteFile(plat::Slashes(scene::PaletteFileName), std::string(128 + 768, '\x20'));
    WriteFile(scene::SceneFileName, parts[0]);
    WriteFile(FileName(parts[3], "SUB.SHP"), parts[1]);
    WriteFile(FileName(parts[4], "TEX.PCX"), parts[2]);

    // The input's own budget: what a stop halfway leaves charged goes with it.
    scene::OwnedScene scene;
    scene.Budget.Limit = uint64_t(512) << 20;
    plat::BudgetScope charged(scene.Budget);
    try {
        image::Palette palette{};
        image::LoadPcxPalette(palette, scene::PaletteFileName);
        scene::LoadObject(scene.Root, scene::SceneFileName);
        Export(scene.Root, palette, size ? data[size - 1] % 4 : 0);
    } catch (const plat::RuntimeError&) {
    } catch (const plat::FatalError&) {
    }
    return 0;
}
