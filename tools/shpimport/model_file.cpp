/*
 * Reads a whole model file into memory and takes its folder from the path, so "a/b.obj" gives "a";
 * a platform read error is turned into an ImportError naming the path.
 */
#include "tools/shpimport/model_file.h"

#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "tools/shpimport/import_error.h"

namespace shpimport {

ModelFile ReadModelFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    try {
        bytes = plat::ReadWholeFile(path, "shpimport.read");
    } catch (const plat::RuntimeError& e) {
        throw ImportError{path + ": " + e.Reason};
    }
    const size_t slash = path.find_last_of('/');
    return {std::string(bytes.begin(), bytes.end()), slash == std::string::npos ? "." : path.substr(0, slash)};
}

}  // namespace shpimport
