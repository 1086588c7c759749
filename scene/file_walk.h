// file_walk.h — the order in which scene files are read, and the circle test.
//
// WalkSceneFiles comes to the scene file first, then to the files its
// "subobj" lines name, depth first in line order: each file's own
// sub-object files all come before the next file its parent names.  Names
// are resolved once (plat::ResolveName) and compared by the file they
// resolve to, so a file named again while it is still being read (itself,
// directly or through others) closes a circle: the walk stops there.  The
// pending files are kept on a heap stack, so any nesting depth is fine.
//
// The visitor does the reading:
//   bool Enter(const SceneFileStep& step, std::vector<NamedFile>& children)
//       reads the file and lists the files its "subobj" lines name, in line
//       order; false stops the walk.
//   void Leave(const SceneFileStep& step)
//       once all of the file's children have been left.
//   void Circle(const SceneFileStep& step, const std::string& chain)
//       the file is one being read already; chain is the names of the path
//       down to it and its own, as written: "SCENE.SHP -> A.SHP -> SCENE.SHP".
//       The walk stops.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/files.h"

namespace scene {

// A file named by a "subobj" line.
struct NamedFile {
    std::string File;  // as written
    int32_t Line;
};

// One file the walk comes to.
struct SceneFileStep {
    std::string Name;                 // as written where it was named
    std::optional<std::string> Path;  // what ResolveName gave (none: no such file)
    std::string Key;                  // the resolved file (empty: no such file)
    size_t Depth = 0;                 // 0 for the scene file
    size_t Index = 0;                 // its place among its parent's children
    std::string NamedIn;              // the file that named it (empty for the scene file)
    int32_t Line = 0;                 // the line of NamedIn that named it
};

// The files being read, from the scene file down.
struct SceneFilePath {
    struct Entry {
        SceneFileStep Step;
        std::vector<NamedFile> Children;
        size_t Next = 0;  // the first child not yet come to
    };
    std::vector<Entry> Entries;
    std::unordered_set<std::string> Open;  // the keys of the entries
    plat::FileKeyCache Keys;
};

// The step for name, resolved, below the path's last file (or the scene
// file when the path is empty).
SceneFileStep StepTo(SceneFilePath& path, const std::string& name, size_t index, int32_t line);
// True when the step's file is on the path already.
bool ClosesCircle(const SceneFilePath& path, const SceneFileStep& step);
// The names of the path and then name, joined by " -> ".
std::string CircleChain(const SceneFilePath& path, const std::string& name);
void PushFile(SceneFilePath& path, SceneFileStep step, std::vector<NamedFile> children);
void PopFile(SceneFilePath& path);

template <typename Visitor>
void WalkSceneFiles(const std::string& sceneFile, Visitor& visitor) {
    SceneFilePath path;
    auto enter = [&](SceneFileStep step) {
        if (ClosesCircle(path, step)) {
            visitor.Circle(step, CircleChain(path, step.Name));
            return false;
        }
        std::vector<NamedFile> children;
        if (!visitor.Enter(step, children)) return false;
        PushFile(path, std::move(step), std::move(children));
        return true;
    };
    if (!enter(StepTo(path, sceneFile, 0, 0))) return;
    while (!path.Entries.empty()) {
        SceneFilePath::Entry& top = path.Entries.back();
        if (top.Next < top.Children.size()) {
            const size_t i = top.Next++;
            const NamedFile& child = top.Children[i];
            if (!enter(StepTo(path, child.File, i, child.Line))) return;
        } else {
            visitor.Leave(top.Step);
            PopFile(path);
        }
    }
}

}  // namespace scene
