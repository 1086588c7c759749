#include "scene/loader.h"

#include "platform/files.h"

namespace scene {

void RegisterSceneKeywords(textdoc::KeywordTable& table) {
    textdoc::InitKeywordTable(table);
    for (const char* spec : {"#object/#end", "point", "face", "subobj", "pixelcyl"}) textdoc::AddKeyword(table, spec);
}

// Placeholder until the scene file reader lands: the file must exist; the
// object stays empty.
void LoadObject(SceneObject& obj, const std::string& name) {
    plat::ReadWholeFile(name, "LoadObject");
    BuildObjectArrays(obj);
}

}  // namespace scene
