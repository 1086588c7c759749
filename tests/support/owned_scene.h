// owned_scene.h — a scene tree built by a test and released at its end,
// children included.
#pragma once
#include "scene/model.h"

namespace testsupport {

struct OwnedScene {
    scene::SceneObject Root;
    OwnedScene() = default;
    OwnedScene(const OwnedScene&) = delete;
    OwnedScene& operator=(const OwnedScene&) = delete;
    ~OwnedScene() { scene::FreeObject(Root); }
};

}  // namespace testsupport
