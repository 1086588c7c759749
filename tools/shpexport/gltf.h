// tools/shpexport/gltf.h — the export as glTF 2.0, written with tinygltf.
//
// Quads are textured triangles with single-sided materials (unlit unless
// asked otherwise) whose pictures are sampled nearest-neighbour and cut
// out where the texel is 0 (alpha mask, only for pictures that have such
// a texel); particles are point primitives in their shown colour.  The
// turn of the view, when the export has one, is one animation ("shpview
// turning") with a linear rotation channel on the turn node.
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

enum class GltfMaterials {
    Unlit,   // KHR_materials_unlit: the colours exactly as the viewer shows them
    Lit,     // plain metallic-roughness materials, for viewers that draw unlit ones white
};

// Builds the tinygltf model; stem names the files beside a Separate file.
void BuildGltfModel(const ExportScene& scene, GltfForm form, const std::string& stem, tinygltf::Model& model,
                    GltfMaterials materials = GltfMaterials::Unlit);

// The bytes of a .glb file.
std::string GlbBytes(const ExportScene& scene, GltfMaterials materials = GltfMaterials::Unlit);

// Writes name (ending in .gltf), its .bin and its pictures into the staging
// directory.
void StageGltf(const ExportScene& scene, plat::StagedFolder& staging, const std::string& name,
               GltfMaterials materials = GltfMaterials::Unlit);

}  // namespace shpexport
