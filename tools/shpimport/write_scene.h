// write_scene.h — a scene set onto the disk whole or not at all: every file
// goes into a scratch folder beside OUTDIR, which is renamed into place
// when all of them are complete (inside OUTDIR when that is an empty folder
// already, whose entries are then moved into it one by one).
#pragma once
#include <string>
#include <vector>

#include "tools/roundtrip/source_files.h"
#include "tools/shpimport/build_scene.h"

namespace shpimport {

// One file of the folder: its path inside it ("/" or "\" between folders);
// a path ending in "/" is a folder of its own.
struct OutFile {
    std::string Path;
    std::string Bytes;
};

// The files of a scene set: scene files, textures, GRAPHICS/HOUSE.PCX.
std::vector<OutFile> SceneSetFiles(const SceneSet& set);
std::vector<OutFile> SourceFiles(const std::vector<roundtrip::SourceFile>& files);

// Writes the files as the folder outDir (which must not exist, or be
// empty).  Raises ImportError with the reason; nothing is left behind then.
void WriteFolder(const std::vector<OutFile>& files, const std::string& outDir);


}  // namespace shpimport
