// tools/shpexport/obj.h — the export as Wavefront OBJ: the quads of the posed frame
// in world positions (the view's tilt and turn applied), as triangles with
// texture coordinates, one group per object and a material per picture in
// the .mtl file beside it.  OBJ has no animation and no points.
#pragma once
#include <string>

#include "tools/shpexport/files.h"
#include "tools/shpexport/scene.h"

namespace shpexport {

// The OBJ and MTL texts; stem names the .mtl and the pictures beside them.
std::string ObjText(const ExportScene& scene, const std::string& stem);
std::string MtlText(const ExportScene& scene, const std::string& stem);

// Writes name (ending in .obj), its .mtl and its pictures into the staging
// directory.
void StageObj(const ExportScene& scene, plat::StagedFolder& staging, const std::string& name);

}  // namespace shpexport
