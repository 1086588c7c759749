// folders on Windows: the known Pictures folder, the executable's own
// folder from the system, scratch folders made with a random name.
#include "platform/folders.h"

#include <windows.h>
#include <shlobj.h>
#include <knownfolders.h>

#include <cerrno>

#include "platform/wide_names_win.h"

namespace plat {
namespace {

// Opens the path and asks the system which name the handle ended up at, so links are already
// followed; "" when it cannot be opened or named.
std::string FinalPathOf(const std::wstring& path) {
    // Access 0 only queries, and FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened at
    // all.
    HANDLE h = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "";
    std::wstring buf(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(h, buf.data(), DWORD(buf.size()), FILE_NAME_NORMALIZED);
    // A result below the buffer size is the length written; otherwise it is the size needed, so
    // the call is repeated once with room for it.
    if (n >= buf.size()) {
        buf.resize(n + 1);
        n = ::GetFinalPathNameByHandleW(h, buf.data(), DWORD(buf.size()), FILE_NAME_NORMALIZED);
    }
    ::CloseHandle(h);
    if (n == 0 || n >= buf.size()) return "";
    buf.resize(n);
    return NarrowPath(buf);
}

// Names for scratch files that no other process is likely to pick; never
// the program's own generator, whose draws place the particles.
uint64_t UniqueNumber() {
    static uint64_t counter = 0;
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    // The counter makes two calls within one clock tick differ; the process id goes into the upper
    // half to tell processes apart.
    uint64_t x = uint64_t(now.QuadPart) ^ (uint64_t(::GetCurrentProcessId()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
    // The shifts and the multiplication carry high bits down into the low ones, which
    // CreateScratchFolder's first letters depend on.
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    return x;
}

}  // namespace

std::string CanonicalPath(const std::string& path) { return path.empty() ? "" : FinalPathOf(Widen(path)); }

std::string CurrentFolder() { return CanonicalPath("."); }

std::string ProgramFolder() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
        if (n == 0) return "";
        // A full buffer means the name was cut, so the buffer doubles (260, 520, 1040) until the
        // name fits with its terminator.
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(buf.size() * 2);
    }
    std::string exe = NarrowPath(buf);
    // Follows links to the real executable; when that fails, the name the system gave stays.
    if (std::string canonical = FinalPathOf(buf); !canonical.empty()) exe = canonical;
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "" : exe.substr(0, slash);
}

bool IsFolder(const std::string& path) {
    if (path.empty()) return false;
    const DWORD a = ::GetFileAttributesW(Widen(path).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Windows has no write bit on folders that tells: a file is tried.
bool IsWritableFolder(const std::string& path) {
    if (!IsFolder(path)) return false;
    for (int i = 0; i < 16; ++i) {
        const std::wstring probe = Widen(path + "/.shpview-" + std::to_string(UniqueNumber()) + ".tmp");
        // CREATE_NEW never opens an existing file, and delete-on-close removes the probe with its
        // handle. Only a taken name leads to another try.
        HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            ::CloseHandle(h);
            return true;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

std::string CreateScratchFolder(const std::string& dir, const std::string& prefix, int& err) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = dir + "/" + prefix;
        uint64_t bits = UniqueNumber();
        // Base-36 digits, lowest first: 37 gives "bb" and then "aaaa".
        for (int i = 0; i < 6; ++i, bits /= 36) name += letters[bits % 36];
        if (::CreateDirectoryW(Widen(name).c_str(), nullptr)) return name;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            err = LastErrno();
            return "";
        }
    }
    err = EEXIST;
    return "";
}

std::string PicturesFolder() {
    PWSTR path = nullptr;
    std::string found;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &path))) found = NarrowPath(path);
    ::CoTaskMemFree(path);
    if (!found.empty() && IsFolder(found)) return found;
    // Falls back to the profile folder; a failure clears found, which may still hold a Pictures
    // path that is no folder.
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path))) found = NarrowPath(path);
    else found.clear();
    ::CoTaskMemFree(path);
    return found;
}

}  // namespace plat
