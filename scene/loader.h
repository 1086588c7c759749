// loader.h — reads a scene file into a SceneObject.
//
// Only the first top-level "#object" block of the file is read, and only its
// own lines (not those of blocks nested in it).  Four passes over the block,
// always in this order: "point" lines make vertices, "face" lines textured
// quads, "subobj" lines sub-objects (each loaded from its own scene file),
// "pixelcyl" lines pixel cylinders.  A file without a top-level "#object"
// gives an empty object.  Sub-objects are loaded depth first in line order,
// before the parent's cylinders, on the walk of scene/file_walk.h, so the
// depth of nesting costs no call stack.  Files that name each
// other in a cycle (compared after name resolution) stop the program with
// the chain of names, as written, on standard output and exit code 1.
// Missing scene files are run-time error 2; memory beyond the budget 203.
//
// The file is read a buffer at a time with the text reader's line scan,
// keeping only the block's own lines: points become vertices as they are
// read (they are the first pass, in file order), the other kinds are kept
// in compact arrays, one per kind, for the later passes.  The file's text
// is never held whole.
#pragma once
#include <string>
#include <vector>

#include "scene/file_walk.h"
#include "scene/model.h"
#include "textdoc/textdoc.h"

namespace scene {

// The two files every scene folder starts from, built into the programs:
// the root object's scene file and the picture whose palette it is shown in.
constexpr const char* SceneFileName = "SCENE.SHP";
constexpr const char* PaletteFileName = "GRAPHICS\\HOUSE.PCX";

// The five scene keywords, in order: "#object/#end", "point", "face",
// "subobj", "pixelcyl".
void RegisterSceneKeywords(textdoc::KeywordTable& table);

// The scene keywords in a table that lives as long as the program and
// frees its entries at exit: the one table of every reader of scene files.
const textdoc::KeywordTable& SceneKeywords();

// Reads a scene file as a document with the scene keywords (for the tools
// that look at every line; LoadObject reads the same way).
void LoadSceneDocument(textdoc::TextDocument& doc, const std::string& name);

// Fills obj from the scene file name, loading sub-objects and textures.
// Whatever obj held before is released first.
void LoadObject(SceneObject& obj, const std::string& name);

// The passes over one "#object" line's own lines of a document.
void ReadPoints(const textdoc::DocLine& block, SceneObject& obj);
void ReadFaces(const textdoc::DocLine& block, SceneObject& obj);

// The files the block's "subobj" lines name, as written, in line order
// (what ReadSubObjects would load, without making faces).
std::vector<NamedFile> SubObjectFiles(const textdoc::DocLine& block);

// A sub-object face whose child still has to be loaded from File.
struct PendingChild {
    Face* F;
    std::string File;
};
// Makes the sub-object faces, each with a new, empty child; LoadObject then
// loads the children in this order.
void ReadSubObjects(const textdoc::DocLine& block, SceneObject& obj, std::vector<PendingChild>& pending);

}  // namespace scene
