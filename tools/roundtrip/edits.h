// edits.h — an export edited in another program, brought back to the scene
// set it carries.
//
// A file that shpexport wrote and another program read and wrote again
// (Blender keeps the extras) still holds the export's node tree: the view's
// tilt and turn nodes, then a node per object with its mesh.  Where only
// positions moved — the same nodes hanging on the same parents, the same
// primitives with the same materials and numbers of triangles, no node
// turned or scaled — every triangle corner still belongs to the "point"
// line it was written from (source_files.h keeps those lines), and every
// sub-object node to the point its "subobj" line hangs it on.  Those
// points are given the positions the corners and nodes have now, rounded
// to whole units at the scale of the export; a point that is asked for in
// two places cannot be written and the edit is not put back.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tools/roundtrip/source_files.h"

namespace tinygltf {
class Model;
}

namespace roundtrip {

struct PutBack {
    bool Done = false;
    std::vector<SourceFile> Files;       // the carried files with the moved points, when Done
    std::vector<std::string> Moved;      // "TREE.SHP: 3 points", one per file changed, when Done
    std::string Why;                     // why not, when not Done
};

// files as LoadSourceFiles gave them for model (Carried::Edited).
PutBack PutEditsBack(const tinygltf::Model& model, const std::vector<SourceFile>& files);

// The export's tilt and turn nodes, when model is a file that shpexport
// wrote (it has the scene extras) and its top still is those two nodes:
// a reader takes them as no transform, which brings the model upright and
// unturned.  Empty otherwise.
std::vector<int> ViewNodes(const tinygltf::Model& model);

// The scale the export was written at (metres per scene unit), when the
// extras tell.
std::optional<double> WrittenScale(const tinygltf::Model& model);

}  // namespace roundtrip
