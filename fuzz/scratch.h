// scratch.h — the scratch directory the file-reading fuzz targets work in.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

// Makes a fresh directory from tmpl (ending in XXXXXX, kept alive by the
// caller), enters it and removes it with what is in it when the process ends.
inline void EnterScratchDirectory(char* tmpl) {
    static char* made = nullptr;
    if (made || !::mkdtemp(tmpl) || ::chdir(tmpl) != 0) std::abort();
    made = tmpl;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    });
}

inline void WriteFile(const std::string& name, const std::string& data) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
}

}  // namespace fuzz
