// staged_folder.h — a new folder, or a set of files in a folder, written
// whole or not at all: the single-file StagedFile (staged_file.h) for many
// files.
//
// Every file is written into a hidden scratch folder (".PREFIXXXXXXX") made
// beside the new folder, or inside the folder the files go into.
// CommitFolder puts everything into place in one step the user cannot
// interrupt; until then a failure, an early return or an interrupt
// (interrupt.h) removes the scratch folder with all it holds, and nothing
// outside it has changed.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace plat {

// Why a step failed: the path as it would have been named, and the system's
// error number (0 when Reason says it in words).
struct WriteProblem {
    std::string Path;
    int Errno = 0;
    std::string Reason;
};
// The reason in words: Reason, or the text of Errno.
std::string ProblemReason(const WriteProblem& problem);

struct StagedFolder {
    std::string Target;              // the new folder, or the folder the files go into
    std::string Scratch;             // where everything is written meanwhile
    bool NewFolder = false;          // Scratch becomes Target (it did not exist)
    bool Replaces = false;           // files of the same names in Target are replaced
    std::vector<std::string> Order;  // entries of Scratch in the order they go into Target
    int Slot = -1;                   // in the interrupt table
    bool Committed = false;
    StagedFolder() = default;
    ~StagedFolder();                 // removes Scratch unless committed
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;
};

// Stages the folder target, which must not exist or be empty: what is
// written becomes its content.  Fails with "it is a file" or "it exists
// and is not empty (nothing is replaced)" when it is neither.
bool StageFolder(StagedFolder& folder, const std::string& target, const std::string& prefix,
                 WriteProblem* problem);
// Stages files that go into the folder dir, which exists: each replaces a
// file of its name there (never a folder).
bool StageFilesIn(StagedFolder& folder, const std::string& dir, const std::string& prefix,
                  WriteProblem* problem);

// Writes a file; name is its path inside the folder ("/" between folders,
// which are made as needed).
bool WriteFolderFile(StagedFolder& folder, const std::string& name, const void* data, size_t size,
                     WriteProblem* problem);
// Makes an empty folder; name is its path inside the folder, ending in "/"
// (for a new or empty folder only: files that go in one by one are files).
bool MakeFolderIn(StagedFolder& folder, const std::string& name, WriteProblem* problem);
// Where another writer puts the file name of the folder, and telling the
// folder that it did (before it writes, so a failure removes it too).
std::string FolderFilePath(const StagedFolder& folder, const std::string& name);
void NoteFolderFile(StagedFolder& folder, const std::string& name);
// Gives a written file another name.
bool RenameFolderFile(StagedFolder& folder, const std::string& from, const std::string& to, WriteProblem* problem);

// Puts everything into place: the new folder appears whole, or the files go
// in in the order they were written (a file that is replaced stays until
// its new one is there).  Should one step fail, what was put in place goes
// and what was replaced comes back.
bool CommitFolder(StagedFolder& folder, WriteProblem* problem);

}  // namespace plat
