/*
 * Gathers the bytes of the scene files and of the palette and texture files found on disk, for one
 * loaded scene. CollectSourceFiles first follows a queue of scene file names, reading each file's
 * text again for the children it names, then walks the loaded tree for textures, and takes the
 * palette last. Every name goes through Add, whose seen set is shared by the three stages, so a
 * file is carried once.
 */
#include "tools/shpexport/sources.h"

#include <set>
#include <string>

#include "platform/files.h"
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

// The files the "subobj" lines of one scene file name, in line order.
std::vector<std::string> SubObjectFiles(const std::string& name) {
    std::vector<std::string> files;
    textdoc::TextDocument doc;
    scene::LoadSceneDocument(doc, name);
    for (const textdoc::DocLine* line = doc.Head; line; line = line->Next)
        if (line->Kind == textdoc::LineBlock && line->Token == "#object") {
            // ReadSubObjects needs an object to fill; only the pending file names are wanted, so
            // this one is freed again below.
            scene::SceneObject scratch;
            std::vector<scene::PendingChild> pending;
            scene::ReadSubObjects(*line, scratch, pending);
            for (const scene::PendingChild& p : pending) files.push_back(p.File);
            scene::FreeObject(scratch);
            break;
        }
    textdoc::FreeLines(doc);
    return files;
}

}  // namespace

std::vector<roundtrip::SourceFile> CollectSourceFiles(const scene::SceneObject& root) {
    std::vector<roundtrip::SourceFile> out;
    std::set<std::string> seen;
    // Scene files, breadth first; the loader has already refused cycles.
    std::vector<std::string> queue{scene::SceneFileName};
    std::set<std::string> queued{scene::SceneFileName};
    for (size_t i = 0; i < queue.size(); ++i) {
        // A copy, since push_back below may move the queue's strings.
        const std::string name = queue[i];
        Add(name, seen, out);
        for (const std::string& f : SubObjectFiles(name))
            if (queued.insert(f).second) queue.push_back(f);
    }
    // Textures, by walking the loaded tree.
    std::vector<const scene::SceneObject*> objects{&root};
    while (!objects.empty()) {
        const scene::SceneObject* obj = objects.back();
        objects.pop_back();
        for (const scene::Texture* t = obj->Textures.Head; t; t = t->Next) Add(t->Name, seen, out);
        for (const scene::Face* f = obj->Faces.Head; f; f = f->Next)
            if (f->Kind == scene::FaceSubObject && f->Child) objects.push_back(f->Child);
    }
    Add(scene::PaletteFileName, seen, out);
    return out;
}

}  // namespace shpexport
