#include "tools/shpexport/sources.h"

#include <map>
#include <set>
#include <string>

#include "platform/files.h"
#include "scene/file_walk.h"
#include "scene/loader.h"
#include "textdoc/textdoc.h"

namespace shpexport {
namespace {

void Add(const std::string& name, std::set<std::string>& seen, std::vector<roundtrip::SourceFile>& out) {
    // The name joins seen even when the file is missing, so a texture that is not there is looked
    // for once, not once per face.
    if (!seen.insert(name).second || !plat::FileExists(name)) return;
    const std::vector<uint8_t> bytes = plat::ReadWholeFile(name, "shpexport.source");
    out.push_back({name, std::string(bytes.begin(), bytes.end())});
}

// On the loader's walk over the scene files: what the "subobj" lines of
// each file name, by the file's name as written.  A name come to again
// has had its files walked already.
struct NamedFiles {
    std::map<std::string, std::vector<std::string>> Of;

    bool Enter(const scene::SceneFileStep& step, std::vector<scene::NamedFile>& children) {
        if (Of.count(step.Name)) return true;
        std::vector<std::string>& names = Of[step.Name];
        textdoc::OwnedDocument doc;
        scene::LoadSceneDocument(doc.Doc, step.Name);
        for (const textdoc::DocLine* line = doc.Doc.Head; line; line = line->Next)
            if (line->Kind == textdoc::LineBlock && line->Token == "#object") {
                children = scene::SubObjectFiles(*line);
                break;
            }
        for (const scene::NamedFile& f : children) names.push_back(f.File);
        return true;
    }
    void Leave(const scene::SceneFileStep&) {}
    void Circle(const scene::SceneFileStep&, const std::string&) {}  // the loader has refused circles
};

}  // namespace

std::vector<roundtrip::SourceFile> CollectSourceFiles(const scene::SceneObject& root) {
    std::vector<roundtrip::SourceFile> out;
    std::set<std::string> seen;
    // Scene files, breadth first by the names as written.
    NamedFiles named;
    scene::WalkSceneFiles(scene::SceneFileName, named);
    std::vector<std::string> queue{scene::SceneFileName};
    std::set<std::string> queued{scene::SceneFileName};
    for (size_t i = 0; i < queue.size(); ++i) {
        const std::string name = queue[i];
        Add(name, seen, out);
        for (const std::string& f : named.Of[name])
            if (queued.insert(f).second) queue.push_back(f);
    }
    // Textures, as the loaded tree names them.
    scene::ForEachObject(root, [&](const scene::SceneObject& obj) {
        for (const scene::Texture* t = obj.Textures.Head; t; t = t->Next) Add(t->Name, seen, out);
    });
    Add(scene::PaletteFileName, seen, out);
    return out;
}

}  // namespace shpexport
