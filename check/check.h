// check.h — the scene checker: what the loader absorbs without a word.
// shpcheck prints its findings; the viewer's watch mode reports them after
// every reload.
//
// WalkScene reads the scene file and every sub-object file it names, on the
// loader's own walk (scene/file_walk.h: depth first, in line order), and
// collects a Finding for everything the loader would absorb without a word.
// Each file is examined once, however often it is named.  When the scene
// cannot be loaded (a missing or unreadable scene file, a cycle of
// sub-object files) the walk stops and Failure says why.  Texture pictures
// and the palette picture are examined too (check/picture_findings.h), and faces
// that can never be drawn.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "image/palette.h"
#include "platform/errors.h"
#include "scene/file_walk.h"
#include "textdoc/textdoc.h"

namespace check {

struct Finding {
    std::string File;  // as written where it was named
    int32_t Line;      // 0: the finding is of the whole file
    std::string Message;
};

struct ObjectEntry {
    std::string File;
    size_t Depth;
};

struct Walk {
    std::vector<Finding> Findings;
    std::vector<ObjectEntry> Objects;  // every object, in load order
    std::string Failure;
};

// What the texture pictures of a scene say (check/picture_findings.h), each file
// read once: the messages by the path ResolveName gave.
struct PictureChecks {
    image::Palette Scene{};  // the scene's colours, as the display shows them
    bool HasScene = false;
    std::unordered_map<std::string, std::vector<std::string>> ByPath;

    const std::vector<std::string>& Texture(const std::string& path);
};

// The findings of one loaded scene document, in line order; children gets
// the sub-object files it names, in load order.
void CheckDocument(const std::string& file, const textdoc::TextDocument& doc, PictureChecks& pictures,
                   std::vector<Finding>& findings, std::vector<scene::NamedFile>& children);

// The findings of the scene, then (when nothing stopped the walk) those of
// the palette picture, whose findings have Line 0.
Walk WalkScene(const std::string& rootFile, const std::string& paletteFile);

// "FILE:LINE: message", or "FILE: message" for a finding of a whole file.
std::string FindingLine(const Finding& f);

// What stopped the loader, in the checker's words: 'SCENE.SHP:6:
// "SHORT.PCX": the file is 50 bytes, ... (Runtime error 100 at 0x...)'.
std::string StopReason(const plat::RuntimeError& e);
// The same for a stop with a message of the loader's own (a cycle of
// sub-object files): 'SCENE.SHP:3: sub-object files name each other in a
// circle: SCENE.SHP -> A.SHP -> SCENE.SHP'.
std::string StopReason(const plat::FatalError& e);

// Findings for a file named by the program itself (the scene, the palette),
// of the whole file (Line 0).
void CheckBuiltInName(const std::string& name, std::vector<Finding>& findings);

}  // namespace check
