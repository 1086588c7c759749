// model_file.h — a model file read whole, with the folder its own files
// (buffers, pictures, materials) are looked for in.
#pragma once
#include <string>

namespace shpimport {

struct ModelFile {
    std::string Bytes;
    std::string Dir;     // "." for a bare name
};

// Raises ImportError "PATH: reason" when the file cannot be read.
ModelFile ReadModelFile(const std::string& path);

}  // namespace shpimport
