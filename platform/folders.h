// folders.h — the folders a program finds itself in: the current one, the
// one it was started from, the user's pictures folder.
#pragma once
#include <string>

namespace plat {

// The current directory, canonical ("" when it cannot be read).
std::string CurrentFolder();
// The directory that holds the running program, canonical ("" when unknown).
std::string ProgramFolder();
// path made canonical (links and ".." resolved); "" when it does not exist.
std::string CanonicalPath(const std::string& path);
bool IsFolder(const std::string& path);
// True when this process may create files in the directory.
bool IsWritableFolder(const std::string& path);

// Creates a new, empty folder dir/prefixXXXXXX (six characters chosen so
// that the name is not taken) that only this user may enter.  Its path, or
// "" with the system's error number in err.
std::string CreateScratchFolder(const std::string& dir, const std::string& prefix, int& err);

// The user's pictures folder: XDG_PICTURES_DIR as the XDG user-dirs file
// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs) sets it,
// else as the environment sets it, where that folder exists; else
// ~/Pictures where it exists; else $HOME.  "" when there is no $HOME.
std::string PicturesFolder();

}  // namespace plat
