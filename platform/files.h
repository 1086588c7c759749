// files.h — file names and whole-file access.
//
// Every name the program opens, built in or taken from a scene file, goes
// through ResolveName: "\" becomes "/", the result is used relative to the
// current directory, and when that path does not exist it is looked up one
// component at a time ignoring ASCII letter case (an exact match wins,
// otherwise the first directory entry in byte order that matches).  Scene
// sets written for a case-insensitive file system open here unchanged.
// On Windows the file system itself ignores letter case: there a name
// resolves as it stands (files_win.cpp), names are UTF-8, and every file is
// read and written in binary mode.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {

// name with every "\" turned into "/".
std::string Slashes(const std::string& name);

// The path to open for name, or nothing when no such file or directory exists.
std::optional<std::string> ResolveName(const std::string& name);

// Every name ResolveName is given (and so every file the program reads or
// looks for) is told to the load hooks (platform/load_hooks.h) before it
// is looked up.

// The file a name opens, made canonical so that two spellings of one file
// compare equal (cycles of sub-object files are found on these); empty when
// the name opens nothing.
std::string FileKey(const std::string& name);

// FileKey for many names in a row: the canonical form of each directory is
// worked out once and kept here, so the keys stay right while no directory
// on the way is renamed or relinked and the current directory stays.
struct FileKeyCache {
    std::unordered_map<std::string, std::string> Dirs;   // as resolved -> canonical
};
// path is what ResolveName gave for the name.
std::string FileKeyOfPath(const std::string& path, FileKeyCache& cache);

// True when name resolves to a regular file that can be opened (not a
// directory, a device or a pipe): what ReadWholeFile can read.
bool FileExists(const std::string& name);
// Why ReadWholeFile cannot open name: 0 when it can, otherwise an error
// number for the error-reason table (ENOENT when the name resolves to
// nothing, EISDIR for a directory, ErrnoNotRegularFile for a device or a
// pipe, or what the system said).
int OpenProblem(const std::string& name);

// True when path (as it stands, not resolved) is a regular file.
bool IsRegularPath(const std::string& path);

// What the path is when it is there but not a regular file, in words: "is a
// directory", "is a device", "is a named pipe", "is a socket", "is not a
// regular file"; "" for a regular file or a path that names nothing.
std::string NotRegularFileText(const std::string& path);

// The resolved path when it differs from the name with "\" turned into "/"
// only by letter case (shpcheck reports these).
bool ResolvesByCaseOnly(const std::string& name);

// Reads the whole file.  Raises run-time error 2 when the file does not
// exist (a directory is not a file), 5 when it cannot be opened, 100 when
// reading fails.  site names the operation in the error address; the error
// names the file (a FileScope for the read).
std::vector<uint8_t> ReadWholeFile(const std::string& name, const char* site);

// A file read a piece at a time, for readers that need not hold it whole.
struct FileReader {
    int Fd = -1;
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
};
// Opens name, already resolved to path (what ResolveName gave), as
// ReadWholeFile opens it: the same errors, the same check of its size
// against the memory budget.
void OpenReader(FileReader& reader, const std::string& name, const std::string& path, const char* site);
// Reads up to max bytes into into: how many, 0 at the end of the file (the
// file is closed then).  Raises run-time error 100 when reading fails.
size_t ReadPiece(FileReader& reader, const std::string& name, uint8_t* into, size_t max, const char* site);

// Writes data to name (not resolved: the name is created as written, with
// "\" turned into "/").  Raises run-time error 5 or 101 on failure.
void WriteWholeFile(const std::string& name, const std::string& data, const char* site);

// Writes all size bytes to the open descriptor fd (again after an
// interruption or a short write): 0, or the error number of the write that
// failed (EIO for one that wrote nothing).
int WriteAll(int fd, const void* data, size_t size);

// path made absolute against the current directory (with tidy, "." and
// ".." taken out; on Windows always, and "/" as the separator there too);
// the name as it stands when that cannot be done.
std::string AbsolutePath(const std::string& path, bool tidy = false);
// Creates the folder path and the folders above it that are missing: "",
// or why there is no folder there ("not a directory" when something else
// stands there).
std::string CreateFolders(const std::string& path);
// The last component of path ("/" or "\" before it).
std::string BaseName(const std::string& path);
// Opens path (not resolved) for writing in binary mode, as fopen does;
// nullptr with errno set when it cannot.
std::FILE* OpenForWriting(const std::string& path);
// Renames from to to, replacing a file to names: 0, or the error number.
int RenameReplacing(const std::string& from, const std::string& to);
// Removes a file, or a folder that is empty: 0, or the error number.
int RemoveEntry(const std::string& path);
// True when path names a folder itself (not a link to one).
bool IsFolderEntry(const std::string& path);

// Makes dir the current directory.  false, with the system's reason in
// reason when it is given, when that is not possible.
bool ChangeDirectory(const std::string& dir, std::string* reason = nullptr);

// Creates the first free file prefix + NNNN + suffix of dir (NNNN from 0000
// to 9999), exclusively: a file that exists, or that another process
// creates at the same moment, is never taken over.  The new file is empty.
// Returns its path (the bare name when dir is "."), or "" when dir takes
// no new file (all numbers used, not writable, not there), with the reason
// in reason when it is given.
std::string CreateNumberedFile(const std::string& dir, const std::string& prefix, const std::string& suffix,
                               std::string* reason = nullptr);

}  // namespace plat
