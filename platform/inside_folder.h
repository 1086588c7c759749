// inside_folder.h — files that a document names, looked up in the document's
// own folder and nowhere else.
//
// A model or a picture list names other files by relative (or absolute)
// paths that come from whoever made it.  FindInside resolves such a name
// the way the system would open it: against the folder, "\" read as "/",
// "." and ".." parts and symbolic links followed, letter case as
// ResolveName finds it.  The file it reaches must lie inside the folder
// (the folder's own canonical path, followed by "/") and be a regular file:
// a pipe would stall the reader and a device never ends.
#pragma once
#include <string>

namespace plat {

enum class InsideProblem {
    None,         // Path can be read
    Missing,      // no such file
    Outside,      // the name reaches a file outside the folder
    NotRegular,   // a directory, a pipe, a device or a socket
};

struct InsideLookup {
    InsideProblem Problem = InsideProblem::Missing;
    std::string Path;     // canonical, when the name reaches a file
    std::string Reason;   // in words, for a problem: "is outside the model's folder", "is a named pipe"
};

// The file name reaches from folder.  With allowOutside a file outside the
// folder is taken too (it must still be a regular file).
InsideLookup FindInside(const std::string& folder, const std::string& name, bool allowOutside);

}  // namespace plat
