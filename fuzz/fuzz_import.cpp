// Any bytes as a model for shpimport: the first byte chooses glTF (JSON or
// binary, both posed at a frame and at rest) or OBJ, the rest is the file.
// What is read is built into a scene set as the importer builds it; files
// are not written.  Import errors are the expected way out.
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/scratch.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "tools/shpimport/build_scene.h"
#include "tools/shpimport/import_error.h"
#include "tools/shpimport/read_gltf.h"
#include "tools/shpimport/read_obj.h"

namespace {

bool Setup() {
    // External files are looked for in an empty folder of its own.
    static char tmpl[] = "/tmp/shpview-fuzz-import-XXXXXX";
    fuzz::EnterScratchDirectory(tmpl);
    plat::SetMemoryBudget(uint64_t(512) << 20);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size < 1) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        shpimport::Model model;
        if (data[0] & 1) model = shpimport::ReadObjText("fuzz.obj", bytes, ".");
        else model = shpimport::ReadGltfBytes("fuzz.gltf", bytes, ".", data[0] & 2 ? std::optional<uint64_t>(35) : std::nullopt);
        shpimport::ImportOptions options;
        if (data[0] & 4) options.Fit = shpimport::LargestFit;
        options.Instances = (data[0] & 8) != 0;
        shpimport::ImportReport report;
        (void)shpimport::BuildScene(model, options, report);
    } catch (const shpimport::ImportError&) {
    } catch (const plat::RuntimeError&) {
    }
    return 0;
}
