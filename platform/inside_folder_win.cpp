/*
 * Decides on Windows whether a name from a document reaches a regular file inside the folder. The
 * folder and the joined name both go through fs::canonical and NarrowPath, so FindInside can
 * compare them as text. An early return leaves the problem at Missing, where InsideLookup starts,
 * unless it sets another.
 */
#include "platform/inside_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/letter_case.h"
#include "platform/wide_names_win.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

// The canonical path (links and junctions followed), in the program's form,
// or "" when it does not exist.
std::string Canonical(const std::string& path) {
    std::error_code ec;
    const fs::path real = fs::canonical(fs::path(Widen(path)), ec);
    return ec ? std::string() : NarrowPath(real.wstring());
}

// A drive letter counts as absolute too, so "C:/x" is not joined to the folder.
bool Absolute(const std::string& name) { return name[0] == '/' || (name.size() > 1 && name[1] == ':'); }

}  // namespace

InsideLookup FindInside(const std::string& folder, const std::string& name, bool allowOutside) {
    InsideLookup out;
    const std::string relative = Slashes(name);
    if (relative.empty() || relative.find('\0') != std::string::npos) {
        out.Reason = "is not there";
        return out;
    }
    std::string root = Canonical(folder.empty() ? "." : folder);
    if (root.empty()) {
        out.Reason = "is not there (its folder is gone)";
        return out;
    }
    const std::string joined = Absolute(relative) ? relative : (folder.empty() ? "." : folder) + "/" + relative;
    const std::optional<std::string> found = ResolveName(joined);
    const std::string real = found ? Canonical(*found) : std::string();
    if (real.empty()) {
        out.Reason = "is not there";
        return out;
    }
    // Set before the checks below, so an Outside or NotRegular answer carries the path too.
    out.Path = real;
    // A drive root such as "C:/" ends in a slash already; other roots gain one, so that
    // "C:/model2/x" does not match "C:/model".
    if (root.back() != '/') root += '/';
    // Names on Windows are the same in any letter case.
    if (!allowOutside && LowerAscii(real).compare(0, root.size(), LowerAscii(root)) != 0) {
        out.Problem = InsideProblem::Outside;
        out.Reason = "is outside the model's folder";
        return out;
    }
    std::error_code ec;
    const fs::file_status st = fs::status(fs::path(Widen(real)), ec);
    if (ec) {
        out.Reason = "is not there";
        return out;
    }
    if (!fs::is_regular_file(st)) {
        out.Problem = InsideProblem::NotRegular;
        out.Reason = NotRegularFileText(real);
        if (out.Reason.empty()) out.Reason = "is not a regular file";
        return out;
    }
    out.Problem = InsideProblem::None;
    return out;
}

}  // namespace plat
