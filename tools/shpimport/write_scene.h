// write_scene.h — a scene set onto the disk whole or not at all: every file
// goes into a scratch folder beside OUTDIR, which is renamed into place
// when all of them are complete.
#pragma once
#include <string>

#include "tools/shpimport/build_scene.h"

namespace shpimport {

// Writes set as the folder outDir (which must not exist, or be empty):
// the scene files, the textures and GRAPHICS/HOUSE.PCX.  Raises
// ImportError with the reason; nothing is left behind then.
void WriteSceneSet(const SceneSet& set, const std::string& outDir);

}  // namespace shpimport
