#include "platform/staged_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/interrupt.h"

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

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectoryEntry(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder's entries but "." and "..".
bool ListFolder(const std::string& path, std::vector<std::string>& names, int& err) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        err = errno;
        return false;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return true;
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
    folder.Scratch = scratch;
    folder.Slot = slot;
    return true;
}

// Makes the folders on the way to name inside the scratch folder.
bool MakeFoldersFor(StagedFolder& folder, const std::string& name, WriteProblem* problem) {
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
        const std::string part = name.substr(0, slash);
        if (part.empty() || part.back() == '/') continue;
        if (::mkdir((folder.Scratch + "/" + part).c_str(), 0777) != 0 && errno != EEXIST)
            return Fail(problem, folder.Target + "/" + part, errno);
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
        for (const std::string& name : moved) std::rename((folder.Target + "/" + name).c_str(), (folder.Scratch + "/" + name).c_str());
        for (const std::string& name : kept) std::rename((replaced + "/" + name).c_str(), (folder.Target + "/" + name).c_str());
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
            if (kept.empty() && ::mkdir(replaced.c_str(), 0700) != 0 && errno != EEXIST) {
                const int err = errno;
                undo();
                return Fail(problem, target, err);
            }
            const std::string backup = replaced + "/" + name;
            if (::link(target.c_str(), backup.c_str()) != 0 && std::rename(target.c_str(), backup.c_str()) != 0) {
                const int err = errno;
                undo();
                return Fail(problem, target, err);
            }
            kept.push_back(name);
        }
        if (std::rename(from.c_str(), target.c_str()) != 0) {
            const int err = errno;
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
    struct stat st {};
    if (::stat(folder.Target.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return Fail(problem, target, 0, "it is a file");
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
    const int fd = ::open(FolderFilePath(folder, name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(problem, shown, errno);
    int err = WriteAll(fd, data, size);
    if (::close(fd) != 0 && err == 0) err = errno;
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
    if (std::rename(FolderFilePath(folder, from).c_str(), FolderFilePath(folder, to).c_str()) != 0)
        return Fail(problem, folder.Target + "/" + to, errno);
    for (std::string& name : folder.Order)
        if (name == from) name = to;
    return true;
}

bool CommitFolder(StagedFolder& folder, WriteProblem* problem) {
    HeldInterrupts held;
    if (folder.NewFolder) {
        // The scratch folder is private to this user; what it becomes gets
        // the modes of any new folder.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(folder.Scratch.c_str(), 0777 & ~mask);
        if (std::rename(folder.Scratch.c_str(), folder.Target.c_str()) != 0)
            return Fail(problem, folder.Target, errno);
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
