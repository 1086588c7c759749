// files on Windows: names are UTF-8 inside and UTF-16 at the system calls,
// every file is opened in binary mode, and "\" and "/" both separate.  The
// file system itself ignores letter case, so a name resolves as it stands.
#include "platform/files.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/errors.h"
#include "platform/load_hooks.h"
#include "platform/memory.h"
#include "platform/wide_names_win.h"

namespace plat {

std::string Slashes(const std::string& name) {
    std::string s = name;
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

namespace {

// GetFileAttributesW describes a link itself and not its target, so Exists is true even for a link
// whose target is gone.
DWORD Attributes(const std::string& path) { return ::GetFileAttributesW(Widen(path).c_str()); }

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

// The path of an open handle as the system spells it (links resolved, the
// letter case of every entry as stored).
std::string FinalPath(HANDLE h) {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = ::GetFinalPathNameByHandleW(h, buf.data(), DWORD(buf.size()), FILE_NAME_NORMALIZED);
        if (n == 0) return "";
        // On success the count leaves out the NUL and is below the buffer size; otherwise it is
        // the room needed. With 260 characters given and 300 reported, the next round offers 301.
        if (n < buf.size()) {
            buf.resize(n);
            return NarrowPath(buf);
        }
        buf.resize(n + 1);
    }
}

// Works on the text and needs no file there. The first call returns the size with the NUL, say 20;
// the second returns 19, and the resize drops the NUL.
std::string FullPath(const std::string& path) {
    const std::wstring wide = Widen(path);
    DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring buf(n, L'\0');
    n = ::GetFullPathNameW(wide.c_str(), n, buf.data(), nullptr);
    buf.resize(n);
    return NarrowPath(buf);
}

// Opens the entry to ask the system for its final path, so that different spellings and links to
// one file come out alike. When it cannot be opened or named, the full path worked out from the
// text stands in.
std::string CanonicalOf(const std::string& path) {
    // No access is requested and all sharing is allowed, so a file in use elsewhere can still be
    // named. The backup flag is what lets a folder be opened.
    HANDLE h = ::CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return FullPath(path);
    std::string final = FinalPath(h);
    ::CloseHandle(h);
    return final.empty() ? FullPath(path) : final;
}

}  // namespace

std::optional<std::string> ResolveName(const std::string& name) {
    TellName(name);
    std::string path = Slashes(name);
    // The system calls read a name up to its first NUL, so one with a NUL inside would reach some
    // other file.
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    if (!Exists(path)) return std::nullopt;
    return path;
}

std::string FileKey(const std::string& name) {
    std::optional<std::string> path = ResolveName(name);
    return path ? CanonicalOf(*path) : std::string();
}

// FindFirstFileW supplies the stored spelling of the last component: when maps/flag.shp is stored
// as FLAG.SHP, the key is the canonical form of maps, a slash and FLAG.SHP, whatever case the
// caller used.
std::string FileKeyOfPath(const std::string& path, FileKeyCache& cache) {
    // The canonical form of dir/base is that of dir, then base as the
    // folder stores it, when base is a plain name and not a link.
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    WIN32_FIND_DATAW found;
    // An asterisk or question mark would act as a pattern and could match another entry, and a dot
    // component has no stored name of its own, so these take the full lookup.
    HANDLE h = base.empty() || base == "." || base == ".." || base.find_first_of("*?") != std::string::npos
                   ? INVALID_HANDLE_VALUE
                   : ::FindFirstFileW(Widen(path).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return CanonicalOf(path);
    ::FindClose(h);
    // A reparse point, such as a symbolic link, may lead elsewhere, so its own name must not end
    // the key.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return CanonicalOf(path);
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    auto known = cache.Dirs.find(dir);
    if (known == cache.Dirs.end()) known = cache.Dirs.emplace(dir, CanonicalOf(dir)).first;
    const std::string& d = known->second;
    std::string key = d;
    if (!d.empty() && d.back() != '/') key += '/';
    return key += Narrow(found.cFileName);
}

namespace {

// Opens path for reading, binary, regular files only.  A folder is told
// apart before the open (opening one fails with a refusal on Windows).
int OpenRegularPath(const std::string& path, int& problem, struct _stat64& st) {
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Win32 calls do not set errno, so the number comes from LastErrno here, and from errno
        // after the C runtime's _wopen and _fstat64.
        problem = LastErrno();
        return -1;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        problem = EISDIR;
        return -1;
    }
    // Without _O_BINARY the runtime would turn CR LF into LF and take a Ctrl-Z byte for the end of
    // the file.
    int fd = ::_wopen(Widen(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        problem = errno;
        return -1;
    }
    if (::_fstat64(fd, &st) != 0) {
        problem = errno;
        ::_close(fd);
        return -1;
    }
    if (!(st.st_mode & _S_IFREG)) {
        problem = ErrnoNotRegularFile;
        ::_close(fd);
        return -1;
    }
    problem = 0;
    return fd;
}

int OpenRegular(const std::string& name, int& problem, struct _stat64& st) {
    auto p = ResolveName(name);
    if (!p) {
        problem = ENOENT;
        return -1;
    }
    return OpenRegularPath(*p, problem, st);
}

}  // namespace

// Opens the file for real and closes it again, so a refusal shows up as well as a missing name.
int OpenProblem(const std::string& name) {
    int problem = 0;
    struct _stat64 st;
    int fd = OpenRegular(name, problem, st);
    if (fd >= 0) ::_close(fd);
    return problem;
}

bool FileExists(const std::string& name) { return OpenProblem(name) == 0; }

bool IsRegularPath(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

std::string NotRegularFileText(const std::string& path) {
    const DWORD a = Attributes(path);
    if (a == INVALID_FILE_ATTRIBUTES) return "";
    if (a & FILE_ATTRIBUTE_DIRECTORY) return "is a directory";
    if (a & FILE_ATTRIBUTE_DEVICE) return "is a device";
    return "";
}

// ResolveName changes nothing but the slashes here, so there is never a difference in case to
// report.
bool ResolvesByCaseOnly(const std::string&) { return false; }

namespace {

// The charge is given back at once: it holds the size against the memory budget, and the bytes do
// not stay counted while the file is read.
void CheckSize(const struct _stat64& st, const char* site) {
    if (st.st_size > 0) {
        ChargeMemory(uint64_t(st.st_size), site);
        ReleaseMemory(uint64_t(st.st_size));
    }
}

size_t ReadFrom(int& fd, uint8_t* into, size_t max, const char* site) {
    for (;;) {
        // _read returns an int, so one call is held to 1 GiB; a larger max just gives a short
        // read.
        const unsigned want = unsigned(std::min<size_t>(max, 1u << 30));
        int n = ::_read(fd, into, want);
        if (n >= 0) return size_t(n);
        if (errno == EINTR) continue;
        int err = errno;
        ::_close(fd);
        fd = -1;
        RaiseFileError(ErrReadPastEnd, err, site);
    }
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& name, const char* site) {
    FileScope file(name);
    int problem = 0;
    struct _stat64 st;
    int fd = OpenRegular(name, problem, st);
    if (fd < 0) RaiseFileError(problem, site);
    CheckSize(st, site);
    std::vector<uint8_t> data;
    // Only a reservation: the loop ends when a read returns 0, not at this size.
    if (st.st_size > 0) data.reserve(size_t(st.st_size));
    uint8_t buf[65536];
    while (size_t n = ReadFrom(fd, buf, sizeof buf, site)) data.insert(data.end(), buf, buf + n);
    ::_close(fd);
    return data;
}

FileReader::~FileReader() {
    if (Fd >= 0) ::_close(Fd);
}

void OpenReader(FileReader& reader, const std::string& name, const std::string& path, const char* site) {
    FileScope file(name);
    int problem = 0;
    struct _stat64 st;
    int fd = OpenRegularPath(path, problem, st);
    if (fd < 0) RaiseFileError(problem, site);
    // Closed only now that the new open succeeded; a failed open leaves the reader on its former
    // file. Storing fd before the size check lets the destructor close it if the check raises.
    if (reader.Fd >= 0) ::_close(reader.Fd);
    reader.Fd = fd;
    CheckSize(st, site);
}

size_t ReadPiece(FileReader& reader, const std::string& name, uint8_t* into, size_t max, const char* site) {
    FileScope file(name);
    if (reader.Fd < 0) return 0;
    const size_t n = ReadFrom(reader.Fd, into, max, site);
    // Closing at the end means a finished reader no longer keeps the file from being removed or
    // renamed. A max of 0 would also end up here, so callers must ask for at least one byte.
    if (n == 0) {
        ::_close(reader.Fd);
        reader.Fd = -1;
    }
    return n;
}

void WriteWholeFile(const std::string& name, const std::string& data, const char* site) {
    std::string path = Slashes(name);
    FileScope file(name);
    FILE* f = ::_wfopen(Widen(path).c_str(), L"wb");
    if (!f) {
        int err = errno;
        if (err == ENOENT || err == ENOTDIR) RaiseFileError(ErrFileNotFound, err, site);
        RaiseFileError(ErrAccessDenied, err, site);
    }
    size_t n = std::fwrite(data.data(), 1, data.size(), f);
    int err = n != data.size() ? errno : 0;
    // fclose writes out what is still buffered, so its result counts as part of the write.
    int closed = std::fclose(f);
    if (closed != 0 && err == 0) err = errno;
    if (n != data.size() || closed != 0) RaiseFileError(ErrWriteFailed, err, site);
}

int WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // _write returns an int as well: 2.5 GiB goes out in pieces of at most 1 GiB, three when
        // no write falls short.
        const unsigned want = unsigned(std::min<size_t>(size, 1u << 30));
        const int n = ::_write(fd, p, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        p += n;
        size -= size_t(n);
    }
    return 0;
}

// The second parameter has no effect, because GetFullPathNameW takes dot components out in any
// case.
std::string AbsolutePath(const std::string& path, bool) {
    std::string full = FullPath(Slashes(path));
    return full.empty() ? path : full;
}

std::string CreateFolders(const std::string& path) {
    // For C:/a/b the colon is at 1, so the search starts at 3, behind the root slash, and finds
    // the slash at 4. C:/a is handled first, then the whole path once no slash is left.
    const std::string full = AbsolutePath(path);
    // Each folder from the top down; the drive or share itself is there.
    size_t at = full.find('/', full.rfind(':') == std::string::npos ? 1 : full.rfind(':') + 2);
    for (;;) {
        const std::string part = at == std::string::npos ? full : full.substr(0, at);
        const DWORD a = Attributes(part);
        if (a == INVALID_FILE_ATTRIBUTES) {
            // Another process may make the folder between the test and this call, so finding it
            // already there is no failure.
            if (!::CreateDirectoryW(Widen(part).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
                return ReasonText(LastErrno());
        } else if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
            return "not a directory";
        }
        if (at == std::string::npos) return "";
        at = full.find('/', at + 1);
    }
}

std::string BaseName(const std::string& path) {
    // The colon separates too, so C:FLAG.SHP gives FLAG.SHP.
    const size_t slash = path.find_last_of("/\\:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::FILE* OpenForWriting(const std::string& path) { return ::_wfopen(Widen(path).c_str(), L"wb"); }

int RenameReplacing(const std::string& from, const std::string& to) {
    // Without the replace flag the move fails when the target exists. Copying is not enabled, so a
    // file cannot be moved to another volume.
    return ::MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : LastErrno();
}

int RemoveEntry(const std::string& path) {
    const std::wstring wide = Widen(path);
    const DWORD a = ::GetFileAttributesW(wide.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return LastErrno();
    // A link to a folder carries the directory attribute too; RemoveDirectoryW then removes the
    // link and leaves the folder it leads to.
    const bool ok = (a & FILE_ATTRIBUTE_DIRECTORY) ? ::RemoveDirectoryW(wide.c_str()) : ::DeleteFileW(wide.c_str());
    return ok ? 0 : LastErrno();
}

bool IsFolderEntry(const std::string& path) {
    const DWORD a = Attributes(path);
    // Junctions and symbolic links to folders carry both attributes, so the reparse test is what
    // rules them out.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool ChangeDirectory(const std::string& dir, std::string* reason) {
    if (::SetCurrentDirectoryW(Widen(Slashes(dir)).c_str())) return true;
    if (reason) *reason = ReasonText(LastErrno());
    return false;
}

std::string CreateNumberedFile(const std::string& dir, const std::string& prefix, const std::string& suffix,
                               std::string* reason) {
    for (int i = 0; i < 10000; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", i);
        const std::string name = prefix + number + suffix;
        const std::string path = dir == "." ? name : dir + "/" + name;
        const int fd = ::_wopen(Widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            ::_close(fd);
            return path;
        }
        // Any error but a taken number ends the search at once, since the next number would most
        // likely meet it too.
        if (errno != EEXIST) {
            if (reason) *reason = ReasonText(errno);
            return "";
        }
    }
    if (reason) *reason = prefix + "0000" + suffix + " to " + prefix + "9999" + suffix + " all exist";
    return "";
}

}  // namespace plat
