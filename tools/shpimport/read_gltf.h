// read_gltf.h — glTF 2.0 models (.gltf with its files, or .glb) through
// tinygltf: the node tree of the default scene, depth first without
// recursion, each node's triangles moved into world space, posed at a frame
// of the first animation when asked.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "tools/shpimport/model.h"
#include "tools/shpimport/read_options.h"

namespace shpimport {

// Reads path; frame poses the first animation at frame /
// image::FramesPerSecond seconds (the viewer's rate).  Raises ImportError
// for a file that is not glTF (or nests its JSON deeper than
// MaxJsonDepth), a damaged one, a buffer or picture that is missing,
// outside the model's folder or not a regular file, a texture that cannot
// be read, or a model larger than the memory budget.
Model ReadGltf(const std::string& path, std::optional<uint64_t> frame, const ReadOptions& options = {});

// The same from a file's bytes (.glb or JSON); external files are looked
// for in baseDir and nowhere else.
Model ReadGltfBytes(const std::string& name, const std::string& bytes, const std::string& baseDir,
                    std::optional<uint64_t> frame, const ReadOptions& options = {});

}  // namespace shpimport
