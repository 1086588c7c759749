/*
 * Finds files on POSIX systems by names that may differ in letter case or use backslashes, and
 * reads, writes and creates them. Reading by name runs from ResolveName through OpenRegular and
 * OpenRegularPath to ReadFrom; OpenReader joins at OpenRegularPath with a path already resolved,
 * and ReadPiece then draws on the descriptor kept in the FileReader. These readers and
 * WriteWholeFile set a FileScope before they touch the file, so a raised error carries its name.
 * The functions from WriteAll on return instead of raising a run-time error when the system
 * refuses.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/errors.h"
#include "platform/letter_case.h"
#include "platform/load_hooks.h"
#include "platform/memory.h"

namespace plat {

std::string Slashes(const std::string& name) {
    std::string s = name;
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The first entry of dir (byte order) equal to comp ignoring case.
std::optional<std::string> MatchInDirectory(const std::string& dir, const std::string& comp) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> best;
    while (struct dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        // readdir gives entries in no fixed order, so keeping the smallest makes the choice
        // repeatable: of Flag.shp and FLAG.SHP, FLAG.SHP wins because 'L' (0x4C) sorts before 'l'
        // (0x6C).
        if (SameIgnoringCase(n, comp) && (!best || n < *best)) best = n;
    }
    ::closedir(d);
    return best;
}

}  // namespace

// Walks the path by component only when it does not exist as a whole. With just MAPS/FLAG.SHP on
// disk, Maps\Flag.shp becomes Maps/Flag.shp, the first round sets out to MAPS and the second gives
// MAPS/FLAG.SHP. The walk never backs up: a component missing from the chosen folder ends the
// search, even if a folder differing only in case holds it.
std::optional<std::string> ResolveName(const std::string& name) {
    TellName(name);
    std::string path = Slashes(name);
    // No file name holds a NUL byte; the system calls would stop reading there.
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    if (Exists(path)) return path;

    std::string out;
    size_t pos = 0;
    if (path[0] == '/') {
        out = "/";
        pos = 1;
    }
    // After a trailing slash pos equals the size; the component is then empty and is skipped, like
    // those between doubled slashes.
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        std::string comp = path.substr(pos, slash - pos);
        bool last = slash == path.size();
        if (!comp.empty()) {
            std::string prefix = out;
            if (!prefix.empty() && prefix.back() != '/') prefix += '/';
            if (comp == "." || comp == ".." || Exists(prefix + comp)) {
                out = prefix + comp;
            } else {
                auto m = MatchInDirectory(out, comp);
                if (!m) return std::nullopt;
                out = prefix + *m;
            }
        }
        if (last) break;
        pos = slash + 1;
    }
    // Components were matched as directory entries, and an entry can be a link whose target is
    // gone, so the result is checked with stat once more.
    if (out.empty() || !Exists(out)) return std::nullopt;
    return out;
}

namespace {

// On failure the path itself is returned, so a name that resolves still gets a key that is not
// empty; FileKey keeps the empty string for names that open nothing.
std::string CanonicalOf(const std::string& path) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

}  // namespace

std::string FileKey(const std::string& name) {
    std::optional<std::string> path = ResolveName(name);
    return path ? CanonicalOf(*path) : std::string();
}

// Files of one folder share a single canonical lookup. For scenes/FLAG.SHP the cache is asked for
// scenes, and its canonical form, a slash and FLAG.SHP make the key.
std::string FileKeyOfPath(const std::string& path, FileKeyCache& cache) {
    // The canonical form of dir/base is that of dir, then base, when base
    // is a plain name and not a symbolic link.
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st;
    // lstat looks at the entry and not its target, so a link is noticed and resolved in full; its
    // target may have another name or folder.
    if (base.empty() || base == "." || base == ".." || ::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return CanonicalOf(path);
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    auto known = cache.Dirs.find(dir);
    if (known == cache.Dirs.end()) {
        std::error_code ec;
        std::filesystem::path canonical = std::filesystem::weakly_canonical(dir, ec);
        if (ec) return CanonicalOf(path);
        known = cache.Dirs.emplace(dir, canonical.string()).first;
    }
    const std::string& d = known->second;
    std::string key;
    key.reserve(d.size() + 1 + base.size());   // keys are kept, so exactly their size
    key += d;
    // The root already ends in a slash, and a second one would give the same file a different key.
    if (!d.empty() && d.back() != '/') key += '/';
    return key += base;
}

namespace {

// Opens name as ReadWholeFile reads it: non-blocking, so that a pipe of that
// name cannot stall the open, and regular files only (a directory or a
// device is not a file).  Returns the descriptor, or -1 with the reason.
int OpenRegularPath(const std::string& path, int& problem, struct stat& st) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        problem = errno;
        return -1;
    }
    // The type comes from the open descriptor and not the path, so it describes the very file that
    // will be read, even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        problem = errno;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = S_ISDIR(st.st_mode) ? EISDIR : ErrnoNotRegularFile;
        ::close(fd);
        return -1;
    }
    problem = 0;
    return fd;
}

int OpenRegular(const std::string& name, int& problem, struct stat& st) {
    auto p = ResolveName(name);
    if (!p) {
        problem = ENOENT;
        return -1;
    }
    return OpenRegularPath(*p, problem, st);
}

}  // namespace

int OpenProblem(const std::string& name) {
    int problem = 0;
    struct stat st;
    int fd = OpenRegular(name, problem, st);
    if (fd >= 0) ::close(fd);
    return problem;
}

bool FileExists(const std::string& name) { return OpenProblem(name) == 0; }

bool IsRegularPath(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string NotRegularFileText(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return "is a directory";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device";
    if (S_ISFIFO(st.st_mode)) return "is a named pipe";
    if (S_ISSOCK(st.st_mode)) return "is a socket";
    return "is not a regular file";
}

bool ResolvesByCaseOnly(const std::string& name) {
    auto p = ResolveName(name);
    return p && *p != Slashes(name);
}

namespace {

// The size check of a file about to be read: the bytes are only held during
// the caller's parsing, so they must fit the budget without staying charged.
void CheckSize(const struct stat& st, const char* site) {
    if (st.st_size > 0) {
        ChargeMemory(uint64_t(st.st_size), site);
        ReleaseMemory(uint64_t(st.st_size));
    }
}

// Before raising, the descriptor is closed and the caller's fd set to -1, so that a FileReader's
// destructor does not close the same number again.
size_t ReadFrom(int& fd, uint8_t* into, size_t max, const char* site) {
    for (;;) {
        ssize_t n = ::read(fd, into, max);
        if (n >= 0) return size_t(n);
        if (errno == EINTR) continue;
        int err = errno;
        ::close(fd);
        fd = -1;
        RaiseFileError(ErrReadPastEnd, err, site);
    }
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& name, const char* site) {
    FileScope file(name);
    int problem = 0;
    struct stat st;
    int fd = OpenRegular(name, problem, st);
    if (fd < 0) RaiseFileError(problem, site);
    CheckSize(st, site);
    std::vector<uint8_t> data;
    // The size serves only as a reservation. The loop runs until a read returns 0, so a file that
    // has grown since is still read to its end.
    if (st.st_size > 0) data.reserve(size_t(st.st_size));
    uint8_t buf[65536];
    while (size_t n = ReadFrom(fd, buf, sizeof buf, site)) data.insert(data.end(), buf, buf + n);
    ::close(fd);
    return data;
}

FileReader::~FileReader() {
    if (Fd >= 0) ::close(Fd);
}

void OpenReader(FileReader& reader, const std::string& name, const std::string& path, const char* site) {
    FileScope file(name);
    int problem = 0;
    struct stat st;
    int fd = OpenRegularPath(path, problem, st);
    if (fd < 0) RaiseFileError(problem, site);
    // The old descriptor is closed only after the new open succeeded, so a failed open leaves the
    // reader on its former file.
    if (reader.Fd >= 0) ::close(reader.Fd);
    // Stored before the size check, so that the reader owns the descriptor and closes it if the
    // check raises.
    reader.Fd = fd;
    CheckSize(st, site);
}

// max must be above 0, because a read of zero bytes returns 0 and would be taken for the end of
// the file. Calls after the end return 0 again.
size_t ReadPiece(FileReader& reader, const std::string& name, uint8_t* into, size_t max, const char* site) {
    FileScope file(name);
    if (reader.Fd < 0) return 0;
    const size_t n = ReadFrom(reader.Fd, into, max, site);
    if (n == 0) {
        ::close(reader.Fd);
        reader.Fd = -1;
    }
    return n;
}

void WriteWholeFile(const std::string& name, const std::string& data, const char* site) {
    std::string path = Slashes(name);
    FileScope file(name);
    // This open empties an existing file, so after a later write failure its old content is gone.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        // 2 for a missing folder, 5 for every other refusal, as in reading.
        int err = errno;
        if (err == ENOENT || err == ENOTDIR) RaiseFileError(ErrFileNotFound, err, site);
        RaiseFileError(ErrAccessDenied, err, site);
    }
    size_t n = std::fwrite(data.data(), 1, data.size(), f);
    int err = n != data.size() ? errno : 0;
    // Buffered data may go out only in fclose, so a full disk can show up here after a complete
    // fwrite. The first error number is the one kept.
    int closed = std::fclose(f);
    if (closed != 0 && err == 0) err = errno;
    if (n != data.size() || closed != 0) RaiseFileError(ErrWriteFailed, err, site);
}

int WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // A write of nothing ends the loop, since retrying could go round forever.
        if (n <= 0) return n < 0 ? errno : EIO;
        p += n;
        size -= size_t(n);
    }
    return 0;
}

// Tidying works on the text alone: a/../b becomes b even when a is a link to a folder elsewhere.
std::string AbsolutePath(const std::string& path, bool tidy) {
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(path, ec);
    return ec ? path : tidy ? abs.lexically_normal().string() : abs.string();
}

std::string CreateFolders(const std::string& path) {
    std::error_code made, looked;
    std::filesystem::create_directories(path, made);
    // What stands there afterwards decides, not the result of creating, so a folder that already
    // existed is a success.
    const std::filesystem::file_status st = std::filesystem::status(path, looked);
    if (std::filesystem::is_directory(st)) return "";
    // Something else stands there, or the name cannot be reached.
    if (!looked && std::filesystem::exists(st)) return "not a directory";
    const std::error_code& ec = made ? made : looked;
    return ec ? ReasonText(ec.value()) : "not a directory";
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::FILE* OpenForWriting(const std::string& path) { return std::fopen(path.c_str(), "wb"); }

// Works within one file system; across two, rename fails with EXDEV and nothing is copied.
int RenameReplacing(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RemoveEntry(const std::string& path) { return std::remove(path.c_str()) == 0 ? 0 : errno; }

bool IsFolderEntry(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ChangeDirectory(const std::string& dir, std::string* reason) {
    if (::chdir(dir.c_str()) == 0) return true;
    if (reason) *reason = ReasonText(errno);
    return false;
}

std::string CreateNumberedFile(const std::string& dir, const std::string& prefix, const std::string& suffix,
                               std::string* reason) {
    for (int i = 0; i < 10000; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", i);
        const std::string name = prefix + number + suffix;
        const std::string path = dir == "." ? name : dir + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken number is worth another round; a missing folder or a refusal would meet the
        // next number too.
        if (errno != EEXIST) {
            if (reason) *reason = ReasonText(errno);
            return "";
        }
    }
    if (reason) *reason = prefix + "0000" + suffix + " to " + prefix + "9999" + suffix + " all exist";
    return "";
}

}  // namespace plat
