// read_gltf.h — glTF 2.0 models (.gltf with its files, or .glb) through
// tinygltf: the node tree of the default scene, depth first without
// recursion, each node's triangles moved into world space, posed at a frame
// of the first animation when asked.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "tools/shpimport/model.h"

namespace shpimport {

// Reads path; frame poses the first animation at frame /
// image::FramesPerSecond seconds (the viewer's rate).  Raises ImportError
// for a file that is not glTF, a damaged one, or a texture that is missing
// or cannot be read.  carried false reads the geometry of a file that
// shpexport wrote as that of any model, without looking at the scene set
// it carries.
Model ReadGltf(const std::string& path, std::optional<uint64_t> frame, bool carried = true);

// The same from a file's bytes (.glb or JSON); external files are looked
// for in baseDir.
Model ReadGltfBytes(const std::string& name, const std::string& bytes, const std::string& baseDir,
                    std::optional<uint64_t> frame, bool carried = true);

}  // namespace shpimport
