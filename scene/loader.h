// loader.h — reads a scene file into a SceneObject.
#pragma once
#include <string>

#include "scene/model.h"

namespace scene {

// Fills obj from the scene file name, loading sub-objects and textures.
void LoadObject(SceneObject& obj, const std::string& name);

}  // namespace scene
