// scratch.h — the scratch directory the file-reading fuzz targets work in,
// and the files they cut their input into.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fuzz {

// Makes a fresh directory from tmpl (ending in XXXXXX), enters it and
// removes it with what is in it when the process ends.  Where TMPDIR is set
// the directory goes there under tmpl's last name: scripts/fuzz.sh gives
// one in the build tree, where a crash, which skips the removal, leaves it.
inline void EnterScratchDirectory(const char* tmpl) {
    static std::string made;
    if (!made.empty()) std::abort();
    made = tmpl;
    const char* root = std::getenv("TMPDIR");
    if (root && *root) made = std::string(root) + made.substr(made.rfind('/'));
    if (!::mkdtemp(made.data()) || ::chdir(made.c_str()) != 0) std::abort();
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    });
}

inline void WriteFile(const std::string& name, const std::string& data) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
}

// The n parts of an input whose files are separated by the bytes FF FE:
// the last part is the rest, separators and all; missing parts are empty.
inline std::vector<std::string> SplitParts(const uint8_t* data, size_t size, int n) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts(static_cast<size_t>(n));
    size_t start = 0;
    for (int i = 0; i < n && start <= all.size(); ++i) {
        const size_t sep = i < n - 1 ? all.find("\xFF\xFE", start) : std::string::npos;
        parts[size_t(i)] = all.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
        start = sep == std::string::npos ? all.size() + 1 : sep + 2;
    }
    return parts;
}

}  // namespace fuzz
