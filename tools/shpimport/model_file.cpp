/*
 * Reads the model file and the files it names, and turns failures into words for the user: the
 * model's own is thrown as ImportError, that of a named file comes back in NamedFile for the
 * caller to judge. The folder that ReadModelFile returns is the one ReadNamedFile is meant to look
 * in.
 */
#include "tools/shpimport/model_file.h"

#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/inside_folder.h"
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
    // "a.glb" gives ".", "/a.glb" gives "/" and "m/a.glb" gives "m".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return {std::string(bytes.begin(), bytes.end()), dir};
}

NamedFile ReadNamedFile(const std::string& dir, const std::string& reference, const ReadOptions& options, bool read) {
    NamedFile f;
    const plat::InsideLookup where = plat::FindInside(dir, reference, options.AllowOutside);
    if (where.Problem != plat::InsideProblem::None) {
        f.Missing = where.Problem == plat::InsideProblem::Missing;
        f.Problem = reference + " " + where.Reason;
        if (where.Problem == plat::InsideProblem::Outside) f.Problem += " (--allow-outside reads it)";
        return f;
    }
    if (!read) {
        // Found but not opened: Bytes stays empty, and a later read can still fail.
        f.Read = true;
        return f;
    }
    try {
        const std::vector<uint8_t> bytes = plat::ReadWholeFile(where.Path, "shpimport.read");
        f.Bytes.assign(bytes.begin(), bytes.end());
        f.Read = true;
    } catch (const plat::RuntimeError& e) {
        // Missing stays false, so a file found but not readable counts as refused.
        f.Problem = reference + ": " + e.Reason;
    }
    return f;
}

}  // namespace shpimport
