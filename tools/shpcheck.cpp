// shpcheck — reports what the scene loader absorbs without a word and what
// the viewer shows otherwise than meant, then the object tree.  Exit code
// 0: nothing found; 1: something found; 2: the scene cannot be loaded (the
// reason is the last line) or the command line is wrong.
#include <cstdio>
#include <string>
#include <vector>

#include "display/framebuffer.h"
#include "image/pcx.h"
#include "platform/counted.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/options.h"
#include "render/draw.h"
#include "scene/loader.h"
#include "scene/model.h"
#include "check/check.h"
#include "check/reach.h"

namespace {

const char* Usage =
    "usage: shpcheck [DIR]\n"
    "Loads the scene in DIR (default: the current directory) as shpview does and\n"
    "reports, one line each as FILE:LINE: message, what the loader silently\n"
    "absorbs and what the viewer shows otherwise than meant (pictures that are\n"
    "not 256-colour PCX pictures, textures in colours of their own, faces that\n"
    "are never drawn or flicker, sub-objects that are never placed); then\n"
    "prints the object tree (file, vertices, faces, textures).\n"
    "Exit code 0: nothing found, 1: something found, 2: the scene cannot be\n"
    "loaded (the reason is printed last).\n"
    "  -h, --help  this text\n"
    "  --version   the version\n";

// Walks the whole linked list, so each call costs time in proportion to the number of textures; an
// object without textures gives 0.
uint64_t TextureCount(const scene::SceneObject& obj) {
    uint64_t n = 0;
    for (const scene::Texture* t = obj.Textures.Head; t; t = t->Next) ++n;
    return n;
}

// One line per object, in load order, indented by depth (the indentation
// stops growing at 32 levels; deeper lines carry their depth instead); a
// sub-object that the viewer never places says so.
void PrintTree(const scene::SceneObject& root, const std::vector<check::ObjectEntry>& names) {
    constexpr size_t MaxIndent = 32;
    struct Item {
        const scene::SceneObject* Obj;
        size_t Depth;
        bool Placed;
    };
    // The stack stands in for recursion, so a deeply nested scene uses heap and not call stack.
    // The root hangs on no face and is therefore entered as placed.
    std::vector<Item> todo{{&root, 0, true}};
    std::vector<const scene::Face*> subs;
    // Counts the objects taken off the stack. A name belongs to its object only while names lists
    // them in this same order, parent first and then each sub-object with all below it; when names
    // is too short the line shows "?".
    size_t k = 0;
    while (!todo.empty()) {
        Item it = todo.back();
        todo.pop_back();
        // Depth 3 gives 6 blanks; depth 40 gives 64 blanks, the limit, followed by "[40] ".
        std::string line(2 * std::min(it.Depth, MaxIndent), ' ');
        if (it.Depth > MaxIndent) line += "[" + std::to_string(it.Depth) + "] ";
        line += k < names.size() ? names[k].File : std::string("?");
        ++k;
        line += ": " + plat::Counted(uint64_t(it.Obj->Vertices.Count), "vertex", "vertices") + ", " +
                plat::Counted(uint64_t(it.Obj->Faces.Count), "face", "faces") + ", " +
                plat::Counted(TextureCount(*it.Obj), "texture", "textures");
        if (!it.Placed) line += " (never placed)";
        std::printf("%s\n", line.c_str());
        subs.clear();
        for (const scene::Face* f = it.Obj->Faces.Head; f; f = f->Next)
            if (f->Kind == scene::FaceSubObject && f->Child) subs.push_back(f);
        // Pushed last to first, so that the first sub-object comes off the stack first and its
        // whole subtree is printed before the next one. Placed judges only the face that names the
        // child, so a child below a never placed object is not marked for that reason.
        for (size_t i = subs.size(); i-- > 0;)
            todo.push_back(Item{subs[i]->Child, it.Depth + 1, render::SubObjectPlaced(*subs[i])});
    }
}

int CheckMain(int argc, char** argv) {
    const plat::ProgramUsage usage{"shpcheck", Usage};
    plat::CommandLine line;
    if (!plat::ParseCommandLine(usage, argc, argv, {}, line)) return 0;
    const std::string dir = plat::OptionalOperand(usage, line, "scene directory");
    // Comes before the walk and the load, which both name their files without the folder.
    plat::EnterSceneDirectory(usage, dir, scene::SceneFileName);

    check::Walk walk = check::WalkScene(scene::SceneFileName, scene::PaletteFileName);
    std::string failure = walk.Failure;
    scene::OwnedScene scene;
    bool loaded = false;
    // A failure of the walk is final: the load is not tried, and the reason already found is the
    // one reported.
    if (failure.empty()) {
        try {
            // Charged as the viewer charges its scene.
            plat::BudgetScope charged(scene.Budget);
            scene::LoadObject(scene.Root, scene::SceneFileName);
            loaded = true;
        } catch (const plat::RuntimeError& e) {
            failure = check::StopReason(e);
        } catch (const plat::FatalError& e) {
            failure = e.Message;
        }
    }
    // A palette that cannot be read sets failure but leaves loaded true, so the reach check and
    // the object tree still appear before exit code 2.
    if (loaded) {
        try {
            display::Palette palette{};
            image::LoadPcxPalette(palette, scene::PaletteFileName);
        } catch (const plat::RuntimeError& e) {
            failure = std::string("the palette picture ") + check::StopReason(e);
        }
    }

    // Has to run before the findings are printed and before the exit code is chosen, since what it
    // finds joins those of the walk.
    if (loaded) check::CheckReach(scene.Root, walk.Objects, walk.Findings);
    for (const check::Finding& f : walk.Findings)
        std::printf("%s\n", check::FindingLine(f).c_str());
    if (loaded) PrintTree(scene.Root, walk.Objects);
    // A failure outranks findings: they have been printed by now, but the code is 2 and not 1.
    if (!failure.empty()) {
        std::printf("shpcheck: the scene cannot be shown: %s\n", failure.c_str());
        std::fflush(stdout);
        return 2;
    }
    std::fflush(stdout);
    return walk.Findings.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return plat::RunProgram(CheckMain, argc, argv); }
