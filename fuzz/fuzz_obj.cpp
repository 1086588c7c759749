// Any bytes as an OBJ model for shpimport: the first byte chooses the fit
// (bit 2: the largest) and instances (bit 3), the rest is the file; its material files and pictures
// are looked for in an empty folder.  What is read is built into a scene
// set as the importer builds it; files are not written.  Each input has a
// budget of its own, as each import has.
#include <cstdint>
#include <string>

#include "fuzz/scratch.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "tools/shpimport/build_scene.h"
#include "tools/shpimport/import_error.h"
#include "tools/shpimport/read_obj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static char tmpl[] = "/tmp/shpview-fuzz-obj-XXXXXX";
    static const bool ready = (fuzz::EnterScratchDirectory(tmpl), true);
    (void)ready;
    if (size < 1) return 0;
    plat::Budget budget{uint64_t(512) << 20, 0};
    const plat::BudgetScope scope(budget);
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        const shpimport::Model model = shpimport::ReadObjText("fuzz.obj", bytes, ".");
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
