// loader.h — reads a scene file into a SceneObject.
#pragma once
#include <string>

#include "scene/model.h"
#include "textdoc/textdoc.h"

namespace scene {

// The five scene keywords, in order: "#object/#end", "point", "face",
// "subobj", "pixelcyl".
void RegisterSceneKeywords(textdoc::KeywordTable& table);

// Fills obj from the scene file name, loading sub-objects and textures.
void LoadObject(SceneObject& obj, const std::string& name);

}  // namespace scene
