// tools/shpexport/files.h — getting the export onto the disk whole or not at all.
//
// Every file of an export is written into a staged folder
// (platform/staged_folder.h) made in OUT's folder; only when all of them
// are complete are they put into place, the main file last.  A failure or
// an interrupt removes the scratch folder, so no half-written file is left
// behind.  Failures raise WriteFailure with the path and the system's
// reason; the caller reports them as run-time errors.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/staged_folder.h"
#include "tools/shpexport/scene.h"

namespace shpexport {

struct WriteFailure {
    std::string Path;     // the file as the user named it (or a file beside it)
    int Errno;            // 0 when the reason is Reason
    std::string Reason;
};

// The run-time error number of a failure: 2 when a directory on the way does
// not exist, 5 when the system refuses access, 101 for any other failure.
int WriteFailureCode(const WriteFailure& failure);
std::string WriteFailureReason(const WriteFailure& failure);

// The failure of a step of the staged folder.
[[noreturn]] void Failed(const plat::WriteProblem& problem);

// Stages the files of an export in the folder of outPath (an absolute path).
void BeginStaging(plat::StagedFolder& staging, const std::string& outPath);
// Writes one file of the export; they go into place in the order written.
void StageFile(plat::StagedFolder& staging, const std::string& name, const std::string& bytes);

// An RGBA picture as PNG file bytes.
std::string PngBytes(const std::vector<uint8_t>& rgba, int width, int height);

// The file names of the pictures, one per picture, beside a main file whose
// name without its ending is stem: "stem-NAME.png", NAME being the
// picture's file name without directory and ending, reduced to ASCII
// letters, digits, "-" and "_" and to 64 characters, so that every system
// takes it whatever bytes the scene's name holds; numbered where two would
// be the same, also to a system that ignores case.
std::vector<std::string> PictureFileNames(const ExportScene& scene, const std::string& stem);

}  // namespace shpexport
