// temp_dir.h — a scratch directory for one test, removed afterwards, and a
// guard that runs a test inside a directory.
#pragma once
#include <string>
#include <vector>

namespace testsupport {

struct TempDir {
    std::string Path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Writes a file below the directory (parents created); returns its path.
    std::string Write(const std::string& relative, const std::string& content) const;
    std::string Write(const std::string& relative, const std::vector<unsigned char>& content) const;
};

// Changes into dir for its lifetime and back afterwards.
struct InDirectory {
    std::string Old;
    explicit InDirectory(const std::string& dir);
    ~InDirectory();
};

std::string ReadFile(const std::string& path);

}  // namespace testsupport
