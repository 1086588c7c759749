// read_obj.h — Wavefront OBJ models with their MTL materials through
// tinyobjloader: one node of all the file's faces (OBJ has no tree), each
// polygon cut into triangles (polygon.h), map_Kd as the base-colour
// picture.  Material files and pictures come from the model's folder only.
#pragma once
#include <string>

#include "tools/shpimport/model.h"
#include "tools/shpimport/read_options.h"

namespace shpimport {

// Raises ImportError for a file that cannot be read or is not text, has no
// faces and no vertices, names an mtllib or map_Kd file that is missing,
// outside the model's folder or not a regular file, a picture that cannot
// be read, or needs more than the memory budget.
Model ReadObj(const std::string& path, const ReadOptions& options = {});

// The same from the file's text; materials and pictures are looked for in
// baseDir ("" reads no material file).
Model ReadObjText(const std::string& name, const std::string& text, const std::string& baseDir,
                  const ReadOptions& options = {});

}  // namespace shpimport
