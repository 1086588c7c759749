/*
 * Turns a name from a document into a canonical path and decides whether it may be read.
 * FindInside resolves the folder first and then the joined name, so ".." and links are gone before
 * the two are compared as text. Problem starts as Missing and becomes None only after the last
 * check.
 */
#include "platform/inside_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "platform/files.h"

namespace plat {
namespace {

// The canonical path, or "" when it does not exist.
std::string Canonical(const std::string& path) {
    // Given null, realpath allocates the result itself, so it is released with free.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

}  // namespace

InsideLookup FindInside(const std::string& folder, const std::string& name, bool allowOutside) {
    InsideLookup out;
    const std::string relative = Slashes(name);
    // A NUL inside the name would cut it short in the C calls below.
    if (relative.empty() || relative.find('\0') != std::string::npos) {
        out.Reason = "is not there";
        return out;
    }
    std::string root = Canonical(folder.empty() ? "." : folder);
    if (root.empty()) {
        out.Reason = "is not there (its folder is gone)";
        return out;
    }
    const std::string joined = relative[0] == '/' ? relative : (folder.empty() ? "." : folder) + "/" + relative;
    const std::optional<std::string> found = ResolveName(joined);
    const std::string real = found ? Canonical(*found) : std::string();
    if (real.empty()) {
        out.Reason = "is not there";
        return out;
    }
    out.Path = real;
    // The slash keeps "/a/model2/x" from matching the root "/a/model"; a root of "/" already has
    // it.
    if (root.back() != '/') root += '/';
    if (!allowOutside && real.compare(0, root.size(), root) != 0) {
        out.Problem = InsideProblem::Outside;
        out.Reason = "is outside the model's folder";
        return out;
    }
    struct stat st;
    if (::stat(real.c_str(), &st) != 0) {
        out.Reason = "is not there";
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.Problem = InsideProblem::NotRegular;
        out.Reason = NotRegularFileText(real);
        if (out.Reason.empty()) out.Reason = "is not a regular file";
        return out;
    }
    out.Problem = InsideProblem::None;
    return out;
}

}  // namespace plat
