// read_obj.h — Wavefront OBJ models with their MTL materials through
// tinyobjloader: one node of all the file's faces (OBJ has no tree), each
// polygon as a fan of triangles, map_Kd as the base-colour picture.
#pragma once
#include <string>

#include "tools/shpimport/model.h"

namespace shpimport {

// Raises ImportError for a file that cannot be read, has no faces and no
// vertices, or names a map_Kd picture that is missing or cannot be read.
Model ReadObj(const std::string& path);

// The same from the file's text; materials and pictures are looked for in
// baseDir ("" reads no material file).
Model ReadObjText(const std::string& name, const std::string& text, const std::string& baseDir);

}  // namespace shpimport
