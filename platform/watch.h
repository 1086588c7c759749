// watch.h — being told when files change (Linux inotify, Windows
// ReadDirectoryChangesW).
//
// A Watch follows a set of files through the folders that hold them, so a
// file saved in place, replaced by a rename (as most editors save),
// deleted, or created where a missing one was named is seen alike.  Names
// are compared ignoring ASCII letter case, as ResolveName finds files.
// Nothing polls: ChangedFiles waits on the kernel's descriptor.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace plat {

// One entry of a watched folder: the name looked for in it (a file, or
// the first folder of the path that does not exist yet) and the name the
// program gave, which is what ChangedFiles reports.
struct FollowedName {
    std::string Name;
    std::string Given;
};

// Windows: the open folder and its pending read of changes.
struct FolderChanges;

struct WatchedFolder {
    int Descriptor = -1;                // the inotify watch (Windows: a number of ours)
    std::string Path;                   // as opened ("." for the current directory)
    std::vector<FollowedName> Names;
    std::shared_ptr<FolderChanges> Changes;   // Windows only
};

struct Watch {
    int Fd = -1;                     // the inotify descriptor (Windows: 0 when open)
    std::vector<WatchedFolder> Folders;
    bool LimitReported = false;      // the system's watch limit was reached and said once
};

// Opens the kernel's notification descriptor; false with the reason in error.
bool OpenWatch(Watch& w, std::string* error);
// Follows exactly these files from now on (names as the program opened
// them, relative to the current directory, "\" or "/" as separator).
// Warnings (the watch limit, said once per Watch; a folder that cannot be
// watched) are appended to warnings.
void WatchFiles(Watch& w, const std::vector<std::string>& names, std::vector<std::string>& warnings);
// The followed names (as given to WatchFiles) that changed since the last
// call, each once; waits up to timeoutMs for the first change (0: never
// blocks, -1: waits for ever).
std::vector<std::string> ChangedFiles(Watch& w, int timeoutMs);
void CloseWatch(Watch& w);

}  // namespace plat
