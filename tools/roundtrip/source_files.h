// source_files.h — a scene set carried inside a glTF file, so that the
// importer can give back exactly what the exporter read.
//
// shpexport stores every file the viewer opened to load the scene (the
// scene files, the textures, GRAPHICS\HOUSE.PCX), each under its name as
// the scene wrote it, in the asset's extras:
//
//     "asset": {"extras": {"shpview": {"version": 1,
//         "geometry": "<16 hex digits>",
//         "files": [{"name": "<base64>", "data": "<base64>"}, ...]}}}
//
// Names and contents are base64 (names need not be UTF-8).  "geometry" is
// a fingerprint of the nodes and meshes as exported (positions to 1e-4,
// texture coordinates, indices, node moves and turns, the tree): a model
// edited since gives another one, and its files no longer describe it.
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

// Adds the files to model, with the fingerprint of its geometry as it is.
void StoreSourceFiles(tinygltf::Model& model, const std::vector<SourceFile>& files);

enum class Carried {
    None,      // not written by shpexport with its files
    Matches,   // the files, and the geometry is as exported
    Edited,    // the files, but the geometry changed since
    Damaged,   // the extras are there but cannot be read
};

Carried LoadSourceFiles(const tinygltf::Model& model, std::vector<SourceFile>& files);

// The fingerprint of the model's nodes and meshes.
uint64_t GeometryFingerprint(const tinygltf::Model& model);

// True when name stays inside the folder it is written to: relative, no
// "." or ".." part (a doubled separator is one, as the viewer reads it).
bool SafeName(const std::string& name);

}  // namespace roundtrip
