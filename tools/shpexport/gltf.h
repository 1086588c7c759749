// tools/shpexport/gltf.h — the export as glTF 2.0, written with tinygltf.
//
// Quads are textured triangles with unlit, single-sided materials whose
// pictures are sampled nearest-neighbour and cut out where the texel is 0
// (alpha mask); particles are point primitives in their shown colour.  The
// turn of the view, when the export has one, is one animation with a
// linear rotation channel on the turn node.
#pragma once
#include <string>

#include "tools/shpexport/files.h"
#include "tools/shpexport/scene.h"

namespace tinygltf {
class Model;
}

namespace shpexport {

enum class GltfForm {
    Binary,     // one .glb file: JSON, buffer and pictures in one
    Separate,   // .gltf JSON with the buffer (.bin) and the PNG pictures beside it
};

// Builds the tinygltf model; stem names the files beside a Separate file.
void BuildGltfModel(const ExportScene& scene, GltfForm form, const std::string& stem, tinygltf::Model& model);

// The bytes of a .glb file.
std::string GlbBytes(const ExportScene& scene);

// Writes name (ending in .gltf), its .bin and its pictures into the staging
// directory.
void StageGltf(const ExportScene& scene, Staging& staging, const std::string& name);

}  // namespace shpexport
