// model_file.h — a model file read whole, with the folder its own files
// (buffers, pictures, materials) are looked for in, and those files, read
// only from that folder.
#pragma once
#include <string>

#include "tools/shpimport/read_options.h"

namespace shpimport {

struct ModelFile {
    std::string Bytes;
    std::string Dir;     // "." for a bare name
};

// Raises ImportError "PATH: reason" when the file cannot be read.
ModelFile ReadModelFile(const std::string& path);

// A file the model names, found as plat::FindInside finds it in dir.
struct NamedFile {
    bool Read = false;
    bool Missing = false;   // not there at all (the others are refused)
    std::string Bytes;
    std::string Problem;    // "../x.png is outside the model's folder (--allow-outside reads it)"
};
// With read false only looked for: Read tells that it could be read.
NamedFile ReadNamedFile(const std::string& dir, const std::string& reference, const ReadOptions& options, bool read = true);

}  // namespace shpimport
