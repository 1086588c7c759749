// staged folders on Windows: the same steps as on POSIX, with the wide
// calls; a file that is replaced keeps a second name through a hard link
// where the file system has them, and moves aside where it has not.
#include "platform/staged_folder.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/interrupt.h"
#include "platform/wide_names_win.h"

namespace plat {

namespace {

bool Fail(WriteProblem* problem, const std::string& path, int err, const std::string& reason = "") {
    if (problem) *problem = WriteProblem{path, err, reason};
    return false;
}

// "a/b/" -> "a/b"; "/" stays.
std::string WithoutEndSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

DWORD Attributes(const std::string& path) { return ::GetFileAttributesW(Widen(path).c_str()); }

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectoryEntry(const std::string& path) { return IsFolderEntry(path); }

// The folder's entries but "." and "..".
bool ListFolder(const std::string& path, std::vector<std::string>& names, int& err) {
    WIN32_FIND_DATAW e;
    HANDLE find = ::FindFirstFileW(Widen(path + "/*").c_str(), &e);
    if (find == INVALID_HANDLE_VALUE) {
        err = LastErrno();
        return err == ENOENT && IsFolderEntry(path);
    }
    do {
        const std::string name = Narrow(e.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileW(find, &e));
    ::FindClose(find);
    return true;
}

// rename that does not replace (as MoveFile), errno on failure.
int Move(const std::string& from, const std::string& to) {
    return ::MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), 0) ? 0 : LastErrno();
}

int MakeFolder(const std::string& path) {
    return ::CreateDirectoryW(Widen(path).c_str(), nullptr) ? 0 : LastErrno();
}

// Makes the scratch folder inside dir and has it removed on an interrupt,
// with no moment between the two for an interrupt to come.
bool MakeScratch(StagedFolder& folder, const std::string& dir, const std::string& prefix, const std::string& shown,
                 WriteProblem* problem) {
    HeldInterrupts held;
    int err = 0;
    const std::string scratch = CreateScratchFolder(dir, prefix, err);
    if (scratch.empty()) return Fail(problem, shown, err);
    std::string why;
    const int slot = RemoveOnInterrupt(scratch, &why);
    if (slot < 0) {
        RemoveTree(scratch.c_str());
        return Fail(problem, shown, 0, why);
    }
    ::SetFileAttributesW(Widen(scratch).c_str(), FILE_ATTRIBUTE_HIDDEN);
    folder.Scratch = scratch;
    folder.Slot = slot;
    return true;
}

// Makes the folders on the way to name inside the scratch folder.
bool MakeFoldersFor(StagedFolder& folder, const std::string& name, WriteProblem* problem) {
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
        const std::string part = name.substr(0, slash);
        if (part.empty() || part.back() == '/') continue;
        if (const int err = MakeFolder(folder.Scratch + "/" + part); err != 0 && err != EEXIST)
            return Fail(problem, folder.Target + "/" + part, err);
    }
    return true;
}

// Moves the entries of the scratch folder into Target, in order; false
// (with everything moved so far back in the scratch folder and every file
// replaced back in place) when one cannot go.
bool MoveEntries(StagedFolder& folder, const std::vector<std::string>& names, WriteProblem* problem) {
    const std::string replaced = folder.Scratch + "/.replaced";
    std::vector<std::string> moved, kept;
    const auto undo = [&] {
        for (const std::string& name : moved) Move(folder.Target + "/" + name, folder.Scratch + "/" + name);
        for (const std::string& name : kept) RenameReplacing(replaced + "/" + name, folder.Target + "/" + name);
    };
    for (const std::string& name : names) {
        const std::string target = folder.Target + "/" + name, from = folder.Scratch + "/" + name;
        if (Exists(target)) {
            if (!folder.Replaces) {
                undo();
                return Fail(problem, folder.Target, 0, name + " appeared there meanwhile (nothing is replaced)");
            }
            // A second name for the old file, to bring it back should a
            // later step fail; the new file then replaces it in one step.
            if (const int err = kept.empty() ? MakeFolder(replaced) : 0; err != 0 && err != EEXIST) {
                undo();
                return Fail(problem, target, err);
            }
            const std::string backup = replaced + "/" + name;
            if (!::CreateHardLinkW(Widen(backup).c_str(), Widen(target).c_str(), nullptr)) {
                if (const int err = Move(target, backup); err != 0) {
                    undo();
                    return Fail(problem, target, err);
                }
            }
            kept.push_back(name);
        }
        if (const int err = RenameReplacing(from, target); err != 0) {
            undo();
            return Fail(problem, folder.NewFolder || folder.Replaces ? target : folder.Target, err);
        }
        moved.push_back(name);
    }
    return true;
}

}  // namespace

std::string ProblemReason(const WriteProblem& problem) {
    return problem.Errno ? ReasonText(problem.Errno) : problem.Reason;
}

StagedFolder::~StagedFolder() {
    if (!Committed && !Scratch.empty()) RemoveTree(Scratch.c_str());
    Forget(Slot);
}

bool StageFolder(StagedFolder& folder, const std::string& target, const std::string& prefix,
                 WriteProblem* problem) {
    folder.Target = WithoutEndSlashes(target);
    if (const DWORD a = Attributes(folder.Target); a != INVALID_FILE_ATTRIBUTES) {
        if (!(a & FILE_ATTRIBUTE_DIRECTORY)) return Fail(problem, target, 0, "it is a file");
        std::vector<std::string> names;
        int err = 0;
        if (!ListFolder(folder.Target, names, err)) return Fail(problem, target, err);
        if (!names.empty()) return Fail(problem, target, 0, "it exists and is not empty (nothing is replaced)");
        // An empty folder that exists (the current one, say) cannot be
        // renamed over: its entries are made inside it and moved out.
        return MakeScratch(folder, folder.Target, prefix, target, problem);
    }
    folder.NewFolder = true;
    return MakeScratch(folder, ParentOf(folder.Target), prefix, target, problem);
}

bool StageFilesIn(StagedFolder& folder, const std::string& dir, const std::string& prefix,
                  WriteProblem* problem) {
    folder.Target = WithoutEndSlashes(dir);
    folder.Replaces = true;
    return MakeScratch(folder, folder.Target, prefix, folder.Target, problem);
}

bool WriteFolderFile(StagedFolder& folder, const std::string& name, const void* data, size_t size,
                     WriteProblem* problem) {
    const std::string shown = folder.Target + "/" + name;
    if (!MakeFoldersFor(folder, name, problem)) return false;
    NoteFolderFile(folder, name);
    const int fd = ::_wopen(Widen(FolderFilePath(folder, name)).c_str(),
                            _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) return Fail(problem, shown, errno);
    int err = WriteAll(fd, data, size);
    if (::_close(fd) != 0 && err == 0) err = errno;
    return err == 0 || Fail(problem, shown, err);
}

bool MakeFolderIn(StagedFolder& folder, const std::string& name, WriteProblem* problem) {
    return MakeFoldersFor(folder, name.ends_with('/') ? name : name + "/", problem);
}

std::string FolderFilePath(const StagedFolder& folder, const std::string& name) { return folder.Scratch + "/" + name; }

void NoteFolderFile(StagedFolder& folder, const std::string& name) {
    // Only files that go in one by one keep their order; a new folder
    // goes whole.
    if (!folder.Replaces) return;
    for (const std::string& known : folder.Order)
        if (known == name) return;
    folder.Order.push_back(name);
}

bool RenameFolderFile(StagedFolder& folder, const std::string& from, const std::string& to, WriteProblem* problem) {
    if (const int err = RenameReplacing(FolderFilePath(folder, from), FolderFilePath(folder, to)); err != 0)
        return Fail(problem, folder.Target + "/" + to, err);
    for (std::string& name : folder.Order)
        if (name == from) name = to;
    return true;
}

bool CommitFolder(StagedFolder& folder, WriteProblem* problem) {
    HeldInterrupts held;
    if (folder.NewFolder) {
        // The scratch folder was hidden; what it becomes is not.
        ::SetFileAttributesW(Widen(folder.Scratch).c_str(), FILE_ATTRIBUTE_NORMAL);
        if (const int err = Move(folder.Scratch, folder.Target); err != 0) {
            ::SetFileAttributesW(Widen(folder.Scratch).c_str(), FILE_ATTRIBUTE_HIDDEN);
            return Fail(problem, folder.Target, err);
        }
    } else {
        std::vector<std::string> names = folder.Order;
        if (!folder.Replaces) {
            int err = 0;
            if (!ListFolder(folder.Scratch, names, err)) return Fail(problem, folder.Target, err);
        }
        // A folder in the way of any file stops it before a single file
        // is put in place.
        for (const std::string& name : names)
            if (folder.Replaces && IsDirectoryEntry(folder.Target + "/" + name))
                return Fail(problem, folder.Target + "/" + name, EISDIR);
        if (!MoveEntries(folder, names, problem)) return false;
        RemoveTree(folder.Scratch.c_str());
    }
    folder.Committed = true;
    Forget(folder.Slot);
    folder.Slot = -1;
    return true;
}

}  // namespace plat
