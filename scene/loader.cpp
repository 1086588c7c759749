#include "scene/loader.h"

#include "platform/files.h"

namespace scene {

// Placeholder until the scene file reader lands: the file must exist; the
// object stays empty.
void LoadObject(SceneObject& obj, const std::string& name) {
    plat::ReadWholeFile(name, "LoadObject");
    BuildObjectArrays(obj);
}

}  // namespace scene
