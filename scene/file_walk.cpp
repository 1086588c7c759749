/*
 * Keeps the stack of files being read and the set of their keys in step, so one lookup tells
 * whether a file is already being read.
 */
#include "scene/file_walk.h"

namespace scene {

SceneFileStep StepTo(SceneFilePath& path, const std::string& name, size_t index, int32_t line) {
    SceneFileStep step;
    step.Name = name;
    step.Path = plat::ResolveName(name);
    if (step.Path) step.Key = plat::FileKeyOfPath(*step.Path, path.Keys);
    step.Depth = path.Entries.size();
    step.Index = index;
    if (!path.Entries.empty()) {
        step.NamedIn = path.Entries.back().Step.Name;
        step.Line = line;
    }
    return step;
}

bool ClosesCircle(const SceneFilePath& path, const SceneFileStep& step) {
    // A name that did not resolve has an empty key and so never closes a circle.
    return !step.Key.empty() && path.Open.count(step.Key) != 0;
}

std::string CircleChain(const SceneFilePath& path, const std::string& name) {
    std::string chain;
    for (const SceneFilePath::Entry& e : path.Entries) chain += e.Step.Name + " -> ";
    return chain + name;
}

void PushFile(SceneFilePath& path, SceneFileStep step, std::vector<NamedFile> children) {
    // Must come before the move below, which takes the key out of step.
    if (!step.Key.empty()) path.Open.insert(step.Key);
    path.Entries.push_back(SceneFilePath::Entry{std::move(step), std::move(children), 0});
}

void PopFile(SceneFilePath& path) {
    // A reference into the last entry, so the erase has to precede pop_back.
    const std::string& key = path.Entries.back().Step.Key;
    if (!key.empty()) path.Open.erase(key);
    path.Entries.pop_back();
}

}  // namespace scene
