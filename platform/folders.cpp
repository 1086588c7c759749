/*
 * Finds folders by asking the system and the environment, and reports failure as an empty string
 * or false instead of raising. PicturesFolder takes its candidates from the user-dirs file, which
 * UserDirsPictures reads line by line through UserDirValue, and then from the environment. Nothing
 * is cached, so a later call sees changes.
 */
#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>

namespace plat {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The value of one line NAME="VALUE" of the user-dirs file: "$HOME/..."
// or an absolute path, backslash escapes undone; "" for anything else.
std::string UserDirValue(const std::string& line, const std::string& name, const std::string& home) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, name.size(), name) != 0) return "";
    size_t at = start + name.size();
    // Also turns away longer names that merely begin with name. at is at most line.size(), which
    // compare accepts.
    if (line.compare(at, 2, "=\"") != 0) return "";
    std::string value;
    for (size_t i = at + 2; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        value += line[i];
    }
    // With home "/h", "$HOME/Pics" becomes "/h/Pics"; "$HOMEX" is no match and fails the test for
    // an absolute path below.
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) return home.empty() ? "" : home + value.substr(5);
    return !value.empty() && value[0] == '/' ? value : "";
}

std::string UserDirsPictures(const std::string& home) {
    std::string config = Env("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored as if unset.
    if (config.empty() || config[0] != '/') config = home.empty() ? "" : home + "/.config";
    if (config.empty()) return "";
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line, found;
    // The last valid line wins, as it would if a shell ran the file; a file that cannot be opened
    // yields no lines.
    while (std::getline(file, line))
        if (std::string value = UserDirValue(line, "XDG_PICTURES_DIR", home); !value.empty()) found = value;
    return found;
}

}  // namespace

std::string CanonicalPath(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

std::string CurrentFolder() { return CanonicalPath("."); }

std::string ProgramFolder() {
    std::string exe = CanonicalPath("/proc/self/exe");
    size_t slash = exe.rfind('/');
    // For a program directly in the root the slash itself is kept, giving "/" instead of "".
    return slash == std::string::npos ? "" : exe.substr(0, slash == 0 ? 1 : slash);
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creating an entry takes both write and search permission on the directory.
bool IsWritableFolder(const std::string& path) { return IsFolder(path) && ::access(path.c_str(), W_OK | X_OK) == 0; }

std::string CreateScratchFolder(const std::string& dir, const std::string& prefix, int& err) {
    std::string name = dir + "/" + prefix + "XXXXXX";
    // mkdtemp overwrites the six X's in name itself, so name then holds the real path.
    if (::mkdtemp(name.data())) return name;
    err = errno;
    return "";
}

std::string PicturesFolder() {
    std::string home = Env("HOME");
    for (const std::string& candidate : {UserDirsPictures(home), Env("XDG_PICTURES_DIR")})
        if (!candidate.empty() && candidate[0] == '/' && IsFolder(candidate)) return candidate;
    if (!home.empty() && IsFolder(home + "/Pictures")) return home + "/Pictures";
    return home;
}

}  // namespace plat
