/*
 * Gives a test a scratch folder of its own, files in it and a way to run from inside it. TempDir
 * removes the folder with all its content, so an InDirectory that enters it must be declared after
 * it: it is then destroyed first, and the process has left the folder before it is deleted.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/folders.h"

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir() {
    int err = 0;
    Path = plat::CreateScratchFolder(fs::temp_directory_path().generic_string(), "shpview-test-", err);
    if (Path.empty()) throw std::runtime_error("cannot create a scratch folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // A failed removal is ignored through ec, since an exception leaving a destructor would end
    // the program.
    fs::remove_all(Path, ec);
}

std::string TempDir::Write(const std::string& relative, const std::string& content) const {
    // The names are UTF-8 (on Windows too, where a plain char path would
    // be read in the system's code page).
    fs::path p = fs::path(Path) / fs::path(std::u8string(relative.begin(), relative.end()));
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(content.data(), std::streamsize(content.size()));
    const std::u8string written = p.u8string();
    return std::string(written.begin(), written.end());
}

std::string TempDir::Write(const std::string& relative, const std::vector<unsigned char>& content) const {
    return Write(relative, std::string(content.begin(), content.end()));
}

InDirectory::InDirectory(const std::string& dir) {
    Old = fs::current_path().string();
    // If this throws, the destructor does not run and the process stays where it was.
    fs::current_path(dir);
}

InDirectory::~InDirectory() {
    std::error_code ec;
    fs::current_path(Old, ec);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace testsupport
