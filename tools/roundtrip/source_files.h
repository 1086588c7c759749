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
//         "files": [{"name": "<base64>", "data": "<base64>"}, ...],
//         "scale": 1,
//         "nodes": [{"name": "SCENE", "parent": -1, "subobj": 0,
//                    "translation": [x, y, z], "rotation": [x, y, z, w],
//                    "primitives": [{"material": "TEX\WALL.PCX", "corners": 6}, ...],
//                    "lines": [point line of each corner, ...]}, ...]}}, ...}]
//
// Names and contents are base64 (names need not be UTF-8).  A name is
// written as the scene wrote it, in any form the viewer opens inside the
// folder (".\TEX\A.PCX", "TEX\..\TEX\A.PCX", "TEX\A.PCX\"); the reader
// gives the path it opens.  "corners" are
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
    bool Folder = false; // no file: a folder a name passes through before a ".."
};

// An object node of the export, for a reader that puts edits made
// elsewhere back into the scene files.
struct CarriedNode {
    int Node = -1;                      // the glTF node
    int Parent = -1;                    // the CarriedNode it hangs on; -1 for the root
    int32_t SubObjectLine = 0;          // the "subobj" line of the parent's file (root: 0)
    std::vector<int32_t> CornerLines;   // the "point" line of each triangle corner, as WorldCorners walks them
};

// Adds the files to model's default scene, with its triangles' corners as
// they are, the scale of the export (metres per scene unit), and for each
// object node (as "nodes": name, parent, "subobj" line, translation,
// rotation and corner lines) where it comes from.
void StoreSourceFiles(tinygltf::Model& model, const std::vector<SourceFile>& files, double scale = 1,
                      const std::vector<CarriedNode>& nodes = {});

enum class Carried {
    None,      // not written by shpexport with its files
    Matches,   // the files, and the triangles are where they were
    Edited,    // the files, but the triangles have changed since
    Damaged,   // the extras are there but cannot be read
};

// Reads the carried files, each under the path its name opens (FolderPath),
// each path once, followed by the folders that must be there for the names
// to open what they opened (Folder set).  For Damaged, problem (when given)
// says what cannot be used, naming the first bad name; the files are
// refused as damaged also when CarriedSetProblem finds them unsafe to
// write.
Carried LoadSourceFiles(const tinygltf::Model& model, std::vector<SourceFile>& files, std::string* problem = nullptr);

// The path that name opens inside the folder it is read in, as the viewer
// resolves it: "\" and "/" alike, empty and "." parts (doubled, leading or
// trailing separators) left out, a ".." taking back the part before it;
// "/" between the parts.  Empty when name is absolute, leads out of the
// folder or names the folder itself.  through (when given) gets the
// folders, as paths of the same kind, that the name passes through before
// a "..": the viewer finds the file only when they are there.
std::string FolderPath(const std::string& name, std::vector<std::string>* through = nullptr);

// True when name stays inside the folder it is written to: relative, no
// "." or ".." part (a doubled separator is one, as the viewer reads it).
bool SafeName(const std::string& name);

}  // namespace roundtrip
