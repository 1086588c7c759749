// staged_file.h — a file written beside its final name and renamed into
// place only when it is complete, so that a failed or interrupted write
// leaves nothing half-written under that name (and an older file of that
// name stays as it was until the new one replaces it).  An interrupt
// (interrupt.h) removes the temporary file too.  A target that is a device
// or a pipe (/dev/null, /dev/full, a named pipe) is written directly: there
// is no file to stage, and it must never be replaced by one.  A target that
// is a symbolic link to a file stays a link: the file it names is replaced.
#pragma once
#include <string>

namespace plat {

struct StagedFile {
    std::string Target;   // the name the file gets when it is complete
    std::string Temp;     // where it is written meanwhile, in the same folder
                          // ("" when the target is written directly)
    int Fd = -1;          // open for writing on Temp until Commit
    bool Committed = false;
    int Slot = -1;        // in the interrupt table
    bool Sync = true;     // the content reaches the disk before the rename;
                          // false for many small files in a row (frames),
                          // where an interrupt, not a power cut, is the risk
    StagedFile() = default;
    ~StagedFile();        // removes Temp unless committed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
};

// Creates the hidden temporary file beside target (".NAME.XXXXXX.part").
// false, with the reason in words, when the folder takes no new file or
// target names a folder.
bool StageFile(StagedFile& file, const std::string& target, std::string* reason);
// Writes size bytes at the end of the temporary file.
bool WriteStaged(StagedFile& file, const void* data, size_t size, std::string* reason);
// Closes the temporary file (it may have been written by another program
// meanwhile) and renames it to the target: the file appears complete or
// not at all.
bool CommitStaged(StagedFile& file, std::string* reason);

}  // namespace plat
