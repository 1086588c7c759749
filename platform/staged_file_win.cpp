// staged files on Windows: the temporary file is renamed over the target
// with MoveFileExW, which replaces a file that exists (rename does not).
// A device name (NUL, CON, COM1, ...) is written directly.
#include "platform/staged_file.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/letter_case.h"
#include "platform/wide_names_win.h"

namespace plat {

// The descriptor is closed first because Windows does not delete a file that _wopen still holds
// open.
StagedFile::~StagedFile() {
    if (Fd >= 0) ::_close(Fd);
    if (!Committed && !Temp.empty()) ::DeleteFileW(Widen(Temp).c_str());
    Forget(Slot);
}

namespace {

// The names Windows keeps for devices in every folder, with any extension.
bool IsDeviceName(const std::string& path) {
    std::string base = BaseName(path);
    // The name is cut at its first dot, so "nul.txt" is compared as "nul"; without a dot it stays
    // whole.
    base = base.substr(0, base.find('.'));
    for (const char* device : {"NUL", "CON", "PRN", "AUX", "CONOUT$"})
        if (SameIgnoringCase(base, device)) return true;
    // COM1 to COM9 and LPT1 to LPT9 match; "COM0" fails the digit range and "COM10" the length.
    return base.size() == 4 && (SameIgnoringCase(base.substr(0, 3), "COM") || SameIgnoringCase(base.substr(0, 3), "LPT")) &&
           base[3] >= '1' && base[3] <= '9';
}

}  // namespace

bool StageFile(StagedFile& file, const std::string& target, std::string* reason) {
    auto fail = [reason](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    const DWORD a = ::GetFileAttributesW(Widen(target).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so a missing target would pass for a folder
    // without the first test.
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return fail(ReasonText(EISDIR));
    if (IsDeviceName(target)) {
        const int fd = ::_wopen(Widen(target).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
        if (fd < 0) return fail(ReasonText(errno));
        file.Target = target;
        // Temp stays empty, which tells CommitStaged to skip the flush and the move.
        file.Fd = fd;
        return true;
    }
    const std::string path = Slashes(target);
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return fail(ReasonText(EISDIR));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Only a name already taken leads to another attempt; any other error ends the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        LARGE_INTEGER now;
        ::QueryPerformanceCounter(&now);
        // The attempt number changes the value even if the counter has not advanced since the last
        // try, and the process id separates processes on the same attempt.
        uint64_t bits = uint64_t(now.QuadPart) * 0x9E3779B97F4A7C15ull ^ ::GetCurrentProcessId() ^ uint64_t(attempt);
        std::string temp = dir + "." + name + ".";
        // Takes six base-36 digits, lowest first: bits of 37 would give "bbaaaa".
        for (int i = 0; i < 6; ++i, bits /= 36) temp += letters[bits % 36];
        temp += ".part";
        // No moment between making the file and telling the interrupt table.
        HeldInterrupts held;
        // _O_EXCL makes an existing file an EEXIST error instead of opening it, and _O_BINARY
        // keeps newline bytes as they are.
        const int fd = ::_wopen(Widen(temp).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            std::string why;
            const int slot = RemoveOnInterrupt(temp, &why);
            if (slot < 0) {
                ::_close(fd);
                ::DeleteFileW(Widen(temp).c_str());
                return fail(why);
            }
            ::SetFileAttributesW(Widen(temp).c_str(), FILE_ATTRIBUTE_HIDDEN);
            // The fields are set only once nothing can fail any more, so a failed call leaves the
            // destructor nothing to remove.
            file.Target = target;
            file.Temp = temp;
            file.Fd = fd;
            file.Slot = slot;
            return true;
        }
        if (errno != EEXIST) return fail(ReasonText(errno));
    }
    return fail(ReasonText(EEXIST));
}

bool WriteStaged(StagedFile& file, const void* data, size_t size, std::string* reason) {
    const int err = WriteAll(file.Fd, data, size);
    if (err != 0 && reason) *reason = ReasonText(err);
    return err == 0;
}

bool CommitStaged(StagedFile& file, std::string* reason) {
    int err = 0;
    // The flush needs the open descriptor, so it comes before the close.
    if (file.Sync && !file.Temp.empty() && ::_commit(file.Fd) != 0) err = errno;
    // Closing has to precede the move, which Windows refuses while this descriptor is open. An
    // earlier flush error is kept over a close error.
    if (::_close(file.Fd) != 0 && err == 0) err = errno;
    file.Fd = -1;
    // Holds interrupts until the slot is forgotten, so none comes between the move and that step.
    HeldInterrupts held;
    if (err == 0 && !file.Temp.empty()) {
        // The hidden attribute would follow the file to its final name, so it is cleared before
        // the move.
        const std::wstring temp = Widen(file.Temp);
        ::SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!::MoveFileExW(temp.c_str(), Widen(file.Target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            err = LastErrno();
    }
    // After a failure Committed stays false and Slot stays set, so the destructor deletes the
    // temporary file and frees the slot.
    if (err != 0) {
        if (reason) *reason = ReasonText(err);
        return false;
    }
    file.Committed = true;
    Forget(file.Slot);
    file.Slot = -1;
    return true;
}

}  // namespace plat
