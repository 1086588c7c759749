// tools/shpexport/files.h — getting the export onto the disk whole or not at all.
//
// Every file of an export is first written into a scratch directory that is
// made beside OUT; only when all of them are complete are they renamed into
// place, the main file last.  A failure removes the scratch directory, so no
// half-written file is left behind.  Failures raise WriteFailure with the
// path and the system's reason; the caller reports them as run-time errors.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

struct Staging {
    std::string Dir;                  // where the files go
    std::string Scratch;              // the scratch directory inside Dir
    std::vector<std::string> Names;   // files in Scratch, in the order they go into place
    ~Staging();                       // removes Scratch with what is left in it
};

// Makes the scratch directory beside the file outPath (an absolute path).
void BeginStaging(Staging& staging, const std::string& outPath);
// Writes one file into the scratch directory.
void StageFile(Staging& staging, const std::string& name, const std::string& bytes);
// Records a file that another writer put into the scratch directory.
void StageWrittenFile(Staging& staging, const std::string& name);
// Gives a staged file another name inside the scratch directory.
void RenameStaged(Staging& staging, const std::string& from, const std::string& to);
// Renames the staged files into place, in the order they were staged.
void CommitStaging(Staging& staging);

// An RGBA picture as PNG file bytes.
std::string EncodePng(const std::vector<uint8_t>& rgba, int width, int height);

// The file names of the pictures, one per picture, beside a main file whose
// name without its ending is stem: "stem-NAME.png", NAME being the
// picture's file name without directory and ending, reduced to ASCII
// letters, digits, "-" and "_" and to 64 characters, so that every system
// takes it whatever bytes the scene's name holds; numbered where two would
// be the same, also to a system that ignores case.
std::vector<std::string> PictureFileNames(const ExportScene& scene, const std::string& stem);

}  // namespace shpexport
