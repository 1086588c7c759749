// source_files.h — a scene set carried inside a glTF file, so that the
// importer can give back exactly what the exporter read.
//
// shpexport stores every file the viewer opened to load the scene (the
// scene files, the textures, GRAPHICS\HOUSE.PCX), each under its name as
// the scene wrote it, in the extras of the default scene (which Blender
// keeps as the scene's custom properties and writes back):
//
//     "scenes": [{"extras": {"shpview": {"version": 1,
//         "corners": [x, y, z, ...],
//         "files": [{"name": "<base64>", "data": "<base64>"}, ...]}}, ...}]
//
// Names and contents are base64 (names need not be UTF-8).  "corners" are
// the world positions at rest of every triangle's corners as exported: the
// files still describe the model while its corners are those, in any order
// and within a hundred-thousandth of its size (the rounding of another
// program's re-export); a model edited since has other ones.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tinygltf {
class Model;
}

namespace roundtrip {

struct SourceFile {
    std::string Name;    // as the scene names it, "\" or "/" between folders
    std::string Bytes;
};

// Adds the files to model's default scene, with its triangles' corners as
// they are.
void StoreSourceFiles(tinygltf::Model& model, const std::vector<SourceFile>& files);

enum class Carried {
    None,      // not written by shpexport with its files
    Matches,   // the files, and the triangles are where they were
    Edited,    // the files, but the triangles have changed since
    Damaged,   // the extras are there but cannot be read
};

// problem, when given, is told why for Damaged: the files are refused as
// damaged also when CarriedSetProblem finds them unsafe to write.
Carried LoadSourceFiles(const tinygltf::Model& model, std::vector<SourceFile>& files, std::string* problem = nullptr);

// True when name stays inside the folder it is written to: relative, no
// "." or ".." part (a doubled separator is one, as the viewer reads it).
bool SafeName(const std::string& name);

}  // namespace roundtrip
