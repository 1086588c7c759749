// tools/shpexport/sources.h — the files the viewer opened to load a scene,
// for a glTF file to carry to shpimport (tools/roundtrip/source_files.h).
#pragma once
#include <vector>

#include "scene/model.h"
#include "tools/roundtrip/source_files.h"

namespace shpexport {

// Run in the scene's directory after root was loaded from SCENE.SHP: the
// scene files (SCENE.SHP and every file a "subobj" line names, each name
// once, as written), the texture files that exist (as the faces name
// them) and GRAPHICS\HOUSE.PCX, each with its bytes.
std::vector<roundtrip::SourceFile> CollectSourceFiles(const scene::SceneObject& root);

}  // namespace shpexport
