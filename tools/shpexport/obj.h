// tools/shpexport/obj.h — the export as Wavefront OBJ: the quads of the posed frame
// in world positions (the view's tilt and turn applied), as triangles with
// texture coordinates, one group per object and a material per picture in
// the .mtl file beside it.  OBJ has no animation and no points.
#pragma once
#include <string>

#include "tools/shpexport/files.h"
#include "tools/shpexport/scene.h"

namespace shpexport {

// The mask of each picture that has texels to leave out, for the MTL's
// map_d (an empty name for the others): "stem-NAME-mask.png" beside the
// picture "stem-NAME.png", numbered where that is the name of another
// file, also to a system that ignores case.  Its texels are white and
// opaque where the picture shows, black and transparent where it is cut,
// so that readers of its colour and readers of its alpha both cut there.
std::vector<std::string> MaskFileNames(const ExportScene& scene, const std::string& stem);
std::vector<uint8_t> MaskPicture(const Picture& picture);

// The OBJ and MTL texts; stem names the .mtl and the pictures beside them.
std::string ObjText(const ExportScene& scene, const std::string& stem);
std::string MtlText(const ExportScene& scene, const std::string& stem);

// Writes name (ending in .obj), its .mtl and its pictures into the staging
// directory.
void StageObj(const ExportScene& scene, plat::StagedFolder& staging, const std::string& name);

}  // namespace shpexport
