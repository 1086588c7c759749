// carried_names.h — whether a scene set carried in a model may be written
// out as it is: every file it holds goes inside the folder it is written
// to, under a name of its own, and every name its scene files give (the
// pictures of "face" lines, the files of "subobj" lines) stays inside
// that folder too, so that the viewer reading them reads nothing else.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "tools/roundtrip/source_files.h"

namespace roundtrip {

// The longest file name the viewer takes.
constexpr size_t MaxNameBytes = 255;

// name as a path inside the folder, as the viewer opens it: "\" and "/"
// between parts, empty and "." parts dropped, ".." taking one part back,
// letters upper case (the viewer finds names in any case).  false when
// nothing is left, the name is absolute, has a drive or stream (":") or a
// control character, or ".." leaves the folder.
bool InsideName(const std::string& name, std::string& inside);

// "" when files may be written as they are; otherwise what is wrong with
// the first bad one: "the name \"C:\\x\" leaves the folder", "two different
// files are named \"A.PCX\"" (one file under two spellings is fine), "SCENE.SHP line 3 names \"../x\", which leaves the
// folder".
std::string CarriedSetProblem(const std::vector<SourceFile>& files);

}  // namespace roundtrip
